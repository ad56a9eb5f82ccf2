/*
 * Writes the numbered console groups for inconsistent wall and room data. Each Report function
 * makes a fixed sequence of WriteMessageLine calls and then calls EndMessageGroup, so a group's
 * layout follows only from the order of those calls. Each line is built in a local string and
 * reaches the stream in a single insertion.
 */
#include "input/input_messages.h"

#include <string>

#include "common/fixed_format.h"

namespace hamsim {

void WriteMessageLine(std::ostream& console, std::string_view text) {
  std::string line = "\n";
  line += text;
  line += '\n';
  console << line;
}

void WriteMessageLine(std::ostream& console, std::string_view text,
                      int value) {
  std::string line = "\n";
  line += text;
  // The value follows the text with no separator. With a width of 5, room 12 shows as the label
  // followed by "   12", which is the layout the test helper Duplicate expects.
  AppendInt(line, value, kMessageValueWidth);
  line += '\n';
  console << line;
}

// The last line's own newline plus these two produce the "\n\n\n" that ends a group in the test
// helper Duplicate.
void EndMessageGroup(std::ostream& console) { console << "\n\n"; }

void ReportLayerCountError(std::ostream& console, int construction,
                           bool insufficient) {
  WriteMessageLine(console, "  Error message No.101 for wall data");
  WriteMessageLine(console, "  Inconsistency of Layer Number and Input Data");
  WriteMessageLine(console, "    Wall  No.: ", construction);
  // Both wordings keep the group at four lines; only the last line changes with the direction of
  // the mismatch.
  WriteMessageLine(console, insufficient
                                ? "    Insufficient data for layer number"
                                : "    Surplus data for layer number");
  EndMessageGroup(console);
}

void ReportCavityDivisionError(std::ostream& console, int construction,
                               int layer, int layerType, int divisions) {
  WriteMessageLine(console, "  Error message No.102 for wall data");
  WriteMessageLine(console, "  Inconsistency of Cavity type and Division");
  WriteMessageLine(console, "    Wall  No.:  ", construction);
  WriteMessageLine(console, "    Layer No.:  ", layer);
  WriteMessageLine(console, "    Cavity type:", layerType);
  WriteMessageLine(console, "    Division:   ", divisions);
  EndMessageGroup(console);
}

void ReportDuplicateEntry(std::ostream& console, int room, int entry,
                          int classification, int elementNumber) {
  WriteMessageLine(console, "  Error message No.122 of duplication");
  WriteMessageLine(console, "  Duplication of room elements");
  WriteMessageLine(console, "   Room No.:              ", room);
  WriteMessageLine(console, "   Element No.:           ", entry);
  WriteMessageLine(console, "   Element classification:", classification);
  WriteMessageLine(console, "   Building element No.:  ", elementNumber);
  EndMessageGroup(console);
}

}  // namespace hamsim
