// Reads the rooms from the building file: [profiles] (named lists of 24
// hourly values), the hourly quantities that give a number, a list or a
// profile's name, and [rooms] (each room's box, volume, contents and its
// hourly schedule).
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "input/building_reader.h"
#include "input/building_words.h"

namespace hamsim::building_reader {

// Each key of the optional [profiles] table becomes a named Hourly in rd.profiles, and ReadHourly
// looks profiles up there by name. A profile name therefore resolves only if this has run first.
// Each key must pass PlainName, and its value must be a list of 24 numbers.
bool ReadProfiles(Reader& rd, const TomlTable& root) {
  TomlTable t;
  if (!SubTable(rd.r, root, "profiles", false, &t)) return false;
  if (t.table == nullptr) return true;
  for (auto&& [key, node] : *t.table) {
    const std::string path = KeyPath(t.path, key.str());
    std::vector<double> values;
    if (!PlainName(rd.r, node, path, key.str()) ||
        !Numbers(rd.r, node, path, kHoursPerDay, &values)) {
      return false;
    }
    Hourly profile;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const std::size_t k = static_cast<std::size_t>(h - 1);
      profile.value[h] = static_cast<float>(values[k]);
      // Each hour keeps the place of its own list item, so a later check on one hour's value
      // points at that exact number.
      profile.at[h] = PlaceOf(*node.as_array()->get(k), IndexPath(path, k));
    }
    rd.profiles[std::string(key.str())] = profile;
  }
  return true;
}

// Accepts four forms. An absent key gives def at every hour, or fails when required. A profile's
// name copies that profile. A list gives 24 hourly values. A single value is repeated for every
// hour.
bool ReadHourly(Reader& rd, const TomlTable& t, std::string_view key,
                bool required, float def, bool flags, Hourly* out) {
  const toml::node* node = t.table->get(key);
  const std::string path = KeyPath(t.path, key);
  if (node == nullptr) {
    if (required) return Fail(rd.r, MissingPlace(t, key), kRequired);
    for (int h = 1; h <= kHoursPerDay; ++h) {
      out->value[h] = def;
      // Every defaulted hour takes the place where the missing key would go, so a check on a
      // default still has somewhere to point.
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
      // With flags, each boolean item is written as 1 or 0 before the list is checked. The cap of
      // 24 items keeps a longer list from writing past hour 24.
      for (std::size_t k = 0; k < list->size() && k < 24; ++k) {
        if (const auto* b = list->get(k)->as_boolean()) {
          out->value[static_cast<int>(k) + 1] = b->get() ? 1.0f : 0.0f;
        }
      }
    }
    std::vector<double> values;
    // Only a list of exactly 24 booleans skips Numbers. Any other list, including a mix of
    // booleans and numbers, is handed to Numbers for 24 values.
    bool allBooleans = flags && list->size() == kHoursPerDay;
    for (std::size_t k = 0; allBooleans && k < list->size(); ++k) {
      allBooleans = list->get(k)->is_boolean();
    }
    if (!allBooleans && !Numbers(rd.r, *node, path, kHoursPerDay, &values)) {
      return false;
    }
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const std::size_t k = static_cast<std::size_t>(h - 1);
      // For an all-boolean list the values were already set above, so only the places are filled
      // here.
      if (!allBooleans) out->value[h] = static_cast<float>(values[k]);
      out->at[h] = PlaceOf(*list->get(k), IndexPath(path, k));
    }
    return true;
  }
  double value = 0;
  // With flags, a lone boolean gives 1 or 0 for every hour. Anything else must be a number read
  // through Number at the key, which reports its own failure.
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

