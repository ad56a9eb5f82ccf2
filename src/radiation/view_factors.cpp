#include "radiation/view_factors.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/units.h"

namespace hamsim {
namespace {

// The closed forms take pi as 3.141593; the box faces were tabulated with
// 3.14159 and keep that value.
constexpr float kPi = 3.141593f;
constexpr float kBoxPi = 3.14159f;

float PerpendicularFormula(float l, float b, float c, float pi,
                           int* zeroDistanceWarnings) {
  if (c == 0.0f) {
    ++*zeroDistanceWarnings;
    return 0.0f;
  }
  const float x = l / c;
  const float y = b / c;
  if (x == 0.0f || y == 0.0f) return 0.0f;
  const float a = std::sqrt(1.0f + x * x);
  const float bb = std::sqrt(1.0f + y * y);
  const float cc = std::sqrt(1.0f + x * x + y * y);
  const float d = std::sqrt(x * x + y * y);
  const float sum = std::atan(x) / y - bb * std::atan(x / bb) / y +
                    std::atan(x / y) + std::log(cc / (a * bb)) / (2.0f * x * y) +
                    (y / (2.0f * x)) * std::log(y * cc / (d * bb)) +
                    (x / (2.0f * y)) * std::log(a * d / (x * cc));
  return sum / pi;
}

float ParallelFormula(float a, float b, float c, float pi,
                      int* zeroDistanceWarnings) {
  if (c == 0.0f) {
    ++*zeroDistanceWarnings;
    return 0.0f;
  }
  const float x = a / c;
  const float y = b / c;
  if (x == 0.0f || y == 0.0f) return 0.0f;
  const float aa = std::sqrt(1.0f + x * x);
  const float bb = std::sqrt(1.0f + y * y);
  const float cc = std::sqrt(1.0f + x * x + y * y);
  const float sum = bb * std::atan(x / bb) / y + aa * std::atan(y / aa) / x -
                    std::atan(x) / y - std::atan(y) / x +
                    std::log(aa * bb / cc) / (x * y);
  return 2.0f * sum / pi;
}

// F(j, i) = F(i, j) A(i) / A(j), the area ratio given as numerator over
// denominator. A face of no area sees nothing.
float Reciprocal(float fij, float numerator, float denominator) {
  if (denominator == 0.0f) return 0.0f;
  return fij * numerator / denominator;
}

}  // namespace

void WriteZeroDistanceWarnings(std::ostream& console, int count) {
  for (int i = 0; i < count; ++i) console << ' ' << kZeroDistanceWarning << '\n';
}

float PerpendicularViewFactor(float l, float b, float c,
                              int* zeroDistanceWarnings) {
  return PerpendicularFormula(l, b, c, kPi, zeroDistanceWarnings);
}

float ParallelViewFactor(float a, float b, float c, int* zeroDistanceWarnings) {
  return ParallelFormula(a, b, c, kPi, zeroDistanceWarnings);
}

FaceViewFactorTable BoxFaceViewFactors(float x, float y, float z,
                                       int* zeroDistanceWarnings) {
  FaceViewFactorTable f{};
  int* warnings = zeroDistanceWarnings;

  // Opposite faces.
  f[1][3] = f[3][1] = ParallelFormula(x, z, y, kBoxPi, warnings);
  f[2][4] = f[4][2] = ParallelFormula(y, z, x, kBoxPi, warnings);
  f[5][6] = f[6][5] = ParallelFormula(x, y, z, kBoxPi, warnings);

  // Adjacent faces, each pair computed once in one direction (common edge
  // first) and turned round by reciprocity.
  const float wallToHorizontal = PerpendicularFormula(x, z, y, kBoxPi, warnings);
  const float horizontalToSide = PerpendicularFormula(y, x, z, kBoxPi, warnings);
  const float sideToWall = PerpendicularFormula(z, y, x, kBoxPi, warnings);
  const float horizontalToWall = Reciprocal(wallToHorizontal, z, y);
  const float sideToHorizontal = Reciprocal(horizontalToSide, x, z);
  const float wallToSide = Reciprocal(sideToWall, y, x);

  for (int wall : {1, 3}) {
    for (int horizontal : {5, 6}) {
      f[wall][horizontal] = wallToHorizontal;
      f[horizontal][wall] = horizontalToWall;
    }
    for (int side : {2, 4}) {
      f[side][wall] = sideToWall;
      f[wall][side] = wallToSide;
    }
  }
  for (int horizontal : {5, 6}) {
    for (int side : {2, 4}) {
      f[horizontal][side] = horizontalToSide;
      f[side][horizontal] = sideToHorizontal;
    }
  }
  return f;
}

void ElementViewFactors(const Room& room, ElementViewFactorTable& v) {
  v = ElementViewFactorTable{};
  const int n = room.elementCount;
  OneBased<float, kBoxFaces> faceArea{};
  for (int k = 1; k <= n; ++k) {
    faceArea[room.surfaces[k].face] += room.surfaces[k].area;
  }
  for (int i = 1; i <= n; ++i) {
    const int from = room.surfaces[i].face;
    for (int j = 1; j <= n; ++j) {
      const int to = room.surfaces[j].face;
      // A face whose elements have no area at all passes nothing on.
      if (faceArea[to] == 0.0f) continue;
      v[i][j] = room.FaceViewFactor[from][to] * room.surfaces[j].area /
                faceArea[to];
    }
  }
}

void SetSkyAndGroundViewFactors(BuildingElement& element) {
  element.skyViewFactor = (1.0f + std::cos(element.tilt)) / 2.0f;
  element.groundViewFactor = 1.0f - element.skyViewFactor;
}

const char* DeviceGeometryErrorText(DeviceGeometryError error) {
  switch (error) {
    case DeviceGeometryError::kNone:
      return "no error";
    case DeviceGeometryError::kNotInWallPlane:
      return "element under a shading device lies in no vertical plane of "
             "constant x or constant y";
    case DeviceGeometryError::kZeroElementSize:
      return "element under a shading device has no width or no height";
    case DeviceGeometryError::kDeviceBelowElementTop:
      return "shading device lies below the top of its element";
    case DeviceGeometryError::kNotOnWallFace:
      return "element under a shading device does not lie in the plane of "
             "a wall face 1 to 4";
    case DeviceGeometryError::kFinsNotOnWallFace:
      return "element beside side fins does not lie in the plane of a wall "
             "face 1 to 4";
  }
  return "unknown error";
}

DeviceGeometryError CheckDeviceGeometry(const BuildingElement& element,
                                        const ShadingDevice& device) {
  const Point3& p1 = element.corner[1];
  const Point3& p2 = element.corner[2];
  float width = 0.0f;
  if (p1.y == p2.y) {
    width = std::fabs(p1.x - p2.x);
  } else if (p1.x == p2.x) {
    width = std::fabs(p1.y - p2.y);
  } else {
    return DeviceGeometryError::kNotInWallPlane;
  }
  // A horizontal element cannot stand in a vertical plane, and its heights
  // could not be laid out along its plane.
  const float tiltDegrees = std::round(element.tilt / kRadiansPerDegree);
  if (tiltDegrees <= 0.0f || tiltDegrees >= 180.0f) {
    return DeviceGeometryError::kNotInWallPlane;
  }
  if (width == 0.0f || p1.z == p2.z) return DeviceGeometryError::kZeroElementSize;
  if (device.z1 < std::max(p1.z, p2.z)) {
    return DeviceGeometryError::kDeviceBelowElementTop;
  }
  return DeviceGeometryError::kNone;
}

DeviceGeometryError DeviceViewFactor(const BuildingElement& element,
                                     const ShadingDevice& device,
                                     float* factor, int* zeroDistanceWarnings) {
  *factor = 0.0f;
  const DeviceGeometryError error = CheckDeviceGeometry(element, device);
  if (error != DeviceGeometryError::kNone) return error;

  const Point3& p1 = element.corner[1];
  const Point3& p2 = element.corner[2];

  // Lateral positions along the wall: on a constant-y wall along x from the
  // device's start, on a constant-x wall along y from the device's far end.
  float u1, u2, deviceWidth;
  if (p1.y == p2.y) {
    const float start = std::min(device.x1, device.x2);
    u1 = std::min(p1.x, p2.x) - start;
    u2 = std::max(p1.x, p2.x) - start;
    deviceWidth = std::max(device.x1, device.x2) - start;
  } else {
    const float end = std::max(device.y1, device.y2);
    u1 = end - std::max(p1.y, p2.y);
    u2 = end - std::min(p1.y, p2.y);
    deviceWidth = end - std::min(device.y1, device.y2);
  }

  float z1 = std::min(p1.z, p2.z);
  float z2 = std::max(p1.z, p2.z);
  float height = device.z1;  // of the device's underside
  float depth = device.z2;   // projection away from the wall

  // A tilted element: lay the device out in the element's own plane as a
  // rectangle at right angles to it that the element sees under the same
  // angle.
  const float beta = element.tilt;
  if (std::round(beta / kRadiansPerDegree) != 90.0f) {
    const float q = height - z1;
    if (beta > 90.0f * kRadiansPerDegree) {
      const float betaOut = 180.0f * kRadiansPerDegree - beta;
      const float u = std::atan(q / (depth + q / std::tan(betaOut)));
      depth = (q / std::sin(betaOut)) * std::tan(betaOut - u);
    } else {
      const float p = q / std::tan(beta);
      if (depth >= p) {
        const float w = 90.0f * kRadiansPerDegree - beta;
        const float a = std::atan((depth - p) / q);
        depth = depth * (std::cos(w) + std::sin(w) * std::tan(w + a));
      } else {
        const float a = std::atan(q / (p - depth));
        depth = (q / std::sin(beta)) * std::tan(a - beta);
      }
    }
    const float s = std::sin(beta);
    height = height / s;
    z1 = z1 / s;
    z2 = z2 / s;
  }

  const float w = u2 - u1;
  const float h = z2 - z1;
  const float area = w * h;
  const float gap = height - z2;

  // From an s-wide strip of the element to the part of the device above it.
  auto strip = [&](float s) -> float {
    if (gap == 0.0f) {
      return PerpendicularFormula(s, h, depth, kPi, zeroDistanceWarnings);
    }
    if (s * h == 0.0f) return 0.0f;
    return ((h + gap) *
                PerpendicularFormula(s, h + gap, depth, kPi,
                                     zeroDistanceWarnings) -
            gap * PerpendicularFormula(s, gap, depth, kPi,
                                       zeroDistanceWarnings)) *
           s / (s * h);
  };
  // Adds what the element sees of a device end that reaches e beyond it.
  const float straightAbove = strip(w);
  auto overhang = [&](float e) -> float {
    return ((area + h * e) * strip(w + e) - area * straightAbove -
            h * e * strip(e)) *
           0.5f / area;
  };

  float f = straightAbove;
  if (0.0f < u1) f += overhang(u1);
  if (deviceWidth > u2) f += overhang(deviceWidth - u2);
  *factor = f;
  return DeviceGeometryError::kNone;
}

void TakeDeviceViewFactorFromSky(BuildingElement& element, float factor) {
  element.deviceViewFactor = factor;
  element.skyViewFactor = std::max(0.0f, element.skyViewFactor - factor);
}

}  // namespace hamsim
