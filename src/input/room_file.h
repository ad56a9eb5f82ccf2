#pragma once
// Reader of the room file: which building elements bound each room, on which
// face of the room box each lies, and which room is on the other side.
//
// Layout, for the N rooms of the element file:
//   - N count lines, one per room in room order: the entries announced per
//     face 1 to 6 in columns 6-10, 11-15, ..., 31-35 (only their sum counts);
//   - then, room after room, one line per entry: face (11-15),
//     classification (21-25), element number (26-30) and adjoining room
//     (31-35, 0 = none).
//
// The reader keeps each entry as written, with its line in the file; the
// preparation of the rooms derives what the room sees of the element (net
// area, tilt and azimuth, the construction side facing it, the shading
// layout under a device) and, once a room's list is complete, its view
// factors and radiant exchange tables.

#include <array>
#include <set>
#include <ostream>
#include <string>

#include "common/fixed_field.h"
#include "model/building_model.h"

namespace hamsim {

/// What the reader remembers from entry to entry: which (face,
/// classification, element number) triples the file has listed so far, and
/// whether one was listed twice.
struct RoomFileReading {
  std::set<std::array<int, 3>> listed;
  bool duplicates = false;
};

// The file is read in three steps so that the start-up can prepare each
// entry and each room as soon as it is read: the count lines, then entry
// after entry (room by room), then the end of the file. Each step returns
// false with the one-line report in *err when the run must stop:
//  - a missing line, a field that is not a number, counts announcing more
//    than 50 entries for a room, or an entry outside the tables (a face
//    outside 1-6, a classification outside 1-7, an element beyond the
//    element file's records, an adjoining room beyond the rooms).
//  - An entry repeating the face, classification and element number of an
//    earlier entry of the file (error 122) is written to `console` as a
//    message group and kept all the same; `FinishRoomFile` then returns
//    false with *err left empty.

/// The count lines of rooms 1 to `model.roomCount`.
bool ReadRoomCounts(InputFile& file, BuildingModel& model, std::string* err);

/// Entry j of room r, as written, with its file line.
bool ReadRoomEntry(InputFile& file, int r, int j, BuildingModel& model,
                   RoomFileReading& reading, std::ostream& console,
                   std::string* err);

/// After the last entry: false with *err empty when an entry was repeated.
bool FinishRoomFile(const RoomFileReading& reading, std::string* err);

/// The three steps in a row: the whole file, as written.
bool ReadRoomFile(InputFile& file, BuildingModel& model, std::ostream& console,
                  std::string* err);

}  // namespace hamsim
