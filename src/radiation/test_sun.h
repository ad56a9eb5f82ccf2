#pragma once
// A sun position for tests, from its altitude and azimuth in degrees.

#include <cmath>

#include "common/units.h"
#include "radiation/solar_position.h"

namespace hamsim {

inline SunPosition TestSun(float altitudeDeg, float azimuthDeg) {
  SunPosition sun;
  sun.altitude = altitudeDeg * kRadiansPerDegree;
  sun.azimuth = azimuthDeg * kRadiansPerDegree;
  sun.sinAltitude = std::sin(sun.altitude);
  sun.cosAltitude = std::cos(sun.altitude);
  sun.up = sun.altitude > 0.0f;
  return sun;
}

}  // namespace hamsim
