#pragma once
// Where the values of a building file were written.
//
// The building file reader fills the same model fields as the column-file
// readers. For each field it fills it notes where the value came from: the
// line and column in the file and the key path ("constructions.wall.
// layers[0].thickness_m"). A value that no key gave (a default, or one
// derived from other keys) is placed at the table that would hold its key.
// The checks that follow the reading look a field up by its address in the
// model, so that one check serves both kinds of input: with places they
// write the building file's position and key path, without them the line
// and columns of the column file.

#include <string>
#include <unordered_map>

#include "input/building_names.h"

namespace hamsim {

/// The position of one value in a building file.
struct SourcePlace {
  int line = 0;
  int column = 0;
  std::string path;  // key path, array indices from 0
};

/// The places of every field a building file filled, by the field's address.
struct FieldPlaces {
  std::string fileName;  // as the messages name the file
  std::unordered_map<const void*, SourcePlace> at;
  // The names the file gives its rooms, elements and constructions, for
  // messages placed at one thing that name another, and for the reports.
  BuildingNames names;
};

/// Notes where the value of `field` came from.
void NotePlace(FieldPlaces& places, const void* field, const SourcePlace& at);

/// The place of `field`, or null when it was not noted.
const SourcePlace* FindPlace(const FieldPlaces& places, const void* field);

/// "house.toml:42:13: constructions.wall.layers[0].thickness_m: <problem>".
std::string PlaceMessage(const std::string& fileName, const SourcePlace& at,
                         const std::string& problem);

/// The message for `field` when its place is known; otherwise the file name
/// and `what` (the field in words) before the problem.
std::string FieldPlaceMessage(const FieldPlaces& places, const void* field,
                              const std::string& what,
                              const std::string& problem);

}  // namespace hamsim