namespace {

// One day type of a schedule by day type; a day type not given takes the
// one before it (Saturday the weekday's, Sunday Saturday's, a holiday
// Sunday's).
bool ReadDayTypes(Reader& rd, const TomlTable& t, bool flags,
                  OneBased<Hourly, kDayTypes>* out) {
  // The order of kKeys is the fallback chain: entry d - 1 names day type d, and a missing key
  // copies day type d - 1.
  static constexpr std::string_view kKeys[] = {"weekday", "saturday",
                                                "sunday", "holiday"};
  for (int d = 1; d <= kDayTypes; ++d) {
    const std::string_view key = kKeys[d - 1];
    // The weekday (d 1) is always read as required, so a by-day table without it fails. Example: {
    // weekday = 1, sunday = 0 } gives Saturday the weekday's hours, Sunday 0, and the holiday
    // Sunday's 0.
    if (d > 1 && t.table->get(key) == nullptr) {
      (*out)[d] = (*out)[d - 1];
    } else if (!ReadHourly(rd, t, key, true, 0, flags, &(*out)[d])) {
      return false;
    }
  }
  return true;
}

// The months (1-12) a block of a schedule by months applies to.
bool ReadBlockMonths(Reader& rd, const TomlTable& t,
                     OneBased<char, 12>* taken, std::vector<int>* months) {
  // taken is shared by all the blocks of one list, so a month is refused if it appears twice, in
  // the same block or in another. Example: blocks with months [1, 2] and [2, 3] fail at the second
  // block's 2.
  const toml::node* node = t.table->get("months");
  if (node == nullptr) return Fail(rd.r, MissingPlace(t, "months"), kRequired);
  const std::string path = KeyPath(t.path, "months");
  const auto* list = node->as_array();
  if (list == nullptr || list->empty()) {
    return FailValue(rd.r, *node, path,
                     "must be a list of month numbers, 1 to 12");
  }
  for (std::size_t k = 0; k < list->size(); ++k) {
    const toml::node& item = *list->get(k);
    const auto* m = item.as_integer();
    if (m == nullptr || m->get() < 1 || m->get() > 12) {
      return FailValue(rd.r, item, IndexPath(path, k),
                       "must be a month number, 1 to 12");
    }
    const int month = static_cast<int>(m->get());
    if ((*taken)[month] != 0) {
      return FailValue(rd.r, item, IndexPath(path, k),
                       "month " + std::to_string(month) +
                           " is already in another block; each month "
                           "belongs to one block");
    }
    (*taken)[month] = 1;
    months->push_back(month);
  }
  return true;
}

}  // namespace

// byDay is cleared first and set only by the table and block forms. The caller uses it to decide
// whether the room needs day profiles at all.
bool ReadDayHourly(Reader& rd, const TomlTable& t, std::string_view key,
                   bool required, float def, bool flags, DayHourly* out) {
  const toml::node* node = t.table->get(key);
  const std::string path = KeyPath(t.path, key);
  out->byDay = false;
  OneBased<Hourly, kDayTypes> days;
  // The table form applies one set of day types to all twelve months.
  if (node != nullptr && node->is_table()) {
    const TomlTable block{node->as_table(), path};
    if (!OnlyKeys(rd.r, block, {"weekday", "saturday", "sunday", "holiday"}) ||
        !ReadDayTypes(rd, block, flags, &days)) {
      return false;
    }
    for (int m = 1; m <= 12; ++m) out->day[m] = days;
    out->byDay = true;
    return true;
  }
  const auto* list = node != nullptr ? node->as_array() : nullptr;
  // A list is read as blocks only when its first item is a table. A list of numbers or booleans
  // falls through to ReadHourly as 24 hourly values.
  if (list != nullptr && !list->empty() && list->get(0)->is_table()) {
    OneBased<char, 12> taken{};
    for (std::size_t k = 0; k < list->size(); ++k) {
      const std::string blockPath = IndexPath(path, k);
      const toml::node& item = *list->get(k);
      if (!item.is_table()) {
        return FailValue(rd.r, item, blockPath,
                         "must be a block { months = [...], weekday = ..., "
                         "... } like the first one");
      }
      const TomlTable block{item.as_table(), blockPath};
      std::vector<int> months;
      // days is reused from block to block. ReadDayTypes rewrites every day type on each call, so
      // nothing carries over from an earlier block.
      if (!OnlyKeys(rd.r, block,
                    {"months", "weekday", "saturday", "sunday", "holiday"}) ||
          !ReadBlockMonths(rd, block, &taken, &months) ||
          !ReadDayTypes(rd, block, flags, &days)) {
        return false;
      }
      for (int m : months) out->day[m] = days;
    }
    // Coverage is checked only after every block is read, and the message points at the whole
    // list. Example: blocks that cover months 1 to 11 fail with month 12.
    for (int m = 1; m <= 12; ++m) {
      if (taken[m] == 0) {
        return FailValue(rd.r, *node, path,
                         "month " + std::to_string(m) +
                             " is in no block; the blocks' months must "
                             "cover the year");
      }
    }
    out->byDay = true;
    return true;
  }
  // An absent key, a single value, a profile name or a plain list gives the same Hourly for every
  // month and day type, with byDay left false.
  Hourly every;
  if (!ReadHourly(rd, t, key, required, def, flags, &every)) return false;
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= kDayTypes; ++d) out->day[m][d] = every;
  }
  return true;
}

