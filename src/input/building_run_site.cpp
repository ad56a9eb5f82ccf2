// Reads the run's settings from the building file: [run] (period, time
// step, model options, fixed surface coefficients), [site] (latitude,
// longitude, clock, pressure or elevation, building axis, ground),
// [weather] (the weather file) and [output] (the result file's name and
// the elements whose layers are recorded).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "common/units.h"
#include "input/building_reader.h"
#include "input/building_words.h"
#include "input/control_file.h"

namespace hamsim::building_reader {

// Requires a [run] table and rejects unknown keys, then reads each key into rd.run. The || chain
// stops at the first reader that fails. Each range check below reads its key's node through get(),
// and that node is always there: a bad radiant_gain_percent must come from the file because its
// default 0 passes, and days is required.
bool ReadRun(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "run", true, &t) ||
      !OnlyKeys(rd.r, t,
                {"year", "start_month", "start_day", "days", "warm_up_days",
                 "time_step_s", "moisture_model", "outside_long_wave",
                 "sky_model", "radiant_gain_percent",
                 "inside_convection_W_per_m2K", "outside_convection_W_per_m2K",
                 "inside_radiation_W_per_m2K"})) {
    return false;
  }
  RunParameters& run = rd.run;
  if (!Integer(rd.r, t, "year", true, 0, &run.Year) ||
      !Integer(rd.r, t, "start_month", true, 0, &run.StartMonth) ||
      !Integer(rd.r, t, "start_day", true, 0, &run.StartDay) ||
      !Integer(rd.r, t, "days", true, 0, &run.RunDays) ||
      !Integer(rd.r, t, "warm_up_days", false, 0, &run.WarmUpDays) ||
      !Real(rd.r, t, "time_step_s", false, 3600.0f, &run.TimeStep) ||
      !Choice(rd.r, t, "moisture_model", false, kMoistureModelWords, 0,
              &run.MoistureMode) ||
      !Choice(rd.r, t, "outside_long_wave", false, kOutsideLongWaveWords, 0,
              &run.OutsideLongWaveModel) ||
      !Choice(rd.r, t, "sky_model", false, kSkyModelWords, 0, &run.SkyModel) ||
      !Integer(rd.r, t, "radiant_gain_percent", false, 0,
               &run.RadiantGainPercent) ||
      !Real(rd.r, t, "inside_convection_W_per_m2K", false, 0,
            &run.InsideConvectiveCoefficient) ||
      !Real(rd.r, t, "outside_convection_W_per_m2K", false, 0,
            &run.OutsideConvectiveCoefficient) ||
      !Real(rd.r, t, "inside_radiation_W_per_m2K", false, 0,
            &run.InsideRadiativeCoefficient)) {
    return false;
  }
  if (run.RadiantGainPercent < 0 || run.RadiantGainPercent > 100) {
    return FailValue(rd.r, *t.table->get("radiant_gain_percent"),
                     KeyPath(t.path, "radiant_gain_percent"),
                     "the radiant share of internal gains must be 0 to 100 "
                     "percent");
  }
  // Only the lower bound is checked here; DeriveRunValues checks the upper bound, kMaxRunDays.
  if (run.RunDays < 1) {
    return FailValue(rd.r, *t.table->get("days"), KeyPath(t.path, "days"),
                     "a run simulates 1 day or more");
  }
  return true;
}

