#include "radiation/solar_position.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"
#include "model/calendar.h"

namespace hamsim {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kDeg = kPi / 180.0;

double Degrees(float radians) { return radians / kDeg; }
double Minutes(float equationOfTime) { return equationOfTime * 720.0 / kPi; }

// ---- Daily quantities ---------------------------------------------------------

struct DailyCase {
  int year, month, day;
  double declinationDeg, equationMinutes;
};

TEST(DailySolarTest, SolsticesAndEquinox) {
  const DailyCase cases[] = {
      {2022, 6, 21, 23.44, -1.7},
      {2022, 12, 22, -23.44, 1.6},
      {2022, 3, 21, 0.19, -7.3},
  };
  for (const DailyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day);
    const DailySun sun = DailySolar(c.year, c.month, c.day);
    EXPECT_NEAR(Degrees(sun.declination), c.declinationDeg, 0.02);
    EXPECT_NEAR(Minutes(sun.equationOfTime), c.equationMinutes, 0.06);
  }
}

// An independent low-precision ephemeris (mean longitude, equation of centre,
// nutation in longitude and obliquity), double precision, at the instant the
// daily values stand for: noon of the meridian 135 degrees east (3 h UT).
struct Ephemeris {
  double declinationDeg, equationMinutes;
  double distanceAU;  // sun-earth distance
};
Ephemeris ReferenceSun(int year, int month, int day) {
  int y = year, m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const int a = y / 100;
  const int b = 2 - a + a / 4;
  const double jd0 = std::floor(365.25 * (y + 4716)) +
                     std::floor(30.6001 * (m + 1)) + day + b - 1524.5;
  const double T = (jd0 + 0.125 - 2451545.0) / 36525.0;
  const double L0 = std::fmod(280.46646 + T * (36000.76983 + T * 0.0003032), 360.0);
  const double M = 357.52911 + T * (35999.05029 - 0.0001537 * T);
  const double e = 0.016708634 - T * (0.000042037 + 0.0000001267 * T);
  const double C = std::sin(M * kDeg) * (1.914602 - T * (0.004817 + 0.000014 * T)) +
                   std::sin(2 * M * kDeg) * (0.019993 - 0.000101 * T) +
                   std::sin(3 * M * kDeg) * 0.000289;
  const double node = 125.04 - 1934.136 * T;
  const double lambda = L0 + C - 0.00569 - 0.00478 * std::sin(node * kDeg);
  const double eps0 =
      23.0 + (26.0 + (21.448 - T * (46.815 + T * (0.00059 - T * 0.001813))) / 60.0) / 60.0;
  const double eps = eps0 + 0.00256 * std::cos(node * kDeg);
  const double decl = std::asin(std::sin(eps * kDeg) * std::sin(lambda * kDeg));
  const double yy = std::pow(std::tan(eps * kDeg / 2), 2);
  const double l0 = L0 * kDeg, mr = M * kDeg;
  const double eot = yy * std::sin(2 * l0) - 2 * e * std::sin(mr) +
                     4 * e * yy * std::sin(mr) * std::cos(2 * l0) -
                     0.5 * yy * yy * std::sin(4 * l0) - 1.25 * e * e * std::sin(2 * mr);
  const double nu = (M + C) * kDeg;  // true anomaly
  const double R = 1.000001018 * (1 - e * e) / (1 + e * std::cos(nu));
  return {decl / kDeg, 4.0 * eot / kDeg, R};
}

TEST(DailySolarTest, AgreesWithAnIndependentEphemerisThroughTheYear) {
  for (int year : {1985, 2022, 2024}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth365(month); day += 3) {
        SCOPED_TRACE(testing::Message() << year << "-" << month << "-" << day);
        const DailySun sun = DailySolar(year, month, day);
        const Ephemeris ref = ReferenceSun(year, month, day);
        EXPECT_NEAR(Degrees(sun.declination), ref.declinationDeg, 0.01);
        EXPECT_NEAR(Minutes(sun.equationOfTime), ref.equationMinutes, 0.1);
      }
    }
  }
}

