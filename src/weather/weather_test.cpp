#include "weather/weather.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics/psychrometrics.h"
#include "weather/weather_test_file.h"

namespace hamsim {
namespace {

WeatherDay DayWith(int element, int hour, int value) {
  WeatherDay day;
  day.values[hour][element] = value;
  return day;
}

TEST(WeatherTest, ConvertsThePackedIntegers) {
  EXPECT_FLOAT_EQ(ConvertHour(DayWith(1, 5, 500), 5).temperature, 273.15f);
  EXPECT_FLOAT_EQ(ConvertHour(DayWith(1, 5, 0), 5).temperature, 223.15f);
  EXPECT_NEAR(ConvertHour(DayWith(1, 5, 850), 5).temperature, 308.15f, 1e-4);
  EXPECT_DOUBLE_EQ(ConvertHour(DayWith(2, 1, 100), 1).humidityRatio, 0.01);
  EXPECT_NEAR(ConvertHour(DayWith(3, 1, 86), 1).directNormal, 100.02, 0.01);
  EXPECT_NEAR(ConvertHour(DayWith(4, 1, 86), 1).diffuseHorizontal, 100.02,
              0.01);
  EXPECT_NEAR(ConvertHour(DayWith(5, 1, -43), 1).nocturnal, -50.01, 0.01);
}

// A stored humidity of 0 is air drier than 0.05 g/kg: read as 0.025 g/kg,
// or as saturated air where the air is too cold to hold that much. The
// outdoor air then has a finite moisture potential at any temperature.
TEST(WeatherTest, AStoredZeroHumidityIsVeryDryAirNotNone) {
  const struct {
    int temperature;  // stored: 0.1 degC plus 500
    double ratio;     // kg/kg
  } cases[] = {
      {500, 0.000025},  // 0 degC: 0.025 g/kg, some 0.7 % relative humidity
      {50, 0.000025},   // -45 degC: saturated at 0.044 g/kg
      {0, HumidityRatioFromRelative(1.0, 223.15f, kStandardPressure) / 1000},
      {-99, HumidityRatioFromRelative(1.0, 213.25f, kStandardPressure) / 1000},
  };
  for (const auto& c : cases) {
    WeatherDay day = DayWith(1, 3, c.temperature);
    const HourlyWeather w = ConvertHour(day, 3);
    EXPECT_NEAR(w.humidityRatio, c.ratio, 1e-12) << c.temperature;
    EXPECT_GT(w.humidityRatio, 0.0) << c.temperature;
    RunParameters run;
    OutdoorState o;
    o.OutdoorTemperature = w.temperature;
    o.OutdoorHumidityRatio = w.humidityRatio;
    DeriveOutdoorState(run, o);
    EXPECT_GT(o.OutdoorRelativeHumidity, 0.0f) << c.temperature;
    EXPECT_LE(o.OutdoorRelativeHumidity, 1.0f + 1e-6f) << c.temperature;
    EXPECT_TRUE(std::isfinite(o.OutdoorPotential)) << c.temperature;
  }
  // Any other value stands as it is, however little.
  EXPECT_DOUBLE_EQ(StoredHumidityRatio(1, 213.25f, kStandardPressure), 0.0001);
  // Saturated air of the same vapour pressure makes a larger humidity
  // ratio at a lower total pressure.
  EXPECT_GT(StoredHumidityRatio(0, 213.25f, 600.0f),
            StoredHumidityRatio(0, 213.25f, kStandardPressure));
}

TEST(WeatherTest, WindVectorPointsWhereTheWindComesFrom) {
  const struct {
    int code;
    float u, v;
  } cases[] = {{16, 0, 3}, {0, 0, 3}, {4, 3, 0}, {8, 0, -3}, {12, -3, 0},
               {2, 2.1213f, 2.1213f}};
  for (const auto& c : cases) {
    WeatherDay day;
    day.values[1][6] = c.code;
    day.values[1][7] = 30;
    HourlyWeather w = ConvertHour(day, 1);
    EXPECT_NEAR(w.windU, c.u, 1e-4) << c.code;
    EXPECT_NEAR(w.windV, c.v, 1e-4) << c.code;
  }
}

WeatherState Between(const HourlyWeather& previous,
                     const HourlyWeather& current) {
  WeatherState w;
  w.previous = previous;
  w.current = current;
  return w;
}

HourlyWeather Wind(int code, int speedTenths) {
  WeatherDay day;
  day.values[1][6] = code;
  day.values[1][7] = speedTenths;
  return ConvertHour(day, 1);
}

TEST(WeatherTest, InterpolatedWindSpeedAndDirection) {
  OutdoorState out;
  InterpolateWeather(Between(Wind(0, 0), Wind(8, 30)), 1, 2, out);
  EXPECT_NEAR(out.WindSpeed, 1.5f, 1e-5);
  EXPECT_NEAR(out.WindDirectionCode, 8.0f, 1e-3);

  // Each compass code comes back from its own vector.
  for (int code = 1; code <= 15; ++code) {
    InterpolateWeather(Between(Wind(code, 30), Wind(code, 30)), 1, 1, out);
    EXPECT_NEAR(out.WindDirectionCode, static_cast<float>(code), 1e-3) << code;
  }
  InterpolateWeather(Between(Wind(16, 30), Wind(16, 30)), 1, 1, out);
  EXPECT_NEAR(out.WindDirectionCode, 0.0f, 1e-3);

  // Opposite winds of equal speed cancel at mid-hour.
  InterpolateWeather(Between(Wind(4, 30), Wind(12, 30)), 2, 4, out);
  EXPECT_NEAR(out.WindSpeed, 0.0f, 1e-5);
  InterpolateWeather(Between(Wind(0, 0), Wind(0, 0)), 1, 4, out);
  EXPECT_EQ(out.WindSpeed, 0.0f);
  EXPECT_EQ(out.WindDirectionCode, 0.0f);
}

TEST(WeatherTest, AirAllButStillKeepsAFiniteDirection) {
  // A wind vector so short that its squared length is subnormal: the
  // length loses precision and v / WindSpeed comes out above 1 or below -1.
  for (float v : {1e-20f, -1e-20f, 1e-22f}) {
    HourlyWeather calm;
    calm.windU = 0.0f;
    calm.windV = v;
    OutdoorState out;
    InterpolateWeather(Between(calm, calm), 1, 1, out);
    ASSERT_GT(out.WindSpeed, 0.0f) << v;
    EXPECT_TRUE(std::isfinite(out.WindDirectionCode)) << v;
    EXPECT_NEAR(out.WindDirectionCode, v > 0 ? 0.0f : 8.0f, 1e-3) << v;
  }
}

TEST(WeatherTest, SubStepsTakeTheirShareOfTheHourlyChange) {
  HourlyWeather before, after;
  before.temperature = 280.0f;
  after.temperature = 284.0f;
  before.directNormal = 100;
  after.directNormal = 500;
  before.humidityRatio = 0.004;
  after.humidityRatio = 0.008;
  OutdoorState out;
  const float expected[] = {281, 282, 283, 284};
  for (int k = 1; k <= 4; ++k) {
    InterpolateWeather(Between(before, after), k, 4, out);
    EXPECT_FLOAT_EQ(out.OutdoorTemperature, expected[k - 1]);
    EXPECT_FLOAT_EQ(out.DirectNormalRadiation, 100.0f + 100.0f * k);
    EXPECT_DOUBLE_EQ(out.OutdoorHumidityRatio, 0.004 + 0.001 * k);
  }
}

TEST(WeatherTest, OutdoorStateFromHumidityRatio) {
  RunParameters run;
  run.GroundEmissivity = 0.9f;
  OutdoorState out;
  out.OutdoorTemperature = 293.15f;
  out.OutdoorHumidityRatio = 0.007;
  out.interpolatedNocturnal = 80.0;
  DeriveOutdoorState(run, out);
  // Vapour pressure back from the humidity ratio at 760 mmHg.
  const double pv = 0.007 / (0.622 + 0.007) * 760.0;
  EXPECT_NEAR(out.OutdoorRelativeHumidity,
              pv / SaturationVapourPressure(293.15f), 1e-6);
  EXPECT_FLOAT_EQ(out.OutdoorPotential,
                  WaterChemicalPotential(293.15f, out.OutdoorRelativeHumidity));
  // The ground long-wave term: (eps - 1) sigma T^4, averaged with the step
  // before, which is 0 at the start of the run.
  const double ground = -0.1 * 5.67e-8 * std::pow(293.15, 4);
  EXPECT_NEAR(out.MeanGroundLongWaveTerm, 0.5 * ground, 1e-3);
  EXPECT_DOUBLE_EQ(out.MeanNocturnalRadiation, 40.0);

  // The sky radiates a black body's emission at the air temperature less
  // the nocturnal loss.
  const double sky = std::pow(out.SkyTemperature, 4);
  EXPECT_NEAR(5.67e-8 * (std::pow(293.15, 4) - sky), 80.0, 1e-3);

  EndWeatherSubStep(out);
  EXPECT_EQ(out.PreviousOutdoorTemperature, 293.15f);
  EXPECT_EQ(out.PreviousSkyTemperature, out.SkyTemperature);
  DeriveOutdoorState(run, out);
  EXPECT_NEAR(out.MeanGroundLongWaveTerm, ground, 1e-3);
  EXPECT_DOUBLE_EQ(out.MeanNocturnalRadiation, 80.0);
}

// Air whose humidity ratio lies above saturation (a rounded value near the
// dew point) is saturated air: 100 %, the potential of saturation.
TEST(WeatherTest, OutdoorAirIsAtMostSaturated) {
  RunParameters run;
  OutdoorState out;
  out.OutdoorTemperature = 268.15f;  // -5 degC: saturated near 2.5 g/kg
  for (const double ratio : {0.0025, 0.0026, 0.004}) {
    out.OutdoorHumidityRatio = ratio;
    DeriveOutdoorState(run, out);
    EXPECT_LE(out.OutdoorRelativeHumidity, 1.0f) << ratio;
  }
  EXPECT_EQ(out.OutdoorRelativeHumidity, 1.0f);
  EXPECT_EQ(out.OutdoorPotential, WaterChemicalPotential(268.15f, 1.0f));
}

// Temperature codes the day of the year in its hourly values, so every read
// day can be told apart.
int DayCoded(int dayOfYear, int hour, int element) {
  if (element == 1) return hour == 24 ? dayOfYear % 1000 : 500;
  return 0;
}

struct WeatherFixture : ::testing::Test {
  InputFile file;
  WeatherState weather;
  OutdoorState outdoor;
  RunParameters run;
  std::string err;

