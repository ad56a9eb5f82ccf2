#include "input/building_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "input/building_words.h"
#include "input/control_file.h"
#include "input/toml_fields.h"
#include "input/value_checks.h"

namespace hamsim {

namespace {

constexpr const char* kRequired = "missing; it is required";

// A material's properties with the places they were given at, so that a
// check of a layer's conductivity points at the material.
struct Material {
  float conductivity = 0;          // W/(m K)
  float density = 0;               // kg/m3
  float specificHeat = 0;          // J/(kg K)
  float moistureConductivity = 0;  // kg/(m s Pa)
  float moistureCapacity = 0;      // kg/m3 per kJ/kg
  SourcePlace at[5];
};

// A list of 24 hourly values and where each came from.
struct Hourly {
  OneBased<float, kHoursPerDay> value{};
  OneBased<SourcePlace, kHoursPerDay> at{};
};

struct ElementRef {
  int classification = 0;
  int number = 0;
};

struct Reader {
  TomlReading r;
  RunParameters& run;
  BuildingModel& model;
  BuildingFileSettings& settings;
  std::string folder;
  std::map<std::string, Material> materials;
  std::map<std::string, int> constructions;
  std::map<std::string, int> overhangs;
  std::map<std::string, int> rooms;
  std::map<std::string, ElementRef> elements;
  std::map<std::string, Hourly> profiles;
};

// ---- names ----

std::vector<std::string> NamesOf(const auto& table) {
  std::vector<std::string> names;
  for (const auto& [name, value] : table) names.push_back(name);
  return names;
}

// "no <kind> of this name", with the nearest name suggested.
template <typename Table>
std::string NoSuchName(const char* kind, const std::string& name,
                       const Table& table) {
  const std::string nearest = NearestWord(name, NamesOf(table));
  return std::string("no ") + kind + " of this name" +
         (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?");
}

// A name given as text at `key` of `t` that must be one of `table`'s.
template <typename Table>
bool Reference(Reader& rd, const TomlTable& t, std::string_view key,
               const Table& table, const char* kind, std::string* name) {
  SourcePlace at;
  if (!Text(rd.r, t, key, true, name, &at)) return false;
  return table.count(*name) != 0 || Fail(rd.r, at, NoSuchName(kind, *name, table));
}

using Entries = std::vector<std::pair<std::string, TomlTable>>;

// The named tables of section `key`, in the order of the file; none when an
// optional section is absent.
bool NamedSection(Reader& rd, const TomlTable& root, std::string_view key,
                  bool required, TomlTable* all, Entries* entries) {
  entries->clear();
  return SubTable(rd.r, root, key, required, all) &&
         (all->table == nullptr || NamedTables(rd.r, *all, entries));
}

bool TooMany(Reader& rd, const TomlTable& t, const char* what, int limit) {
  return Fail(rd.r, PlaceOf(*t.table, t.path),
              std::string("one ") + what + " too many: the building holds at most " +
                  std::to_string(limit));
}

// ---- run, site, weather, output ----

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
  if (run.RunDays < 1) {
    return FailValue(rd.r, *t.table->get("days"), KeyPath(t.path, "days"),
                     "a run simulates 1 day or more");
  }
  return true;
}

bool ReadSite(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "site", false, &t)) return false;
  BuildingFileSettings& s = rd.settings;
  s.siteAt = t.table != nullptr ? PlaceOf(*t.table, "site")
                                : MissingPlace(root, "site");
  if (t.table == nullptr) {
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
    NoteKey(rd.r, t, "latitude_deg", &run.Latitude);
  }
  s.clockGiven = zoneGiven || meridianGiven;
  s.clockMeridian = zoneGiven ? 15.0 * timeZone : meridian;
  if (zoneGiven && !(timeZone >= -12 && timeZone <= 14)) {
    return FailValue(rd.r, *t.table->get("time_zone_h"),
                     KeyPath(t.path, "time_zone_h"),
                     "a time zone must be -12 to 14 hours from UTC");
  }
  if (elevationGiven) {
    // The standard atmosphere's mean pressure at that height.
    kPa = kStandardPressureKPa *
          std::pow(1.0 - 2.25577e-5 * elevation, 5.25588);
    if (!(kPa >= kLowestSitePressureKPa && kPa <= kHighestSitePressureKPa)) {
      return FailValue(rd.r, *t.table->get("elevation_m"),
                       KeyPath(t.path, "elevation_m"),
                       "gives a mean pressure of " + std::to_string(kPa) +
                           " kPa; the run takes sites of 50 to 110 kPa");
    }
  }
  if (kPaGiven && !SitePressureAccepted(static_cast<float>(kPa))) {
    return FailValue(rd.r, *t.table->get("pressure_kPa"),
                     KeyPath(t.path, "pressure_kPa"),
                     "the mean atmospheric pressure must be 50 to 110 kPa, or "
                     "0 for sea level");
  }
  s.pressureGiven = kPaGiven || elevationGiven;
  if (s.pressureGiven) {
    run.SitePressureKPa = static_cast<float>(kPa);
    run.SitePressure = SitePressureFromKPa(run.SitePressureKPa);
  }
  return true;
}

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
  for (char& c : extension) c = static_cast<char>(std::tolower(c));
  s.weatherIsEpw = extension == ".epw";
  s.weatherAt = at;
  rd.run.WeatherFile = s.weatherPath;
  return true;
}

