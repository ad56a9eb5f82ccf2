/*
 * Reads the room file into model.rooms in three steps. ReadRoomCounts stores each room's per-face
 * counts and their sum. ReadRoomEntry parses and range-checks one entry line and records its
 * (face, classification, element number) triple in a RoomFileReading. FinishRoomFile turns any
 * recorded repeat into a stop. Missing lines and out-of-range fields stop at once with a located
 * message in *err. Repeats only go to the console, so every entry is still read and stored. The
 * counts must be read before any entry, because their sums set how many entry lines each room has.
 */
#include "input/room_file.h"

#include <memory>

#include "input/element_file.h"
#include "input/input_messages.h"

namespace hamsim {

namespace {

// Face f's count sits in columns 1+5f to 5+5f, so face 1 is 6-10 and face 6 is 31-35.
constexpr int kCountWidth = 5;

struct EntryName {
  int room;
  int entry;
};

// Builds the label used inside messages, e.g. "face of entry 1 of room 1".
FieldName Field(const char* what, const EntryName& name) {
  return FieldName{what, name.entry, "of room", name.room};
}

bool ReadCountLine(InputFile& file, int r, Room& room, std::string* err) {
  const std::string required = "the count line of room " + std::to_string(r);
  // The required text names what was still expected when the file ends early.
  if (!NextLine(file, required.c_str(), err)) return false;
  int sum = 0;
  for (int f = 1; f <= kBoxFaces; ++f) {
    const int first = 1 + kCountWidth * f;
    if (!ReadInt(file, first, first + kCountWidth - 1,
                 FieldName{"entry count of face", f, "of room", r},
                 &room.faceElementCount[f], err)) {
      return false;
    }
    // Only the sum limits reading; a per-face count is stored but never checked against the faces
    // the entries give.
    sum += room.faceElementCount[f];
  }
  // Each count is read as a signed integer, so the sum can be negative. Counts of 50 and 1 sum to
  // 51, which is rejected over columns 6-35.
  if (sum < 0 || sum > kMaxRoomSurfaces) {
    *err = FieldError(file, 6, 35, FieldName{"entry counts of room", r},
                      "the six counts add up to " + std::to_string(sum) +
                          " entries; a room lists 0 to " +
                          std::to_string(kMaxRoomSurfaces));
    return false;
  }
  // This sum sets how many entry lines ReadRoomFile reads for the room and appears in the "entry J
  // of the N" message.
  room.elementCount = sum;
  return true;
}

// The entry's fields within the tables: face, classification, an element
// the element file holds, an adjoining room of the building.
bool CheckEntry(const InputFile& file, const EntryName& name,
                const RoomSurface& s, const BuildingModel& model,
                std::string* err) {
  // The checks run in this order so that classification is confined to 1..kElementClasses before
  // it indexes model.elementCount below.
  if (s.face < 1 || s.face > kBoxFaces) {
    *err = FieldError(file, 11, 15, Field("face of entry", name),
                      "face " + std::to_string(s.face) +
                          " is not a face of the room box (1 to 6)");
    return false;
  }
  if (s.classification < 1 || s.classification > kElementClasses) {
    *err = FieldError(file, 21, 25, Field("classification of entry", name),
                      "classification " + std::to_string(s.classification) +
                          " is not an element classification (1 to 7)");
    return false;
  }
  const int held = model.elementCount[s.classification];
  // A classification with no elements has held = 0, so every element number fails here.
  if (s.elementNumber < 1 || s.elementNumber > held) {
    *err = FieldError(
        file, 26, 30, Field("element number of entry", name),
        std::string(ElementClassName(s.classification)) + " " +
            std::to_string(s.elementNumber) +
            " is not in the element file, which holds " +
            std::to_string(held) + " of classification " +
            std::to_string(s.classification));
    return false;
  }
  // Zero is accepted and means no adjoining room.
  if (s.adjoiningRoom < 0 || s.adjoiningRoom > model.roomCount) {
    *err = FieldError(file, 31, 35, Field("adjoining room of entry", name),
                      "room " + std::to_string(s.adjoiningRoom) +
                          " is not a room of the building (rooms 1 to " +
                          std::to_string(model.roomCount) + ", 0 = none)");
    return false;
  }
  return true;
}

}  // namespace

bool ReadRoomCounts(InputFile& file, BuildingModel& model, std::string* err) {
  // Count lines are consecutive, one per room in room order. The first failure stops the loop and
  // leaves later rooms unread.
  for (int r = 1; r <= model.roomCount; ++r) {
    if (!ReadCountLine(file, r, model.rooms[r], err)) return false;
  }
  return true;
}

bool ReadRoomEntry(InputFile& file, int r, int j, BuildingModel& model,
                   RoomFileReading& reading, std::ostream& console,
                   std::string* err) {
  const EntryName name{r, j};
  const std::string required =
      "entry " + std::to_string(j) + " of the " +
      std::to_string(model.rooms[r].elementCount) + " of room " +
      std::to_string(r);
  RoomSurface s;
  // The short-circuit order parses fields in column order and then range-checks them. On any
  // failure s is discarded and the room's table is left unchanged for this entry.
  if (!NextLine(file, required.c_str(), err) ||
      !ReadInt(file, 11, 15, Field("face of entry", name), &s.face, err) ||
      !ReadInt(file, 21, 25, Field("classification of entry", name),
               &s.classification, err) ||
      !ReadInt(file, 26, 30, Field("element number of entry", name),
               &s.elementNumber, err) ||
      !ReadInt(file, 31, 35, Field("adjoining room of entry", name),
               &s.adjoiningRoom, err) ||
      !CheckEntry(file, name, s, model, err)) {
    return false;
  }
  s.fileLine = file.lineNumber;

  // The set spans the whole file, so a triple already listed by an earlier room also counts as a
  // repeat. The adjoining room is not part of the key.
  if (!reading.listed.insert({s.face, s.classification, s.elementNumber})
           .second) {
    ReportDuplicateEntry(console, r, j, s.classification, s.elementNumber);
    reading.duplicates = true;
  }
  // The entry is stored even when it repeats one.
  model.rooms[r].surfaces[j] = s;
  return true;
}

bool FinishRoomFile(const RoomFileReading& reading, std::string* err) {
  if (reading.duplicates) {
    // An empty report tells the caller that the details are already in the console groups.
    err->clear();
    return false;
  }
  return true;
}

bool ReadRoomFile(InputFile& file, BuildingModel& model, std::ostream& console,
                  std::string* err) {
  if (!ReadRoomCounts(file, model, err)) return false;
  // One reading serves every room, which is what lets repeats be detected across rooms.
  auto reading = std::make_unique<RoomFileReading>();
  for (int r = 1; r <= model.roomCount; ++r) {
    for (int j = 1; j <= model.rooms[r].elementCount; ++j) {
      if (!ReadRoomEntry(file, r, j, model, *reading, console, err)) {
        return false;
      }
    }
  }
  // Reached only after every announced entry was read and checked.
  return FinishRoomFile(*reading, err);
}

}  // namespace hamsim
