#pragma once
// Hourly weather of the run and the outdoor state of every sub-step.
//
// The weather file holds 365 days of 7 lines each; each line packs 24 hourly
// integers in 3-column fields (hour h is the value at h o'clock, standard
// time of the meridian 135 degrees east):
//   1 dry-bulb temperature, 0.1 degC offset by 500   4 diffuse horizontal, kcal/(m2 h)
//   2 humidity ratio, 0.0001 kg/kg                    5 nocturnal radiation, kcal/(m2 h)
//   3 direct normal irradiance, kcal/(m2 h)           6 wind direction code 0-16 (16-point compass)
//   7 wind speed, 0.1 m/s; then month (75-76), day (77-78), weekday code (79)
// The file is read forward one day per simulated day and wraps after day 365.
// Hourly values are interpolated linearly to the end of each sub-step.

#include <array>
#include <string>

#include "common/fixed_field.h"
#include "common/one_based.h"
#include "common/units.h"
#include "model/outdoor_state.h"
#include "model/run_parameters.h"

namespace hamsim {

inline constexpr int kWeatherElements = 7;
inline constexpr int kWeatherDaysPerFile = 365;

/// One day of the weather file as stored: values[hour][element], 1-based.
struct WeatherDay {
  std::array<std::array<int, kWeatherElements + 1>, 25> values{};
  int month = 0;
  int day = 0;
  int weekday = 0;
};

/// Converted values of one hour.
struct HourlyWeather {
  float temperature = 0;         // K
  double humidityRatio = 0;      // kg/kg
  double directNormal = 0;       // W/m2
  double diffuseHorizontal = 0;  // W/m2
  double nocturnal = 0;          // W/m2, net long-wave loss of a horizontal surface
  float windU = 0;               // m/s toward east
  float windV = 0;               // m/s toward north
};

/// Where the weather file stands and the hour values around the sub-step.
struct WeatherState {
  // The year's days held in memory (an EPW file converted as the run
  // starts; days 1-365), or null: the days are read from the weather file.
  // Held in memory, a day's values are not bound by the file's 3-column
  // fields (air up to 59.9 degC).
  const OneBased<WeatherDay, kWeatherDaysPerFile>* year = nullptr;
  int WeatherDayPosition = 0;  // 1-365, the day read last
  int firstWeekday = 0;        // weekday code of the file's first day
  float pressure = kStandardPressure;  // mmHg, the site's: see ConvertHour
  WeatherDay day;
  HourlyWeather current;   // hour h
  HourlyWeather previous;  // hour h - 1 (hour 24 of the day before for h = 1)
};

/// Reads the 7 lines of one day and checks its date fields, wind codes and
/// humidity ratios (not below 0).
bool ReadWeatherLines(InputFile& file, WeatherDay& day, std::string* err);

/// Reads up to the day before the start date and takes hour 24 of that day
/// as the previous-hour values; sets `PreviousOutdoorTemperature` and the
/// site pressure the hours are converted at.
bool PositionWeather(InputFile& file, const RunParameters& run,
                     WeatherState& weather, OutdoorState& outdoor,
                     std::string* err);

/// The year's wave of the air's daily mean temperature over the 365 days of
/// the weather (from memory, or read from the file's start and the file
/// rewound), at the site's total pressure P (mmHg). A preparation step:
/// the ground under a floor on the ground follows it.
bool AnnualAirTemperatureWave(InputFile& file, const WeatherState& weather,
                              float P, AnnualWave* wave, std::string* err);

/// Reads the next day, wrapping to the first day after day 365.
bool ReadWeatherDay(InputFile& file, WeatherState& weather, std::string* err);

/// The humidity ratio (kg/kg) that a stored humidity `stored` (0.1 g/kg)
/// stands for in air at T (K) and total pressure P (mmHg). The file keeps
/// the humidity ratio in steps of 0.1 g/kg, so air of less than 0.05 g/kg
/// (a frost point below about -44 degC at sea level, common in polar and
/// continental winters) is kept as 0. Taken as it stands, a 0 would be
/// perfectly dry air, whose moisture potential is minus infinity: a room it
/// ventilated would dry without end, its vapour pressure shrinking until it
/// left single precision. A 0 is read as the middle of what it stands for,
/// 0.025 g/kg, but never as more than saturation at T (below about -50 degC
/// the air holds less); any other value as it stands.
double StoredHumidityRatio(int stored, float T, float P);

/// Converts hour h of a stored day at the site's total pressure P (mmHg).
HourlyWeather ConvertHour(const WeatherDay& day, int hour,
                          float P = kStandardPressure);

/// Converts hour h of the current day into the current values.
void ConvertWeatherHour(WeatherState& weather, int hour);

/// Interpolates to the end of sub-step k of the hour.
void InterpolateWeather(const WeatherState& weather, int subStep,
                        int stepsPerHour, OutdoorState& outdoor);

/// Psychrometric state of the outdoor air and the long-wave terms.
void DeriveOutdoorState(const RunParameters& run, OutdoorState& outdoor);

/// After the sweeps of a sub-step: the values it leaves to the next one.
void EndWeatherSubStep(OutdoorState& outdoor);

/// The current hour values become the previous ones.
void EndWeatherHour(WeatherState& weather);

}  // namespace hamsim