bool ReadOutput(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "output", false, &t)) return false;
  if (t.table == nullptr) return true;
  SourcePlace at;
  if (!OnlyKeys(rd.r, t, {"result_file"}) ||
      !Text(rd.r, t, "result_file", false, &rd.settings.resultFile, &at)) {
    return false;
  }
  if (rd.settings.resultFile.empty()) return Fail(rd.r, at, "no file name given");
  return true;
}

// ---- materials and constructions ----

bool ReadMaterials(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "materials", true, &all, &entries)) {
    return false;
  }
  static constexpr const char* kKeys[5] = {
      "conductivity_W_per_mK", "density_kg_per_m3", "specific_heat_J_per_kgK",
      "vapour_permeability_kg_per_msPa",
      "moisture_capacity_kg_per_m3_per_kJ_per_kg"};
  for (const auto& [name, t] : entries) {
    if (!OnlyKeys(rd.r, t, {kKeys[0], kKeys[1], kKeys[2], kKeys[3], kKeys[4]})) {
      return false;
    }
    Material m;
    float* fields[5] = {&m.conductivity, &m.density, &m.specificHeat,
                        &m.moistureConductivity, &m.moistureCapacity};
    for (int k = 0; k < 5; ++k) {
      if (!Real(rd.r, t, kKeys[k], k < 3, 0, fields[k])) return false;
      const toml::node* node = t.table->get(kKeys[k]);
      m.at[k] = node != nullptr ? PlaceOf(*node, KeyPath(t.path, kKeys[k]))
                                : MissingPlace(t, kKeys[k]);
    }
    rd.materials[name] = m;
  }
  return true;
}

// The two surfaces of a construction: side 1 (the room side of an exterior
// element) and side 2.
bool ReadSides(Reader& rd, const TomlTable& t, WallConstruction& c) {
  const bool glazing = c.kind == kGlazingKind;
  for (int side = 1; side <= kSides; ++side) {
    TomlTable s;
    if (!SubTable(rd.r, t, side == 1 ? "side_1" : "side_2", true, &s)) {
      return false;
    }
    const bool keysOk =
        glazing ? OnlyKeys(rd.r, s, {"emissivity", "finish_permeance_kg_per_m2sPa"})
                : OnlyKeys(rd.r, s, {"solar_absorptance", "emissivity",
                                     "finish_permeance_kg_per_m2sPa"});
    if (!keysOk ||
        (!glazing && !Real(rd.r, s, "solar_absorptance", true, 0,
                           &c.solarAbsorptanceRead[side])) ||
        !Real(rd.r, s, "emissivity", true, 0, &c.emissivity[side]) ||
        !Real(rd.r, s, "finish_permeance_kg_per_m2sPa", false, 0,
              &c.surfaceMoistureCoefficientRead[side])) {
      return false;
    }
  }
  return true;
}

// A pair of values toward side 1 and side 2.
bool ReadPair(Reader& rd, const TomlTable& t, std::string_view key,
              OneBased<float, kSides>& pair) {
  const toml::node* node = t.table->get(key);
  if (node == nullptr) {
    NoteKey(rd.r, t, key, &pair[1]);
    NoteKey(rd.r, t, key, &pair[2]);
    return true;
  }
  const std::string path = KeyPath(t.path, key);
  std::vector<double> values;
  if (!Numbers(rd.r, *node, path, 2, &values)) return false;
  for (int side = 1; side <= kSides; ++side) {
    pair[side] = static_cast<float>(values[side - 1]);
    NotePlace(*rd.r.places, &pair[side],
              PlaceOf(*node->as_array()->get(side - 1),
                      IndexPath(path, side - 1)));
  }
  return true;
}

