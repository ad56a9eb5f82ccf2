#include "radiation/building_geometry.h"

#include <cmath>
#include <memory>

#include "common/fixed_field.h"
#include "common/units.h"
#include "input/field_places.h"
#include "radiation/device_shadow.h"
#include "radiation/fin_shadow.h"
#include "radiation/view_factors.h"

namespace hamsim {

namespace {

// Outward azimuth of each face relative to the building's axis, degrees.
constexpr OneBased<float, kBoxFaces> kFaceAzimuthOffset = {0,   0,   90,
                                                           180, -90, 0, 0};

// Half a turn in radians, formed in single precision.
constexpr float kHalfTurn = kRadiansPerDegree * 180.0f;

// An input error placed on a line read earlier.
std::string ErrorOnLine(const std::string& fileName, int line, int first,
                        int last, const FieldName& field,
                        const std::string& problem) {
  InputFile at;
  at.name = fileName;
  at.lineNumber = line;
  return FieldError(at, first, last, field, problem);
}

void PrepareRoomBox(Room& room, std::ostream& console) {
  const Point3& p1 = room.boxCorner[1];
  const Point3& p2 = room.boxCorner[2];
  int warnings = 0;
  room.FaceViewFactor =
      BoxFaceViewFactors(std::fabs(p1.x - p2.x), std::fabs(p1.y - p2.y),
                         std::fabs(p1.z - p2.z), &warnings);
  WriteZeroDistanceWarnings(console, warnings);
}

// Tilt in radians; the azimuth of an oriented exterior element on the
// building's axis; sky and ground seen by exterior elements.
void PrepareElement(float axis, int c, BuildingElement& e) {
  switch (c) {
    case kInteriorWall:
    case kInteriorOpening:
      e.tilt = kRadiansPerDegree * 90.0f;
      break;
    case kInteriorSlab:
      e.tilt = 0.0f;
      break;
    default:
      e.tilt = e.tiltDegrees * kRadiansPerDegree;
      break;
  }
  if (c == kOrientedExteriorElement) {
    e.azimuth = (axis + e.azimuthDegrees) * kRadiansPerDegree;
  }
  if (c == kExteriorElement || c == kWindow || c == kOrientedExteriorElement) {
    SetSkyAndGroundViewFactors(e);
  }
}

// An input error on a field read earlier: its place in a building file,
// or else its line and columns in the column file.
std::string ErrorOnField(const FieldPlaces* places, const void* value,
                         const std::string& fileName, int line, int first,
                         int last, const FieldName& field,
                         const std::string& problem) {
  if (places != nullptr) {
    return FieldPlaceMessage(*places, value, FieldNameText(field), problem);
  }
  return ErrorOnLine(fileName, line, first, last, field, problem);
}

// Device d can be laid out over every exterior element and window that
// names it. Reported on the device's line, columns 14-61.
bool CheckElementsUnderDevice(const std::string& fileName, int d,
                              const BuildingModel& model,
                              const FieldPlaces* places, std::string* err) {
  for (int c : {kExteriorElement, kWindow}) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      const BuildingElement& e = model.elements[c][n];
      if (e.shadingDevice != d) continue;
      const DeviceGeometryError error =
          CheckDeviceGeometry(e, model.shadingDevices[d]);
      if (error == DeviceGeometryError::kNone) continue;
      *err = ErrorOnField(places, &model.shadingDevices[d].x1, fileName,
                          model.shadingDevices[d].fileLine, 14, 61,
                          FieldName{"shading device", d},
                          std::string("over ") + ElementClassName(c) + " " +
                              std::to_string(n) + ": " +
                              DeviceGeometryErrorText(error));
      return false;
    }
  }
  return true;
}

