/*
 * Builds a run's summary figures from its records and writes them as CSV and as a text report. A
 * SummaryTally holds the running sums. BeginSummary resets and sizes it, AddToSummary takes one
 * record with every room's values in time order, and FinishSummary closes the last peak hour and
 * turns the sums into means. Figures are kept per period (0 for the whole run, 1..12 for the
 * months) and per room, with index 0 for the building. Summarise runs this sequence over the
 * records read back; the two writers only format a finished RunSummary.
 */
#include "report/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/csv_text.h"
#include "common/fixed_format.h"

namespace hamsim {

// This is the plan area of the room's box between corners 1 and 2. The abs makes the corner order
// irrelevant: corners (0,0) and (5,4) give 20 m2 either way.
double FloorArea(const Room& room) {
  return std::abs(static_cast<double>(room.boxCorner[2].x) - room.boxCorner[1].x) *
         std::abs(static_cast<double>(room.boxCorner[2].y) - room.boxCorner[1].y);
}

namespace {

using Accumulator = SummaryAccumulator;

void Extremes(double value, bool* any, double* low, double* high) {
  // NaN values are skipped. The first valid value sets both bounds, so low and high mean something
  // only once `any` is set.
  if (std::isnan(value)) return;
  if (!*any) {
    *low = *high = value;
    *any = true;
    return;
  }
  *low = std::min(*low, value);
  *high = std::max(*high, value);
}

bool SameHour(const RecordTime& a, const RecordTime& b) {
  return a.month == b.month && a.day == b.day && a.hour == b.hour;
}

bool Unmet(const RoomRecord& room, double air) {
  // A room can be unmet only while conditioned and with a known air temperature, and only against
  // the set points it has. A record with neither heats nor cools is never unmet.
  if (!room.conditioned || std::isnan(air)) return false;
  return (room.heats && air < room.heatingSetpoint - kUnmetTolerance) ||
         (room.cools && air > room.coolingSetpoint + kUnmetTolerance);
}

// What one room adds in one record.
struct RoomStep {
  double sensible = 0, latent = 0, air = 0, humidity = 0;
  bool conditioned = false, unmet = false, aboveHalf = false, aboveOne = false;
};

RoomStep StepOf(const RoomRecord& room) {
  RoomStep s;
  s.sensible = room.sensibleLoad;
  s.latent = room.latentLoad;
  s.air = room.air;
  s.humidity = room.relativeHumidity;
  s.conditioned = room.conditioned;
  s.unmet = Unmet(room, s.air);
  // PMV hours count only while the room is conditioned and its comfort is known; otherwise the
  // reader leaves pmv at 0.
  const bool vote = room.conditioned && room.comfortKnown;
  s.aboveHalf = vote && std::abs(room.pmv) > 0.5f;
  s.aboveOne = vote && std::abs(room.pmv) > 1.0f;
  return s;
}

void AddEnergy(SummaryFigures& f, double sensible, double latent,
               double hours) {
  // W times hours over 1000 gives kWh. Each sign goes into its own sum, with cooling kept
  // positive; for example, -1500 W over 0.25 h adds 0.375 kWh to cooling.
  if (sensible > 0) f.heating += sensible * hours / 1000.0;
  if (sensible < 0) f.cooling -= sensible * hours / 1000.0;
  if (latent > 0) f.latentHeating += latent * hours / 1000.0;
  if (latent < 0) f.latentCooling -= latent * hours / 1000.0;
}

void AddAir(Accumulator& acc, double air, double humidity, double weight) {
  // A NaN value adds neither value nor weight, so the mean covers only the records where that
  // value is known.
  if (!std::isnan(air)) {
    acc.airSum += weight * air;
    acc.airWeight += weight;
  }
  if (!std::isnan(humidity)) {
    acc.humiditySum += weight * humidity;
    acc.humidityWeight += weight;
  }
}

// This is used for the peak sums, where a NaN load must count as no load rather than spoil the
// whole hour.
double Positive(double value) { return std::isnan(value) ? 0.0 : std::max(value, 0.0); }

// The hour's peak loads of each room and the building, into the whole
// period's and the month's figures; the next hour begins at nought.
void ClosePeakHour(SummaryTally& t) {
  // Nothing is closed before the first record, or when the hour was already closed.
  if (t.hourRecords == 0) return;
  const int month = t.hour.month;
  const int n = t.summary.roomCount;
  for (int r = 0; r <= n; ++r) {
    // The hour's sum divided by its number of records gives the mean load in W, then kW: sub-steps
    // of 2000, 2000, 0 and 0 W give 1 kW. Index 0 holds the rooms' summed load, so the building's
    // peak is the peak of that sum.
    const double heating = t.hourHeating[r] / t.hourRecords / 1000.0;
    const double cooling = t.hourCooling[r] / t.hourRecords / 1000.0;
    const auto keep = [&](PeakLoad& peak, double kW) {
      // Only a strictly larger load replaces the peak, so among equal hours the earliest is kept.
      if (kW > peak.kW) peak = {kW, t.hour.month, t.hour.day, t.hour.hour};
    };
    keep(t.acc[0][r].f.peakHeating, heating);
    keep(t.acc[0][r].f.peakCooling, cooling);
    if (month >= 1 && month <= 12) {
      keep(t.acc[month][r].f.peakHeating, heating);
      keep(t.acc[month][r].f.peakCooling, cooling);
    }
  }
  t.hourRecords = 0;
  std::fill(t.hourHeating.begin(), t.hourHeating.end(), 0.0);
  std::fill(t.hourCooling.begin(), t.hourCooling.end(), 0.0);
}

}  // namespace

void BeginSummary(const BuildingModel& model,
                  const std::vector<std::string>& names, int stepsPerHour,
                  SummaryTally* tally) {
  SummaryTally& t = *tally;
  t = SummaryTally{};
  const int n = model.roomCount;
  t.summary.roomCount = n;
  t.summary.names = names;
  // Clamping to at least one step per hour keeps the step length 1/stepsPerHour finite.
  t.summary.stepsPerHour = std::max(stepsPerHour, 1);
  for (auto& period : t.acc) period.assign(n + 1, Accumulator{});
  t.area.assign(n + 1, 0.0);
  for (int r = 1; r <= n; ++r) {
    // model.rooms is indexed here by room number, from 1.
    t.area[r] = FloorArea(model.rooms[r]);
    t.area[0] += t.area[r];
  }
  t.hourHeating.assign(n + 1, 0.0);
  t.hourCooling.assign(n + 1, 0.0);
}

void AddToSummary(SummaryTally& t, const RecordTime& time,
                  const RoomRecord* rooms) {
  RunSummary& summary = t.summary;
  const int n = summary.roomCount;
  const double stepHours = 1.0 / summary.stepsPerHour;
  // A change of hour closes the previous hour's peaks, so an hour's records must arrive together;
  // an hour that recurs later starts a separate peak hour.
  if (t.hourRecords > 0 && !SameHour(t.hour, time)) ClosePeakHour(t);
  t.hour = time;
  ++t.hourRecords;
  if (t.records == 0) {
    summary.firstMonth = time.month;
    summary.firstDay = time.day;
    summary.firstHour = time.hour;
  }
  summary.lastMonth = time.month;
  summary.lastDay = time.day;
  summary.lastHour = time.hour;
  ++t.records;
  // A month outside 1..12 is tallied only under period 0, and a periodCount of 1 keeps that record
  // from being counted twice there.
  const int month = time.month >= 1 && time.month <= 12 ? time.month : 0;
  summary.hasPeriod[0] = true;
  summary.hasPeriod[month] = true;
  const int periods[2] = {0, month};
  const int periodCount = month == 0 ? 1 : 2;

  RoomStep building;
  double buildingAir = 0, buildingHumidity = 0, airArea = 0, humidityArea = 0;
  double airSum = 0, humiditySum = 0;
  int airRooms = 0, humidityRooms = 0;
  for (int r = 1; r <= n; ++r) {
    const RoomStep s = StepOf(rooms[r - 1]);
    // These hourly sums feed the peaks, per room and for the building; a NaN load counts as 0
    // here.
    t.hourHeating[r] += Positive(s.sensible);
    t.hourCooling[r] += Positive(-s.sensible);
    t.hourHeating[0] += Positive(s.sensible);
    t.hourCooling[0] += Positive(-s.sensible);
    for (int i = 0; i < periodCount; ++i) {
      Accumulator& a = t.acc[periods[i]][r];
      SummaryFigures& f = a.f;
      f.hours += stepHours;
      // Energy is added only when both loads are known. The building's energy is the sum of its
      // rooms' energy, added room by room.
      if (!std::isnan(s.sensible) && !std::isnan(s.latent)) {
        AddEnergy(f, s.sensible, s.latent, stepHours);
        AddEnergy(t.acc[periods[i]][0].f, s.sensible, s.latent, stepHours);
      }
      if (s.conditioned) f.conditionedHours += stepHours;
      if (s.unmet) f.unmetHours += stepHours;
      if (s.aboveHalf) f.pmvAboveHalfHours += stepHours;
      if (s.aboveOne) f.pmvAboveOneHours += stepHours;
      AddAir(a, s.air, s.humidity, 1.0);
      Extremes(s.air, &a.anyAir, &f.minAir, &f.maxAir);
      Extremes(s.humidity, &a.anyHumidity, &f.minHumidity, &f.maxHumidity);
      Accumulator& b = t.acc[periods[i]][0];
      // The building's extremes come from the single rooms' values, not from the area-weighted
      // building mean.
      Extremes(s.air, &b.anyAir, &b.f.minAir, &b.f.maxAir);
      Extremes(s.humidity, &b.anyHumidity, &b.f.minHumidity, &b.f.maxHumidity);
    }
    // A building hour counts when any room meets the condition.
    building.conditioned = building.conditioned || s.conditioned;
    building.unmet = building.unmet || s.unmet;
    building.aboveHalf = building.aboveHalf || s.aboveHalf;
    building.aboveOne = building.aboveOne || s.aboveOne;
    if (!std::isnan(s.air)) {
      buildingAir += t.area[r] * s.air;
      airArea += t.area[r];
      airSum += s.air;
      ++airRooms;
    }
    if (!std::isnan(s.humidity)) {
      buildingHumidity += t.area[r] * s.humidity;
      humidityArea += t.area[r];
      humiditySum += s.humidity;
      ++humidityRooms;
    }
  }
  // Rooms without floor area (none at all) count alike.
  const double air = airArea > 0 ? buildingAir / airArea
                     : airRooms > 0 ? airSum / airRooms : std::nan("");
  const double humidity = humidityArea > 0 ? buildingHumidity / humidityArea
                          : humidityRooms > 0 ? humiditySum / humidityRooms
                                              : std::nan("");
  for (int i = 0; i < periodCount; ++i) {
    Accumulator& b = t.acc[periods[i]][0];
    // The building's hours and flags are added once per record, not once per room.
    b.f.hours += stepHours;
    if (building.conditioned) b.f.conditionedHours += stepHours;
    if (building.unmet) b.f.unmetHours += stepHours;
    if (building.aboveHalf) b.f.pmvAboveHalfHours += stepHours;
    if (building.aboveOne) b.f.pmvAboveOneHours += stepHours;
    AddAir(b, air, humidity, 1.0);
  }
}

RunSummary FinishSummary(SummaryTally& t) {
  // This closes the hour of the last record; without it, the final hour's peak would be lost.
  ClosePeakHour(t);
  RunSummary summary = t.summary;
  const int n = summary.roomCount;
  for (int p = 0; p <= 12; ++p) {
    summary.figures[p].resize(n + 1);
    for (int r = 0; r <= n; ++r) {
      Accumulator& a = t.acc[p][r];
      a.f.floorArea = t.area[r];
      // The weight counts the records with a known value, so each record weighs the same. A weight
      // of zero gives NaN, which the writers show as an empty cell.
      a.f.meanAir = a.airWeight > 0 ? a.airSum / a.airWeight : std::nan("");
      a.f.meanHumidity = a.humidityWeight > 0
                             ? a.humiditySum / a.humidityWeight
                             : std::nan("");
      if (!a.anyAir) a.f.minAir = a.f.maxAir = std::nan("");
      if (!a.anyHumidity) a.f.minHumidity = a.f.maxHumidity = std::nan("");
      summary.figures[p][r] = a.f;
    }
  }
  return summary;
}

RunSummary Summarise(const BuildingModel& model,
                     const std::vector<std::string>& names, int stepsPerHour,
                     const ResultRecords& records, const RoomRecordTable& rooms) {
  SummaryTally tally;
  BeginSummary(model, names, stepsPerHour, &tally);
  const int n = model.roomCount;
  std::vector<RoomRecord> record(static_cast<std::size_t>(n));
  for (long k = 0; k < records.count(); ++k) {
    for (int r = 1; r <= n; ++r) {
      RoomRecord& room = record[r - 1];
      // The rooms' table supplies set points and comfort, and the result file then overrides air,
      // humidity and loads. At(k, r) assumes the table's rows line up with the result records,
      // record by record.
      room = rooms.At(k, r);
      room.air = records.Room(k, kAirTemperature, r);
      room.relativeHumidity = records.Room(k, kRelativeHumidity, r);
      room.sensibleLoad = records.Room(k, kSensibleLoad, r);
      room.latentLoad = records.Room(k, kLatentLoad, r);
    }
    AddToSummary(tally, records.time[k], record.data());
  }
  return FinishSummary(tally);
}

namespace {

std::string Fixed(double value, int decimals) {
  if (std::isnan(value)) return "";
  char text[400];
  // A value that rounds to zero at this precision is set to exactly 0, so -0.004 at 2 decimals
  // prints 0.00 rather than -0.00.
  if (std::abs(value) * std::pow(10.0, decimals) < 0.5) value = 0.0;
  return FixedText(text, sizeof text, value, decimals) > 0 ? text : "";
}

std::string PerArea(double value, double area) {
  return area > 0 ? Fixed(value / area, 2) : "";
}

std::string Date(const PeakLoad& peak) {
  // Month 0 marks a peak that was never set and gives an empty cell; otherwise the date reads like
  // 07-15.
  if (peak.month == 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d", peak.month, peak.day);
  return text;
}

std::string Hour(const PeakLoad& peak) {
  return peak.month == 0 ? "" : std::to_string(peak.hour);
}

// The 29 columns follow the order of the fields array in WriteSummaryCsv, and the two must change
// together.
const char* const kCsvHeader =
    "period,room_number,room,floor_area_m2,"
    "heating_kWh,heating_kWh_m2,cooling_kWh,cooling_kWh_m2,"
    "latent_heating_kWh,latent_heating_kWh_m2,"
    "latent_cooling_kWh,latent_cooling_kWh_m2,"
    "peak_heating_kW,peak_heating_date,peak_heating_hour,"
    "peak_cooling_kW,peak_cooling_date,peak_cooling_hour,"
    "hours,conditioned_hours,unmet_hours,"
    "pmv_above_0.5_hours,pmv_above_1_hours,"
    "mean_air_temperature_C,min_air_temperature_C,max_air_temperature_C,"
    "mean_relative_humidity_pct,min_relative_humidity_pct,"
    "max_relative_humidity_pct";

std::string RoomLabel(const RunSummary& s, int r) {
  return r == 0 ? "building" : s.names[r - 1];
}

}  // namespace

void WriteSummaryCsv(const RunSummary& s, std::ostream& out) {
  out << kCsvHeader << '\n';
  for (int p = 0; p <= 12; ++p) {
    if (!s.hasPeriod[p]) continue;
    for (int i = 1; i <= s.roomCount + 1; ++i) {
      // Letting i run to roomCount + 1 puts the building, at index 0, after the rooms.
      const int r = i <= s.roomCount ? i : 0;  // the building last
      const SummaryFigures& f = s.figures[p][r];
      const std::string fields[] = {
          p == 0 ? "all" : std::to_string(p),
          std::to_string(r),
          CsvText(RoomLabel(s, r)),
          Fixed(f.floorArea, 2),
          Fixed(f.heating, 2), PerArea(f.heating, f.floorArea),
          Fixed(f.cooling, 2), PerArea(f.cooling, f.floorArea),
          Fixed(f.latentHeating, 2), PerArea(f.latentHeating, f.floorArea),
          Fixed(f.latentCooling, 2), PerArea(f.latentCooling, f.floorArea),
          Fixed(f.peakHeating.kW, 3), Date(f.peakHeating), Hour(f.peakHeating),
          Fixed(f.peakCooling.kW, 3), Date(f.peakCooling), Hour(f.peakCooling),
          Fixed(f.hours, 2), Fixed(f.conditionedHours, 2),
          Fixed(f.unmetHours, 2),
          Fixed(f.pmvAboveHalfHours, 2), Fixed(f.pmvAboveOneHours, 2),
          Fixed(f.meanAir, 2), Fixed(f.minAir, 2), Fixed(f.maxAir, 2),
          Fixed(f.meanHumidity, 2), Fixed(f.minHumidity, 2),
          Fixed(f.maxHumidity, 2)};
      bool first = true;
      for (const std::string& field : fields) {
        if (!first) out << ',';
        out << field;
        first = false;
      }
      out << '\n';
    }
  }
}

namespace {

const char* const kMonthName[13] = {"",    "Jan", "Feb", "Mar", "Apr",
                                    "May", "Jun", "Jul", "Aug", "Sep",
                                    "Oct", "Nov", "Dec"};

std::string Padded(const std::string& text, int width, bool left = false) {
  // Text already as wide as the field is returned whole, so a long cell pushes the later columns
  // right instead of being cut. Cells are right-aligned; `left` aligns the names.
  if (static_cast<int>(text.size()) >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return left ? text + pad : pad + text;
}

std::string When(const PeakLoad& peak) {
  // Here "-" marks a peak that was never set; otherwise the text reads like 07-15 h14.
  if (peak.month == 0) return "-";
  return Date(peak) + " h" + std::to_string(peak.hour);
}

}  // namespace

void WriteSummaryText(const RunSummary& s, std::ostream& out) {
  char line[160];
  std::snprintf(line, sizeof line,
                "Records from %02d-%02d hour %d to %02d-%02d hour %d, %d per "
                "hour.\n",
                s.firstMonth, s.firstDay, s.firstHour, s.lastMonth, s.lastDay,
                s.lastHour, s.stepsPerHour);
  out << "hamsim summary of the run\n\n" << line;
  out << "Energy sums the loads of the records, each by its own sign: heating\n"
         "the positive sensible loads, cooling the negative ones as heat\n"
         "removed; latent heating the positive latent loads (humidifying),\n"
         "latent cooling the negative ones (dehumidifying). Peaks are the\n"
         "largest mean load of one hour (date and hour h, the hour ending at h\n"
         "o'clock); the building's is that of the sum of its rooms. Unmet:\n"
         "while conditioned, air more than 0.2 K below the heating or above the\n"
         "cooling set point of the day. PMV hours count while conditioned. For\n"
         "the building, hours count when any room meets the condition.\n\n";
  if (s.wideValues > 0) {
    out << "Note: " << s.wideValues
        << " room values were too wide for their fields of the result file\n"
           "(written there as asterisks); these figures take them whole from\n"
           "the rooms' records.\n\n";
  }

  // The name column is at least 8 wide, which fits "building", and grows to the longest room name.
  int nameWidth = 8;
  for (const std::string& name : s.names) {
    nameWidth = std::max(nameWidth, static_cast<int>(name.size()));
  }
  const auto row = [&](const std::string& name,
                       std::initializer_list<std::string> cells, int width) {
    out << Padded(name, nameWidth, true);
    for (const std::string& cell : cells) out << Padded(cell, width);
    out << '\n';
  };

  out << "Whole period\n";
  row("", {"floor", "heating", "heating", "cooling", "cooling", "latent h",
           "latent c", "peak h", "peak c"}, 10);
  row("", {"m2", "kWh", "kWh/m2", "kWh", "kWh/m2", "kWh", "kWh", "kW", "kW"},
      10);
  for (int i = 1; i <= s.roomCount + 1; ++i) {
    const int r = i <= s.roomCount ? i : 0;
    const SummaryFigures& f = s.figures[0][r];
    row(RoomLabel(s, r),
        {Fixed(f.floorArea, 1), Fixed(f.heating, 1),
         PerArea(f.heating, f.floorArea), Fixed(f.cooling, 1),
         PerArea(f.cooling, f.floorArea), Fixed(f.latentHeating, 1),
         Fixed(f.latentCooling, 1), Fixed(f.peakHeating.kW, 2),
         Fixed(f.peakCooling.kW, 2)},
        10);
  }
  out << "\nPeaks, hours and air\n";
  row("", {"peak heating at", "peak cooling at", "cond. h", "unmet h",
           "|PMV|>0.5", "|PMV|>1", "air degC", "min..max", "RH %",
           "min..max"}, 16);
  for (int i = 1; i <= s.roomCount + 1; ++i) {
    const int r = i <= s.roomCount ? i : 0;
    const SummaryFigures& f = s.figures[0][r];
    // Without a moisture computation, the humidity cells show "not computed" rather than empty
    // means.
    row(RoomLabel(s, r),
        {When(f.peakHeating), When(f.peakCooling), Fixed(f.conditionedHours, 0),
         Fixed(f.unmetHours, 1), Fixed(f.pmvAboveHalfHours, 0),
         Fixed(f.pmvAboveOneHours, 0), Fixed(f.meanAir, 1),
         Fixed(f.minAir, 1) + ".." + Fixed(f.maxAir, 1),
         s.humidityComputed ? Fixed(f.meanHumidity, 1) : "not computed",
         s.humidityComputed
             ? Fixed(f.minHumidity, 1) + ".." + Fixed(f.maxHumidity, 1)
             : ""},
        16);
  }
  out << "\nMonth by month, building: kWh, kW and hours\n";
  row("month", {"heating", "cooling", "latent h", "latent c", "peak h",
                "peak c", "unmet h", "|PMV|>0.5", "air degC"}, 10);
  // Months get rows in calendar order, and only the months that have records.
  for (int p = 1; p <= 12; ++p) {
    if (!s.hasPeriod[p]) continue;
    const SummaryFigures& f = s.figures[p][0];
    row(kMonthName[p],
        {Fixed(f.heating, 1), Fixed(f.cooling, 1), Fixed(f.latentHeating, 1),
         Fixed(f.latentCooling, 1), Fixed(f.peakHeating.kW, 2),
         Fixed(f.peakCooling.kW, 2), Fixed(f.unmetHours, 1),
         Fixed(f.pmvAboveHalfHours, 0), Fixed(f.meanAir, 1)},
        10);
  }
  out << "\nMonth by month, sensible heating / cooling per room, kWh\n";
  {
    out << Padded("month", nameWidth, true);
    for (int r = 1; r <= s.roomCount; ++r) out << Padded(s.names[r - 1], 20);
    out << '\n';
  }
  for (int p = 1; p <= 12; ++p) {
    if (!s.hasPeriod[p]) continue;
    out << Padded(kMonthName[p], nameWidth, true);
    for (int r = 1; r <= s.roomCount; ++r) {
      const SummaryFigures& f = s.figures[p][r];
      // Each room's cell holds heating and cooling together, such as "12.3 / 4.5", padded to 20.
      out << Padded(Fixed(f.heating, 1) + " / " + Fixed(f.cooling, 1), 20);
    }
    out << '\n';
  }
}

}  // namespace hamsim
