#include "weather/epw_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/test_files.h"
#include "weather/epw_test_file.h"
#include "model/calendar.h"
#include "physics/psychrometrics.h"

namespace hamsim {
namespace {

using namespace epw_test;

/// EPW line number of a record in a file without 29 February.
int LineOf(int month, int day, int hour) {
  return kEpwHeaderLines + (DaysBefore365(month) + day - 1) * 24 + hour;
}

struct Converted {
  bool ok = false;
  std::string path;  // of the EPW file, as error messages name it
  std::string err;
  std::unique_ptr<EpwConversion> weather = std::make_unique<EpwConversion>();
};

Converted Convert(const std::string& text, int year = 0) {
  InputFile file;
  Converted c;
  c.path = "site.epw";
  OpenInputText(file, c.path, text);
  c.ok = ConvertEpw(file, year, *c.weather, &c.err);
  return c;
}

EpwRecord ToRecord(const Hour& h) {
  EpwRecord r;
  r.dryBulb = h.dryBulb;
  r.dewPoint = h.dewPoint;
  r.pressure = h.pressure;
  r.horizontalInfrared = h.infrared;
  r.directNormal = h.directNormal;
  r.diffuseHorizontal = h.diffuse;
  r.windDirection = h.windDirection;
  r.windSpeed = h.windSpeed;
  r.opaqueSkyCover = h.opaqueSkyCover;
  return r;
}

InputFile FileAtLine(int line) {
  InputFile file;
  file.name = "site.epw";
  file.lineNumber = line;
  return file;
}

// ---------------------------------------------------------------------------

struct EncodeCase {
  Hour hour;
  std::array<int, kWeatherElements + 1> expected;  // 1-7 as the day's lines
};

TEST(EpwConvertTest, RecordsBecomeTheStoredIntegersOfTheirHour) {
  // Expected values by hand: t*10 + 500; 10000 x with the Goff-Gratch
  // saturation pressure at the dew point (over ice below 0 degC); 0.8598 W;
  // sigma T^4 - IR; nearest 16-point sector; 10 v.
  const EncodeCase cases[] = {
      // 20 degC, dew point 20 (x = 0.014677), 418.74 - 300 = 118.74 W/m2
      {{20.0, 20.0, 101325, 300, 100, 500, 180, 3.46, 5},
       {0, 700, 147, 86, 430, 102, 8, 35}},
      // frost: dew point -5 over ice (x = 0.002507); sky warmer than the
      // surface gives a negative nocturnal radiation (-9.35 W/m2)
      {{-10.3, -5.0, 100000, 280, 0, 0, 95, 0.5, 5},
       {0, 397, 25, 0, 0, -8, 4, 5}},
      // high-altitude station pressure raises x (0.009106); calm: code 0
      {{0.0, 10.0, 85000, 200, 1000, 0, 270, 0.0, 5},
       {0, 500, 91, 860, 0, 99, 0, 0}},
      // the limits of the 3-column field are still written; no sky
      // radiation at all: the loss is sigma T^4 = 117.26 W/m2
      {{-59.9, -60.0, 101325, 0, 0, 1161.9, 0, 99.9, 5},
       {0, -99, 0, 0, 999, 101, 16, 999}},
  };
  const InputFile file = FileAtLine(42);
  for (const EncodeCase& c : cases) {
    std::array<int, kWeatherElements + 1> values{};
    std::string err;
    ASSERT_TRUE(EncodeEpwHour(file, ToRecord(c.hour), values, &err)) << err;
    for (int e = 1; e <= kWeatherElements; ++e) {
      EXPECT_EQ(values[e], c.expected[e])
          << "line " << e << " of the day, dry bulb " << c.hour.dryBulb;
    }
  }
}

struct OverflowCase {
  Hour hour;
  const char* field;
};

TEST(EpwConvertTest, AValueTooWideForItsFieldIsAnError) {
  Hour hot;
  hot.dryBulb = 59.96;  // rounds to 1100
  Hour cold;
  cold.dryBulb = -60.0;  // -100
  Hour storm;
  storm.windSpeed = 99.96;
  Hour bright;
  bright.directNormal = 1163.0;  // 999.95 kcal/(m2 h); 1162 W/m2 still fits
  Hour humid;  // x = 0.18 kg/kg
  humid.dryBulb = 45;
  humid.dewPoint = 55;
  humid.pressure = 70000;
  const OverflowCase cases[] = {
      {hot, "dry-bulb temperature (field 7) 59.96 degC gives 1100, which "
            "does not fit the range a run holds (-99 to 1099)"},
      {cold, "dry-bulb temperature (field 7) -60 degC gives -100"},
      {storm, "wind speed (field 22) 99.96 m/s gives 1000"},
      {bright, "direct normal radiation (field 15) 1163 W/m2 gives 1000"},
      {humid, "humidity ratio from the dew point (field 8)"},
  };
  const InputFile file = FileAtLine(35);
  for (const OverflowCase& c : cases) {
    std::array<int, kWeatherElements + 1> values{};
    std::string err;
    EXPECT_FALSE(EncodeEpwHour(file, ToRecord(c.hour), values, &err))
        << c.field;
    EXPECT_NE(err.find("site.epw, line 35: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.field), std::string::npos) << err;
    EXPECT_NE(err.find("does not fit the"), std::string::npos) << err;
  }
}

// Air above 49.9 degC: a run holds it in memory, the weather file's
// 3-column field cannot.
TEST(EpwConvertTest, HotAirIsHeldButNotWrittenToAWeatherFile) {
  SyntheticEpw epw;
  epw.hourOf = [](int month, int day, int hour) {
    Hour h;
    if (month == 7 && day == 4 && hour == 15) h.dryBulb = 55.0;
    return h;
  };
  const Converted c = Convert(epw.Text());
  ASSERT_TRUE(c.ok) << c.err;
  const int july4 = DaysBefore365(7) + 4;
  EXPECT_EQ(c.weather->days[july4].values[15][1], 1050);
  TempDir dir;
  const std::string path = (dir.path / "weather.dat").string();
  std::string err;
  EXPECT_FALSE(WriteWeatherFile(path, *c.weather, &err));
  EXPECT_EQ(err, path + ": the air of 7/4 at hour 15, 55 degC, does not fit "
                        "the weather file's 3-column field (at most 49.9 "
                        "degC); a building file can read the EPW file itself");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(EpwConvertTest, AnOverflowInTheFileNamesTheEpwLine) {
  SyntheticEpw epw;
  epw.hourOf = [](int month, int day, int hour) {
    Hour h;
    if (month == 1 && day == 2 && hour == 3) h.dryBulb = 61.2;
    return h;
  };
  const Converted c = Convert(epw.Text());
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.err, c.path + ", line " + std::to_string(LineOf(1, 2, 3)) +
                       ": dry-bulb temperature (field 7) 61.2 degC gives "
                       "1112, which does not fit the range a run holds "
                       "(-99 to 1099)")
      << c.err;
}

struct MalformedCase {
  const char* what;
  int line;                // EPW line to replace, 0 for none
  const char* text;        // its new text; nullptr cuts the file there
  const char* message;     // expected part of the error
};

TEST(EpwConvertTest, MalformedInputGivesOneLineNamingLineAndField) {
  const MalformedCase cases[] = {
      {"text in a number", 9,
       "1999,1,1,1,60,x,abc,10,70,101325,0,0,300,0,0,0,0,0,0,0,180,2",
       "site.epw, line 9, field 7 (dry-bulb temperature, degC): not a number, "
       "found \"abc\""},
      {"empty pressure", 9,
       "1999,1,1,1,60,x,20,10,70,,0,0,300,0,0,0,0,0,0,0,180,2",
       "site.epw, line 9, field 10 (station pressure, Pa): not a number, "
       "found \"\""},
      {"short record", 10, "1999,1,1,2,60,x,20,10",
       "site.epw, line 10: an hourly record needs at least 22 comma-separated "
       "fields, found 8"},
      {"missing direct normal", 11,
       "1999,1,1,3,60,x,20,10,70,101325,0,0,300,0,9999,0,0,0,0,0,180,2",
       "site.epw, line 11, field 15 (direct normal radiation, Wh/m2): missing "
       "value (EPW code 9999), found \"9999\""},
      {"missing dew point", 11,
       "1999,1,1,3,60,x,20,99.9,70,101325,0,0,300,0,0,0,0,0,0,0,180,2",
       "field 8 (dew point, degC): missing value (EPW code 99.9)"},
      {"infrared and sky cover missing", 12,
       "1999,1,1,4,60,x,20,10,70,101325,0,0,9999,0,0,0,0,0,0,0,180,2,8,99",
       "site.epw, line 12, field 13 (horizontal infrared radiation from the "
       "sky, Wh/m2): missing value (EPW code 9999), and the opaque sky cover "
       "(field 24) needed to estimate it is missing or outside 0-10, found "
       "\"99\""},
      {"negative diffuse", 12,
       "1999,1,1,4,60,x,20,10,70,101325,0,0,300,0,0,-3,0,0,0,0,180,2",
       "field 16 (diffuse horizontal radiation, Wh/m2): must not be below 0"},
      {"direction beyond 360", 12,
       "1999,1,1,4,60,x,20,10,70,101325,0,0,300,0,0,0,0,0,0,0,400,2",
       "field 21 (wind direction, degrees): must be 0 to 360, found \"400\""},
      {"hour out of order", 13,
       "1999,1,1,6,60,x,20,10,70,101325,0,0,300,0,0,0,0,0,0,0,180,2",
       "site.epw, line 13: fields 2-4 (month, day, hour) give 1/1 hour 6 "
       "where the record of 1/1 hour 5 belongs"},
      {"hour 0", 13,
       "1999,1,1,0,60,x,20,10,70,101325,0,0,300,0,0,0,0,0,0,0,180,2",
       "field 4 (hour): must be a whole number from 1 to 24, found \"0\""},
      {"file ends early", LineOf(12, 31, 24), nullptr,
       "site.epw: the file ends after line 8767; still required: the record "
       "of 12/31 hour 24"},
      {"a 13th month", LineOf(12, 31, 24) + 1,
       "2000,1,1,1,60,x,20,10,70,101325,0,0,300,0,0,0,0,0,0,0,180,2",
       "site.epw, line 8769: a record after 31 December hour 24"},
      {"not an EPW file", 1, "year,month,day",
       "site.epw, line 1: an EPW file starts with its LOCATION line"},
      {"sub-hourly data", 8, "DATA PERIODS,1,4,Data,Sunday, 1/ 1,12/31",
       "site.epw, line 8, field 3 (DATA PERIODS records per hour): only "
       "hourly data (1 record per hour) can be converted"},
      {"no start weekday", 8, "DATA PERIODS,1,1,Data,, 1/ 1,12/31",
       "site.epw, line 8: DATA PERIODS names no weekday for the first day; "
       "give the year with --year"},
  };
  for (const MalformedCase& c : cases) {
    std::string text = SyntheticEpw{}.Text();
    // Replace line c.line (1-based) or cut the file before it.
    std::size_t begin = 0;
    for (int n = 1; n < c.line; ++n) begin = text.find('\n', begin) + 1;
    const std::size_t end =
        begin < text.size() ? text.find('\n', begin) : std::string::npos;
    if (c.text == nullptr) {
      text.erase(begin);
    } else if (begin >= text.size()) {
      text += std::string(c.text) + "\n";
    } else {
      text.replace(begin, end - begin, c.text);
    }
    const Converted r = Convert(text);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos)
        << c.what << "\n  got: " << r.err;
    EXPECT_EQ(r.err.find('\n'), std::string::npos) << c.what;
  }
}

TEST(EpwConvertTest, AMissingInfraredIsEstimatedFromDewPointAndSkyCover) {
  // Clear-sky emissivity 0.787 + 0.764 ln(273.15 / 273) at dew point 0 degC,
  // times the cloud factor for 5 tenths: 0.83427; at 10 degC air
  // sigma T^4 = 364.46 W/m2, so the sky sends 304.06 and the loss is 60.40.
  EXPECT_NEAR(EstimatedSkyInfrared(10.0, 0.0, 5.0), 304.06, 0.01);

  SyntheticEpw epw;
  epw.hourOf = [](int month, int day, int hour) {
    Hour h;
    h.dryBulb = 10.0;
    h.dewPoint = 0.0;
    if (month == 6 && day == 1 && hour <= 2) h.infrared = 9999;
    return h;
  };
  const Converted c = Convert(epw.Text());
  ASSERT_TRUE(c.ok) << c.err;
  EXPECT_EQ(c.weather->estimatedInfraredHours, 2);
  const WeatherDay& june1 = c.weather->days[DaysBefore365(6) + 1];
  EXPECT_EQ(june1.values[1][5], 52);  // 60.40 W/m2
  EXPECT_EQ(june1.values[2][5], 52);
  EXPECT_EQ(june1.values[3][5], 55);  // 364.46 - 300 W/m2 from the file
}

// The outdoor relative humidity the run derives from a stored hour at the
// site pressure P (mmHg); with `rounding`, the lowest the stored fields allow
// (humidity ratio 0.00005 kg/kg lower, temperature 0.05 K higher).
float DerivedHumidity(const WeatherDay& day, int hour, float P, bool rounding) {
  const HourlyWeather w = ConvertHour(day, hour);
  RunParameters run;
  run.SitePressure = P;
  // The humidity the stored values give, before the run's outdoor state
  // holds it at saturation.
  const float temperature = w.temperature + (rounding ? 0.05f : 0.0f);
  const double ratio =
      rounding ? std::max(w.humidityRatio - 0.00005, 0.0) : w.humidityRatio;
  return RelativeHumidityFromRatio(ratio, temperature, run.SitePressure);
}

float MillimetresOfMercury(double pascals) {
  return static_cast<float>(pascals * kStandardPressure / 101325.0);
}

TEST(EpwConvertTest, HumidityRatiosAreFormedAtTheMeanStationPressure) {
  // Saturated air, the station pressure swinging hour by hour about 83 kPa;
  // 29 February, dropped, has a pressure that must not count.
  SyntheticEpw epw;
  epw.leapYear = true;
  epw.hourOf = [](int month, int day, int hour) {
    Hour h;
    h.dryBulb = 10.0;
    h.dewPoint = 10.0;
    h.pressure = month == 2 && day == 29 ? 50000 : hour % 2 ? 80000 : 86000;
    return h;
  };
  const Converted c = Convert(epw.Text());
  ASSERT_TRUE(c.ok) << c.err;
  EXPECT_EQ(c.weather->meanPressure, 83000.0);
  const int expected = static_cast<int>(
      std::round(10000.0 * HumidityRatioFromDewPoint(10.0, 83000.0)));
  const float P = MillimetresOfMercury(83000.0);
  for (int d : {1, 59, 60, 365}) {
    for (int hour : {1, 2}) {
      const WeatherDay& day = c.weather->days[d];
      EXPECT_EQ(day.values[hour][2], expected) << d << " " << hour;
      EXPECT_NEAR(DerivedHumidity(day, hour, P, false), 1.0, 0.01)
          << d << " " << hour;
    }
  }
}

TEST(EpwConvertTest, DenverAtItsMeanPressureStaysAtOrBelowSaturation) {
  // Denver, 1650 m: at sea-level pressure the run would find well over a
  // thousand hours of air above saturation.
  const std::filesystem::path epw = std::filesystem::path(HAMSIM_SOURCE_DIR)
                                        .parent_path() /
                                    "shared" / "weather" / "725650TYCST.epw";
  InputFile file;
  std::string err;
  ASSERT_TRUE(OpenInputFile(file, epw.string(), &err)) << err;
  auto weather = std::make_unique<EpwConversion>();
  ASSERT_TRUE(ConvertEpw(file, 0, *weather, &err)) << err;
  EXPECT_NEAR(weather->meanPressure, 83460.0, 50.0);

  const float P = MillimetresOfMercury(weather->meanPressure);
  float highest = 0;
  int beyondRoundingAtSeaLevel = 0;
  for (int d = 1; d <= kWeatherDaysPerFile; ++d) {
    for (int hour = 1; hour <= 24; ++hour) {
      const WeatherDay& day = weather->days[d];
      highest = std::max(highest, DerivedHumidity(day, hour, P, false));
      EXPECT_LE(DerivedHumidity(day, hour, P, true), 1.0f)
          << "day " << d << " hour " << hour;
      if (DerivedHumidity(day, hour, kStandardPressure, true) > 1.0f) {
        ++beyondRoundingAtSeaLevel;
      }
    }
  }
  EXPECT_GT(highest, 0.99f);  // saturated hours are there
  EXPECT_LT(highest, 1.02f);  // and only the rounding takes them above
  EXPECT_GT(beyondRoundingAtSeaLevel, 1000);
}

TEST(EpwConvertTest, WindDirectionIsTheNearestOfSixteenSectorsNorthSixteen) {
  const struct {
    double degrees;
    int speedCode;
    int code;
  } cases[] = {
      {0, 20, 16},      {11.2, 20, 16}, {11.3, 20, 1},  {22.5, 20, 1},
      {33.7, 20, 1},    {33.8, 20, 2},  {90, 20, 4},    {135, 20, 6},
      {180, 20, 8},     {191, 20, 8},   {270, 20, 12},  {337.5, 20, 15},
      {348.7, 20, 15},  {348.8, 20, 16}, {360, 20, 16},
      {180, 0, 0},      // calm: no direction
      {0, 1, 16},       // 0.1 m/s from the north is still north
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindDirectionCode(c.degrees, c.speedCode), c.code)
        << c.degrees << " degrees, speed code " << c.speedCode;
  }
}

TEST(EpwConvertTest, WeekdayCodesFollowTheGregorianCalendar) {
  const struct {
    int year, month, day, code;
  } cases[] = {
      {2023, 1, 1, 1},    // Sunday
      {2024, 1, 1, 2},    // Monday
      {2024, 2, 29, 5},   // Thursday
      {2024, 3, 1, 6},    // Friday
      {2000, 3, 1, 4},    // Wednesday: 2000 is a leap year
      {1900, 3, 1, 5},    // Thursday: 1900 is not
      {1999, 12, 31, 6},  // Friday
      {2025, 12, 31, 4},  // Wednesday
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WeekdayCode(c.year, c.month, c.day), c.code)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(EpwConvertTest, WeekdaysRunOnFromTheStartDayOrFromTheGivenYear) {
  SyntheticEpw epw;
  epw.startWeekday = "wednesday";  // the day name is read in any case
  Converted c = Convert(epw.Text());
  ASSERT_TRUE(c.ok) << c.err;
  EXPECT_FALSE(c.weather->weekdayFromYear);
  const auto& days = c.weather->days;
  EXPECT_EQ(days[1].weekday, 4);
  EXPECT_EQ(days[2].weekday, 5);
  EXPECT_EQ(days[5].weekday, 1);    // Sunday follows Saturday
  EXPECT_EQ(days[365].weekday, 4);  // 52 weeks and a day
  for (int d = 2; d <= kWeatherDaysPerFile; ++d) {
    ASSERT_EQ(days[d].weekday, days[d - 1].weekday % 7 + 1) << "day " << d;
  }

  // A given year overrides the header: 2026 starts on a Thursday.
  c = Convert(epw.Text(), 2026);
  ASSERT_TRUE(c.ok) << c.err;
  EXPECT_TRUE(c.weather->weekdayFromYear);
  EXPECT_EQ(c.weather->days[1].weekday, 5);
  // A leap year given for a 365-day file skips 29 February in the weekdays.
  c = Convert(epw.Text(), 2024);
  ASSERT_TRUE(c.ok) << c.err;
  EXPECT_EQ(c.weather->days[59].weekday, 4);  // Wednesday 28 February 2024
  EXPECT_EQ(c.weather->days[60].weekday, 6);  // Friday 1 March 2024
}

TEST(EpwConvertTest, ALeapYearFileLosesTwentyNinthFebruary) {
  SyntheticEpw epw;
  epw.leapYear = true;
  epw.startWeekday = "Monday";  // as 2024
  // Each hour tells its date: the temperature is the month in degC, the
  // wind speed the day in 0.1 m/s; the leap day stands out at 44.4 degC.
  epw.hourOf = [](int month, int day, int) {
    Hour h;
    h.dryBulb = month == 2 && day == 29 ? 44.4 : month;
    h.windSpeed = day * 0.1;
    return h;
  };
  const Converted c = Convert(epw.Text());
  ASSERT_TRUE(c.ok) << c.err;
  EXPECT_TRUE(c.weather->leapDayDropped);
  const auto& days = c.weather->days;
  for (int d = 1; d <= kWeatherDaysPerFile; ++d) {
    ASSERT_EQ(days[d].values[12][1], 10 * days[d].month + 500) << "day " << d;
    ASSERT_EQ(days[d].values[12][7], days[d].day) << "day " << d;
  }
  EXPECT_EQ(days[59].month, 2);
  EXPECT_EQ(days[59].day, 28);
  EXPECT_EQ(days[60].month, 3);
  EXPECT_EQ(days[60].day, 1);
  EXPECT_EQ(days[365].month, 12);
  EXPECT_EQ(days[365].day, 31);
  // The weekdays keep the true calendar across the dropped day.
  EXPECT_EQ(days[59].weekday, WeekdayCode(2024, 2, 28));
  EXPECT_EQ(days[60].weekday, WeekdayCode(2024, 3, 1));
  EXPECT_EQ(days[365].weekday, WeekdayCode(2024, 12, 31));
}

TEST(EpwConvertTest, TheWrittenFileReadsBackThroughTheRunsWeatherReader) {
  // A year with a daily cycle: every element changes with the hour.
  SyntheticEpw epw;
  epw.hourOf = [](int month, int day, int hour) {
    Hour h;
    const double sun = std::max(0.0, std::sin((hour - 6) * 3.14159265 / 12));
    h.dryBulb = -5 + month * 2 + 8 * sun - day * 0.05;
    h.dewPoint = h.dryBulb - 4;
    h.pressure = 100000 + 30 * day;
    h.infrared = 250 + month * 5;
    h.directNormal = 700 * sun;
    h.diffuse = 150 * sun;
    h.windDirection = 22.5 * ((hour + day) % 16);
    h.windSpeed = (hour % 5) * 1.3;
    return h;
  };
  const Converted c = Convert(epw.Text());
  ASSERT_TRUE(c.ok) << c.err;
  TempDir dir;
  const std::string path = (dir.path / "weather.dat").string();
  std::string err;
  ASSERT_TRUE(WriteWeatherFile(path, *c.weather, &err)) << err;

  InputFile file;
  ASSERT_TRUE(OpenInputFile(file, path, &err)) << err;
  WeatherDay read;
  for (int d = 1; d <= kWeatherDaysPerFile; ++d) {
    ASSERT_TRUE(ReadWeatherLines(file, read, &err)) << err;
    const WeatherDay& written = c.weather->days[d];
    ASSERT_EQ(file.line.size(), 79u);  // line 7 ends with the weekday
    ASSERT_EQ(read.month, written.month);
    ASSERT_EQ(read.day, written.day);
    ASSERT_EQ(read.weekday, written.weekday);
    for (int hour = 1; hour <= 24; ++hour) {
      for (int e = 1; e <= kWeatherElements; ++e) {
        ASSERT_EQ(read.values[hour][e], written.values[hour][e])
            << "day " << d << " hour " << hour << " element " << e;
      }
    }
  }
  EXPECT_FALSE(NextLine(file, "", &err));  // exactly 365 x 7 lines

  // Spot check of one hour against the EPW values.
  const WeatherDay& may10 = c.weather->days[DaysBefore365(5) + 10];
  const Hour h = epw.hourOf(5, 10, 12);
  EXPECT_EQ(may10.values[12][1], std::lround(10 * h.dryBulb) + 500);
  EXPECT_EQ(may10.values[12][3], std::lround(0.8598 * h.directNormal));
  EXPECT_EQ(may10.values[12][6], 6);  // (12 + 10) % 16 sectors: 135 degrees
  EXPECT_EQ(may10.values[12][7], 26);
}

TEST(EpwConvertTest, HumidityRatioAgreesWithSteamTableVapourPressures) {
  // x = 0.622 pv / (P - pv) at standard pressure with the saturation
  // pressures of the steam tables (over ice below 0 degC).
  const struct {
    double dewPointC;
    double pvPa;
  } cases[] = {{30.0, 4246.0}, {20.0, 2339.2}, {0.01, 611.66}, {-10.0, 259.9},
               {-30.0, 38.0}};
  const double p = 101325;
  for (const auto& c : cases) {
    const double expected = 0.622 * c.pvPa / (p - c.pvPa);
    EXPECT_NEAR(HumidityRatioFromDewPoint(c.dewPointC, p), expected,
                0.004 * expected)
        << c.dewPointC << " degC";
  }
  // Lower pressure, same vapour: more vapour per kg of dry air.
  EXPECT_GT(HumidityRatioFromDewPoint(15.0, 80000),
            HumidityRatioFromDewPoint(15.0, 101325));
}

TEST(EpwConvertTest, NocturnalRadiationIsTheNetLossOfABlackSurface) {
  // A sky radiating as a black body at air temperature takes nothing.
  for (double t : {-20.0, 0.0, 25.0}) {
    const double black = 5.67e-8 * std::pow(t + 273.15, 4);
    EXPECT_NEAR(NocturnalRadiation(t, black), 0.0, 1e-3) << t;
    EXPECT_NEAR(NocturnalRadiation(t, black - 80.0), 80.0, 1e-3) << t;
  }
}

TEST(EpwConvertTest, LongitudeMakesTheZoneMeridianSolarNoonAtTwelve) {
  const struct {
    double longitude, timeZone, expected;
  } cases[] = {
      {140.42, 9, 140.42},    // a site in Japan keeps its longitude
      {135, 9, 135},          // on the zone meridian: solar noon at 12
      {-105, -7, 135},
      {0, 0, 135},
      {-104.65, -7, 135.35},  // 0.35 degrees east of its zone meridian
      {24.97, 2, 129.97},     // 5.03 degrees west of it
      {77.2, 5.5, 129.7},     // half-hour zones work the same way
  };
  for (const auto& c : cases) {
    EpwHeader h;
    h.longitude = c.longitude;
    h.timeZone = c.timeZone;
    EXPECT_NEAR(EquivalentLongitude(h), c.expected, 1e-9)
        << c.longitude << " TZ " << c.timeZone;
  }
}

TEST(EpwConvertTest, TheHeaderGivesSiteAndStartDay) {
  InputFile file;
  std::string err;
  OpenInputText(file, "h.epw",
                Header("Saturday",
                       "LOCATION,DENVER INTL AP,CO,USA,TMY3,725650,"
                       "39.83,-104.65,-7.0,1650.0"));
  EpwHeader h;
  ASSERT_TRUE(ReadEpwHeader(file, h, &err)) << err;
  EXPECT_EQ(h.place, "DENVER INTL AP, CO, USA");
  EXPECT_DOUBLE_EQ(h.latitude, 39.83);
  EXPECT_DOUBLE_EQ(h.longitude, -104.65);
  EXPECT_DOUBLE_EQ(h.timeZone, -7.0);
  EXPECT_EQ(h.startWeekday, 7);
}

}  // namespace
}  // namespace hamsim
