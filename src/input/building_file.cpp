#include "input/building_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "input/building_reader.h"
#include "input/building_words.h"
#include "input/control_file.h"
#include "input/toml_fields.h"
#include "input/value_checks.h"

namespace hamsim {

namespace {

using namespace building_reader;

// ---- airflows and the calendar ----

bool ReadAirflows(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "airflows", false, &all, &entries)) return false;
  int q = 0;
  for (const auto& [name, t] : entries) {
    if (++q > kMaxAirflowRecords) return TooMany(rd, t, "airflow", kMaxAirflowRecords);
    AirflowRecord& record = rd.model.airflows[q];
    std::string to, from;
    Hourly flow;
    if (!OnlyKeys(rd.r, t, {"to", "from", "flow_m3_per_h"}) ||
        !Reference(rd, t, "to", rd.rooms, "room", &to)) {
      return false;
    }
    SourcePlace fromAt;
    if (!Text(rd.r, t, "from", true, &from, &fromAt)) return false;
    if (from != kOutdoors &&
        !Reference(rd, t, "from", rd.rooms, "room (or \"outdoors\")", &from)) {
      return false;
    }
    if (!ReadHourly(rd, t, "flow_m3_per_h", true, 0, false, &flow)) return false;
    record.toRoom = rd.rooms[to];
    record.fromRoom = from == kOutdoors ? 0 : rd.rooms[from];
    for (int h = 1; h <= kHoursPerDay; ++h) {
      record.hourlyAirflow[h] = flow.value[h];
      NotePlace(*rd.r.places, &record.hourlyAirflow[h], flow.at[h]);
    }
  }
  rd.model.airflowRecordCount = q;
  return true;
}

bool ReadCalendar(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "calendar", false, &t)) return false;
  for (int w = 1; w <= 7; ++w) rd.model.WeekdayFlag[w] = 1;
  if (t.table == nullptr) return true;
  if (!OnlyKeys(rd.r, t, {"months", "operating_weekdays"})) return false;
  if (const toml::node* node = t.table->get("months")) {
    const std::string path = KeyPath(t.path, "months");
    const auto* list = node->as_array();
    if (list == nullptr || list->size() != 12) {
      return FailValue(rd.r, *node, path,
                       "must be a list of 12 words, January to December");
    }
    for (std::size_t m = 0; m < 12; ++m) {
      const toml::node& item = *list->get(m);
      int code = -1;
      const auto* word = item.as_string();
      for (std::size_t k = 0; word != nullptr && k < kMonthOperationWords.size(); ++k) {
        if (kMonthOperationWords[k] == word->get()) code = static_cast<int>(k);
      }
      if (code < 0) {
        return FailValue(rd.r, item, IndexPath(path, m),
                         "must be \"off\", \"heating\", \"cooling\" or "
                         "\"heating and cooling\"");
      }
      rd.model.MonthOperationCode[static_cast<int>(m) + 1] = code;
    }
  }
  if (const toml::node* node = t.table->get("operating_weekdays")) {
    const std::string path = KeyPath(t.path, "operating_weekdays");
    const auto* list = node->as_array();
    if (list == nullptr) {
      return FailValue(rd.r, *node, path, "must be a list of weekday names");
    }
    for (int w = 1; w <= 7; ++w) rd.model.WeekdayFlag[w] = 0;
    for (std::size_t k = 0; k < list->size(); ++k) {
      const toml::node& item = *list->get(k);
      const auto* word = item.as_string();
      int day = 0;
      for (int w = 1; word != nullptr && w <= 7; ++w) {
        if (kWeekdayWords[static_cast<std::size_t>(w)] == word->get()) day = w;
      }
      if (day == 0) {
        return FailValue(rd.r, item, IndexPath(path, k),
                         "must be a weekday: \"Sunday\", \"Monday\", ..., "
                         "\"Saturday\"");
      }
      rd.model.WeekdayFlag[day] = 1;
    }
  }
  return true;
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
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const RoomSchedule& s = rd.model.schedules[r][h];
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
  return true;
}

bool ReadAll(Reader& rd, const toml::table& document) {
  const TomlTable root{&document, ""};
  return OnlyKeys(rd.r, root,
                  {"run", "site", "weather", "output", "materials",
                   "constructions", "overhangs", "rooms", "elements",
                   "profiles", "airflows", "calendar"}) &&
         ReadRun(rd, root) && ReadSite(rd, root) && ReadWeather(rd, root) &&
         ReadOutput(rd, root) && ReadMaterials(rd, root) &&
         ReadConstructions(rd, root) && ReadOverhangs(rd, root) &&
         ReadProfiles(rd, root) && ReadRooms(rd, root) &&
         ReadElements(rd, root) && ReadAirflows(rd, root) &&
         ReadCalendar(rd, root) && SetPointsLeaveABand(rd);
}

}  // namespace

bool ReadBuildingText(const std::string& text, const std::string& name,
                      const std::string& folder, RunParameters& run,
                      BuildingModel& model, BuildingFileSettings& settings,
                      FieldPlaces& places, std::string* err) {
  places.fileName = name;
  places.at.clear();
  toml::parse_result parsed = toml::parse(text, name);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    const SourcePlace at{static_cast<int>(e.source().begin.line),
                         static_cast<int>(e.source().begin.column), "TOML"};
    *err = PlaceMessage(name, at, std::string(e.description()));
    return false;
  }
  run = RunParameters{};
  settings = BuildingFileSettings{};
  run.ResultFile.clear();
  run.WallFile = run.ElementFile = run.RoomFile = run.AirflowFile =
      run.ScheduleFile = name;
  Reader rd{TomlReading{name, &places, err}, run, model, settings, folder,
            {}, {}, {}, {}, {}, {}};
  return ReadAll(rd, parsed.table());
}

bool ReadBuildingFile(const std::string& path, RunParameters& run,
                      BuildingModel& model, BuildingFileSettings& settings,
                      FieldPlaces& places, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path + ": cannot open the building file for reading";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return ReadBuildingText(text.str(), path, folder, run, model, settings,
                          places, err);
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
  const double longitude =
      settings.longitudeGiven ? settings.longitudeDegrees : weather->longitude;
  const double meridian =
      settings.clockGiven ? settings.clockMeridian : 15.0 * weather->timeZone;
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
