#pragma once
// Small room files for tests: count lines and entry lines placed column by
// column, and the console group of a repeated entry.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace hamsim {
namespace room_text {

// `line` with `value` right-aligned in columns first..last.
inline std::string Place(std::string line, int /*first*/, int last,
                         const std::string& value) {
  if (static_cast<int>(line.size()) < last) line.resize(last, ' ');
  line.replace(last - value.size(), value.size(), value);
  return line;
}

// A count line: entries per face 1 to 6 in 5-column fields from column 6.
inline std::string Counts(const std::array<int, 6>& perFace) {
  std::string line = "room";
  for (int f = 0; f < 6; ++f) {
    line = Place(line, 6 + 5 * f, 10 + 5 * f, std::to_string(perFace[f]));
  }
  return line + "\n";
}

struct Entry {
  int face, classification, number, adjoining = 0;
};

inline std::string Entries(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries) {
    std::string line = "entry";
    line = Place(line, 11, 15, std::to_string(e.face));
    line = Place(line, 21, 25, std::to_string(e.classification));
    line = Place(line, 26, 30, std::to_string(e.number));
    line = Place(line, 31, 35, std::to_string(e.adjoining));
    text += line + "\n";
  }
  return text;
}

// Two rooms listing an interior wall, an interior slab and an exterior wall
// (element 1 of each, of areas 10, 12 and 7.5 m2 in the element file), where
// room 1 lists the wall twice on face 3 and room 2 lists the wall on faces 1
// and 3 and the slab on face 5: entries (1, 2), (2, 2) and (2, 3) repeat.
inline std::string RoomFileWithRepeatedEntries() {
  return Counts({0, 0, 3, 0, 1, 0}) + Counts({2, 0, 1, 0, 0, 0}) +
         Entries({{3, kInteriorWall, 1, 2},
                  {3, kInteriorWall, 1, 2},  // same face, same room
                  {1, kExteriorElement, 1},
                  {5, kInteriorSlab, 1, 2}}) +
         Entries({{1, kInteriorWall, 1, 1},  // other face: no repeat
                  {3, kInteriorWall, 1, 1},  // face 3 again, in room 2
                  {5, kInteriorSlab, 1, 1}});
}

// Element `number` of `classification` with its area and construction, and
// the element count raised to hold it: what a room file may name.
inline BuildingElement& AddElement(BuildingModel& model, int classification,
                                   int number, float area, int construction) {
  int& count = model.elementCount[classification];
  count = std::max(count, number);
  // Room for the few elements a test adds, so that the reference returned
  // stays valid when another is added.
  OneBasedTable<BuildingElement>& table = model.elements[classification];
  if (table.count() < std::max(number, 16)) table.resize(std::max(number, 16));
  BuildingElement& e = table[number];
  e.area = area;
  e.construction = construction;
  return e;
}

// The group of error 122, values right-aligned in 5 columns.
inline std::string Duplicate(int room, int entry, int classification,
                             int number) {
  auto value = [](int v) {
    const std::string text = std::to_string(v);
    return std::string(5 - text.size(), ' ') + text;
  };
  return "\n  Error message No.122 of duplication\n"
         "\n  Duplication of room elements\n"
         "\n   Room No.:              " +
         value(room) + "\n" + "\n   Element No.:           " + value(entry) +
         "\n" + "\n   Element classification:" + value(classification) + "\n" +
         "\n   Building element No.:  " + value(number) + "\n\n\n";
}

}  // namespace room_text
}  // namespace hamsim
