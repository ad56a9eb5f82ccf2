#pragma once
// Where the sun stands: once a day its declination and the equation of time
// from the calendar date, and at each sub-step its altitude and azimuth at
// the site and the cosine of its angle of incidence on a surface.
//
// Angles in radians. Azimuths (of the sun and of surface normals) are
// measured from south, positive toward west; tilts from the horizontal
// (pi/2 = vertical). Clock times are hours of the standard time of the
// meridian 135 degrees east.
//
// The azimuth is kept in the caller's `SunPosition`: while the sun is below
// the horizon it is not recomputed and keeps the value of the last
// evaluation with the sun up.

namespace hamsim {

/// The sun's quantities of one calendar day.
struct DailySun {
  float declination = 0;     // rad
  float equationOfTime = 0;  // rad of hour angle; > 0 when the true sun leads
  // (mean sun-earth distance / the day's distance)^2: the factor on the
  // extraterrestrial irradiance, about 1.034 early in January and 0.967
  // early in July.
  float sunDistanceFactor = 1;
};

/// The sun at one clock time.
struct SunPosition {
  float hourAngle = 0;  // rad, 0 at true solar noon, > 0 in the afternoon
  float altitude = 0;   // rad above the horizon
  float azimuth = 0;    // rad; kept from the last evaluation with the sun up
  float sinAltitude = 0;
  float cosAltitude = 0;
  bool up = false;      // altitude > 0
};

/// Declination, equation of time and sun distance factor of
/// `day`.`month`. of `year`, from the
/// leap-year-aware day number; they stand for the sun at noon of the day on
/// the meridian 135 degrees east (3 h universal time).
DailySun DailySolar(int year, int month, int day);

/// Altitude and azimuth at clock time `time` (h) for a site at `latitude`
/// (rad, north positive) and `longitudeDeg` (degrees east). The azimuth is
/// left as it was when the sun is not above the horizon.
void UpdateSunPosition(float time, float latitude, float longitudeDeg,
                       const DailySun& day, SunPosition& sun);

/// sin h cos(tilt) + cos h sin(tilt) cos(A - azimuth): the cosine of the
/// angle between the sun and the surface normal, not limited at 0.
float SunNormalProjection(const SunPosition& sun, float tilt, float azimuth);

/// Cosine of incidence on a surface of `tilt` whose normal points to
/// `azimuth`: 0 when the sun is down or behind the surface.
float CosIncidence(const SunPosition& sun, float tilt, float azimuth);

/// `UpdateSunPosition` followed by `CosIncidence` for one surface.
float SunAndIncidence(float time, float latitude, float longitudeDeg,
                      const DailySun& day, float tilt, float azimuth,
                      SunPosition& sun);

}  // namespace hamsim