// The [site] table is optional. When it is absent, only the two ground values are set. Every other
// site value keeps what RunParameters already holds, and the settings' given-flags keep theirs.
bool ReadSite(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "site", false, &t)) return false;
  BuildingFileSettings& s = rd.settings;
  // The place is recorded either way, so later messages about the site can point at the table or
  // at where it would go.
  s.siteAt = t.table != nullptr ? PlaceOf(*t.table, "site")
                                : MissingPlace(root, "site");
  if (t.table == nullptr) {
    // These match the defaults of the two Real calls below, so a file without [site] and one with
    // an empty [site] read the same.
    rd.run.GroundAbsorptance = 0.8f;
    rd.run.GroundEmissivity = 0.9f;
    return true;
  }
  if (!OnlyKeys(rd.r, t,
                {"latitude_deg", "longitude_deg", "time_zone_h",
                 "clock_meridian_deg", "pressure_kPa", "elevation_m",
                 "building_azimuth_deg", "ground_solar_absorptance",
                 "ground_emissivity"})) {
    return false;
  }
  RunParameters& run = rd.run;
  double latitude = 0, timeZone = 0, meridian = 135, kPa = 0, elevation = 0;
  bool zoneGiven = false, meridianGiven = false, kPaGiven = false,
       elevationGiven = false;
  // Each Number call that takes a flag reports whether its key was present. Latitude goes into a
  // local first, so run.Latitude changes only when the file states it.
  if (!Number(rd.r, t, "latitude_deg", false, &latitude, &s.latitudeGiven) ||
      !Number(rd.r, t, "longitude_deg", false, &s.longitudeDegrees,
              &s.longitudeGiven) ||
      !Number(rd.r, t, "time_zone_h", false, &timeZone, &zoneGiven) ||
      !Number(rd.r, t, "clock_meridian_deg", false, &meridian,
              &meridianGiven) ||
      !Number(rd.r, t, "pressure_kPa", false, &kPa, &kPaGiven) ||
      !Number(rd.r, t, "elevation_m", false, &elevation, &elevationGiven) ||
      !Real(rd.r, t, "building_azimuth_deg", false, 0,
            &run.BuildingAxisAzimuth) ||
      !Real(rd.r, t, "ground_solar_absorptance", false, 0.8f,
            &run.GroundAbsorptance) ||
      !Real(rd.r, t, "ground_emissivity", false, 0.9f,
            &run.GroundEmissivity)) {
    return false;
  }
  // The two keys of each pair set one value, so stating both is refused rather than letting one
  // override the other.
  if (zoneGiven && meridianGiven) {
    return FailValue(rd.r, *t.table->get("clock_meridian_deg"),
                     KeyPath(t.path, "clock_meridian_deg"),
                     "give the time zone or the clock meridian, not both");
  }
  if (kPaGiven && elevationGiven) {
    return FailValue(rd.r, *t.table->get("elevation_m"),
                     KeyPath(t.path, "elevation_m"),
                     "give the pressure or the elevation, not both");
  }
  if (s.latitudeGiven) {
    run.Latitude = static_cast<float>(latitude);
    // This receives run.Latitude's address, the same address DeriveRunValues gives its fault
    // lambda when the latitude is outside -90 to 90.
    NoteKey(rd.r, t, "latitude_deg", &run.Latitude);
  }
  s.clockGiven = zoneGiven || meridianGiven;
  // A time zone becomes a meridian at 15 degrees per hour; time_zone_h = 9 gives 135.
  s.clockMeridian = zoneGiven ? 15.0 * timeZone : meridian;
  // The check is written as a negated range test, so a NaN fails it as well as a value outside -12
  // to 14.
  if (zoneGiven && !(timeZone >= -12 && timeZone <= 14)) {
    return FailValue(rd.r, *t.table->get("time_zone_h"),
                     KeyPath(t.path, "time_zone_h"),
                     "a time zone must be -12 to 14 hours from UTC");
  }
  // At 0 m this gives kStandardPressureKPa exactly. At 1000 m the factor is (1 -
  // 0.0225577)^5.25588, about 0.887. Above about 44330 m the base turns negative, pow returns NaN,
  // and the negated check below refuses it.
  if (elevationGiven) {
    // The standard atmosphere's mean pressure at that height.
    kPa = kStandardPressureKPa *
          std::pow(1.0 - 2.25577e-5 * elevation, 5.25588);
    // This is an explicit range, unlike SitePressureAccepted, so a computed pressure of 0 is not
    // taken as sea level.
    if (!(kPa >= kLowestSitePressureKPa && kPa <= kHighestSitePressureKPa)) {
      return FailValue(rd.r, *t.table->get("elevation_m"),
                       KeyPath(t.path, "elevation_m"),
                       "gives a mean pressure of " + std::to_string(kPa) +
                           " kPa; the run takes sites of 50 to 110 kPa");
    }
  }
  // This tests the stated value, so 0 passes here and SitePressureFromKPa maps it to the standard
  // pressure.
  if (kPaGiven && !SitePressureAccepted(static_cast<float>(kPa))) {
    return FailValue(rd.r, *t.table->get("pressure_kPa"),
                     KeyPath(t.path, "pressure_kPa"),
                     "the mean atmospheric pressure must be 50 to 110 kPa, or "
                     "0 for sea level");
  }
  s.pressureGiven = kPaGiven || elevationGiven;
  // When neither pressure nor elevation is given, both pressure fields of run keep their prior
  // values.
  if (s.pressureGiven) {
    run.SitePressureKPa = static_cast<float>(kPa);
    run.SitePressure = SitePressureFromKPa(run.SitePressureKPa);
  }
  return true;
}

// The [weather] table and its file key are both required. weatherGiven keeps the name as written,
// and weatherPath is that name resolved against rd.folder unless it is absolute or there is no
// folder.
bool ReadWeather(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "weather", true, &t) ||
      !OnlyKeys(rd.r, t, {"file"})) {
    return false;
  }
  BuildingFileSettings& s = rd.settings;
  SourcePlace at;
  if (!Text(rd.r, t, "file", true, &s.weatherGiven, &at)) return false;
  if (s.weatherGiven.empty()) return Fail(rd.r, at, "no file name given");
  const std::filesystem::path given(s.weatherGiven);
  s.weatherPath = given.is_absolute() || rd.folder.empty()
                      ? given.string()
                      : (std::filesystem::path(rd.folder) / given).string();
  std::string extension = given.extension().string();
  // Each char is cast to unsigned char before tolower, because a negative char value is undefined
  // for it. ".EPW" then matches as well as ".epw".
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  s.weatherIsEpw = extension == ".epw";
  s.weatherAt = at;
  rd.run.WeatherFile = s.weatherPath;
  return true;
}

