// Fuzz target: the weather file, read day by day as the time loop reads it,
// with every hour converted and interpolated and the outdoor state derived.

#include "fuzz_support.h"
#include "weather/weather.h"

using namespace hamsim;

namespace {

// Converts and interpolates every hour of the day just read.
void RunDay(const RunParameters& run, WeatherState& weather,
            OutdoorState& outdoor) {
  for (int hour = 1; hour <= 24; ++hour) {
    ConvertWeatherHour(weather, hour);
    for (int k = 1; k <= run.StepsPerHour; ++k) {
      InterpolateWeather(weather, k, run.StepsPerHour, outdoor);
      DeriveOutdoorState(run, outdoor);
      EndWeatherSubStep(outdoor);
    }
    EndWeatherHour(weather);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputFile file;
  fuzz::OpenText(file, "weather.dat", fuzz::AsText(data, size));

  RunParameters run;
  run.StartMonth = 1;
  run.StartDay = 2;  // positioning reads one day
  run.StepsPerHour = 2;
  run.GroundEmissivity = 0.9f;
  WeatherState weather;
  OutdoorState outdoor;
  std::string err;
  if (!PositionWeather(file, run, weather, outdoor, &err)) {
    fuzz::RequireOneLine(err);
    return 0;
  }
  // Pretend the file stands near its end so that a short input also wraps
  // back to its first day.
  weather.WeatherDayPosition = kWeatherDaysPerFile - 2;
  for (int day = 1; day <= 6; ++day) {
    if (!ReadWeatherDay(file, weather, &err)) {
      fuzz::RequireOneLine(err);
      return 0;
    }
    RunDay(run, weather, outdoor);
  }
  return 0;
}