// The element's area less the areas of the openings of classification
// `openingClass` it contains.
float NetArea(const BuildingModel& model, const BuildingElement& e,
              int openingClass) {
  float area = e.area;
  for (int k = 1; k <= e.openings.count(); ++k) {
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
// classification and element number are set. Exterior elements and windows
// take their outward azimuth from the face they are listed on.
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
      e.azimuth =
          (axis + kFaceAzimuthOffset[f]) * kRadiansPerDegree + Skew(e, f);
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

}  // namespace

bool PrepareElements(const RunParameters& run, const ElementFileProgress& read,
                     const std::string& fileName, BuildingModel& model,
                     std::ostream& console, std::string* err,
                     const FieldPlaces* places) {
  for (int r = 1; r <= read.roomsRead; ++r) {
    PrepareRoomBox(model.rooms[r], console);
  }
  for (int c = 1; c <= kElementClasses; ++c) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      PrepareElement(run.BuildingAxisAzimuth, c, model.elements[c][n]);
    }
  }
  for (int d = 1; d <= read.devicesRead; ++d) {
    if (!CheckElementsUnderDevice(fileName, d, model, places, err)) {
      return false;
    }
  }
  if (!read.complete) return true;

  // Every device was checked against its elements, so the view factors
  // below can always be formed.
  for (int c : {kExteriorElement, kWindow}) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      BuildingElement& e = model.elements[c][n];
      if (e.shadingDevice == 0) continue;
      float factor = 0.0f;
      int warnings = 0;
      DeviceViewFactor(e, model.shadingDevices[e.shadingDevice], &factor,
                       &warnings);
      WriteZeroDistanceWarnings(console, warnings);
      TakeDeviceViewFactorFromSky(e, factor);
    }
  }
  for (int c : {kExteriorElement, kWindow}) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      TakeFinViewFactors(model, model.elements[c][n]);
    }
  }
  return true;
}

bool PrepareRoomEntry(const RunParameters& run, const std::string& fileName,
                      int r, int j, BuildingModel& model, std::string* err,
                      const FieldPlaces* places) {
  RoomSurface& entry = model.rooms[r].surfaces[j];
  RoomSurface s;  // the fields as read; the rest derived afresh
  s.face = entry.face;
  s.classification = entry.classification;
  s.elementNumber = entry.elementNumber;
  s.adjoiningRoom = entry.adjoiningRoom;
  s.fileLine = entry.fileLine;
  DeriveEntry(run.BuildingAxisAzimuth, model, s);
  entry = s;

  if (s.classification != kExteriorElement && s.classification != kWindow) {
    return true;
  }
  const BuildingElement& e = model.elements[s.classification][s.elementNumber];
  DeviceGeometryError error = PrepareDeviceShadow(model, r, j);
  if (error == DeviceGeometryError::kNone && !FinsOnWallFace(e, s.face)) {
    error = DeviceGeometryError::kFinsNotOnWallFace;
  }
  if (error == DeviceGeometryError::kNone) return true;
  *err = ErrorOnField(places, &entry.face, fileName, s.fileLine, 11, 15,
                      FieldName{"face of entry", j, "of room", r},
                      std::string(ElementClassName(s.classification)) + " " +
                          std::to_string(s.elementNumber) +
                          (error == DeviceGeometryError::kFinsNotOnWallFace
                               ? std::string()
                               : " under shading device " +
                                     std::to_string(e.shadingDevice)) +
                          ": " + DeviceGeometryErrorText(error));
  return false;
}

void PrepareRoomRadiation(int r, BuildingModel& model,
                          RadiantExchangeWork& work, std::ostream& console) {
  const Room& room = model.rooms[r];
  RoomRadiation& radiation = model.radiation[r];
  ElementViewFactors(room, radiation.ElementViewFactor);
  WriteRadiantExchangeFailures(console, RadiantExchange(room, radiation, work));
}

bool PrepareRooms(const RunParameters& run, const std::string& fileName,
                  BuildingModel& model, std::ostream& console,
                  std::string* err) {
  auto work = std::make_unique<RadiantExchangeWork>();
  for (int r = 1; r <= model.roomCount; ++r) {
    for (int j = 1; j <= model.rooms[r].elementCount; ++j) {
      if (!PrepareRoomEntry(run, fileName, r, j, model, err)) return false;
    }
    PrepareRoomRadiation(r, model, *work, console);
  }
  return true;
}

}  // namespace hamsim
