/*
 * Reads the element file into a `BuildingModel`. A header line of ten 4-column counts comes first,
 * followed by the rooms, the seven element classes in header order, the shading devices and, when
 * the header counts any devices, the spare rectangles. Every value is read from a fixed column
 * range. A failure sets *err to a message naming the field as "<field> of <record kind>" with the
 * record number. References to constructions, shading devices and openings are range-checked as
 * they are read, against limits taken from the header before any record is read. `progress` is
 * reset first and advanced as rooms and devices are read, so a failure leaves a record of how far
 * the reading got.
 */
#include "input/element_file.h"

#include <algorithm>
#include <array>


namespace hamsim {

namespace {

constexpr int kSections = 10;
constexpr int kCountWidth = 4;

// What the header counts, in file order. Each count has 4 columns: the
// file holds at most 9999 records of each kind.
struct Section {
  const char* countName;  // for messages
  int classification;     // 0 for rooms, devices and spare rectangles
};

// Index 0 is a placeholder so that entry k matches header field k. Entries 2 to 8 carry the
// classification that indexes `model.elementCount` and `model.elements`.
constexpr std::array<Section, kSections + 1> kSectionsInOrder = {{
    {"", 0},
    {"number of rooms", 0},
    {"number of exterior elements", kExteriorElement},
    {"number of windows", kWindow},
    {"number of interior walls", kInteriorWall},
    {"number of interior openings", kInteriorOpening},
    {"number of interior slabs", kInteriorSlab},
    {"number of oriented exterior elements", kOrientedExteriorElement},
    {"number of adiabatic elements", kAdiabaticElement},
    {"number of shading devices", 0},
    {"number of spare rectangles", 0},
}};
constexpr int kDeviceSection = 9;
constexpr int kSpareSection = 10;

// Six 8-column reals from column 14, 3 implied decimals.
constexpr int kGridStart = 14;
constexpr int kGridWidth = 8;
// Field k spans columns 14 + 8(k−1) to that plus 7. Field 1 is columns 14-21, and field 6 is
// 54-61, just before the tilt at column 62.
int GridFirst(int k) { return kGridStart + kGridWidth * (k - 1); }
int GridLast(int k) { return GridFirst(k) + kGridWidth - 1; }

// Eleven 4-column opening numbers from column 18.
int OpeningFirst(int k) { return 18 + 4 * (k - 1); }
int OpeningLast(int k) { return OpeningFirst(k) + 3; }

// "<field> of <record kind>" with the record number after it.
bool ReadRecordReal(const InputFile& file, int first, int last, int decimals,
                    const char* field, const char* record, int number,
                    float* value, std::string* err) {
  // The record number is passed separately in `FieldName`, so the message reads, for example,
  // "volume of room" together with number 2.
  const std::string name = std::string(field) + " of " + record;
  return ReadReal(file, first, last, decimals, FieldName{name.c_str(), number},
                  value, err);
}

bool ReadRecordInt(const InputFile& file, int first, int last,
                   const char* field, const char* record, int number,
                   int* value, std::string* err) {
  const std::string name = std::string(field) + " of " + record;
  return ReadInt(file, first, last, FieldName{name.c_str(), number}, value,
                 err);
}

// A reference read from the file that must lie within 0..highest.
bool CheckReference(const InputFile& file, int first, int last,
                    const char* field, const char* record, int number,
                    int value, int highest, const std::string& whatHighest,
                    std::string* err) {
  // The limits are inclusive, and 0 is always within range. For example, device 3 when the header
  // announces 2 gives "3 lies outside 0 to 2 (the shading devices the header announces)".
  if (value >= 0 && value <= highest) return true;
  const std::string name = std::string(field) + " of " + record;
  *err = FieldError(file, first, last, FieldName{name.c_str(), number},
                    std::to_string(value) + " lies outside 0 to " +
                        std::to_string(highest) + " (" + whatHighest + ")");
  return false;
}

// An openings line holds its openings in columns 18-61: a whole number
// other than 0 in the four columns after them, where a twelfth would go,
// is refused rather than dropped. (Other text there is a note.)
bool NoOpeningBeyondTheLine(const InputFile& file, const char* record,
                            int number, std::string* err) {
  // This is the field right after the last opening the line holds, 4 columns wide like the others.
  const int first = OpeningFirst(kColumnOpeningsPerElement + 1);
  const int last = OpeningLast(kColumnOpeningsPerElement + 1);
  // A line that ends before this field has nothing beyond its openings.
  if (file.line.size() < static_cast<std::size_t>(first)) return true;
  std::string text = file.line.substr(static_cast<std::size_t>(first - 1),
                                      static_cast<std::size_t>(last - first + 1));
  // An all-space field becomes empty here. The second erase then sees npos + 1, which is 0, and
  // leaves it empty.
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  // Only a field made entirely of digits, and not all zeros, is refused. Text such as "-3" or
  // "note" counts as a note, and "0" or "00" counts as no opening.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.find_first_not_of('0') == std::string::npos) {
    return true;
  }
  const std::string name = std::string("openings of ") + record;
  *err = FieldError(file, first, last, FieldName{name.c_str(), number},
                    text + " would be opening " +
                        std::to_string(kColumnOpeningsPerElement + 1) +
                        ", and the line holds at most " +
                        std::to_string(kColumnOpeningsPerElement) +
                        " (columns 18-61); a building file's element holds "
                        "any number");
  return false;
}

// What a missing line should have held: "window 3 of 4, line 2 of 2".
std::string Required(const char* record, int number, int announced,
                     int line = 1, int lines = 1) {
  std::string text = std::string(record) + " " + std::to_string(number) +
                     " of " + std::to_string(announced);
  if (lines > 1) {
    text += ", line " + std::to_string(line) + " of " + std::to_string(lines);
  }
  return text;
}

// The six corner values of the common grid.
bool ReadCorners(const InputFile& file, const char* record, int number,
                 OneBased<Point3, 2>& corner, std::string* err) {
  struct Coordinate {
    const char* name;
    int corner;
    float Point3::*axis;
  };
  // Fields 1 to 3 fill corner 1 and fields 4 to 6 fill corner 2, each through a pointer to the x,
  // y or z member.
  static constexpr Coordinate kCoordinates[] = {
      {"x1", 1, &Point3::x}, {"y1", 1, &Point3::y}, {"z1", 1, &Point3::z},
      {"x2", 2, &Point3::x}, {"y2", 2, &Point3::y}, {"z2", 2, &Point3::z},
  };
  for (int k = 1; k <= 6; ++k) {
    const Coordinate& c = kCoordinates[k - 1];
    if (!ReadRecordReal(file, GridFirst(k), GridLast(k), 3, c.name, record,
                        number, &(corner[c.corner].*c.axis), err)) {
      return false;
    }
  }
  return true;
}

bool ReadHeader(InputFile& file, std::array<int, kSections + 1>& counts,
                std::string* err) {
  if (!NextLine(file, "the header line of ten record counts", err)) {
    return false;
  }
  for (int k = 1; k <= kSections; ++k) {
    // Count k occupies columns 4k−3 to 4k, so the tenth, the spare rectangles, sits in columns
    // 37-40.
    const int first = kCountWidth * (k - 1) + 1;
    const int last = kCountWidth * k;
    const Section& section = kSectionsInOrder[k];
    if (!ReadInt(file, first, last, FieldName{section.countName}, &counts[k],
                 err)) {
      return false;
    }
  }
  return true;
}

// A room takes one line. Its corners are in columns 14-61, volume in 62-71, contents heat capacity
// in 72-83 (3 decimals) and contents moisture factor in 84-93 (4 decimals).
bool ReadRoom(InputFile& file, int r, int rooms, Room& room,
              std::string* err) {
  const std::string required = Required("room", r, rooms);
  if (!NextLine(file, required.c_str(), err)) return false;
  room.fileLine = file.lineNumber;
  if (!ReadCorners(file, "room", r, room.boxCorner, err) ||
      !ReadRecordReal(file, 62, 71, 3, "volume", "room", r, &room.volume,
                      err) ||
      !ReadRecordReal(file, 72, 83, 3, "contents heat capacity", "room", r,
                      &room.contentsHeatCapacityKilojoules, err) ||
      !ReadRecordReal(file, 84, 93, 4, "contents moisture factor", "room", r,
                      &room.contentsMoistureFactor, err)) {
    return false;
  }
  return true;
}

// The limits an element's references are checked against.
struct ReferenceLimits {
  int devices = 0;   // shading devices the header announces
  int windows = 0;   // classification 6 elements
  int openings = 0;  // classification 7 elements
};

// A construction number has 5 columns; a number beyond the wall file's
// records names an empty construction, which the checks after the reading
// report.
constexpr int kHighestConstructionNumber = 99999;

bool ReadElement(InputFile& file, int c, int n, int announced,
                 const ReferenceLimits& limits, BuildingElement& e,
                 std::string* err) {
  const char* record = ElementClassName(c);
  const bool hasOpenings = c == kExteriorElement || c == kInteriorWall;
  const bool hasDevice = c == kExteriorElement || c == kWindow;
  const int lines = hasOpenings ? 3 : 2;

  // Line 1: corners (or plan corners and azimuth), tilt, area, switch.
  std::string required = Required(record, n, announced, 1, lines);
  if (!NextLine(file, required.c_str(), err)) return false;
  e.fileLine = file.lineNumber;
  // An oriented element reads only plan coordinates from fields 1, 2, 4 and 5, with its azimuth in
  // field 6. Field 3 is not read, and the z members of its corners keep whatever value they held.
  if (c == kOrientedExteriorElement) {
    if (!ReadRecordReal(file, GridFirst(1), GridLast(1), 3, "x1", record, n,
                        &e.corner[1].x, err) ||
        !ReadRecordReal(file, GridFirst(2), GridLast(2), 3, "y1", record, n,
                        &e.corner[1].y, err) ||
        !ReadRecordReal(file, GridFirst(4), GridLast(4), 3, "x2", record, n,
                        &e.corner[2].x, err) ||
        !ReadRecordReal(file, GridFirst(5), GridLast(5), 3, "y2", record, n,
                        &e.corner[2].y, err) ||
        !ReadRecordReal(file, GridFirst(6), GridLast(6), 3, "azimuth", record,
                        n, &e.azimuthDegrees, err)) {
      return false;
    }
  } else if (!ReadCorners(file, record, n, e.corner, err)) {
    return false;
  }
  // Interior openings and slabs have no tilt, and windows (below) have no moisture switch. Those
  // members are left unread for these classes.
  if (c != kInteriorOpening && c != kInteriorSlab &&
      !ReadRecordReal(file, 62, 71, 3, "tilt", record, n, &e.tiltDegrees,
                      err)) {
    return false;
  }
  if (!ReadRecordReal(file, 72, 83, 4, "area", record, n, &e.area, err)) {
    return false;
  }
  if (c != kWindow && !ReadRecordInt(file, 84, 88, "moisture switch", record,
                                     n, &e.moistureSwitch, err)) {
    return false;
  }

  // Line 2: construction, and the device of exterior elements and windows.
  required = Required(record, n, announced, 2, lines);
  // The construction is in columns 17-21. The check only bounds the value to what 5 columns can
  // hold and refuses negatives.
  if (!NextLine(file, required.c_str(), err) ||
      !ReadRecordInt(file, 17, 21, "construction", record, n, &e.construction,
                     err) ||
      !CheckReference(file, 17, 21, "construction", record, n, e.construction,
                      kHighestConstructionNumber,
                      "the construction numbers the field holds",
                      err)) {
    return false;
  }
  if (hasDevice) {
    // The device in columns 37-41 must be within 0 to the announced device count. The integers in
    // columns 58-61 and 75-78 are stored in `unusedPair`, indices 1 and 2.
    if (!ReadRecordInt(file, 37, 41, "shading device", record, n,
                       &e.shadingDevice, err) ||
        !CheckReference(file, 37, 41, "shading device", record, n,
                        e.shadingDevice, limits.devices,
                        "the shading devices the header announces", err) ||
        !ReadRecordInt(file, 58, 61, "first unused integer", record, n,
                       &e.unusedPair[1], err) ||
        !ReadRecordInt(file, 75, 78, "second unused integer", record, n,
                       &e.unusedPair[2], err)) {
      return false;
    }
  }

  // Line 3: the openings the element contains.
  if (hasOpenings) {
    required = Required(record, n, announced, 3, lines);
    if (!NextLine(file, required.c_str(), err)) return false;
    // Exterior elements refer to windows, and interior walls refer to interior openings. Each is
    // bounded by the count the header announces for that class.
    const bool windows = c == kExteriorElement;
    const int highest = windows ? limits.windows : limits.openings;
    const char* whatHighest = windows
                                  ? "the windows the header announces"
                                  : "the interior openings the header announces";
    for (int k = 1; k <= kColumnOpeningsPerElement; ++k) {
      const std::string field = "opening " + std::to_string(k);
      if (!ReadRecordInt(file, OpeningFirst(k), OpeningLast(k), field.c_str(),
                         record, n, &e.openings[k], err) ||
          !CheckReference(file, OpeningFirst(k), OpeningLast(k), field.c_str(),
                          record, n, e.openings[k], highest, whatHighest,
                          err)) {
        return false;
      }
    }
    // Once every opening field has passed, the column after them is checked, so a twelfth opening
    // number on the line is refused rather than silently dropped.
    if (!NoOpeningBeyondTheLine(file, record, n, err)) return false;
  }
  return true;
}

bool ReadDevice(InputFile& file, int d, int devices, ShadingDevice& device,
                std::string* err) {
  const std::string required = Required("shading device", d, devices);
  const char* record = "shading device";
  if (!NextLine(file, required.c_str(), err)) return false;
  device.fileLine = file.lineNumber;
  // The `&&` chain stops at the first bad field, leaving its message in *err. The six grid fields
  // fill x1 to z2 in order.
  return
         ReadRecordReal(file, GridFirst(1), GridLast(1), 3, "x1", record, d,
                        &device.x1, err) &&
         ReadRecordReal(file, GridFirst(2), GridLast(2), 3, "y1", record, d,
                        &device.y1, err) &&
         ReadRecordReal(file, GridFirst(3), GridLast(3), 3, "z1", record, d,
                        &device.z1, err) &&
         ReadRecordReal(file, GridFirst(4), GridLast(4), 3, "x2", record, d,
                        &device.x2, err) &&
         ReadRecordReal(file, GridFirst(5), GridLast(5), 3, "y2", record, d,
                        &device.y2, err) &&
         ReadRecordReal(file, GridFirst(6), GridLast(6), 3, "z2", record, d,
                        &device.z2, err);
}

// The spare rectangles are read for their numbers only.
bool ReadSpareRectangle(InputFile& file, int k, int spares, std::string* err) {
  // The values are read into a discarded local, so a malformed number is still refused even though
  // nothing is kept.
  const std::string required = Required("spare rectangle", k, spares);
  if (!NextLine(file, required.c_str(), err)) return false;
  for (int i = 1; i <= 6; ++i) {
    float ignored = 0.0f;
    const std::string field = "value " + std::to_string(i);
    if (!ReadRecordReal(file, GridFirst(i), GridLast(i), 3, field.c_str(),
                        "spare rectangle", k, &ignored, err)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Any classification not listed, including 0, yields the generic "element".
const char* ElementClassName(int classification) {
  switch (classification) {
    case kExteriorElement:
      return "exterior element";
    case kInteriorWall:
      return "interior wall";
    case kInteriorSlab:
      return "interior slab";
    case kOrientedExteriorElement:
      return "oriented exterior element";
    case kAdiabaticElement:
      return "adiabatic element";
    case kWindow:
      return "window";
    case kInteriorOpening:
      return "interior opening";
  }
  return "element";
}

bool ReadElementFile(InputFile& file, BuildingModel& model,
                     ElementFileProgress* progress, std::string* err) {
  *progress = ElementFileProgress{};
  std::array<int, kSections + 1> counts{};
  if (!ReadHeader(file, counts, err)) return false;
  // A negative count is held as 0, so its section reads no records.
  auto held = [&](int section) { return std::max(0, counts[section]); };

  model.roomCount = held(1);
  for (int k = 2; k <= 8; ++k) {
    model.elementCount[kSectionsInOrder[k].classification] = held(k);
  }
  model.shadingDeviceCount = held(kDeviceSection);
  // The limits come from the header, not from records read so far. This matters because exterior
  // elements (section 2) refer to windows, which are read only afterwards (section 3).
  const ReferenceLimits limits{model.shadingDeviceCount,
                               model.elementCount[kWindow],
                               model.elementCount[kInteriorOpening]};

  for (int r = 1; r <= model.roomCount; ++r) {
    if (!ReadRoom(file, r, model.roomCount, model.rooms[r], err)) {
      return false;
    }
    progress->roomsRead = r;
  }
  // The element classes are read in header order, sections 2 to 8. `progress` has no element
  // count, so a failure here leaves only `roomsRead` set to the full room count.
  for (int k = 2; k <= 8; ++k) {
    const int c = kSectionsInOrder[k].classification;
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      if (!ReadElement(file, c, n, model.elementCount[c], limits,
                       model.elements[c][n], err)) {
        return false;
      }
    }
  }
  for (int d = 1; d <= model.shadingDeviceCount; ++d) {
    if (!ReadDevice(file, d, model.shadingDeviceCount,
                    model.shadingDevices[d], err)) {
      return false;
    }
    progress->devicesRead = d;
  }
  // The spare rectangles are read only when the header's device count field is not 0. Otherwise
  // their lines are not consumed, whatever count is announced for them.
  if (counts[kDeviceSection] != 0) {
    for (int k = 1; k <= counts[kSpareSection]; ++k) {
      if (!ReadSpareRectangle(file, k, counts[kSpareSection], err)) {
        return false;
      }
    }
  }

  // `complete` is set only here, after every section has been read without a fault.
  progress->complete = true;
  return true;
}

}  // namespace hamsim