bool ReadLayer(Reader& rd, const TomlTable& t, const WallConstruction& c,
               Layer& layer) {
  if (!OnlyKeys(rd.r, t,
                {"type", "material", "thickness_m", "divisions",
                 "conductance_W_per_m2K", "face_emissivity",
                 "face_conductance_W_per_m2K", "air_velocity_m_per_s",
                 "closed", "solar_absorptance", "solar_transmittance"}) ||
      !Choice(rd.r, t, "type", false, kLayerTypeWords, kOrdinaryLayer,
              &layer.layerType)) {
    return false;
  }
  NoteKey(rd.r, t, "type", &layer.layerType);
  const int type = layer.layerType;
  std::string name;
  if (!Reference(rd, t, "material", rd.materials, "material", &name)) {
    return false;
  }
  const Material& m = rd.materials[name];
  layer.conductivity = m.conductivity;
  layer.capacityFactorA = m.density;
  layer.capacityFactorB = m.specificHeat;
  layer.moistureConductivity = m.moistureConductivity;
  layer.moistureCapacityRead = m.moistureCapacity;
  const void* fields[5] = {&layer.conductivity, &layer.capacityFactorA,
                           &layer.capacityFactorB, &layer.moistureConductivity,
                           &layer.moistureCapacityRead};
  for (int k = 0; k < 5; ++k) NotePlace(*rd.r.places, fields[k], m.at[k]);

  const int defaultDivisions = kDefaultDivisions[static_cast<std::size_t>(type)];
  if (!Integer(rd.r, t, "divisions", false, defaultDivisions,
               &layer.divisions) ||
      !Real(rd.r, t, "thickness_m",
            !(type == kThinLayer8 && layer.divisions == 0), 0,
            &layer.thickness)) {
    return false;
  }
  const toml::node* conductance = t.table->get("conductance_W_per_m2K");
  if (type == kFixedConductanceCavity) {
    if (!Real(rd.r, t, "conductance_W_per_m2K", true, 0, &layer.conductivity)) {
      return false;
    }
  } else if (conductance != nullptr) {
    return FailValue(rd.r, *conductance, KeyPath(t.path, "conductance_W_per_m2K"),
                     "only a fixed-conductance cavity takes a conductance; "
                     "other layers conduct as their material");
  }
  bool closed = false;
  if (!ReadPair(rd, t, "face_emissivity", layer.faceEmissivityRead) ||
      !ReadPair(rd, t, "face_conductance_W_per_m2K",
                layer.cavityFaceConductanceRead) ||
      !Real(rd.r, t, "air_velocity_m_per_s", false, 0,
            &layer.cavityAirVelocity) ||
      !Boolean(rd.r, t, "closed", false, &closed)) {
    return false;
  }
  layer.cavityClosedFlag = closed ? 1 : 0;
  for (const char* key : {"solar_absorptance", "solar_transmittance"}) {
    const toml::node* node = t.table->get(key);
    if (node != nullptr && c.kind != kGlazingKind) {
      return FailValue(rd.r, *node, KeyPath(t.path, key),
                       "only the layers of a glazing construction take solar "
                       "optics of their own");
    }
  }
  if (!Real(rd.r, t, "solar_absorptance", false, 0, &layer.glazingDataA) ||
      !Real(rd.r, t, "solar_transmittance", false, 0, &layer.glazingDataB)) {
    return false;
  }

  // A cavity's cells: two for the cavities whose conductance is given or
  // follows from the air velocity, one for a closed cavity.
  const int cells = type == kClosedCavity ? 1 : 2;
  if (IsCavityLayer(type) && layer.divisions != cells) {
    const toml::node* node = t.table->get("divisions");
    return Fail(rd.r,
                node != nullptr
                    ? PlaceOf(*node, KeyPath(t.path, "divisions") + " = " +
                                         ValueText(*node))
                    : MissingPlace(t, "divisions"),
                std::string("a ") + kLayerTypeWords[static_cast<std::size_t>(type)] +
                    " has " + std::to_string(cells) +
                    (cells == 1 ? " division" : " divisions"));
  }
  return true;
}

bool ReadLayers(Reader& rd, const TomlTable& t, WallConstruction& c) {
  const toml::node* node = t.table->get("layers");
  const std::string path = KeyPath(t.path, "layers");
  if (node == nullptr) return Fail(rd.r, MissingPlace(t, "layers"), kRequired);
  const toml::array* layers = node->as_array();
  if (layers == nullptr || layers->empty()) {
    return FailValue(rd.r, *node, path, "must be a list of 1 to 12 layers");
  }
  if (layers->size() > static_cast<std::size_t>(kMaxLayers)) {
    return FailValue(rd.r, *node, path,
                     std::to_string(layers->size()) +
                         " layers; a construction has at most 12");
  }
  c.layerCount = static_cast<int>(layers->size());
  NotePlace(*rd.r.places, &c.layerCount, PlaceOf(*node, path));
  NotePlace(*rd.r.places, &c.layers, PlaceOf(*node, path));
  for (int k = 1; k <= c.layerCount; ++k) {
    const toml::node& item = *layers->get(static_cast<std::size_t>(k - 1));
    const std::string itemPath = IndexPath(path, static_cast<std::size_t>(k - 1));
    if (!item.is_table()) {
      return FailValue(rd.r, item, itemPath, "must be a table of the layer's keys");
    }
    if (!ReadLayer(rd, {item.as_table(), itemPath}, c, c.layers[k])) {
      return false;
    }
    // A glazing cavity takes its faces' emissivities from the layers on
    // both sides of it.
    const bool edge = k == 1 || k == c.layerCount;
    if (c.kind == kGlazingKind && edge && IsCavityLayer(c.layers[k].layerType)) {
      return Fail(rd.r, *FindPlace(*rd.r.places, &c.layers[k].layerType),
                  std::string("a cavity of a glazing construction lies between "
                              "two layers; this one is the ") +
                      (k == 1 ? "first" : "last"));
    }
  }
  return true;
}