TEST(DailySolarTest, SunDistanceFactorFollowsTheEarthsOrbit) {
  // The extraterrestrial irradiance goes with the inverse square of the
  // sun's distance: against the ephemeris, and against Spencer's (1971)
  // Fourier series in the day of the year, a mean over the years that
  // misses the shift of the perihelion's date from year to year.
  double highest = 0, lowest = 2;
  int highestMonth = 0, lowestMonth = 0;
  for (int year : {1985, 2022, 2024}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth365(month); day += 2) {
        SCOPED_TRACE(testing::Message() << year << "-" << month << "-" << day);
        const double f = DailySolar(year, month, day).sunDistanceFactor;
        const double R = ReferenceSun(year, month, day).distanceAU;
        EXPECT_NEAR(f, 1.0 / (R * R), 2e-4);
        const int n = SolarDayNumber(year, month, day);
        const double g = 2 * kPi * (n - 1) / 365.0;
        EXPECT_NEAR(f, 1.000110 + 0.034221 * std::cos(g) + 0.001280 * std::sin(g) +
                           0.000719 * std::cos(2 * g) + 0.000077 * std::sin(2 * g),
                    1.5e-3);
        if (f > highest) highest = f, highestMonth = month;
        if (f < lowest) lowest = f, lowestMonth = month;
      }
    }
  }
  EXPECT_NEAR(highest, 1.0342, 5e-4);  // perihelion, early January
  EXPECT_EQ(highestMonth, 1);
  EXPECT_NEAR(lowest, 0.9671, 5e-4);   // aphelion, early July
  EXPECT_EQ(lowestMonth, 7);
}

TEST(DailySolarTest, TheLeapDayCountsOnlyInLeapYears) {
  // Between 28 February and 1 March the declination moves over two days in a
  // leap year and over one in other years.
  const auto step = [](int year) {
    return Degrees(DailySolar(year, 3, 1).declination) -
           Degrees(DailySolar(year, 2, 28).declination);
  };
  const double perDay = step(2023);
  EXPECT_NEAR(perDay, 0.38, 0.03);
  EXPECT_NEAR(step(2024), 2 * perDay, 0.02);
  EXPECT_NEAR(Degrees(DailySolar(2024, 3, 1).declination),
              ReferenceSun(2024, 3, 1).declinationDeg, 0.01);
}

// ---- Sun at a clock time and incidence ----------------------------------------

TEST(SunAndIncidenceTest, NoonAtLatitude35OnTheEquinox) {
  SunPosition sun;
  const DailySun equinox{0.0f, 0.0f};
  const float cosSouthWall = SunAndIncidence(
      12.0f, 35.0f * kRadiansPerDegree, 135.0f, equinox,
      90.0f * kRadiansPerDegree, 0.0f, sun);
  EXPECT_TRUE(sun.up);
  EXPECT_NEAR(Degrees(sun.altitude), 55.0, 1e-4);
  EXPECT_NEAR(sun.azimuth, 0.0f, 1e-3f);
  EXPECT_NEAR(cosSouthWall, std::sin(35.0 * kDeg), 1e-5);
  EXPECT_NEAR(CosIncidence(sun, 0.0f, 0.0f), std::sin(55.0 * kDeg), 1e-5);
}

TEST(SunAndIncidenceTest, MorningSunIsEastAndAfternoonSunWest) {
  SunPosition sun;
  const DailySun summer = DailySolar(2022, 6, 21);
  const float latitude = 35.0f * kRadiansPerDegree;
  UpdateSunPosition(9.0f, latitude, 135.0f, summer, sun);
  EXPECT_LT(sun.azimuth, -1.0f);
  const float eastWall = CosIncidence(sun, 90.0f * kRadiansPerDegree,
                                      -90.0f * kRadiansPerDegree);
  EXPECT_GT(eastWall, 0.5f);
  EXPECT_EQ(CosIncidence(sun, 90.0f * kRadiansPerDegree,
                         90.0f * kRadiansPerDegree), 0.0f);  // faces away
  UpdateSunPosition(15.0f, latitude, 135.0f, summer, sun);
  EXPECT_GT(sun.azimuth, 1.0f);
  // A north wall in summer sees the early-morning sun only from behind
  // the north-east; at mid-afternoon the sun is behind it.
  EXPECT_EQ(CosIncidence(sun, 90.0f * kRadiansPerDegree, 180.0f * kRadiansPerDegree),
            0.0f);
}

