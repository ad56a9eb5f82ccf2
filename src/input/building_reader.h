#pragma once
// The shared part of the building file's reader, for the building file's
// sources in this folder only (hence a namespace of its own): the state of
// one reading (what it fills and the names each table has given so far),
// the reading of a name that refers to another table's entry, and the
// readers of the tables.
//
// building_file.cpp reads the tables in turn and checks across them. A
// table's keys are read, and new keys added, in the source named beside
// its reader at the end of this header.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/building_file.h"
#include "input/field_places.h"
#include "input/toml_fields.h"
#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim::building_reader {

inline constexpr const char* kRequired = "missing; it is required";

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

// An element's kind and its number among the elements of that kind.
struct ElementRef {
  int classification = 0;
  int number = 0;
  bool onGround = false;  // a ground floor: an adiabatic element on the soil
};

// One reading of a building file: where its messages and places go, what it
// fills, the file's folder (the weather file is found from it) and the
// names read so far with what each stands for.
struct Reader {
  TomlReading r;
  RunParameters& run;
  BuildingModel& model;
  BuildingFileSettings& settings;
  std::string folder;
  std::map<std::string, Material> materials;
  std::map<std::string, int> constructions;
  std::map<std::string, int> overhangs;
  std::map<std::string, int> fins;
  std::map<std::string, int> rooms;
  std::map<std::string, ElementRef> elements;
  std::map<std::string, Hourly> profiles;
  int groundFloorsRead = 0;  // each has its construction after the file's
};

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

// The list of names at `key` of `t`: null where the key is not given;
// false, with the message, for a value other than a list ("must be a list
// of <noun> names").
bool NameList(Reader& rd, const TomlTable& t, std::string_view key,
              const char* noun, const toml::array** list);

// Each item of a list of names, in order, passed to `take(name, item,
// itemPath, k)`: an item that is not a text stops with "must be the name of
// <aNoun>", and so does the first item `take` refuses (which says why).
template <typename Take>
bool ForEachName(Reader& rd, const toml::array& list, const std::string& path,
                 const char* aNoun, Take take) {
  for (std::size_t k = 0; k < list.size(); ++k) {
    const toml::node& item = *list.get(k);
    const std::string itemPath = IndexPath(path, k);
    const auto* name = item.as_string();
    if (name == nullptr) {
      return FailValue(rd.r, item, itemPath,
                       std::string("must be the name of ") + aNoun);
    }
    if (!take(name->get(), item, itemPath, k)) return false;
  }
  return true;
}

using Entries = std::vector<std::pair<std::string, TomlTable>>;

// The named tables of section `key`, in the order of the file; none when an
// optional section is absent.
bool NamedSection(Reader& rd, const TomlTable& root, std::string_view key,
                  bool required, TomlTable* all, Entries* entries);

// A point: a list of `count` numbers at `key`, which is required.
bool ReadPoint(Reader& rd, const TomlTable& t, std::string_view key,
               std::size_t count, std::vector<double>* values);

// ---- the tables, each read by the source named after them ----

// building_run_site.cpp: [run], [site], [weather] and [output].
bool ReadRun(Reader& rd, const TomlTable& root);
bool ReadSite(Reader& rd, const TomlTable& root);
bool ReadWeather(Reader& rd, const TomlTable& root);
bool ReadOutput(Reader& rd, const TomlTable& root);
// Every name of output.layer_profiles is an element with nodes across it;
// called once the elements are read.
bool CheckLayerProfiles(Reader& rd);

// building_comfort.cpp: [comfort], the occupant of the rooms' comfort.
bool ReadComfort(Reader& rd, const TomlTable& root);

// building_constructions.cpp: [materials] and [constructions], with their
// sides and layers.
bool ReadMaterials(Reader& rd, const TomlTable& root);
bool ReadConstructions(Reader& rd, const TomlTable& root);
// building_window_performance.cpp: the keys of a window by performance,
// construction `number` named `name`.
bool ReadWindowPerformance(Reader& rd, const TomlTable& t,
                           const std::string& name, int number);

// building_rooms.cpp: [profiles] and [rooms], with their schedules, and the
// hourly quantities that name profiles.
bool ReadProfiles(Reader& rd, const TomlTable& root);
// An hourly quantity: one number for every hour, a list of 24, or the name
// of a profile. True or false count as 1 and 0 where `flags`.
bool ReadHourly(Reader& rd, const TomlTable& t, std::string_view key,
                bool required, float def, bool flags, Hourly* out);
// An hourly quantity by month and day type, day[month][day type].
struct DayHourly {
  // Each slot made by Hourly's own initialisers: with a braced initialiser
  // of the whole nested table (some two thousand places) clang 14 crashes
  // compiling the readers with the sanitizers.
  OneBased<OneBased<Hourly, kDayTypes>, 12> day;
  bool byDay = false;  // given by day type (or by months), not one day
};
// An hourly quantity as ReadHourly reads it, the same every day, or by day
// type: a table { weekday = ..., saturday = ..., sunday = ..., holiday =
// ... } of hourly quantities, each day type not given taking the one before
// it, or a list of such tables each with its `months = [...]`, the blocks
// covering each month once.
bool ReadDayHourly(Reader& rd, const TomlTable& t, std::string_view key,
                   bool required, float def, bool flags, DayHourly* out);
bool ReadRooms(Reader& rd, const TomlTable& root);

// building_elements.cpp: [overhangs] and [elements], with their corners,
// openings and the rooms they bound.
bool ReadOverhangs(Reader& rd, const TomlTable& root);
/// [fins]: side fins beside exterior walls and windows.
bool ReadFins(Reader& rd, const TomlTable& root);
bool ReadElements(Reader& rd, const TomlTable& root);
/// The elements of type "ground floor" in the file: each gets a construction
/// of its own (the one it names with the soil below), numbered after those
/// of [constructions].
int CountGroundFloors(const TomlTable& root);

// building_airflows.cpp: [airflows] and [calendar].
bool ReadAirflows(Reader& rd, const TomlTable& root);
bool ReadCalendar(Reader& rd, const TomlTable& root);

}  // namespace hamsim::building_reader