bool ReadConstructions(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "constructions", true, &all, &entries)) {
    return false;
  }
  int i = 0;
  for (const auto& [name, t] : entries) {
    if (name == kNoConstruction) {
      return Fail(rd.r, PlaceOf(*t.table, t.path),
                  "\"none\" stands for no construction; give this one "
                  "another name");
    }
    if (++i > kMaxConstructions) return TooMany(rd, t, "construction", kMaxConstructions);
    WallConstruction& c = rd.model.constructions[i];
    c = WallConstruction{};
    int kind = 0;
    if (!OnlyKeys(rd.r, t, {"kind", "side_1", "side_2", "layers"}) ||
        !Choice(rd.r, t, "kind", false, kConstructionKindWords, 0, &kind)) {
      return false;
    }
    c.kind = kind == 1 ? kGlazingKind : 1;
    c.fixedPartComplete = true;
    if (!ReadSides(rd, t, c) || !ReadLayers(rd, t, c)) return false;
    // A single pane is described by its own optics, which the column file
    // carries in the two absorptance fields of its header.
    if (c.kind == kGlazingKind && c.layerCount == 1) {
      Layer& pane = c.layers[1];
      c.solarAbsorptanceRead[1] = pane.glazingDataA;
      c.solarAbsorptanceRead[2] = pane.glazingDataB;
      NotePlace(*rd.r.places, &c.solarAbsorptanceRead[1],
                *FindPlace(*rd.r.places, &pane.glazingDataA));
      NotePlace(*rd.r.places, &c.solarAbsorptanceRead[2],
                *FindPlace(*rd.r.places, &pane.glazingDataB));
      pane.glazingDataA = pane.glazingDataB = 0;
    }
    rd.constructions[name] = i;
  }
  return true;
}

// ---- overhangs, profiles and hourly values ----

bool ReadPoint(Reader& rd, const TomlTable& t, std::string_view key,
               std::size_t count, std::vector<double>* values) {
  const toml::node* node = t.table->get(key);
  if (node == nullptr) return Fail(rd.r, MissingPlace(t, key), kRequired);
  return Numbers(rd.r, *node, KeyPath(t.path, key), count, values);
}

bool ReadOverhangs(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "overhangs", false, &all, &entries)) return false;
  int d = 0;
  for (const auto& [name, t] : entries) {
    if (++d > kMaxShadingDevices) return TooMany(rd, t, "overhang", kMaxShadingDevices);
    ShadingDevice& device = rd.model.shadingDevices[d];
    std::vector<double> start, end;
    if (!OnlyKeys(rd.r, t, {"start_m", "end_m", "height_m", "depth_m"}) ||
        !ReadPoint(rd, t, "start_m", 2, &start) ||
        !ReadPoint(rd, t, "end_m", 2, &end) ||
        !Real(rd.r, t, "height_m", true, 0, &device.z1) ||
        !Real(rd.r, t, "depth_m", true, 0, &device.z2)) {
      return false;
    }
    device.x1 = static_cast<float>(start[0]);
    device.y1 = static_cast<float>(start[1]);
    device.x2 = static_cast<float>(end[0]);
    device.y2 = static_cast<float>(end[1]);
    NotePlace(*rd.r.places, &device.x1, PlaceOf(*t.table, t.path));
    rd.overhangs[name] = d;
  }
  rd.model.shadingDeviceCount = d;
  return true;
}

bool ReadProfiles(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "profiles", false, &t)) return false;
  if (t.table == nullptr) return true;
  for (auto&& [key, node] : *t.table) {
    const std::string path = KeyPath(t.path, key.str());
    std::vector<double> values;
    if (!Numbers(rd.r, node, path, kHoursPerDay, &values)) return false;
    Hourly profile;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const std::size_t k = static_cast<std::size_t>(h - 1);
      profile.value[h] = static_cast<float>(values[k]);
      profile.at[h] = PlaceOf(*node.as_array()->get(k), IndexPath(path, k));
    }
    rd.profiles[std::string(key.str())] = profile;
  }
  return true;
}