TEST(SunAndIncidenceTest, BelowTheHorizonNothingIsLitAndTheAzimuthStays) {
  SunPosition sun;
  const DailySun winter = DailySolar(2022, 12, 22);
  const float latitude = 35.0f * kRadiansPerDegree;
  UpdateSunPosition(16.5f, latitude, 135.0f, winter, sun);
  ASSERT_TRUE(sun.up);
  const float lastAzimuth = sun.azimuth;
  for (float t : {18.0f, 22.0f, 2.0f}) {
    UpdateSunPosition(t, latitude, 135.0f, winter, sun);
    EXPECT_FALSE(sun.up);
    EXPECT_LE(sun.altitude, 0.0f);
    EXPECT_EQ(sun.azimuth, lastAzimuth);
    for (float tilt : {0.0f, 0.5f, 1.5707963f, 2.5f, 3.1415927f}) {
      for (float azimuth : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f}) {
        EXPECT_EQ(CosIncidence(sun, tilt, azimuth), 0.0f);
      }
    }
  }
}

TEST(SunAndIncidenceTest, NoonSunNorthOfTheZenithAtLowLatitudes) {
  // Where the declination exceeds the latitude the noon sun stands due
  // north; rounding can carry the cosine of its azimuth just below -1.
  SunPosition sun;
  for (int latitude = 0; latitude <= 20; ++latitude) {
    for (int declination = latitude + 1; declination <= 23; ++declination) {
      const DailySun day{declination * kRadiansPerDegree, 0.0f};
      UpdateSunPosition(12.0f, latitude * kRadiansPerDegree, 135.0f, day, sun);
      SCOPED_TRACE(testing::Message() << latitude << " " << declination);
      ASSERT_TRUE(std::isfinite(sun.azimuth));
      // acos is ill-conditioned at -1: single precision leaves ~1 degree.
      EXPECT_NEAR(std::fabs(sun.azimuth), kPi, 0.03);
      EXPECT_TRUE(std::isfinite(CosIncidence(sun, 1.5707963f, 0.0f)));
    }
  }
}

TEST(SunAndIncidenceTest, NoonSunInTheZenithIsUp) {
  // Where the declination equals the latitude the noon sun stands in the
  // zenith; rounding can carry the sine of its altitude just above 1.
  SunPosition sun;
  for (float latitude : {-0.409299701f, -0.2f, 0.1f, 0.3f, 0.409296125f}) {
    const DailySun day{latitude, 0.0f};
    UpdateSunPosition(12.0f, latitude, 135.0f, day, sun);
    SCOPED_TRACE(testing::Message() << latitude);
    EXPECT_TRUE(sun.up);
    EXPECT_NEAR(sun.altitude, kPi / 2, 1e-3);
    EXPECT_TRUE(std::isfinite(sun.azimuth));
    EXPECT_NEAR(CosIncidence(sun, 0.0f, 0.0f), 1.0f, 1e-6);  // a flat roof
  }
}

TEST(SunAndIncidenceTest, TheHourAngleFollowsLongitudeAndEquationOfTime) {
  // At longitude 139.5 E the sun crosses the meridian 18 minutes before
  // noon of 135 E; an equation of time of +6 minutes moves it 6 earlier.
  SunPosition sun;
  const DailySun day{0.1f, 6.0f * kPi / 720.0f};
  UpdateSunPosition(12.0f - 24.0f / 60.0f, 0.6f, 139.5f, day, sun);
  EXPECT_NEAR(sun.hourAngle, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace hamsim
