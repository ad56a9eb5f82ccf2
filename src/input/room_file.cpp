#include "input/room_file.h"

#include <array>
#include <cmath>
#include <memory>

#include "common/units.h"
#include "input/element_file.h"
#include "input/input_messages.h"
#include "radiation/device_shadow.h"
#include "radiation/radiant_exchange.h"
#include "radiation/view_factors.h"

namespace hamsim {

namespace {

constexpr int kCountWidth = 5;

// Outward azimuth of each face relative to the building's axis, degrees.
constexpr OneBased<float, kBoxFaces> kFaceAzimuthOffset = {0,   0,   90,
                                                           180, -90, 0, 0};

// Half a turn in radians, formed in single precision.
constexpr float kHalfTurn = kRadiansPerDegree * 180.0f;

// Which (face, classification, element number) triples the file has listed
// so far.
struct ListingMarks {
  std::array<std::array<std::array<bool, kMaxElementsOfAnyClass + 1>,
                        kElementClasses + 1>,
             kBoxFaces + 1>
      listed{};
};

struct EntryName {
  int room;
  int entry;
};

FieldName Field(const char* what, const EntryName& name) {
  return FieldName{what, name.entry, "of room", name.room};
}

bool ReadCounts(InputFile& file, int r, Room& room, std::string* err) {
  const std::string required = "the count line of room " + std::to_string(r);
  if (!NextLine(file, required.c_str(), err)) return false;
  int sum = 0;
  for (int f = 1; f <= kBoxFaces; ++f) {
    const int first = 1 + kCountWidth * f;
    if (!ReadInt(file, first, first + kCountWidth - 1,
                 FieldName{"entry count of face", f, "of room", r},
                 &room.faceElementCount[f], err)) {
      return false;
    }
    sum += room.faceElementCount[f];
  }
  if (sum < 0 || sum > kMaxRoomSurfaces) {
    *err = FieldError(file, 6, 35, FieldName{"entry counts of room", r},
                      "the six counts add up to " + std::to_string(sum) +
                          " entries; a room lists 0 to " +
                          std::to_string(kMaxRoomSurfaces));
    return false;
  }
  room.elementCount = sum;
  return true;
}

// The entry's fields within the tables: face, classification, an element
// the element file holds, an adjoining room of the building.
bool CheckEntry(const InputFile& file, const EntryName& name,
                const RoomSurface& s, const BuildingModel& model,
                std::string* err) {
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
  if (s.adjoiningRoom < 0 || s.adjoiningRoom > model.roomCount) {
    *err = FieldError(file, 31, 35, Field("adjoining room of entry", name),
                      "room " + std::to_string(s.adjoiningRoom) +
                          " is not a room of the building (rooms 1 to " +
                          std::to_string(model.roomCount) + ", 0 = none)");
    return false;
  }
  return true;
}

// The element's area less the areas of the openings of classification
// `openingClass` it contains.
float NetArea(const BuildingModel& model, const BuildingElement& e,
              int openingClass) {
  float area = e.area;
  for (int k = 1; k <= kMaxOpeningsPerElement; ++k) {
    if (e.openings[k] == 0) continue;
    area = area - model.elements[openingClass][e.openings[k]].area;
  }
  return area;
}

// How far an exterior element or window turns out of the plane of its face,
// radians, from the plan offsets of its corners. An element lying in its
// face plane has none.
float Skew(const BuildingElement& e, int face) {
  const float dx = e.corner[1].x - e.corner[2].x;
  const float dy = e.corner[1].y - e.corner[2].y;
  if (face == 1 || face == 3) return dy == 0.0f ? 0.0f : -std::atan(dy / dx);
  return dx == 0.0f ? 0.0f : std::atan(dx / dy);
}

// Azimuth of a surface on `face` looking into the room, radians.
float InwardFaceAzimuth(float axis, int face) {
  return (axis + 180.0f + kFaceAzimuthOffset[face]) * kRadiansPerDegree;
}

// Side 1 faces the room except for an interior wall on face 1 or 2 and a
// slab on face 6.
int SideFacingRoom(int classification, int face) {
  if (classification == kInteriorWall && (face == 1 || face == 2)) return 2;
  if (classification == kInteriorSlab && face == 6) return 2;
  return 1;
}

void SetSurfaceProperties(const BuildingModel& model, RoomSurface& s) {
  if (s.construction == 0) {
    s.solarAbsorptance = 1.0f;
    s.solarReflectance = 0.0f;
    s.emissivity = 1.0f;
    s.solarTransmittance = 1.0f;
    return;
  }
  const WallConstruction& k = model.constructions[s.construction];
  const int side = SideFacingRoom(s.classification, s.face);
  s.solarAbsorptance = k.solarAbsorptance[side];
  s.solarReflectance = k.solarReflectance[side];
  s.emissivity = k.emissivity[side];
  s.solarTransmittance = 1.0f - s.solarAbsorptance - s.solarReflectance;
}

// Area, tilt, azimuth and construction of an entry whose face,
// classification and element number are set.
void DeriveEntry(float axis, BuildingModel& model, RoomSurface& s) {
  const int f = s.face;
  const int c = s.classification;
  BuildingElement& e = model.elements[c][s.elementNumber];
  s.construction = e.construction;
  s.area = e.area;
  switch (c) {
    case kExteriorElement:
    case kWindow:
      if (c == kExteriorElement) s.area = NetArea(model, e, kWindow);
      s.tilt = kHalfTurn - e.tilt;
      e.azimuth = (axis + kFaceAzimuthOffset[f]) * kRadiansPerDegree + Skew(e, f);
      s.azimuth = e.azimuth + kHalfTurn;
      break;
    case kInteriorWall:
    case kInteriorOpening:
      if (c == kInteriorWall) s.area = NetArea(model, e, kInteriorOpening);
      s.tilt = e.tilt;
      s.azimuth = InwardFaceAzimuth(axis, f);
      break;
    case kInteriorSlab:
      s.tilt = e.tilt;
      break;
    case kOrientedExteriorElement:
      break;  // its azimuth is the element's own
    case kAdiabaticElement:
      s.tilt = e.tilt;
      if (f <= 4) s.azimuth = InwardFaceAzimuth(axis, f);
      break;
  }
  SetSurfaceProperties(model, s);
}

// Reads, checks and derives entry j of room r. An entry that repeats an
// earlier one is reported (error 122, setting *inputError) and kept.
bool ReadEntry(InputFile& file, float axis, int r, int j,
               BuildingModel& model, ListingMarks& marks, std::ostream& console,
               bool* inputError, std::string* err) {
  const EntryName name{r, j};
  const std::string required =
      "entry " + std::to_string(j) + " of the " +
      std::to_string(model.rooms[r].elementCount) + " of room " +
      std::to_string(r);
  RoomSurface s;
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

  bool& listed = marks.listed[s.face][s.classification][s.elementNumber];
  if (listed) {
    ReportDuplicateEntry(console, r, j, s.classification, s.elementNumber);
    *inputError = true;
  }
  listed = true;

  DeriveEntry(axis, model, s);
  model.rooms[r].surfaces[j] = s;

  if (s.classification == kExteriorElement || s.classification == kWindow) {
    const DeviceGeometryError error = PrepareDeviceShadow(model, r, j);
    if (error != DeviceGeometryError::kNone) {
      const BuildingElement& e = model.elements[s.classification][s.elementNumber];
      *err = FieldError(file, 11, 15, Field("face of entry", name),
                        std::string(ElementClassName(s.classification)) + " " +
                            std::to_string(s.elementNumber) +
                            " under shading device " +
                            std::to_string(e.shadingDevice) + ": " +
                            DeviceGeometryErrorText(error));
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadRoomFile(InputFile& file, const RunParameters& run,
                  BuildingModel& model, std::ostream& console,
                  std::string* err) {
  const int rooms = model.roomCount;
  for (int r = 1; r <= rooms; ++r) {
    if (!ReadCounts(file, r, model.rooms[r], err)) return false;
  }

  auto marks = std::make_unique<ListingMarks>();
  auto work = std::make_unique<RadiantExchangeWork>();
  bool inputError = false;
  for (int r = 1; r <= rooms; ++r) {
    Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      if (!ReadEntry(file, run.BuildingAxisAzimuth, r, j, model, *marks,
                     console, &inputError, err)) {
        return false;
      }
    }
    RoomRadiation& radiation = model.radiation[r];
    ElementViewFactors(room, radiation.ElementViewFactor);
    WriteRadiantExchangeFailures(console,
                                 RadiantExchange(room, radiation, *work));
  }

  if (inputError) {
    err->clear();
    return false;
  }
  return true;
}

}  // namespace hamsim