namespace {

// Compares all seven fields of every hour with exact float equality. Only days that match in every
// field are merged into one profile.
bool SameDay(const OneBased<RoomSchedule, kHoursPerDay>& a,
             const OneBased<RoomSchedule, kHoursPerDay>& b) {
  for (int h = 1; h <= kHoursPerDay; ++h) {
    if (a[h].operationCode != b[h].operationCode ||
        a[h].heatingSetpointCelsius != b[h].heatingSetpointCelsius ||
        a[h].coolingSetpointCelsius != b[h].coolingSetpointCelsius ||
        a[h].internalHeatGain != b[h].internalHeatGain ||
        a[h].heatingHumiditySetpointPercent !=
            b[h].heatingHumiditySetpointPercent ||
        a[h].coolingHumiditySetpointPercent !=
            b[h].coolingHumiditySetpointPercent ||
        a[h].moistureGenerationPerHour != b[h].moistureGenerationPerHour) {
      return false;
    }
  }
  return true;
}

// The keys of a schedule whose places the checks point at.
struct ScheduleKeys {
  const DayHourly *on, *heat, *cool, *gain, *moisture;
};

// Notes where the values of `day`, those of `month` and `dayType`, came
// from.
void NoteDay(Reader& rd, const ScheduleKeys& k, int month, int dayType,
             OneBased<RoomSchedule, kHoursPerDay>& day) {
  // Each field is noted at its own address, so the day must already sit where it will stay. The
  // callers pass the stored profile or the room's schedule, not a temporary copy.
  const auto at = [&](const DayHourly* key, int h) {
    return key->day[month][dayType].at[h];
  };
  for (int h = 1; h <= kHoursPerDay; ++h) {
    RoomSchedule& s = day[h];
    NotePlace(*rd.r.places, &s.operationCode, at(k.on, h));
    NotePlace(*rd.r.places, &s.heatingSetpointCelsius, at(k.heat, h));
    NotePlace(*rd.r.places, &s.coolingSetpointCelsius, at(k.cool, h));
    NotePlace(*rd.r.places, &s.internalHeatGain, at(k.gain, h));
    NotePlace(*rd.r.places, &s.moistureGenerationPerHour, at(k.moisture, h));
  }
}

// Fails on an hour of `conditioned` that is neither 0 nor 1.
bool CheckSwitch(Reader& rd, const Hourly& on, bool* conditioned) {
  // Besides checking, this raises conditioned once any hour of any day is 1. Example: 0.5 in hour
  // 9 fails with a message that names hour 9.
  for (int h = 1; h <= kHoursPerDay; ++h) {
    const float v = on.value[h];
    if (v != 0.0f && v != 1.0f) {
      return Fail(rd.r, on.at[h],
                  "must be 0 (off) or 1 (conditioned) in every hour, found " +
                      ValueWords(v) + " in hour " + std::to_string(h));
    }
    *conditioned = *conditioned || v == 1.0f;
  }
  return true;
}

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
  DayHourly on;
  // A missing "conditioned" gives 0 in every hour. The room is then never conditioned, and its set
  // points become optional.
  if (!ReadDayHourly(rd, t, "conditioned", false, 0, true, &on)) return false;
  bool conditioned = false;
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= kDayTypes; ++d) {
      if (!CheckSwitch(rd, on.day[m][d], &conditioned)) return false;
    }
  }
  // Set points are needed only where the room is conditioned.
  DayHourly heat, cool, gain, heatRh, coolRh, moisture;
  // The heating and cooling set points are required only when some hour of some month and day type
  // is conditioned. Cooling humidity defaults to 100, and the other keys default to 0.
  if (!ReadDayHourly(rd, t, "heating_setpoint_C", conditioned, 0, false,
                     &heat) ||
      !ReadDayHourly(rd, t, "cooling_setpoint_C", conditioned, 0, false,
                     &cool) ||
      !ReadDayHourly(rd, t, "internal_gain_W", false, 0, false, &gain) ||
      !ReadDayHourly(rd, t, "heating_humidity_percent", false, 0, false,
                     &heatRh) ||
      !ReadDayHourly(rd, t, "cooling_humidity_percent", false, 100, false,
                     &coolRh) ||
      !ReadDayHourly(rd, t, "moisture_generation_g_per_h", false, 0, false,
                     &moisture)) {
    return false;
  }
  // byDay holds when any key varies by day type or month. If none does, the room keeps a single
  // schedule and no day profiles.
  const bool byDay = on.byDay || heat.byDay || cool.byDay || gain.byDay ||
                     heatRh.byDay || coolRh.byDay || moisture.byDay;
  // The day of each month and day type; the distinct ones become the
  // room's day profiles (reserved whole: the places note their fields'
  // addresses). The schedule starts as that of January's weekdays.
  auto& profiles = rd.model.scheduleProfiles[r];
  // 12 * kDayTypes is the largest possible number of distinct days. Reserving it keeps push_back
  // from moving days whose field addresses NoteDay has already noted.
  profiles.reserve(byDay ? 12 * kDayTypes : 0);
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= kDayTypes; ++d) {
      OneBased<RoomSchedule, kHoursPerDay> day{};
      for (int h = 1; h <= kHoursPerDay; ++h) {
        RoomSchedule& s = day[h];
        s.operationCode = static_cast<int>(on.day[m][d].value[h]);
        s.heatingSetpointCelsius = heat.day[m][d].value[h];
        s.coolingSetpointCelsius = cool.day[m][d].value[h];
        s.internalHeatGain = gain.day[m][d].value[h];
        s.heatingHumiditySetpointPercent = heatRh.day[m][d].value[h];
        s.coolingHumiditySetpointPercent = coolRh.day[m][d].value[h];
        s.moistureGenerationPerHour = moisture.day[m][d].value[h];
      }
      if (m == 1 && d == kWeekdayType) rd.model.schedules[r] = day;
      if (!byDay) continue;
      // A linear search for an identical earlier day. Example: if every month has the same
      // weekday, and all other day types share one other day, only two profiles are kept and every
      // slot points at one of them.
      std::size_t p = 0;
      while (p < profiles.size() && !SameDay(profiles[p], day)) ++p;
      if (p == profiles.size()) {
        profiles.push_back(day);
        // Places are noted only for the first day of each kind, since a duplicate is not stored.
        NoteDay(rd, {&on, &heat, &cool, &gain, &moisture}, m, d,
                profiles.back());
      }
      // Profile numbers stored in scheduleProfile count from 1, so profiles[0] is profile 1.
      rd.model.scheduleProfile[r][m][d] = static_cast<int>(p) + 1;
    }
  }
  // The room's schedule is noted after the loop, once it holds January's weekday at its final
  // address.
  NoteDay(rd, {&on, &heat, &cool, &gain, &moisture}, 1, kWeekdayType,
          rd.model.schedules[r]);
  rd.model.scheduleGiven[r] = true;
  return true;
}