// An hourly quantity: one number for every hour, a list of 24, or the name
// of a profile. True or false count as 1 and 0 where `flags`.
bool ReadHourly(Reader& rd, const TomlTable& t, std::string_view key,
                bool required, float def, bool flags, Hourly* out) {
  const toml::node* node = t.table->get(key);
  const std::string path = KeyPath(t.path, key);
  if (node == nullptr) {
    if (required) return Fail(rd.r, MissingPlace(t, key), kRequired);
    for (int h = 1; h <= kHoursPerDay; ++h) {
      out->value[h] = def;
      out->at[h] = MissingPlace(t, key);
    }
    return true;
  }
  if (const auto* name = node->as_string()) {
    std::string given = name->get();
    if (rd.profiles.count(given) == 0) {
      return FailValue(rd.r, *node, path,
                       NoSuchName("profile", given, rd.profiles));
    }
    *out = rd.profiles[given];
    return true;
  }
  if (const auto* list = node->as_array()) {
    if (flags) {
      for (std::size_t k = 0; k < list->size() && k < 24; ++k) {
        if (const auto* b = list->get(k)->as_boolean()) {
          out->value[static_cast<int>(k) + 1] = b->get() ? 1.0f : 0.0f;
        }
      }
    }
    std::vector<double> values;
    bool allBooleans = flags && list->size() == kHoursPerDay;
    for (std::size_t k = 0; allBooleans && k < list->size(); ++k) {
      allBooleans = list->get(k)->is_boolean();
    }
    if (!allBooleans && !Numbers(rd.r, *node, path, kHoursPerDay, &values)) {
      return false;
    }
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const std::size_t k = static_cast<std::size_t>(h - 1);
      if (!allBooleans) out->value[h] = static_cast<float>(values[k]);
      out->at[h] = PlaceOf(*list->get(k), IndexPath(path, k));
    }
    return true;
  }
  double value = 0;
  if (flags && node->is_boolean()) {
    value = node->as_boolean()->get() ? 1 : 0;
  } else if (!Number(rd.r, t, key, true, &value)) {
    return false;
  }
  for (int h = 1; h <= kHoursPerDay; ++h) {
    out->value[h] = static_cast<float>(value);
    out->at[h] = PlaceOf(*node, path);
  }
  return true;
}

// ---- rooms and their schedules ----

bool ReadSchedule(Reader& rd, const TomlTable& room, int r) {
  TomlTable t;
  if (!SubTable(rd.r, room, "schedule", false, &t)) return false;
  if (t.table == nullptr) return true;
  if (!OnlyKeys(rd.r, t,
                {"conditioned", "heating_setpoint_C", "cooling_setpoint_C",
                 "internal_gain_W", "heating_humidity_percent",
                 "cooling_humidity_percent", "moisture_generation_g_per_h"})) {
    return false;
  }
  Hourly on;
  if (!ReadHourly(rd, t, "conditioned", false, 0, true, &on)) return false;
  bool conditioned = false;
  for (int h = 1; h <= kHoursPerDay; ++h) {
    const float v = on.value[h];
    if (v != 0.0f && v != 1.0f) {
      return Fail(rd.r, on.at[h],
                  "must be 0 (off) or 1 (conditioned) in every hour, found " +
                      ValueWords(v) + " in hour " + std::to_string(h));
    }
    conditioned = conditioned || v == 1.0f;
  }
  // Set points are needed only where the room is conditioned.
  Hourly heat, cool, gain, heatRh, coolRh, moisture;
  if (!ReadHourly(rd, t, "heating_setpoint_C", conditioned, 0, false, &heat) ||
      !ReadHourly(rd, t, "cooling_setpoint_C", conditioned, 0, false, &cool) ||
      !ReadHourly(rd, t, "internal_gain_W", false, 0, false, &gain) ||
      !ReadHourly(rd, t, "heating_humidity_percent", false, 0, false, &heatRh) ||
      !ReadHourly(rd, t, "cooling_humidity_percent", false, 100, false,
                  &coolRh) ||
      !ReadHourly(rd, t, "moisture_generation_g_per_h", false, 0, false,
                  &moisture)) {
    return false;
  }
  for (int h = 1; h <= kHoursPerDay; ++h) {
    RoomSchedule& s = rd.model.schedules[r][h];
    s.operationCode = static_cast<int>(on.value[h]);
    s.heatingSetpointCelsius = heat.value[h];
    s.coolingSetpointCelsius = cool.value[h];
    s.internalHeatGain = gain.value[h];
    s.heatingHumiditySetpointPercent = heatRh.value[h];
    s.coolingHumiditySetpointPercent = coolRh.value[h];
    s.moistureGenerationPerHour = moisture.value[h];
    NotePlace(*rd.r.places, &s.heatingSetpointCelsius, heat.at[h]);
    NotePlace(*rd.r.places, &s.coolingSetpointCelsius, cool.at[h]);
  }
  rd.model.scheduleGiven[r] = true;
  return true;
}

