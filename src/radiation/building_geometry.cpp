#include "radiation/building_geometry.h"

#include <cmath>

#include "common/fixed_field.h"
#include "common/units.h"
#include "radiation/view_factors.h"

namespace hamsim {

namespace {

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

// Device d can be laid out over every exterior element and window that
// names it. Reported on the device's line, columns 14-61.
bool CheckElementsUnderDevice(const std::string& fileName, int d,
                              const BuildingModel& model, std::string* err) {
  for (int c : {kExteriorElement, kWindow}) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      const BuildingElement& e = model.elements[c][n];
      if (e.shadingDevice != d) continue;
      const DeviceGeometryError error =
          CheckDeviceGeometry(e, model.shadingDevices[d]);
      if (error == DeviceGeometryError::kNone) continue;
      *err = ErrorOnLine(fileName, model.shadingDevices[d].fileLine, 14, 61,
                         FieldName{"shading device", d},
                         std::string("over ") + ElementClassName(c) + " " +
                             std::to_string(n) + ": " +
                             DeviceGeometryErrorText(error));
      return false;
    }
  }
  return true;
}

}  // namespace

bool PrepareElements(const RunParameters& run, const ElementFileProgress& read,
                     const std::string& fileName, BuildingModel& model,
                     std::ostream& console, std::string* err) {
  for (int r = 1; r <= read.roomsRead; ++r) {
    PrepareRoomBox(model.rooms[r], console);
  }
  for (int c = 1; c <= kElementClasses; ++c) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      PrepareElement(run.BuildingAxisAzimuth, c, model.elements[c][n]);
    }
  }
  for (int d = 1; d <= read.devicesRead; ++d) {
    if (!CheckElementsUnderDevice(fileName, d, model, err)) return false;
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
  return true;
}

}  // namespace hamsim
