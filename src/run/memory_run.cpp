/*
 * Keeps a run's output records in memory instead of writing them to files. KeepRecords sizes a
 * KeptRecords from OutputRecordCount and installs Keep as the simulation's record sink. The time
 * loop then calls Keep once per record: Keep rounds each room's values as rooms-hourly.csv would
 * hold them, stores them, and passes the record on to the caller's own sink. RunInMemory runs the
 * loop with no result file, and SummaryOfKept summarises the kept tables, so KeepRecords must be
 * called before RunInMemory.
 */
#include "run/memory_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/fixed_format.h"
#include "common/units.h"
#include "report/report.h"

namespace hamsim {

namespace {

// `value` as a file holds it with `decimals` digits and as it is read back.
// Away from a tie, the rounded multiple of the scale is that of the text,
// and its quotient by the scale the double that reads the text; a value
// near a tie or beyond 1e9 goes through the text itself.
float AsWritten(double value, int decimals) {
  // NaN stays NaN instead of going through the rounding below.
  if (std::isnan(value)) return std::nanf("");
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::abs(value) * scale;
  // Less than half a unit of the last digit reads back as zero: 0.004 at 2 decimals scales to 0.4
  // and gives 0.
  if (scaled < 0.5) return 0.0f;
  // A fractional part within 1e-6 of one half is a tie that only the formatted text settles.
  if (scaled < 1e9 && std::abs(scaled - std::floor(scaled) - 0.5) > 1e-6) {
    // For example, 21.237 at 2 decimals scales to 2123.7, rounds to 2124 and reads back as 21.24.
    return static_cast<float>(std::copysign(std::round(scaled), value) / scale);
  }
  char text[400];
  // A value that cannot be formatted reads back as NaN.
  if (FixedText(text, sizeof text, value, decimals) <= 0) return std::nanf("");
  return static_cast<float>(std::strtod(text, nullptr));
}

// What the summaries read of a room's record, as rooms-hourly.csv holds it.
RoomRecord AsWrittenForSummary(const RoomRecord& whole) {
  RoomRecord room = whole;
  room.air = AsWritten(whole.air, 2);
  room.relativeHumidity = AsWritten(whole.relativeHumidity, 2);
  room.sensibleLoad = AsWritten(whole.sensibleLoad, 2);
  room.latentLoad = AsWritten(whole.latentLoad, 2);
  // A setpoint the room does not use, and a PMV that is not known, are kept as 0.
  room.heatingSetpoint = whole.heats ? AsWritten(whole.heatingSetpoint, 2) : 0;
  room.coolingSetpoint = whole.cools ? AsWritten(whole.coolingSetpoint, 2) : 0;
  room.pmv = whole.comfortKnown ? AsWritten(whole.pmv, 3) : 0;
  return room;
}

void Keep(void* context, const Simulation& sim, long k) {
  KeptRecords& kept = *static_cast<KeptRecords*>(context);
  ResultRecords& records = kept.records;
  // A record past the sized count is dropped and flagged, so the tables never grow during the
  // loop.
  if (k >= records.count()) {
    kept.overflow = true;
    return;
  }
  const Clock& clock = sim.clock;
  records.time[k] = {clock.recordMonth, clock.recordDay, clock.hour};
  records.outdoor[k] = {sim.outdoor.OutdoorTemperature - kKelvinOffset,
                        sim.outdoor.OutdoorRelativeHumidity * 100.0f,
                        static_cast<float>(sim.outdoor.OutdoorHumidityRatio *
                                           1000.0)};
  for (int r = 1; r <= records.roomCount; ++r) {
    const RoomRecord room = AsWrittenForSummary(sim.roomRecord[r]);
    // Rows run record by record, and room r takes column r - 1 within each record.
    kept.rooms.rows[static_cast<std::size_t>(k) * records.roomCount + (r - 1)] =
        room;
    records.RoomValue(k, kAirTemperature, r) = room.air;
    records.RoomValue(k, kRelativeHumidity, r) = room.relativeHumidity;
    records.RoomValue(k, kHumidityRatio, r) =
        AsWritten(sim.roomResults[r].humidityRatio, 2);
    records.RoomValue(k, kSensibleLoad, r) = room.sensibleLoad;
    records.RoomValue(k, kLatentLoad, r) = room.latentLoad;
  }
  kept.taken = k + 1;
  // The caller's sink sees a record only after it has been stored.
  if (kept.caller.take != nullptr) {
    kept.caller.take(kept.caller.context, sim, k);
  }
}

}  // namespace

long OutputRecordCount(const RunParameters& run) {
  // For example, 10 days with 1 warm-up day at 1 step an hour gives 9 * 24 = 216 records; a
  // warm-up as long as the run or longer gives 0.
  return static_cast<long>(std::max(run.RunDays - run.WarmUpDays, 0)) * 24 *
         run.StepsPerHour;
}

void KeepRecords(StartedRun& s, KeptRecords& kept, const RecordSink& sink) {
  const long count = OutputRecordCount(s.run);
  const int rooms = s.model->roomCount;
  const auto size = static_cast<std::size_t>(count);
  kept.records = ResultRecords{};
  kept.records.roomCount = rooms;
  kept.records.time.resize(size);
  kept.records.outdoor.resize(size);
  kept.records.rooms.resize(size * kRoomQuantities * rooms);
  kept.rooms = RoomRecordTable{};
  kept.rooms.roomCount = rooms;
  kept.rooms.rows.resize(size * rooms);
  kept.caller = sink;
  kept.taken = 0;
  kept.overflow = false;
  // This replaces any earlier sink and restarts the simulation's count of records taken.
  s.sim->sink = {Keep, &kept};
  s.sim->recordsTaken = 0;
}

bool RunInMemory(StartedRun& s, std::ostream& console, std::string* err,
                 const ProgressOptions& progress) {
  s.sim->writeResultFile = false;
  return RunTimeLoop(s.run, *s.model, s.files, *s.sim, console, err, progress);
}

RunSummary SummaryOfKept(const StartedRun& s, const KeptRecords& kept) {
  const std::vector<std::string> names =
      RoomNames(s.source.names, s.model->roomCount);
  RunSummary summary = Summarise(*s.model, names, s.run.StepsPerHour,
                                 kept.records, kept.rooms);
  // The wide-value count and the humidity flag come from the run itself, not from the kept
  // records.
  summary.wideValues = s.sim->summary.wideValues;
  summary.humidityComputed = s.run.MoistureMode != 0;
  return summary;
}

}  // namespace hamsim