bool ReadBox(Reader& rd, const TomlTable& t, Room& room) {
  const bool corners = t.table->get("corners_m") != nullptr;
  const bool origin = t.table->get("origin_m") != nullptr;
  if (corners == origin) {
    return Fail(rd.r, PlaceOf(*t.table, t.path),
                corners ? "give the box by corners_m or by origin_m and "
                          "size_m, not both"
                        : "the room's box is missing: give corners_m = "
                          "[[x1, y1, z1], [x2, y2, z2]], or origin_m and "
                          "size_m");
  }
  if (corners) {
    const toml::node& node = *t.table->get("corners_m");
    const std::string path = KeyPath(t.path, "corners_m");
    const auto* pair = node.as_array();
    if (pair == nullptr || pair->size() != 2) {
      return FailValue(rd.r, node, path,
                       "must be two corners, [[x1, y1, z1], [x2, y2, z2]]");
    }
    for (int k = 1; k <= 2; ++k) {
      std::vector<double> p;
      const std::size_t i = static_cast<std::size_t>(k - 1);
      if (!Numbers(rd.r, *pair->get(i), IndexPath(path, i), 3, &p)) return false;
      room.boxCorner[k] = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                           static_cast<float>(p[2])};
    }
    return true;
  }
  std::vector<double> o, size;
  if (!ReadPoint(rd, t, "origin_m", 3, &o) || !ReadPoint(rd, t, "size_m", 3, &size)) {
    return false;
  }
  room.boxCorner[1] = {static_cast<float>(o[0]), static_cast<float>(o[1]),
                       static_cast<float>(o[2])};
  room.boxCorner[2] = {static_cast<float>(o[0] + size[0]),
                       static_cast<float>(o[1] + size[1]),
                       static_cast<float>(o[2] + size[2])};
  return true;
}

bool ReadRooms(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "rooms", true, &all, &entries)) {
    return false;
  }
  if (entries.empty()) {
    return Fail(rd.r, PlaceOf(*all.table, all.path), "a building has a room or more");
  }
  int r = 0;
  for (const auto& [name, t] : entries) {
    if (name == kOutdoors) {
      return Fail(rd.r, PlaceOf(*t.table, t.path),
                  "\"outdoors\" stands for the outdoor air; give the room "
                  "another name");
    }
    if (++r > kMaxRooms) return TooMany(rd, t, "room", kMaxRooms);
    Room& room = rd.model.rooms[r];
    if (!OnlyKeys(rd.r, t,
                  {"corners_m", "origin_m", "size_m", "volume_m3",
                   "contents_heat_capacity_kJ_per_m3K",
                   "contents_moisture_factor", "schedule"}) ||
        !ReadBox(rd, t, room)) {
      return false;
    }
    NoteKey(rd.r, t, t.table->get("corners_m") ? "corners_m" : "origin_m",
            &room.boxCorner);
    const Point3& a = room.boxCorner[1];
    const Point3& b = room.boxCorner[2];
    const float boxVolume = std::fabs(b.x - a.x) * std::fabs(b.y - a.y) *
                            std::fabs(b.z - a.z);
    if (!Real(rd.r, t, "volume_m3", false, boxVolume, &room.volume) ||
        !Real(rd.r, t, "contents_heat_capacity_kJ_per_m3K", false, 0,
              &room.contentsHeatCapacityKilojoules) ||
        !Real(rd.r, t, "contents_moisture_factor", false, 0,
              &room.contentsMoistureFactor) ||
        !ReadSchedule(rd, t, r)) {
      return false;
    }
    rd.rooms[name] = r;
    rd.settings.roomNames.push_back(name);
    rd.r.places->roomNames.push_back(name);
  }
  rd.model.roomCount = r;
  return true;
}

// ---- elements ----

// First pass: every element's kind, numbered within its kind in the order
// of the file, so that openings may name elements further on.
bool NumberElements(Reader& rd, const Entries& entries) {
  for (const auto& [name, t] : entries) {
    int c = 0;
    if (!Choice(rd.r, t, "type", true, kElementTypeWords, 0, &c)) return false;
    int& count = rd.model.elementCount[c];
    if (count == kMaxElementNumber[static_cast<std::size_t>(c)]) {
      return TooMany(rd, t, kElementTypeWords[static_cast<std::size_t>(c)].c_str(),
                     kMaxElementNumber[static_cast<std::size_t>(c)]);
    }
    rd.elements[name] = ElementRef{c, ++count};
    rd.r.places->elementNames[{c, count}] = name;
  }
  return true;
}

