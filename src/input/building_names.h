#pragma once
// What the input calls the things of a building: the names of a building
// file, or the labels of a case's element file (columns 1-13 of the first
// line of every room and element record). The wall file labels nothing: its
// constructions are known by their numbers there.
//
// A name goes into text, CSV files and the report page as it is: a building
// file's names hold no control characters (the reader refuses them), and a
// label's are made blanks.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/building_model.h"

namespace hamsim {

struct BuildingNames {
  std::vector<std::string> rooms;  // room r at r - 1
  // By classification and element number.
  std::map<std::pair<int, int>, std::string> elements;
  std::map<int, std::string> constructions;  // by number
};

/// The name of room r, element (c, n) or construction k; "" when the input
/// gives it none.
std::string RoomNameOf(const BuildingNames& names, int r);
std::string ElementNameOf(const BuildingNames& names, int c, int n);
std::string ConstructionNameOf(const BuildingNames& names, int k);

/// A thing by its number and its name: `room 2 "hall"`, or `room 2` when it
/// has none.
std::string NumberAndName(const std::string& what, int number,
                          const std::string& name);

/// The labels of the rooms and elements of `model`, read from the text of
/// the element file it was read from (each record's `fileLine`): columns
/// 1-13, control characters made blanks, without the blanks around them.
/// A blank label names nothing.
BuildingNames ElementFileLabels(std::string_view text,
                                const BuildingModel& model);

}  // namespace hamsim
