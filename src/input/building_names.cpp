/*
 * Looks up the names of rooms, elements and constructions in a BuildingNames, giving "" for
 * anything unnamed, and writes a thing as its number with an optional quoted name.
 * ElementFileLabels builds a BuildingNames from an element file's text. It splits the text into
 * lines numbered from 1, then takes each room's and element's label from the line that its
 * record's fileLine points at. It leaves constructions unnamed.
 */
#include "input/building_names.h"

namespace hamsim {

namespace {

// Used by both the element and the construction lookups. A key that is absent gives "" and adds no
// entry, which is why the map can stay const.
template <typename Key>
std::string Found(const std::map<Key, std::string>& names, const Key& key) {
  const auto it = names.find(key);
  return it == names.end() ? "" : it->second;
}

// Columns 1-13 of `line`, each control character (a tab, a carriage
// return) a blank, without the blanks around them.
std::string LabelOf(std::string_view line) {
  std::string label(line.substr(0, 13));
  for (char& c : label) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = ' ';
  }
  const std::size_t begin = label.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  // find_last_not_of cannot fail here, because begin already found a non-blank. Example: "  Hall\t
  // " has its tab made a blank and comes out as "Hall".
  return label.substr(begin, label.find_last_not_of(' ') + 1 - begin);
}

}  // namespace

std::string RoomNameOf(const BuildingNames& names, int r) {
  // Callers number rooms from 1, but the names are stored from index 0, so room 2 is rooms[1]. An
  // r of 0, a negative r or an r past the count gives "".
  return r >= 1 && r <= static_cast<int>(names.rooms.size())
             ? names.rooms[static_cast<std::size_t>(r - 1)]
             : "";
}

std::string ElementNameOf(const BuildingNames& names, int c, int n) {
  return Found(names.elements, std::pair<int, int>{c, n});
}

std::string ConstructionNameOf(const BuildingNames& names, int k) {
  return Found(names.constructions, k);
}

std::string NumberAndName(const std::string& what, int number,
                          const std::string& name) {
  std::string text = what + " " + std::to_string(number);
  return name.empty() ? text : text + " \"" + name + "\"";
}

BuildingNames ElementFileLabels(std::string_view text,
                                const BuildingModel& model) {
  // The lines of the file, from 1.
  std::vector<std::string_view> lines{""};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // A last line with no '\n' is still kept. A trailing '\n' adds no empty line, because the loop
    // ends on empty text: "a\nb\n" gives lines "a" and "b".
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  const auto label = [&](int line) {
    return line >= 1 && line < static_cast<int>(lines.size())
               ? LabelOf(lines[static_cast<std::size_t>(line)])
               : "";
  };
  BuildingNames names;
  for (int r = 1; r <= model.roomCount; ++r) {
    // Every room gets an entry, even a blank one, so that the vector's positions stay in step with
    // the room numbers.
    names.rooms.push_back(label(model.rooms[r].fileLine));
  }
  for (int c = 1; c <= kElementClasses; ++c) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      const std::string name = label(model.elements[c][n].fileLine);
      // An element with a blank label gets no map entry, so ElementNameOf gives "" for it through
      // Found.
      if (!name.empty()) names.elements[{c, n}] = name;
    }
  }
  return names;
}

}  // namespace hamsim
