// Reads the air and the calendar from the building file: [airflows] (air
// into a room from another room or from outdoors, hour by hour) and
// [calendar] (each month's operation, the operating weekdays and the
// holidays).
#include <cctype>
#include <cstddef>
#include <string>

#include "input/building_reader.h"
#include "input/building_words.h"
#include "model/calendar.h"

namespace hamsim::building_reader {

// Reads each named entry of [airflows] into the model's airflow records, numbering them from 1 in
// the order the entries come; the section is optional, so with none the count ends at 0.
bool ReadAirflows(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "airflows", false, &all, &entries)) return false;
  // Sized before any field is filled: the places note the fields' addresses.
  rd.model.airflows.resize(static_cast<int>(entries.size()));
  int q = 0;
  for (const auto& [name, t] : entries) {
    ++q;
    // Record q is the q-th entry, so a record's number follows the order of the entries.
    AirflowRecord& record = rd.model.airflows[q];
    std::string to, from;
    DayHourly flow;
    // Any key but these three fails, and "to" must name a room that is already in rd.rooms, so the
    // rooms are read before the airflows.
    if (!OnlyKeys(rd.r, t, {"to", "from", "flow_m3_per_h"}) ||
        !Reference(rd, t, "to", rd.rooms, "room", &to)) {
      return false;
    }
    SourcePlace fromAt;
    // "from" is read as plain text first because "outdoors" is not a room; only a value other than
    // that word is then looked up as a room.
    if (!Text(rd.r, t, "from", true, &from, &fromAt)) return false;
    if (from != kOutdoors &&
        !Reference(rd, t, "from", rd.rooms, "room (or \"outdoors\")", &from)) {
      return false;
    }
    if (!ReadDayHourly(rd, t, "flow_m3_per_h", true, 0, false, &flow)) {
      return false;
    }
    record.toRoom = rd.rooms[to];
    // Outdoors is kept as room 0; any room found in rd.rooms takes its own number.
    record.fromRoom = from == kOutdoors ? 0 : rd.rooms[from];
    // The rates of January's weekdays carry the places the checks point at.
    const Hourly& first = flow.day[1][kWeekdayType];
    // The hourly row always holds January's weekday rates, whether or not the flow varies by day.
    for (int h = 1; h <= kHoursPerDay; ++h) {
      record.hourlyAirflow[h] = first.value[h];
      NotePlace(*rd.r.places, &record.hourlyAirflow[h], first.at[h]);
    }
    // A flow that does not vary by day leaves dayProfiles empty and dayProfile as it was.
    if (!flow.byDay) continue;
    // The distinct days become the flow's day profiles (reserved whole: the
    // places note their values' addresses).
    record.dayProfiles.reserve(12 * kDayTypes);
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= kDayTypes; ++d) {
        const auto& rates = flow.day[m][d].value;
        // Linear search for a profile already holding the same 24 rates. For example, if every
        // weekday of the year shares one set of rates and the other day types share another, only
        // two profiles are kept, and each month's day types point to 1 or 2.
        std::size_t p = 0;
        while (p < record.dayProfiles.size() && record.dayProfiles[p] != rates) {
          ++p;
        }
        // Only the first day with a given set of rates notes its places, so a later day that
        // shares the profile points back at that first day's places.
        if (p == record.dayProfiles.size()) {
          record.dayProfiles.push_back(rates);
          for (int h = 1; h <= kHoursPerDay; ++h) {
            NotePlace(*rd.r.places, &record.dayProfiles.back()[h],
                      flow.day[m][d].at[h]);
          }
        }
        // dayProfile is one-based: 0 is never stored here, and 1 names dayProfiles[0].
        record.dayProfile[m][d] = static_cast<int>(p) + 1;
      }
    }
  }
  // The record count equals the number of entries, since every entry either becomes a record or
  // fails the read.
  rd.model.airflowRecordCount = q;
  return true;
}

