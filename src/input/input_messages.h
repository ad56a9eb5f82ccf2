#pragma once
// Console message groups for inconsistent building input.
//
// A group is a short sequence of console lines. Every line is written in one
// piece and preceded by one empty line; a line that carries a value shows
// its text unchanged followed by the integer right-aligned in a field of
// `kMessageValueWidth` columns; the group ends with two empty lines. The
// readers decide when a finding stops the run; these functions only write.

#include <ostream>
#include <string_view>

namespace hamsim {

inline constexpr int kMessageValueWidth = 5;

/// One line of a group: an empty line, then `text`.
void WriteMessageLine(std::ostream& console, std::string_view text);
/// One line of a group: an empty line, then `text` and `value`.
void WriteMessageLine(std::ostream& console, std::string_view text, int value);
/// The two empty lines that close a group.
void EndMessageGroup(std::ostream& console);

/// Error 101: a construction's layer types disagree with its layer count,
/// either a layer within the count is empty (`insufficient`) or a layer
/// beyond it is not.
void ReportLayerCountError(std::ostream& console, int construction,
                           bool insufficient);

/// Error 102: a cavity layer whose divisions do not suit its type.
void ReportCavityDivisionError(std::ostream& console, int construction,
                               int layer, int layerType, int divisions);

/// Error 122: entry `entry` of room `room` repeats the face, classification
/// and element number of an earlier entry of the room file.
void ReportDuplicateEntry(std::ostream& console, int room, int entry,
                          int classification, int elementNumber);

}  // namespace hamsim
