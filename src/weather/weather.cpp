/*
 * Reads a run's weather file, where each day is seven lines of 24 three-column integers (one line
 * per element, the last also carrying month, day and weekday), or takes the days from a year held
 * in memory, and turns stored hours into SI outdoor conditions. PositionWeather reads up to the
 * day before the run starts and seeds the previous hour. ReadWeatherDay then advances one day at a
 * time, wrapping from day 365 back to day 1. Each hour, ConvertWeatherHour fills the current hour,
 * and InterpolateWeather and DeriveOutdoorState blend the previous and current hours into each
 * sub-step's outdoor state. EndWeatherSubStep and EndWeatherHour then shift the current values
 * into the previous ones.
 */
#include "weather/weather.h"

#include <algorithm>
#include <cmath>

#include "physics/ground_temperature.h"
#include "physics/psychrometrics.h"
#include "physics/surface_coefficients.h"
#include "common/units.h"
#include "model/calendar.h"

namespace hamsim {

namespace {

// Each element's number is the line of the day it is stored on, and it indexes
// values[hour][element].
enum WeatherElement {
  kTemperature = 1,
  kHumidityRatio = 2,
  kDirectNormal = 3,
  kDiffuseHorizontal = 4,
  kNocturnal = 5,
  kWindDirection = 6,
  kWindSpeed = 7,
};

// Labels for error messages, indexed by element number; index 0 is unused.
constexpr const char* kElementName[kWeatherElements + 1] = {
    "",
    "dry-bulb temperature, hour",
    "humidity ratio, hour",
    "direct normal irradiance, hour",
    "diffuse horizontal irradiance, hour",
    "nocturnal radiation, hour",
    "wind direction code, hour",
    "wind speed, hour",
};

constexpr const char* kDayRequired =
    "a complete day of 7 lines (the file must hold 365 days)";

// Always returns false, so a caller can return its result directly once err is set.
bool OutOfRange(const InputFile& file, int first, int last, const char* field,
                int value, const char* range, std::string* err) {
  *err = FieldError(file, first, last, {field},
                    std::string("must be ") + range + ", found " +
                        std::to_string(value));
  return false;
}

// Reads columns 75-79 of the line last read, which after ReadWeatherLines is the day's seventh
// line.
bool ReadDateFields(const InputFile& file, WeatherDay& day, std::string* err) {
  if (!ReadInt(file, 75, 76, {"month"}, &day.month, err) ||
      !ReadInt(file, 77, 78, {"day of month"}, &day.day, err) ||
      !ReadInt(file, 79, 79, {"weekday code"}, &day.weekday, err)) {
    return false;
  }
  if (day.month < 1 || day.month > 12) {
    return OutOfRange(file, 75, 76, "month", day.month, "1 to 12", err);
  }
  if (day.weekday < 1 || day.weekday > 7) {
    return OutOfRange(file, 79, 79, "weekday code", day.weekday, "1 to 7",
                      err);
  }
  return true;
}

}  // namespace

bool ReadWeatherLines(InputFile& file, WeatherDay& day, std::string* err) {
  for (int element = 1; element <= kWeatherElements; ++element) {
    if (!NextLine(file, kDayRequired, err)) return false;
    for (int hour = 1; hour <= 24; ++hour) {
      // Hour h occupies columns 3h-2 to 3h, so hour 24 ends at column 72, before the date fields.
      const int first = 3 * hour - 2;
      int& value = day.values[hour][element];
      if (!ReadInt(file, first, first + 2, {kElementName[element], hour},
                   &value, err)) {
        return false;
      }
      if (element == kHumidityRatio && value < 0) {
        *err = FieldError(file, first, first + 2,
                          {kElementName[element], hour},
                          "a humidity ratio must be 0 or more, found " +
                              std::to_string(value));
        return false;
      }
      if (element == kWindDirection && value > 16) {
        *err = FieldError(file, first, first + 2,
                          {kElementName[element], hour},
                          "a wind direction code must be 0 to 16, found " +
                              std::to_string(value));
        return false;
      }
    }
  }
  return ReadDateFields(file, day, err);
}

// A nonzero stored value is in units of 0.0001 kg/kg, so 147 gives 0.0147. A zero, which covers
// anything below half a step, becomes at most 0.000025 and no more than a thousandth of the
// saturation ratio at T and P, so very cold air stays below saturation.
double StoredHumidityRatio(int stored, float T, float P) {
  if (stored != 0) return stored * 0.0001;
  const double halfStep = 0.000025;
  return std::min(halfStep,
                  HumidityRatioFromRelative(1.0, T, P) / 1000.0);
}

HourlyWeather ConvertHour(const WeatherDay& day, int hour, float P) {
  const auto& v = day.values[hour];
  HourlyWeather w;
  // Stored tenths of a degree are offset by 500, so 700 gives 20.0 degC before the Kelvin offset
  // is added.
  w.temperature =
      static_cast<float>(v[kTemperature] - 500) * 0.1f + kKelvinOffset;
  w.humidityRatio = StoredHumidityRatio(v[kHumidityRatio], w.temperature, P);
  // Dividing by 0.8598 turns the stored kcal/(m2 h) back into W/m2.
  w.directNormal = v[kDirectNormal] / 0.8598;
  w.diffuseHorizontal = v[kDiffuseHorizontal] / 0.8598;
  w.nocturnal = v[kNocturnal] / 0.8598;
  // The wind vector points toward the compass direction the wind comes from:
  // code c is c * 22.5 degrees clockwise from north.
  const float speed = static_cast<float>(v[kWindSpeed]) * 0.1f;
  // Code 4 (east) gives theta 0 and a wind along +u; code 8 gives -90, wrapped to 270, so a wind
  // along -v.
  float theta = 90.0f - 22.5f * static_cast<float>(v[kWindDirection]);
  if (theta < 0.0f) theta = theta + 360.0f;
  theta = theta * kRadiansPerDegree;
  w.windU = speed * std::cos(theta);
  w.windV = speed * std::sin(theta);
  return w;
}

namespace {

// Day `d` (1-365) of the year, from memory or, in order, from the file.
bool NextWeatherDay(InputFile& file, int d, WeatherState& weather,
                    std::string* err) {
  if (weather.year != nullptr) {
    weather.day = (*weather.year)[d];
    return true;
  }
  return ReadWeatherLines(file, weather.day, err);
}

}  // namespace

bool PositionWeather(InputFile& file, const RunParameters& run,
                     WeatherState& weather, OutdoorState& outdoor,
                     std::string* err) {
  // Counts the days before the start date. A 1 January start gives 0, which becomes 365, so the
  // whole year is read and the day held is 31 December, the day before. A 1 March start gives 59
  // and ends on 28 February.
  int position = DaysBefore365(run.StartMonth) + run.StartDay - 1;
  if (position == 0) position = kWeatherDaysPerFile;
  weather.day = WeatherDay{};
  for (int d = 1; d <= position; ++d) {
    if (!NextWeatherDay(file, d, weather, err)) return false;
    // The weekday of day 1 is kept whichever day the run starts on.
    if (d == 1) weather.firstWeekday = weather.day.weekday;
  }
  weather.WeatherDayPosition = position;
  weather.pressure = run.SitePressure;
  // Hour 24 of the day before the start stands in as the hour preceding the first step.
  weather.previous = ConvertHour(weather.day, 24, weather.pressure);
  weather.current = weather.previous;
  outdoor.PreviousOutdoorTemperature = weather.previous.temperature;
  outdoor.PreviousOutdoorPotential = 0;
  outdoor.previousNocturnal = 0;
  outdoor.previousGroundLongWave = 0;
  // No nocturnal radiation before the first sub-step: the sky at the air's
  // temperature.
  outdoor.PreviousSkyTemperature = outdoor.PreviousOutdoorTemperature;
  return true;
}

bool AnnualAirTemperatureWave(InputFile& file, const WeatherState& weather,
                              float P, AnnualWave* wave, std::string* err) {
  // Reads 365 days from where the file stands, so the file must be at its first day; when reading
  // from the file, the rewind returns it there.
  std::array<double, kWeatherDaysPerFile> daily{};
  WeatherDay day;
  for (int d = 1; d <= kWeatherDaysPerFile; ++d) {
    if (weather.year != nullptr) {
      day = (*weather.year)[d];
    } else if (!ReadWeatherLines(file, day, err)) {
      return false;
    }
    double sum = 0;
    for (int h = 1; h <= 24; ++h) sum += ConvertHour(day, h, P).temperature;
    daily[static_cast<std::size_t>(d - 1)] = sum / 24;
  }
  if (weather.year == nullptr) RewindInputFile(file);
  *wave = FitAnnualWave(daily.data());
  return true;
}

bool ReadWeatherDay(InputFile& file, WeatherState& weather, std::string* err) {
  // After day 365 the year repeats from day 1, rewinding the file when reading from it.
  weather.WeatherDayPosition = weather.WeatherDayPosition + 1;
  if (weather.WeatherDayPosition > kWeatherDaysPerFile) {
    if (weather.year == nullptr) RewindInputFile(file);
    weather.WeatherDayPosition = 1;
  }
  return NextWeatherDay(file, weather.WeatherDayPosition, weather, err);
}

void ConvertWeatherHour(WeatherState& weather, int hour) {
  weather.current = ConvertHour(weather.day, hour, weather.pressure);
}

void InterpolateWeather(const WeatherState& weather, int subStep,
                        int stepsPerHour, OutdoorState& outdoor) {
  // f runs from 0 at the previous hour to 1 at the current hour, reached when subStep equals
  // stepsPerHour.
  const float f = static_cast<float>(subStep) / static_cast<float>(stepsPerHour);
  const double fd = f;
  const HourlyWeather& p = weather.previous;
  const HourlyWeather& c = weather.current;
  outdoor.OutdoorTemperature = p.temperature + (c.temperature - p.temperature) * f;
  outdoor.OutdoorHumidityRatio =
      p.humidityRatio + (c.humidityRatio - p.humidityRatio) * fd;
  outdoor.DirectNormalRadiation = static_cast<float>(
      p.directNormal + (c.directNormal - p.directNormal) * fd);
  outdoor.DiffuseSkyRadiation = static_cast<float>(
      p.diffuseHorizontal + (c.diffuseHorizontal - p.diffuseHorizontal) * fd);
  outdoor.interpolatedNocturnal = p.nocturnal + (c.nocturnal - p.nocturnal) * fd;
  // Wind is interpolated as a vector, so a turning wind loses speed part-way instead of having its
  // direction codes averaged.
  const float u = p.windU + (c.windU - p.windU) * f;
  const float v = p.windV + (c.windV - p.windV) * f;

  outdoor.WindSpeed = std::sqrt(u * u + v * v);
  if (outdoor.WindSpeed == 0.0f) {
    outdoor.WindDirectionCode = 0.0f;
    return;
  }
  // Rounding must not push the sine past 1 and turn the angle into NaN.
  const float sine = std::clamp(v / outdoor.WindSpeed, -1.0f, 1.0f);
  const float a = std::asin(sine) / kRadiansPerDegree;
  // Inverts ConvertHour's angle as a fractional code: u = 0 and v = -speed gives asin -90 and code
  // 8. For u below zero the mirror 16 - code is taken, so a wind along -u first gives 4 and then
  // 12.
  outdoor.WindDirectionCode = (90.0f - a) / 22.5f;
  if (u < 0.0f) outdoor.WindDirectionCode = 16.0f - outdoor.WindDirectionCode;
}

void DeriveOutdoorState(const RunParameters& run, OutdoorState& outdoor) {
  const float t = outdoor.OutdoorTemperature;
  // The weather's humidity ratio, rounded to its tenth of a g/kg and
  // interpolated between hours apart from the temperature, can lie a little
  // above saturation near the dew point; outdoor air holds no more than
  // saturated air does (the rest would be fog).
  outdoor.OutdoorRelativeHumidity = std::min(
      RelativeHumidityFromRatio(outdoor.OutdoorHumidityRatio, t,
                                run.SitePressure),
      1.0f);
  outdoor.OutdoorHeatCapacity =
      MoistAirProperties(run.FixedCoefficientFlag, t,
                         outdoor.OutdoorRelativeHumidity, run.SitePressure)
          .heatCapacity;
  outdoor.OutdoorPotential =
      WaterChemicalPotential(t, outdoor.OutdoorRelativeHumidity);
  // t is in kelvin, from ConvertHour's offset.
  const float t4 = (t * t) * (t * t);
  // With emissivity below 1 this is negative: -(1 - emissivity) sigma T^4.
  const float ground =
      (run.GroundEmissivity * t4 - t4) * kStefanBoltzmann;
  // Takes the trapezoidal mean of the sub-step's start and end values. The previous values come
  // from EndWeatherSubStep, so that must run after each sub-step.
  outdoor.MeanNocturnalRadiation =
      0.5 * (outdoor.previousNocturnal + outdoor.interpolatedNocturnal);
  outdoor.groundLongWaveTerm = ground;
  outdoor.MeanGroundLongWaveTerm =
      0.5 * (outdoor.previousGroundLongWave + static_cast<double>(ground));
  outdoor.SkyTemperature = SkyTemperature(t, outdoor.interpolatedNocturnal);
}

void EndWeatherSubStep(OutdoorState& outdoor) {
  outdoor.PreviousOutdoorTemperature = outdoor.OutdoorTemperature;
  outdoor.PreviousOutdoorPotential = outdoor.OutdoorPotential;
  outdoor.previousNocturnal = outdoor.interpolatedNocturnal;
  outdoor.previousGroundLongWave = outdoor.groundLongWaveTerm;
  outdoor.PreviousSkyTemperature = outdoor.SkyTemperature;
}

// Called after the hour's sub-steps, so the next hour interpolates from this one.
void EndWeatherHour(WeatherState& weather) { weather.previous = weather.current; }

}  // namespace hamsim