namespace {

// The weekday (1 Sunday .. 7 Saturday) a weekday's name stands for, or 0.
int WeekdayNumber(const toml::node& item) {
  // A non-string item leaves word null, so the loop does not run and the result is 0; a string
  // must match one of kWeekdayWords[1..7] exactly.
  const auto* word = item.as_string();
  for (int w = 1; word != nullptr && w <= 7; ++w) {
    if (kWeekdayWords[static_cast<std::size_t>(w)] == word->get()) return w;
  }
  return 0;
}

// The holidays, "MM-DD" each, and the weekday whose operation they take.
bool ReadHolidays(Reader& rd, const TomlTable& t) {
  // The holidays are optional; without the key no day is flagged.
  if (const toml::node* node = t.table->get("holidays")) {
    const std::string path = KeyPath(t.path, "holidays");
    const auto* list = node->as_array();
    if (list == nullptr) {
      return FailValue(rd.r, *node, path,
                       "must be a list of dates \"MM-DD\"");
    }
    for (std::size_t k = 0; k < list->size(); ++k) {
      const toml::node& item = *list->get(k);
      const auto* text = item.as_string();
      // A non-string item becomes an empty text, which fails the shape test and so is reported at
      // its own index.
      const std::string date = text != nullptr ? text->get() : "";
      int month = 0, day = 0;
      // Exactly two digits, a hyphen and two digits, e.g. "12-25" gives month 12 and day 25. "2-5"
      // is four characters and is refused, and so is "13-01", on its month.
      const bool shaped = date.size() == 5 && date[2] == '-' &&
                          std::isdigit(static_cast<unsigned char>(date[0])) &&
                          std::isdigit(static_cast<unsigned char>(date[1])) &&
                          std::isdigit(static_cast<unsigned char>(date[3])) &&
                          std::isdigit(static_cast<unsigned char>(date[4]));
      if (shaped) {
        month = (date[0] - '0') * 10 + (date[1] - '0');
        day = (date[3] - '0') * 10 + (date[4] - '0');
      }
      if (month < 1 || month > 12 || day < 1 || day > DaysInMonth365(month)) {
        return FailValue(rd.r, item, IndexPath(path, k),
                         "must be a date of the 365-day year as \"MM-DD\", "
                         "e.g. \"12-25\"");
      }
      // A date listed twice only sets the same flag again.
      rd.model.holiday[month][day] = 1;
    }
  }
  // Without this key holidayWeekday keeps the value it had.
  if (const toml::node* node = t.table->get("holidays_operate_as")) {
    const int day = WeekdayNumber(*node);
    if (day == 0) {
      return FailValue(rd.r, *node, KeyPath(t.path, "holidays_operate_as"),
                       "must be a weekday: \"Sunday\", \"Monday\", ..., "
                       "\"Saturday\"");
    }
    rd.model.holidayWeekday = day;
  }
  return true;
}

}  // namespace

// Sets the operating weekdays, each month's operation code and the holidays; without [calendar]
// every weekday operates and nothing else changes.
bool ReadCalendar(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "calendar", false, &t)) return false;
  // Set before the early return so that a file without [calendar] operates on all seven weekdays.
  for (int w = 1; w <= 7; ++w) rd.model.WeekdayFlag[w] = 1;
  if (t.table == nullptr) return true;
  if (!OnlyKeys(rd.r, t,
                {"months", "operating_weekdays", "holidays",
                 "holidays_operate_as"})) {
    return false;
  }
  if (const toml::node* node = t.table->get("months")) {
    const std::string path = KeyPath(t.path, "months");
    const auto* list = node->as_array();
    // Exactly twelve items, the first for January.
    if (list == nullptr || list->size() != 12) {
      return FailValue(rd.r, *node, path,
                       "must be a list of 12 words, January to December");
    }
    for (std::size_t m = 0; m < 12; ++m) {
      const toml::node& item = *list->get(m);
      int code = -1;
      const auto* word = item.as_string();
      // The code is the word's position in kMonthOperationWords; an item that is not a string
      // leaves code at -1 and fails.
      for (std::size_t k = 0; word != nullptr && k < kMonthOperationWords.size(); ++k) {
        if (kMonthOperationWords[k] == word->get()) code = static_cast<int>(k);
      }
      if (code < 0) {
        return FailValue(rd.r, item, IndexPath(path, m),
                         "must be \"off\", \"heating\", \"cooling\" or "
                         "\"heating and cooling\"");
      }
      // Months are stored one-based, so list item 0 goes to month 1.
      rd.model.MonthOperationCode[static_cast<int>(m) + 1] = code;
    }
  }
  if (const toml::node* node = t.table->get("operating_weekdays")) {
    const std::string path = KeyPath(t.path, "operating_weekdays");
    const auto* list = node->as_array();
    if (list == nullptr) {
      return FailValue(rd.r, *node, path, "must be a list of weekday names");
    }
    // A listed set replaces the default of all seven: only the days named operate, an empty list
    // leaves none operating, and a day named twice counts once.
    for (int w = 1; w <= 7; ++w) rd.model.WeekdayFlag[w] = 0;
    for (std::size_t k = 0; k < list->size(); ++k) {
      const toml::node& item = *list->get(k);
      const int day = WeekdayNumber(item);
      if (day == 0) {
        return FailValue(rd.r, item, IndexPath(path, k),
                         "must be a weekday: \"Sunday\", \"Monday\", ..., "
                         "\"Saturday\"");
      }
      rd.model.WeekdayFlag[day] = 1;
    }
  }
  return ReadHolidays(rd, t);
}

}  // namespace hamsim::building_reader
