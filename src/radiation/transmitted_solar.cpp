#include "radiation/transmitted_solar.h"

#include <algorithm>
#include <cmath>

#include "common/units.h"
#include "radiation/device_shadow.h"
#include "radiation/exterior_irradiance.h"

namespace hamsim {

namespace {

// Outward azimuth of each wall face relative to the building's axis, degrees.
constexpr OneBased<float, 4> kFaceAzimuthOffset = {0, 0, 90, 180, -90};
// Direction in which the lateral coordinate moves on the way to each face.
constexpr OneBased<float, 4> kFaceSign = {0, -1, 1, 1, -1};

bool NormalIsY(int face) { return face == 1 || face == 3; }

// The coordinate normal to the aperture's face, and the one along it.
float NormalCoordinate(const SunPatchAperture& a, float x, float y) {
  return NormalIsY(a.face) ? y : x;
}
float LateralCoordinate(const SunPatchAperture& a, float x, float y) {
  return NormalIsY(a.face) ? x : y;
}

float FacePlane(const Room& room, int face) {
  const Point3& c1 = room.boxCorner[1];
  const Point3& c2 = room.boxCorner[2];
  switch (face) {
    case 1: return std::min(c1.y, c2.y);
    case 2: return std::min(c1.x, c2.x);
    case 3: return std::max(c1.y, c2.y);
    default: return std::max(c1.x, c2.x);
  }
}

// An element of classification 4 gives only its plan, which places it as a
// floor: a sun patch can land on it there, at the floor of the room's box.
// As a roof or a wall it has no corners to sample.
bool HasCorners(const RoomSurface& s) {
  return s.classification != kOrientedExteriorElement || s.face == 5;
}

// Samples along one axis from `start` to `end`, 0.1 m apart (0 when there
// is none; counted in 64 bits, as an element may be of any size).
long long SampleCount(float start, float end) {
  // In single precision, as the sample positions themselves are.
  const float n = std::trunc((end - start + kSunPatchSpacing) / kSunPatchSpacing);
  if (!(n > 0.0f)) return 0;
  return n < 1e15f ? static_cast<long long>(n) : 1000000000000000LL;
}

// The sample indices i (0 .. count - 1, position origin + 0.1 i) that can
// lie between `low` and `high`, widened by two samples so that the exact
// test of each point, made by the caller, decides at the edges. Sampling
// then costs what the sun patch covers, not what the element covers.
struct IndexRange {
  long long first = 0, last = -1;
};
IndexRange IndicesBetween(double origin, long long count, double low,
                          double high) {
  IndexRange r;
  if (count <= 0 || !(high >= low)) return r;
  const double first = std::floor((low - origin) / kSunPatchSpacing) - 2.0;
  const double last = std::ceil((high - origin) / kSunPatchSpacing) + 2.0;
  if (!(last >= 0.0) || !(first <= static_cast<double>(count - 1))) return r;
  r.first = first > 0.0 ? static_cast<long long>(first) : 0;
  r.last = last < static_cast<double>(count - 1) ? static_cast<long long>(last)
                                                  : count - 1;
  return r;
}

// Heights z0 + 0.1 m, m = 0 .. nz - 1, whose ray rises `rise` on its way to
// the aperture and passes between its lower edge and sunlit top.
int LitHeights(const SunPatchAperture& a, float z0, long long nz, float rise) {
  int lit = 0;
  const IndexRange range = IndicesBetween(
      static_cast<double>(z0) + rise, nz, a.zLow, a.zTop);
  for (long long m = range.first; m <= range.last; ++m) {
    const float z = z0 + kSunPatchSpacing * static_cast<float>(m) + rise;
    if (z >= a.zLow && z <= a.zTop) ++lit;
  }
  return lit;
}

// Where the ray from (x, y) meets the aperture's face plane: its lateral
// coordinate, and its horizontal path to that plane.
struct PlaneHit {
  float lateral;
  float path;
};
PlaneHit HitFacePlane(const SunPatchAperture& a, float x, float y) {
  const float D = std::fabs(NormalCoordinate(a, x, y) - a.plane);
  return PlaneHit{LateralCoordinate(a, x, y) + a.sign * D * a.tanPsi,
                  D / a.cosPsi};
}

bool WithinAperture(const SunPatchAperture& a, float lateral) {
  return lateral >= a.lateralLow && lateral <= a.lateralHigh;
}

// Horizontal path from the face plane back to the window, where the ray
// crosses the plane at `lateral`.
float WindowSetBack(const SunPatchAperture& a, float lateral) {
  if (!(a.lateralHigh > a.lateralLow)) return a.pathLow;
  return a.pathLow + (lateral - a.lateralLow) / (a.lateralHigh - a.lateralLow) *
                         (a.pathHigh - a.pathLow);
}

int LitWallPoints(const BuildingElement& e, const SunPatchAperture& a) {
  const Point3& p1 = e.corner[1];
  const Point3& p2 = e.corner[2];
  const float zMin = std::min(p1.z, p2.z);
  const long long nz = SampleCount(zMin, std::max(p1.z, p2.z));
  if (nz <= 0) return 0;
  // Along y for an element of constant x, otherwise along x with y
  // following the element's horizontal edge.
  const bool alongY = p1.x == p2.x;
  const Point3& lo = alongY ? (p1.y <= p2.y ? p1 : p2) : (p1.x <= p2.x ? p1 : p2);
  const Point3& hi = &lo == &p1 ? p2 : p1;
  const long long ns =
      alongY ? SampleCount(lo.y, hi.y) : SampleCount(lo.x, hi.x);
  // Only positions whose ray crosses the face plane within the aperture can
  // be lit; that crossing moves linearly along the wall.
  const auto crossing = [&](double step) {
    double x, y;
    if (alongY) {
      x = lo.x;
      y = lo.y + step;
    } else {
      x = lo.x + step;
      y = lo.y + (hi.x != lo.x ? step / (hi.x - lo.x) * (hi.y - lo.y) : 0.0);
    }
    const double D = std::fabs((NormalIsY(a.face) ? y : x) - a.plane);
    return (NormalIsY(a.face) ? x : y) + a.sign * D * a.tanPsi;
  };
  IndexRange range{0, ns - 1};
  const double length = kSunPatchSpacing * static_cast<double>(ns);
  const double c0 = crossing(0.0);
  const double c1 = crossing(length);
  // Linear as long as the wall stays on one side of the face plane.
  const double n0 = NormalCoordinate(a, lo.x, lo.y) - a.plane;
  const double n1 = NormalCoordinate(a, hi.x, hi.y) - a.plane;
  if (n0 * n1 >= 0.0 && std::isfinite(c0) && std::isfinite(c1) &&
      std::fabs(c1 - c0) > 1e-9 * length) {
    const double rate = (c1 - c0) / length;
    const double s0 = (a.lateralLow - c0) / rate;
    const double s1 = (a.lateralHigh - c0) / rate;
    range = IndicesBetween(0.0, ns, std::min(s0, s1), std::max(s0, s1));
  }
  int lit = 0;
  for (long long i = range.first; i <= range.last; ++i) {
    const float step = kSunPatchSpacing * static_cast<float>(i);
    float x, y;
    if (alongY) {
      x = lo.x;
      y = lo.y + step;
    } else {
      x = lo.x + step;
      y = lo.y + (x - lo.x) / (hi.x - lo.x) * (hi.y - lo.y);
    }
    const PlaneHit hit = HitFacePlane(a, x, y);
    if (!WithinAperture(a, hit.lateral)) continue;
    const float rise = a.tanAltitude * (hit.path - WindowSetBack(a, hit.lateral));
    lit += LitHeights(a, zMin, nz, rise);
  }
  return lit;
}

// Lit points of a floor element lying at height z.
int LitFloorPoints(const BuildingElement& e, float z, const SunPatchAperture& a) {
  const Point3& p1 = e.corner[1];
  const Point3& p2 = e.corner[2];
  const float x0 = std::min(p1.x, p2.x);
  const float y0 = std::min(p1.y, p2.y);
  const long long nx = SampleCount(x0, std::max(p1.x, p2.x));
  const long long ny = SampleCount(y0, std::max(p1.y, p2.y));
  if (nx <= 0 || ny <= 0 || !(a.tanAltitude > 0.0f)) return 0;
  // A floor point is lit only within a band of distances from the face
  // plane (its ray must rise to the window's height there), and at each
  // distance only within the aperture's lateral extent shifted by the sun.
  const double reach = static_cast<double>(a.cosPsi) / a.tanAltitude;
  const double nearest = (static_cast<double>(a.zLow) - z) * reach;
  const double farthest = (static_cast<double>(a.zTop) - z) * reach;
  const bool normalIsY = NormalIsY(a.face);
  const double normal0 = normalIsY ? y0 : x0;
  const double lateral0 = normalIsY ? x0 : y0;
  const long long nNormal = normalIsY ? ny : nx;
  const long long nLateral = normalIsY ? nx : ny;
  int lit = 0;
  for (int side : {-1, 1}) {
    // Points at a distance D on one side of the plane: plane + side * D.
    if (!(farthest >= std::max(nearest, 0.0))) break;
    const double bandLow = a.plane + side * std::max(nearest, 0.0);
    const double bandHigh = a.plane + side * farthest;
    const IndexRange normalRange =
        IndicesBetween(normal0, nNormal, std::min(bandLow, bandHigh),
                       std::max(bandLow, bandHigh));
    for (long long i = normalRange.first; i <= normalRange.last; ++i) {
      const float n = static_cast<float>(normal0) +
                      kSunPatchSpacing * static_cast<float>(i);
      // Each point is counted on the side of the plane it lies on.
      if ((n - a.plane) * side < 0.0f || (side < 0 && n == a.plane)) continue;
      const double D = std::fabs(static_cast<double>(n) - a.plane);
      const double shift = a.sign * D * a.tanPsi;
      const IndexRange lateralRange =
          IndicesBetween(lateral0, nLateral, a.lateralLow - shift,
                         a.lateralHigh - shift);
      for (long long k = lateralRange.first; k <= lateralRange.last; ++k) {
        const float l = static_cast<float>(lateral0) +
                        kSunPatchSpacing * static_cast<float>(k);
        const float x = normalIsY ? l : n;
        const float y = normalIsY ? n : l;
        const PlaneHit hit = HitFacePlane(a, x, y);
        if (!WithinAperture(a, hit.lateral)) continue;
        const float height = z + a.tanAltitude * hit.path;
        if (height >= a.zLow && height <= a.zTop) ++lit;
      }
    }
  }
  return lit;
}

// Top of the sunlit part of a window under a shading device, from the
// device's shadow on the window taken as upright.
float SunlitTop(const BuildingModel& model, const BuildingElement& e, int face,
                const SunPosition& sun, float top) {
  if (e.shadingDevice == 0) return top;
  BuildingElement upright = e;
  upright.tilt = 90.0f * kRadiansPerDegree;
  DeviceShadowGeometry g;
  if (DeviceShadowLayout(upright, model.shadingDevices[e.shadingDevice], face,
                         &g) != DeviceGeometryError::kNone) {
    return top;
  }
  g.ztop = g.zhi;
  return EffectiveShadowHeight(g, sun, upright.tilt, e.azimuth);
}

// Spreads the power (W) in `work.leaving` from each entry's room side
// through the room's short-wave table: adds what each entry absorbs, per m2
// and halved, to its `flux` member.
template <class Flux>
void SpreadLeaving(const BuildingModel& model, int room,
                   const TransmittedSolarWork& work, RoomSolar& solar,
                   Flux flux) {
  const Room& r = model.rooms[room];
  const ElementViewFactorTable& B = model.radiation[room].SolarAbsorptionFactor;
  for (int c = 1; c <= r.elementCount; ++c) {
    const float area = r.surfaces[c].area;
    if (!(area > 0.0f)) continue;
    float sum = 0.0f;
    for (int j = 1; j <= r.elementCount; ++j) {
      if (work.leaving[j] == 0.0f) continue;
      sum += work.leaving[j] * B[j][c];
    }
    solar[c].*flux += 0.5f * sum / area;
  }
}

}  // namespace

bool BuildSunPatchAperture(const BuildingModel& model, int room, int window,
                           const SunPosition& sun, float axisAzimuthDeg,
                           SunPatchAperture* aperture) {
  const Room& r = model.rooms[room];
  const RoomSurface& s = r.surfaces[window];
  if (s.face < 1 || s.face > 4 || !HasCorners(s) || !sun.up) return false;
  SunPatchAperture a;
  a.face = s.face;
  a.plane = FacePlane(r, s.face);
  a.sign = kFaceSign[s.face];
  const float faceAzimuth =
      (axisAzimuthDeg + kFaceAzimuthOffset[s.face]) * kRadiansPerDegree;
  const float psi = sun.azimuth - faceAzimuth;
  a.cosPsi = std::cos(psi);
  if (!(a.cosPsi > 0.0f)) return false;  // the sun is not in front of the face
  a.tanPsi = std::tan(psi);
  a.tanAltitude = std::tan(sun.altitude);

  const BuildingElement& e = model.elements[s.classification][s.elementNumber];
  float L[2], p[2];
  for (int i = 0; i < 2; ++i) {
    const Point3& c = e.corner[i + 1];
    const float D = std::fabs(NormalCoordinate(a, c.x, c.y) - a.plane);
    L[i] = LateralCoordinate(a, c.x, c.y) + a.sign * D * a.tanPsi;
    p[i] = D / a.cosPsi;
  }
  const int low = L[0] <= L[1] ? 0 : 1;
  a.lateralLow = L[low];
  a.pathLow = p[low];
  a.lateralHigh = L[1 - low];
  a.pathHigh = p[1 - low];
  a.zLow = std::min(e.corner[1].z, e.corner[2].z);
  a.zTop = SunlitTop(model, e, s.face, sun,
                     std::max(e.corner[1].z, e.corner[2].z));
  *aperture = a;
  return true;
}

int LitSamplePoints(const BuildingModel& model, int room, int position,
                    const SunPatchAperture& aperture) {
  const RoomSurface& s = model.rooms[room].surfaces[position];
  if (!HasCorners(s)) return 0;
  const BuildingElement& e = model.elements[s.classification][s.elementNumber];
  if (s.face >= 1 && s.face <= 4) return LitWallPoints(e, aperture);
  if (s.face == 5) {
    const Room& r = model.rooms[room];
    const float z = s.classification == kOrientedExteriorElement
                        ? std::min(r.boxCorner[1].z, r.boxCorner[2].z)
                        : std::min(e.corner[1].z, e.corner[2].z);
    return LitFloorPoints(e, z, aperture);
  }
  return 0;
}

float SunPatchWeights(const BuildingModel& model, int room,
                      const SunPatchAperture& aperture,
                      TransmittedSolarWork& work) {
  const Room& r = model.rooms[room];
  const int n = r.elementCount;
  for (int k = 1; k <= n; ++k) {
    const float cosTheta = work.cosIncidence[k];
    work.SunPatchWeight[k] =
        cosTheta > 0.0f
            ? cosTheta * static_cast<float>(LitSamplePoints(model, room, k, aperture))
            : 0.0f;
  }
  // A wall's patch less the part that falls on the openings it holds. The
  // openings themselves are never reduced, so the order does not matter.
  for (int k = 1; k <= n; ++k) {
    const RoomSurface& s = r.surfaces[k];
    if (work.SunPatchWeight[k] == 0.0f) continue;
    if (s.classification != kExteriorElement && s.classification != kInteriorWall) {
      continue;
    }
    const int openingClass =
        s.classification == kExteriorElement ? kWindow : kInteriorOpening;
    const BuildingElement& e = model.elements[s.classification][s.elementNumber];
    for (int slot = 1; slot <= e.openings.count(); ++slot) {
      const int opening = e.openings[slot];
      if (opening == 0) continue;
      for (int m = 1; m <= n; ++m) {
        const RoomSurface& o = r.surfaces[m];
        if (o.classification == openingClass && o.elementNumber == opening) {
          work.SunPatchWeight[k] -= work.SunPatchWeight[m];
        }
      }
    }
    // The wall's and the opening's grids need not line up point for point.
    if (work.SunPatchWeight[k] < 0.0f) work.SunPatchWeight[k] = 0.0f;
  }
  float total = 0.0f;
  for (int k = 1; k <= n; ++k) total += work.SunPatchWeight[k];
  return total;
}

void TransmittedSolar(const BuildingModel& model, int room,
                      const SunPosition& sun, float axisAzimuthDeg,
                      RoomSolar& solar, TransmittedSolarWork& work) {
  const Room& r = model.rooms[room];
  const int n = r.elementCount;
  for (int k = 1; k <= n; ++k) {
    const RoomSurface& s = r.surfaces[k];
    solar[k].AbsorbedSolarFlux = 0.0f;
    solar[k].AbsorbedDiffuseFlux = 0.0f;
    work.SunPatchIrradiance[k] = 0.0f;
    work.leaving[k] = 0.0f;
    const bool patchable =
        HasCorners(s) && s.face >= 1 && s.face <= 5 && s.area > 0.0f;
    work.cosIncidence[k] = patchable ? CosIncidence(sun, s.tilt, s.azimuth) : 0.0f;
  }

  // Direct beam of each sunlit window: sun patches, or spread from the
  // window's room side where none can be formed.
  for (int w = 1; w <= n; ++w) {
    const EntrySolar& window = solar[w];
    if (window.directTransmittance == 0.0f || window.directSunlit == 0.0f) continue;
    const float power = r.surfaces[w].area * window.directTransmittance *
                        window.directSunlit;
    SunPatchAperture aperture;
    float total = 0.0f;
    if (BuildSunPatchAperture(model, room, w, sun, axisAzimuthDeg, &aperture)) {
      total = SunPatchWeights(model, room, aperture, work);
    }
    if (!(total > 0.0f)) {
      work.leaving[w] += power;
      continue;
    }
    for (int k = 1; k <= n; ++k) {
      const float weight = work.SunPatchWeight[k];
      if (weight == 0.0f) continue;
      const float q = weight / total * (power / r.surfaces[k].area);
      solar[k].AbsorbedSolarFlux += 0.5f * r.surfaces[k].solarAbsorptance * q;
      work.SunPatchIrradiance[k] += q;
    }
  }

  // What the sun patches reflect, from each patch's own side.
  for (int j = 1; j <= n; ++j) {
    const float q = work.SunPatchIrradiance[j];
    if (q == 0.0f) continue;
    work.leaving[j] += r.surfaces[j].solarReflectance * q * r.surfaces[j].area;
  }
  SpreadLeaving(model, room, work, solar, &EntrySolar::AbsorbedSolarFlux);

  // Diffuse sun transmitted by the room's glazing.
  for (int j = 1; j <= n; ++j) {
    const RoomSurface& s = r.surfaces[j];
    const float tau = s.construction != 0
                          ? model.constructions[s.construction].solarTransmittance
                          : 0.0f;
    work.leaving[j] = tau != 0.0f ? tau * solar[j].diffuse * s.area : 0.0f;
  }
  SpreadLeaving(model, room, work, solar, &EntrySolar::AbsorbedDiffuseFlux);
}

}  // namespace hamsim
