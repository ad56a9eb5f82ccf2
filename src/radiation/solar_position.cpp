#include "radiation/solar_position.h"

#include <algorithm>
#include <cmath>

#include "common/units.h"
#include "model/calendar.h"

namespace hamsim {

namespace {
// Degrees to radians as the daily orbit formulas carry it.
constexpr double kOrbitRadiansPerDegree = 0.0174533;
}  // namespace

DailySun DailySolar(int year, int month, int day) {
  const int a = year - 1900;
  const int leapDays = (a - 1) / 4;  // since 1900, truncated toward zero
  // Days of the year in universal time, with one second per year counted
  // from 1930; with the epoch at noon of 31 December 1899 (universal time)
  // the instant is 3 h universal time, noon at 135 degrees east.
  const double n = SolarDayNumber(year, month, day) - 0.375 +
                   (a - 30) * 1.1574e-5;
  const double T = (365.0 * a + leapDays + n) / 36525.0;  // centuries
  const double e = 0.01675104 - 4.18e-5 * T - 1.26e-7 * T * T;
  const double M = ((leapDays + n) * 0.9856003 - 0.25590256 * a - 1.5241667 +
                    (-0.00015 - 3.3e-6 * T) * T * T) *
                   kOrbitRadiansPerDegree;
  const double sinM = std::sin(M);
  const double Mc =
      M - 9.93502e-5 / (1.0 + e * (std::cos(M) - 2.0 * e * sinM * sinM));
  const double nu =
      Mc + e * (std::sin(Mc) * (2.0 - 0.25 * e * e) +
                e * (1.25 * std::sin(2.0 * Mc) +
                     1.0833334 * e * std::sin(3.0 * Mc)));
  // Longitude counted from the direction of the winter solstice.
  const double lambda =
      nu + kOrbitRadiansPerDegree * (11.220833 + 1.719175 * T + 0.000453 * T * T);
  const double sinDelta = -0.39777747 * std::cos(lambda);
  const double delta = std::atan(sinDelta / std::sqrt(1.0 - sinDelta * sinDelta));
  const double E = Mc - nu -
                   std::atan(0.043034587 * std::sin(2.0 * lambda) /
                             (1.0 - 0.043034587 * std::cos(2.0 * lambda)));
  // Earth's distance from the sun over the semi-major axis, from the true
  // anomaly of the orbit's ellipse.
  const double r = (1.0 - e * e) / (1.0 + e * std::cos(nu));
  return DailySun{static_cast<float>(delta), static_cast<float>(E),
                  static_cast<float>(1.0 / (r * r))};
}

void UpdateSunPosition(float time, float latitude, float longitudeDeg,
                       const DailySun& day, SunPosition& sun) {
  const float omega =
      ((time - 12.0f) * 15.0f - 135.0f + longitudeDeg) * kRadiansPerDegree +
      day.equationOfTime;
  const float sinLat = std::sin(latitude);
  const float cosLat = std::cos(latitude);
  const float sinDelta = std::sin(day.declination);
  // With the sun in the zenith (declination equal to latitude, at noon)
  // rounding can carry the sine just past 1, and the arcsine to NaN.
  const float sinH = std::clamp(
      sinLat * sinDelta + cosLat * std::cos(day.declination) * std::cos(omega),
      -1.0f, 1.0f);
  sun.hourAngle = omega;
  sun.altitude = std::asin(sinH);
  sun.sinAltitude = sinH;
  sun.cosAltitude = std::cos(sun.altitude);
  sun.up = sun.altitude > 0.0f;
  if (!sun.up) return;
  float c = (sinH * sinLat - sinDelta) / (sun.cosAltitude * cosLat);
  // Rounding carries c past +-1 near noon (at low latitudes below -1); a sun
  // in the zenith (0 / 0) is taken as due south.
  if (!(c <= 1.0f)) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  const float A = std::acos(c);
  sun.azimuth = omega <= 0.0f ? -A : A;
}

float SunNormalProjection(const SunPosition& sun, float tilt, float azimuth) {
  return sun.sinAltitude * std::cos(tilt) +
         sun.cosAltitude * std::sin(tilt) * std::cos(sun.azimuth - azimuth);
}

float CosIncidence(const SunPosition& sun, float tilt, float azimuth) {
  if (!sun.up) return 0.0f;
  const float c = SunNormalProjection(sun, tilt, azimuth);
  return c > 0.0f ? c : 0.0f;
}

float SunAndIncidence(float time, float latitude, float longitudeDeg,
                      const DailySun& day, float tilt, float azimuth,
                      SunPosition& sun) {
  UpdateSunPosition(time, latitude, longitudeDeg, day, sun);
  return CosIncidence(sun, tilt, azimuth);
}

}  // namespace hamsim