bool ReadCorners(Reader& rd, const TomlTable& t, int c, BuildingElement& e) {
  const bool plan = c == kOrientedExteriorElement;
  const char* key = plan ? "plan_corners_m" : "corners_m";
  const toml::node* node = t.table->get(key);
  const std::string path = KeyPath(t.path, key);
  if (node == nullptr) return Fail(rd.r, MissingPlace(t, key), kRequired);
  const auto* pair = node->as_array();
  if (pair == nullptr || pair->size() != 2) {
    return FailValue(rd.r, *node, path,
                     plan ? "must be two plan corners, [[x1, y1], [x2, y2]]"
                          : "must be two opposite corners, [[x1, y1, z1], "
                            "[x2, y2, z2]]");
  }
  for (int k = 1; k <= 2; ++k) {
    std::vector<double> p;
    const std::size_t i = static_cast<std::size_t>(k - 1);
    if (!Numbers(rd.r, *pair->get(i), IndexPath(path, i), plan ? 2 : 3, &p)) {
      return false;
    }
    e.corner[k].x = static_cast<float>(p[0]);
    e.corner[k].y = static_cast<float>(p[1]);
    if (!plan) e.corner[k].z = static_cast<float>(p[2]);
  }
  NotePlace(*rd.r.places, &e.corner, PlaceOf(*node, path));
  return true;
}

bool ReadOpenings(Reader& rd, const TomlTable& t, int c, BuildingElement& e) {
  const toml::node* node = t.table->get("openings");
  const std::string path = KeyPath(t.path, "openings");
  NoteKey(rd.r, t, "openings", &e.openings);
  if (node == nullptr) return true;
  const auto* list = node->as_array();
  if (list == nullptr) {
    return FailValue(rd.r, *node, path, "must be a list of element names");
  }
  if (list->size() > static_cast<std::size_t>(kMaxOpeningsPerElement)) {
    return FailValue(rd.r, *node, path,
                     std::to_string(list->size()) +
                         " openings; an element holds at most 11");
  }
  const int wanted = c == kExteriorElement ? kWindow : kInteriorOpening;
  for (std::size_t k = 0; k < list->size(); ++k) {
    const toml::node& item = *list->get(k);
    const std::string itemPath = IndexPath(path, k);
    const auto* name = item.as_string();
    if (name == nullptr) {
      return FailValue(rd.r, item, itemPath, "must be the name of an element");
    }
    const auto found = rd.elements.find(name->get());
    if (found == rd.elements.end()) {
      return FailValue(rd.r, item, itemPath,
                       NoSuchName("element", name->get(), rd.elements));
    }
    if (found->second.classification != wanted) {
      return FailValue(rd.r, item, itemPath,
                       std::string("an ") +
                           kElementTypeWords[static_cast<std::size_t>(c)] +
                           " holds elements of type \"" +
                           kElementTypeWords[static_cast<std::size_t>(wanted)] +
                           "\"");
    }
    e.openings[static_cast<int>(k) + 1] = found->second.number;
  }
  return true;
}

// The keys each kind of element takes besides type, construction and
// rooms.
bool ElementKeys(Reader& rd, const TomlTable& t, int c) {
  switch (c) {
    case kExteriorElement:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "tilt_deg", "area_m2", "moisture_inside",
                                "overhang", "openings"});
    case kWindow:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "tilt_deg", "area_m2", "overhang"});
    case kInteriorWall:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "area_m2", "moisture_inside", "openings"});
    case kOrientedExteriorElement:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms",
                                "plan_corners_m", "azimuth_deg", "tilt_deg",
                                "area_m2", "moisture_inside"});
    case kAdiabaticElement:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "tilt_deg", "area_m2", "moisture_inside"});
    default:  // interior slabs and openings
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "area_m2", "moisture_inside"});
  }
}

bool ReadElementConstruction(Reader& rd, const TomlTable& t, int c,
                             BuildingElement& e) {
  const bool optional = c == kInteriorOpening;
  if (optional && t.table->get("construction") == nullptr) {
    NoteKey(rd.r, t, "construction", &e.construction);
    return true;
  }
  std::string name;
  SourcePlace at;
  if (!Text(rd.r, t, "construction", true, &name, &at)) return false;
  NotePlace(*rd.r.places, &e.construction, at);
  if (name == kNoConstruction) return true;
  std::map<std::string, int>& table = rd.constructions;
  if (table.count(name) == 0) {
    return Reference(rd, t, "construction", table, "construction", &name);
  }
  e.construction = table[name];
  return true;
}