// The box comes either from two corners_m points, stored as given in any order, or from origin_m
// plus size_m, both required. Example: origin [0, 0, 0] with size [4, 3, 2.5] gives corners (0, 0,
// 0) and (4, 3, 2.5).
bool ReadBox(Reader& rd, const TomlTable& t, Room& room) {
  const bool corners = t.table->get("corners_m") != nullptr;
  const bool origin = t.table->get("origin_m") != nullptr;
  // Equal flags cover both mistakes: both keys given, or neither.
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

}  // namespace

// [rooms] is required and must hold at least one room. Rooms are numbered from 1 in file order,
// and each name's number goes into rd.rooms for later references.
bool ReadRooms(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "rooms", true, &all, &entries)) {
    return false;
  }
  if (entries.empty()) {
    return Fail(rd.r, PlaceOf(*all.table, all.path), "a building has a room or more");
  }
  // Sized before any field is filled: the places note the fields' addresses.
  const int rooms = static_cast<int>(entries.size());
  rd.model.rooms.resize(rooms);
  rd.model.schedules.resize(rooms);
  rd.model.scheduleProfiles.resize(rooms);
  rd.model.scheduleProfile.resize(rooms);
  rd.model.scheduleGiven.resize(rooms);
  rd.model.scheduleFileLine.resize(rooms);
  int r = 0;
  for (const auto& [name, t] : entries) {
    // "outdoors" is reserved as a name for the outdoor air, so no room may take it.
    if (name == kOutdoors) {
      return Fail(rd.r, PlaceOf(*t.table, t.path),
                  "\"outdoors\" stands for the outdoor air; give the room "
                  "another name");
    }
    ++r;
    Room& room = rd.model.rooms[r];
    if (!OnlyKeys(rd.r, t,
                  {"corners_m", "origin_m", "size_m", "volume_m3",
                   "contents_heat_capacity_kJ_per_m3K",
                   "contents_moisture_factor", "schedule"}) ||
        !ReadBox(rd, t, room)) {
      return false;
    }
    // The box's place is noted at whichever key gave it, so a check on the box points at corners_m
    // or at origin_m.
    NoteKey(rd.r, t, t.table->get("corners_m") ? "corners_m" : "origin_m",
            &room.boxCorner);
    const Point3& a = room.boxCorner[1];
    const Point3& b = room.boxCorner[2];
    // Absolute extents give a positive volume whatever the order of the corners. Example: corners
    // (4, 3, 2.5) and (0, 0, 0) give a default volume of 30 m3.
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
    // The name is recorded only after the room is read in full. The places' room names are
    // appended in the same order as the room numbers.
    rd.rooms[name] = r;
    rd.r.places->names.rooms.push_back(name);
  }
  // roomCount is set only after every room has been read, so a failure leaves it untouched.
  rd.model.roomCount = r;
  return true;
}

}  // namespace hamsim::building_reader
