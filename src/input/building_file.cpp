// Reads the building file: parses the TOML, reads its tables in turn (each
// table group in the source named after it; building_reader.h lists them),
// checks what only the tables together tell, and completes the site from
// the weather.
#include "input/building_file.h"

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "input/building_reader.h"
#include "input/building_words.h"
#include "input/control_file.h"
#include "input/toml_depth.h"
#include "input/toml_fields.h"

namespace hamsim {

namespace {

using namespace building_reader;

// The days of room r's schedule: every day of one by day type, else its
// one day.
std::span<const OneBased<RoomSchedule, kHoursPerDay>> DaysOf(
    const BuildingModel& model, int r) {
  const auto& profiles = model.scheduleProfiles[r];
  if (profiles.empty()) return {&model.schedules[r], 1};
  return profiles;
}

// In a month that heats and cools, a conditioned hour needs a band between
// its heating and its cooling set point.
bool SetPointsLeaveABand(Reader& rd) {
  bool heatsAndCools = false;
  for (int m = 1; m <= 12; ++m) {
    heatsAndCools = heatsAndCools || rd.model.MonthOperationCode[m] == 3;
  }
  if (!heatsAndCools) return true;
  for (int r = 1; r <= rd.model.roomCount; ++r) {
    for (const auto& day : DaysOf(rd.model, r)) {
      for (int h = 1; h <= kHoursPerDay; ++h) {
        const RoomSchedule& s = day[h];
        if (s.operationCode != 1 ||
            s.heatingSetpointCelsius < s.coolingSetpointCelsius) {
          continue;
        }
        return Fail(rd.r, *FindPlace(*rd.r.places, &s.coolingSetpointCelsius),
                    "in hour " + std::to_string(h) +
                        ", conditioned in a month that heats and cools, the "
                        "cooling set point (" +
                        ValueWords(s.coolingSetpointCelsius) +
                        " degC) must lie above the heating set point (" +
                        ValueWords(s.heatingSetpointCelsius) + " degC)");
      }
    }
  }
  return true;
}

// A conditioned room in a building whose calendar never heats or cools
// would float free all year without a word.
bool CalendarConditionsTheRooms(Reader& rd) {
  bool operates = false, onSomeDay = false;
  for (int m = 1; m <= 12; ++m) {
    operates = operates || rd.model.MonthOperationCode[m] != 0;
  }
  for (int w = 1; w <= 7; ++w) onSomeDay = onSomeDay || rd.model.WeekdayFlag[w] != 0;
  if (operates && onSomeDay) return true;
  for (int r = 1; r <= rd.model.roomCount; ++r) {
    for (const auto& day : DaysOf(rd.model, r)) {
      for (int h = 1; h <= kHoursPerDay; ++h) {
        const RoomSchedule& s = day[h];
        if (s.operationCode != 1) continue;
        return Fail(rd.r, *FindPlace(*rd.r.places, &s.operationCode),
                    "the room is conditioned in hour " + std::to_string(h) +
                        ", but the calendar never heats or cools (every "
                        "month \"off\", or no operating weekday); add "
                        "[calendar] months = [...] with the months it heats "
                        "or cools, or leave the room unconditioned");
      }
    }
  }
  return true;
}

bool ReadAll(Reader& rd, const toml::table& document) {
  const TomlTable root{&document, ""};
  return OnlyKeys(rd.r, root,
                  {"run", "site", "weather", "output", "materials",
                   "constructions", "overhangs", "fins", "rooms", "elements",
                   "profiles", "airflows", "calendar", "comfort"}) &&
         ReadRun(rd, root) && ReadSite(rd, root) && ReadWeather(rd, root) &&
         ReadOutput(rd, root) && ReadComfort(rd, root) &&
         ReadMaterials(rd, root) &&
         ReadConstructions(rd, root) && ReadOverhangs(rd, root) && ReadFins(rd, root) &&
         ReadProfiles(rd, root) && ReadRooms(rd, root) &&
         ReadElements(rd, root) && CheckLayerProfiles(rd) &&
         ReadAirflows(rd, root) &&
         ReadCalendar(rd, root) && SetPointsLeaveABand(rd) &&
         CalendarConditionsTheRooms(rd);
}

}  // namespace

bool ReadBuildingText(const std::string& text, const std::string& name,
                      const std::string& folder, RunParameters& run,
                      BuildingModel& model, BuildingFileSettings& settings,
                      FieldPlaces& places, std::string* err) {
  places.fileName = name;
  places.at.clear();
  places.names = BuildingNames{};
  if (!TomlDepthWithinLimits(text, name, err)) return false;
  toml::parse_result parsed = toml::parse(text, name);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    const SourcePlace at{static_cast<int>(e.source().begin.line),
                         static_cast<int>(e.source().begin.column), "TOML"};
    // The parser's words may quote the text, line ends and all.
    *err = PlaceMessage(name, at, PrintableText(e.description()));
    return false;
  }
  run = RunParameters{};
  settings = BuildingFileSettings{};
  run.ResultFile.clear();
  run.WallFile = run.ElementFile = run.RoomFile = run.AirflowFile =
      run.ScheduleFile = name;
  Reader rd{TomlReading{name, &places, err}, run, model, settings, folder,
            {}, {}, {}, {}, {}, {}, {}};
  return ReadAll(rd, parsed.table());
}

bool ReadBuildingFile(const std::string& path, RunParameters& run,
                      BuildingModel& model, BuildingFileSettings& settings,
                      FieldPlaces& places, std::string* err) {
  std::string text;
  if (!ReadInputText(path, &text, err)) return false;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return ReadBuildingText(text, path, folder, run, model, settings, places,
                          err);
}

void SiteLongitudeAndClock(const BuildingFileSettings& settings,
                           const WeatherSite* weather, double* longitude,
                           double* meridian) {
  *longitude = settings.longitudeGiven || weather == nullptr
                   ? settings.longitudeDegrees
                   : weather->longitude;
  *meridian = settings.clockGiven || weather == nullptr
                  ? settings.clockMeridian
                  : 15.0 * weather->timeZone;
}

bool FinishSite(const BuildingFileSettings& settings,
                const WeatherSite* weather, RunParameters& run,
                FieldPlaces& places, std::string* err) {
  auto missing = [&](const char* key) {
    SourcePlace at = settings.siteAt;
    at.path = std::string("site.") + key;
    *err = PlaceMessage(places.fileName, at,
                        "missing; it is required when the weather file is "
                        "not an EPW file, which would tell it");
    return false;
  };
  if (!settings.latitudeGiven) {
    if (weather == nullptr) return missing("latitude_deg");
    run.Latitude = static_cast<float>(weather->latitude);
    SourcePlace at = settings.weatherAt;
    NotePlace(places, &run.Latitude, at);
  }
  if (!settings.longitudeGiven && weather == nullptr) return missing("longitude_deg");
  if (!settings.clockGiven && weather == nullptr) return missing("time_zone_h");
  double longitude = 0, meridian = 0;
  SiteLongitudeAndClock(settings, weather, &longitude, &meridian);
  // The run's clock is the standard time of 135 degrees east; the weather's
  // hours stay the site's own, so the sun is placed by the longitude that
  // keeps the site's distance from its clock meridian.
  run.Longitude = static_cast<float>(longitude + (135.0 - meridian));
  if (!settings.pressureGiven && weather != nullptr) {
    run.SitePressureKPa = weather->pressureKPa;
    run.SitePressure = SitePressureFromKPa(run.SitePressureKPa);
  }
  return true;
}

}  // namespace hamsim