// The rooms the element bounds: room name = the face of its box the element
// lies on. Entries are added to each room's list in the order of the file.
bool ReadBoundedRooms(Reader& rd, const TomlTable& t, int c, int n,
                      const BuildingElement& e) {
  TomlTable bounds;
  if (!SubTable(rd.r, t, "rooms", true, &bounds)) return false;
  const std::size_t count = bounds.table->size();
  const bool between = IsBetweenRooms(c);
  const SourcePlace tableAt = PlaceOf(*bounds.table, bounds.path);
  if (count == 0) return Fail(rd.r, tableAt, "an element bounds a room or more");
  if (between && e.construction != 0 && count != 2) {
    return Fail(rd.r, tableAt,
                std::string("an ") + kElementTypeWords[static_cast<std::size_t>(c)] +
                    " with a construction stands between two rooms; name both");
  }
  if (between && count > 2) {
    return Fail(rd.r, tableAt,
                std::string("an ") + kElementTypeWords[static_cast<std::size_t>(c)] +
                    " stands between at most two rooms");
  }
  struct Side {
    int room;
    int face;
    SourcePlace at;
  };
  std::vector<Side> sides;
  for (auto&& [key, node] : *bounds.table) {
    const std::string path = KeyPath(bounds.path, key.str());
    const auto found = rd.rooms.find(std::string(key.str()));
    if (found == rd.rooms.end()) {
      const toml::source_position p = key.source().begin;
      return Fail(rd.r, {static_cast<int>(p.line), static_cast<int>(p.column), path},
                  NoSuchName("room", std::string(key.str()), rd.rooms));
    }
    int face = 0;
    if (!Choice(rd.r, bounds, key.str(), true, kFaceWords, 0, &face)) return false;
    sides.push_back({found->second, face, PlaceOf(node, path)});
  }
  if (sides.size() == 2 && sides[0].face == sides[1].face) {
    return Fail(rd.r, sides[1].at,
                "the two rooms see the element on the same face of their "
                "boxes; an element between two rooms lies on opposite faces "
                "(east and west, floor and ceiling, ...)");
  }
  for (std::size_t k = 0; k < sides.size(); ++k) {
    const Side& s = sides[k];
    Room& room = rd.model.rooms[s.room];
    if (room.elementCount == kMaxRoomSurfaces) {
      return Fail(rd.r, s.at,
                  "the room already lists 50 elements, as many as a room holds");
    }
    const int j = ++room.elementCount;
    RoomSurface& entry = room.surfaces[j];
    entry.face = s.face;
    entry.classification = c;
    entry.elementNumber = n;
    entry.adjoiningRoom =
        between && sides.size() == 2 ? sides[1 - k].room : 0;
    ++room.faceElementCount[s.face];
    NotePlace(*rd.r.places, &entry.face, s.at);
  }
  return true;
}

bool ReadElement(Reader& rd, const std::string& name, const TomlTable& t) {
  const ElementRef ref = rd.elements[name];
  const int c = ref.classification;
  BuildingElement& e = rd.model.elements[c][ref.number];
  if (!ElementKeys(rd, t, c) || !ReadElementConstruction(rd, t, c, e) ||
      !ReadCorners(rd, t, c, e)) {
    return false;
  }
  const bool tilted = c == kExteriorElement || c == kWindow ||
                      c == kOrientedExteriorElement || c == kAdiabaticElement;
  const bool tiltRequired = c == kOrientedExteriorElement || c == kAdiabaticElement;
  if (tilted && !Real(rd.r, t, "tilt_deg", tiltRequired, 90, &e.tiltDegrees)) {
    return false;
  }
  if (c == kOrientedExteriorElement &&
      !Real(rd.r, t, "azimuth_deg", false, 0, &e.azimuthDegrees)) {
    return false;
  }
  // The area defaults to what the corners give, where they fix it.
  const float fromCorners = AreaGivenByCorners(c, e);
  if (!Real(rd.r, t, "area_m2", !(fromCorners > 0), fromCorners, &e.area)) {
    return false;
  }
  bool moisture = false;
  if (!Boolean(rd.r, t, "moisture_inside", false, &moisture)) return false;
  e.moistureSwitch = moisture ? 1 : 0;
  if ((c == kExteriorElement || c == kWindow) &&
      t.table->get("overhang") != nullptr) {
    std::string device;
    if (!Reference(rd, t, "overhang", rd.overhangs, "overhang", &device)) {
      return false;
    }
    e.shadingDevice = rd.overhangs[device];
  }
  if ((c == kExteriorElement || c == kInteriorWall) &&
      !ReadOpenings(rd, t, c, e)) {
    return false;
  }
  return ReadBoundedRooms(rd, t, c, ref.number, e);
}

bool ReadElements(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "elements", true, &all, &entries) || !NumberElements(rd, entries)) {
    return false;
  }
  for (const auto& [name, t] : entries) {
    if (!ReadElement(rd, name, t)) return false;
  }
  return true;
}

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