  void Open(const std::string& text) {
    OpenInputText(file, "weather.dat", text);
  }
};

TEST_F(WeatherFixture, FirstOfJanuaryReadsTheWholeYearThenWraps) {
  Open(WeatherFileText(DayCoded));
  run.StartMonth = 1;
  run.StartDay = 1;
  ASSERT_TRUE(PositionWeather(file, run, weather, outdoor, &err)) << err;
  EXPECT_EQ(weather.WeatherDayPosition, 365);
  // Hour 24 of 31 December sets the previous-hour values.
  EXPECT_FLOAT_EQ(weather.previous.temperature,
                  (365 - 500) * 0.1f + 273.15f);
  EXPECT_FLOAT_EQ(outdoor.PreviousOutdoorTemperature,
                  weather.previous.temperature);
  ASSERT_TRUE(ReadWeatherDay(file, weather, &err)) << err;
  EXPECT_EQ(weather.WeatherDayPosition, 1);
  EXPECT_EQ(weather.day.month, 1);
  EXPECT_EQ(weather.day.day, 1);
  EXPECT_EQ(weather.day.values[24][1], 1);
}

TEST_F(WeatherFixture, MidYearStartReadsUpToTheDayBefore) {
  Open(WeatherFileText(DayCoded));
  run.StartMonth = 3;
  run.StartDay = 1;
  ASSERT_TRUE(PositionWeather(file, run, weather, outdoor, &err)) << err;
  EXPECT_EQ(weather.WeatherDayPosition, 59);
  EXPECT_EQ(weather.day.month, 2);
  EXPECT_EQ(weather.day.day, 28);
  ASSERT_TRUE(ReadWeatherDay(file, weather, &err));
  EXPECT_EQ(weather.day.month, 3);
  EXPECT_EQ(weather.day.values[24][1], 60);
}

// Air that follows 10 degC + 12 K cos(2 pi (t - 200.5) / 365), t in days,
// with a daily swing of 4 K about each day's mean that the fit must not see.
int YearWave(int dayOfYear, int hour, int element) {
  if (element != 1) return 0;
  const double pi = 3.14159265358979;
  const double daily = 10.0 + 12.0 * std::cos(2 * pi * (dayOfYear - 0.5 - 200.5) / 365);
  const double swing = 4.0 * std::cos(2 * pi * (hour - 14) / 24.0);
  return static_cast<int>(std::lround((daily + swing) * 10.0)) + 500;
}

TEST_F(WeatherFixture, TheYearsWaveOfDailyMeansIsFittedAndTheFileRewound) {
  Open(WeatherFileText(YearWave));
  AnnualWave wave;
  ASSERT_TRUE(AnnualAirTemperatureWave(file, weather, kStandardPressure,
                                       &wave, &err)) << err;
  EXPECT_NEAR(wave.mean, 283.15, 0.01);
  EXPECT_NEAR(wave.amplitude, 12.0, 0.01);
  EXPECT_NEAR(wave.peakDay, 200.5, 0.05);
  // The run then reads the weather from its start.
  run.StartMonth = 1;
  run.StartDay = 2;
  ASSERT_TRUE(PositionWeather(file, run, weather, outdoor, &err)) << err;
  EXPECT_EQ(weather.day.month, 1);
  EXPECT_EQ(weather.day.day, 1);
}

TEST_F(WeatherFixture, AFileShorterThanAYearStopsWhenTheDayIsMissing) {
  Open(WeatherFileText(DayCoded, 200));
  run.StartMonth = 12;
  run.StartDay = 1;
  EXPECT_FALSE(PositionWeather(file, run, weather, outdoor, &err));
  EXPECT_NE(err.find("ends after line 1400"), std::string::npos) << err;
}

TEST_F(WeatherFixture, BadFieldsAndDatesAreFileErrors) {
  const struct {
    int line;  // of the first day
    int column;
    const char* replacement;
    const char* message;
  } cases[] = {
      {1, 4, "1x3", "line 1, columns 4-6 (dry-bulb temperature, hour 2): not "
                    "an integer: \"1x3\""},
      {6, 1, " 17", "line 6, columns 1-3 (wind direction code, hour 1): a wind "
                    "direction code must be 0 to 16, found 17"},
      {2, 7, " -1", "line 2, columns 7-9 (humidity ratio, hour 3): a humidity "
                    "ratio must be 0 or more, found -1"},
      {7, 75, "13", "line 7, columns 75-76 (month): must be 1 to 12, found 13"},
      {7, 75, " 0", "line 7, columns 75-76 (month): must be 1 to 12, found 0"},
      {7, 79, "8", "line 7, column 79 (weekday code): must be 1 to 7, found 8"},
      {7, 79, "0", "found 0"},
  };
  for (const auto& c : cases) {
    std::string text = WeatherFileText(DayCoded, 2);
    std::size_t at = 0;
    for (int l = 1; l < c.line; ++l) at = text.find('\n', at) + 1;
    text.replace(at + c.column - 1, std::string(c.replacement).size(),
                 c.replacement);
    InputFile f;
    OpenInputText(f, "bad.dat", text);
    WeatherDay day;
    EXPECT_FALSE(ReadWeatherLines(f, day, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace hamsim
