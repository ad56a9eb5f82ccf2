// Reads the air and the calendar from the building file: [airflows] (air
// into a room from another room or from outdoors, hour by hour) and
// [calendar] (each month's operation and the operating weekdays).
#include <cstddef>
#include <string>

#include "input/building_reader.h"
#include "input/building_words.h"

namespace hamsim::building_reader {

bool ReadAirflows(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "airflows", false, &all, &entries)) return false;
  // Sized before any field is filled: the places note the fields' addresses.
  rd.model.airflows.resize(static_cast<int>(entries.size()));
  int q = 0;
  for (const auto& [name, t] : entries) {
    ++q;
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

}  // namespace hamsim::building_reader