namespace {

// The names of `layer_profiles`, each with its place; whether they name
// elements is known only once the elements are read.
bool ReadLayerProfileNames(Reader& rd, const TomlTable& t) {
  const toml::array* list = nullptr;
  // An absent key leaves list null, which is not an error: no profiles are recorded.
  if (!NameList(rd, t, "layer_profiles", "element", &list)) return false;
  if (list == nullptr) return true;
  BuildingFileSettings& s = rd.settings;
  return ForEachName(
      rd, *list, KeyPath(t.path, "layer_profiles"), "an element",
      [&](const std::string& name, const toml::node& item,
          const std::string& itemPath, std::size_t) {
        // The search is linear over the names kept so far, so a repeated name fails at its second
        // occurrence.
        if (std::find(s.layerProfiles.begin(), s.layerProfiles.end(), name) !=
            s.layerProfiles.end()) {
          return FailValue(rd.r, item, itemPath,
                           "the element is named twice; name it once");
        }
        s.layerProfiles.push_back(name);
        // Places are pushed in step with names, so index k in CheckLayerProfiles finds each name's
        // own place.
        s.layerProfilePlaces.push_back(
            PlaceOf(item, itemPath + " = " + ValueText(item)));
        return true;
      });
}

}  // namespace

// Needs rd.elements and rd.model filled, so it runs after the elements are read. It stops at the
// first name that fails.
bool CheckLayerProfiles(Reader& rd) {
  const BuildingFileSettings& s = rd.settings;
  for (std::size_t k = 0; k < s.layerProfiles.size(); ++k) {
    const auto it = rd.elements.find(s.layerProfiles[k]);
    if (it == rd.elements.end()) {
      std::string allowed;
      // The list of names follows rd.elements' iteration order, comma-separated, or reads "none"
      // when there are no elements.
      for (const auto& [name, ref] : rd.elements) {
        allowed += (allowed.empty() ? "" : ", ") + name;
      }
      return Fail(rd.r, s.layerProfilePlaces[k],
                  "no element of this name; the elements are " +
                      (allowed.empty() ? std::string("none") : allowed));
    }
    const BuildingElement& e =
        rd.model.elements[it->second.classification][it->second.number];
    bool layered = false;
    // Constructions are indexed from 1. An element whose index falls outside 1 to count() is
    // treated as having no layers.
    if (e.construction >= 1 &&
        e.construction <= rd.model.constructions.count()) {
      const WallConstruction& c = rd.model.constructions[e.construction];
      // The loop stops at the smaller of layerCount and the stored layer count, so it never reads
      // past either one.
      for (int l = 1; l <= std::min(c.layerCount, c.layers.count()); ++l) {
        layered = layered || c.layers[l].divisions > 0;
      }
    }
    if (!layered) {
      return Fail(rd.r, s.layerProfilePlaces[k],
                  "the element has no layer with divisions, so no nodes "
                  "across it to record; name an element with a layered "
                  "construction");
    }
  }
  return true;
}

// The [output] table is optional; when it is absent, resultFile keeps its prior value.
bool ReadOutput(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "output", false, &t)) return false;
  if (t.table == nullptr) return true;
  SourcePlace at;
  if (!OnlyKeys(rd.r, t, {"result_file", "layer_profiles"}) ||
      !Text(rd.r, t, "result_file", false, &rd.settings.resultFile, &at) ||
      !ReadLayerProfileNames(rd, t)) {
    return false;
  }
  const std::string& name = rd.settings.resultFile;
  if (name.empty()) return Fail(rd.r, at, "no file name given");
  // Every output goes into the output folder: the name may lead into a
  // folder below it (as a case folder's result file may), never out of it.
  bool plain = name.front() != '/';
  std::size_t begin = 0;
  // The name is split at each '/', and each part must be non-empty. "cases/r.csv" passes. "a//b"
  // fails on its empty middle part. "dir/" fails because its final empty part is still visited:
  // begin reaches size(), find returns npos and the part is "".
  while (plain && begin <= name.size()) {
    std::size_t end = name.find('/', begin);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(begin, end - begin);
    plain = !part.empty() && part != "." && part != ".." &&
            std::none_of(part.begin(), part.end(), [](char c) {
              const auto u = static_cast<unsigned char>(c);
              return c == '\\' || u < 0x20 || u == 0x7f;
            });
    // After the last part, end equals size(), so begin becomes size() + 1 and the loop ends.
    begin = end + 1;
  }
  if (!plain) {
    return Fail(rd.r, at,
                "the result file must be a file name in the output folder, or "
                "a path below it (not absolute, no . or .. parts, no \\ or "
                "control characters); give --output for another folder");
  }
  return true;
}

}  // namespace hamsim::building_reader
