/*
 * Turns each sub-step's room results into one fixed-width record of the result file and sums
 * heating and cooling loads in MJ per room, then prints those sums as monthly and period blocks. A
 * LoadSummary holds all the state. SizeLoadSummary must size its tables first. StepOutput is
 * called every sub-step, turns writing on at the end of the warm-up, writes the record and adds
 * the loads. CloseMonth turns the running totals into each month's share, and WriteSummaries
 * prints the blocks after the last day. Room values too wide for their fields are counted on the
 * way so that WideValuesWarning can describe them.
 */
#include "run/results.h"

#include <cstdio>

#include "common/fixed_format.h"
#include "common/units.h"

namespace hamsim {

namespace {

// Indexed by LoadKind. The cooling labels are padded to the width of the heating labels, so every
// "=" and the values after it line up.
constexpr const char* kLoadLabel[kLoadKinds] = {
    "sensible heating load = ",
    "         cooling load = ",
    "latent   heating load = ",
    "         cooling load = ",
};

// With no warm-up, writing is on from the first step. Otherwise it starts only at the last
// sub-step of hour 24 of day WarmUpDays, so a negative count, or one past the last run day, never
// starts it.
bool WritingStarts(const RunParameters& run, const Clock& clock) {
  if (run.WarmUpDays == 0) return true;
  return clock.day == run.WarmUpDays && clock.hour == 24 &&
         clock.subStep == run.StepsPerHour;
}

// The whole record is built in the reused summary.line and written in one piece.
void WriteRecord(LoadSummary& summary, const Clock& clock,
                 const OutdoorState& outdoor, int roomCount,
                 const RoomStepResults& rooms, std::ostream& out) {
  std::string& line = summary.line;
  line.clear();
  const auto outdoorValue = [&line](double value) {
    AppendReal(line, value, kRecordOutdoorWidth, kRecordDecimals);
  };
  RoomQuantity quantity = kAirTemperature;
  int room = 0;
  // Captures room and quantity by reference, so the loops below tell it which value a field
  // belongs to. A field that begins with an asterisk counts as too wide, and only the first such
  // value is kept whole. Outdoor fields are never counted.
  const auto roomValue = [&](double value) {
    AppendReal(line, value, kRecordRoomWidth, kRecordDecimals);
    if (line[line.size() - kRecordRoomWidth] != '*') return;
    if (summary.wideValues++ == 0) {
      summary.firstWide = {clock.recordMonth, clock.recordDay, clock.hour,
                           room, quantity, value};
    }
  };
  AppendInt(line, clock.recordMonth, kRecordTimeWidth);
  AppendInt(line, clock.recordDay, kRecordTimeWidth);
  AppendInt(line, clock.hour, kRecordTimeWidth);
  outdoorValue(outdoor.OutdoorTemperature - kKelvinOffset);
  outdoorValue(outdoor.OutdoorRelativeHumidity * 100.0f);
  outdoorValue(outdoor.OutdoorHumidityRatio * 1000.0);
  line += ' ';
  quantity = kAirTemperature;
  // Each quantity is one group of roomCount fields with the rooms in order, so room i of group g
  // sits g*roomCount+i-1 fields after the outdoor part.
  for (room = 1; room <= roomCount; ++room) {
    roomValue(rooms[room].airTemperature - kKelvinOffset);
  }
  quantity = kRelativeHumidity;
  for (room = 1; room <= roomCount; ++room) {
    roomValue(rooms[room].relativeHumidity * 100.0f);
  }
  quantity = kHumidityRatio;
  for (room = 1; room <= roomCount; ++room) {
    roomValue(rooms[room].humidityRatio);
  }
  quantity = kSensibleLoad;
  for (room = 1; room <= roomCount; ++room) {
    roomValue(rooms[room].sensibleLoad);
  }
  quantity = kLatentLoad;
  for (room = 1; room <= roomCount; ++room) {
    // The moisture load in g/s becomes W: 0.1 g/s gives 2500.9 * 0.1 = 250.09 W.
    roomValue(kLatentLoadFactor * rooms[room].moistureLoad);
  }
  line += '\n';
  out << line;
}

}  // namespace

std::string WideValuesWarning(const LoadSummary& summary) {
  static constexpr const char* kQuantity[kRoomQuantities] = {
      "air temperature", "relative humidity", "humidity ratio",
      "sensible load", "latent load"};
  const WideValue& w = summary.firstWide;
  // snprintf cuts any text past 319 characters to fit this buffer.
  char text[320];
  std::snprintf(text, sizeof text,
                "%ld room values did not fit their fields of the result file "
                "and are written there as asterisks (the first: room %d, %s "
                "%.2f on %d/%d at hour %d); the summaries, the report page and "
                "rooms-hourly.csv of hamsim run hold them whole",
                summary.wideValues, w.room, kQuantity[w.quantity], w.value,
                w.month, w.day, w.hour);
  return text;
}

namespace {

void Add(float& total, double watts, int stepsPerHour) {
  // A sub-step lasts 3600/stepsPerHour seconds. At 4 steps per hour, 1000 W adds 1000/4*3600/1e6 =
  // 0.9 MJ. The sum is taken in double and rounded to float once.
  const double megajoules = watts / stepsPerHour * 3600.0 / 1000000.0;
  total = static_cast<float>(total + megajoules);
}

void Accumulate(LoadSummary& summary, const RunParameters& run,
                int operationMode, int roomCount,
                const RoomStepResults& rooms) {
  for (int i = 1; i <= roomCount; ++i) {
    const double sensible = rooms[i].sensibleLoad;
    const double latent = kLatentLoadFactor * rooms[i].moistureLoad;
    // A day that both heats and cools sorts its loads by their sign.
    const bool heats = Heats(operationMode);
    const bool cools = Cools(operationMode);
    if (heats && sensible > 0) {
      Add(summary.total[kSensibleHeating][i], sensible, run.StepsPerHour);
      Add(summary.total[kLatentHeating][i], latent, run.StepsPerHour);
    } else if (cools && sensible < 0) {
      Add(summary.total[kSensibleCooling][i], sensible, run.StepsPerHour);
      Add(summary.total[kLatentCooling][i], latent, run.StepsPerHour);
    }
  }
}

void WriteValueLines(const std::array<const OneBasedTable<float>*,
                                      kLoadKinds>& values,
                     int roomCount, std::ostream& out) {
  std::string line;
  for (int kind = 0; kind < kLoadKinds; ++kind) {
    // Each row is a 10-space indent, its label, then one 13-wide field with 5 decimals per room.
    // With no rooms only the label is left.
    line.assign(10, ' ');
    line += kLoadLabel[kind];
    for (int i = 1; i <= roomCount; ++i) {
      AppendReal(line, (*values[kind])[i], 13, 5);
    }
    out << line << '\n';
  }
}

}  // namespace

void SizeLoadSummary(LoadSummary& summary, int roomCount) {
  const auto sized = [roomCount](OneBasedTable<float>& t) {
    // Going through size zero first makes every entry new, so a summary that was sized before also
    // ends all zero.
    t.resize(0);
    t.resize(roomCount);
  };
  for (int kind = 0; kind < kLoadKinds; ++kind) {
    sized(summary.total[static_cast<std::size_t>(kind)]);
    sized(summary.MonthEndSnapshot[static_cast<std::size_t>(kind)]);
    for (OneBasedTable<float>& month : summary.MonthlyLoads[static_cast<std::size_t>(kind)]) {
      sized(month);
    }
  }
}

void StepOutput(LoadSummary& summary, const RunParameters& run,
                const Clock& clock, const OutdoorState& outdoor,
                int roomCount, const RoomStepResults& rooms,
                std::ostream* out) {
  // Once on, writing stays on for the rest of the run. Steps before it are neither written nor
  // summed.
  if (!summary.WritingOn && WritingStarts(run, clock)) summary.WritingOn = true;
  if (!summary.WritingOn) return;
  // A null stream skips only the record; the loads are summed either way.
  if (out != nullptr) WriteRecord(summary, clock, outdoor, roomCount, rooms, *out);
  Accumulate(summary, run, clock.OperationMode, roomCount, rooms);
}

void CloseMonth(LoadSummary& summary, int month, int roomCount) {
  for (int kind = 0; kind < kLoadKinds; ++kind) {
    for (int i = 1; i <= roomCount; ++i) {
      // A month's share is the growth since the previous CloseMonth. Closing the same month in a
      // later year replaces its slot, and loads after the last close stay only in the totals.
      summary.MonthlyLoads[kind][month][i] =
          summary.total[kind][i] - summary.MonthEndSnapshot[kind][i];
      summary.MonthEndSnapshot[kind][i] = summary.total[kind][i];
    }
  }
}

void WriteSummaries(const LoadSummary& summary, int roomCount,
                    std::ostream& out) {
  for (int month = 1; month <= 12; ++month) {
    std::string title(8, ' ');
    title += "monthly heating & cooling load (MJ/room month): ";
    AppendInt(title, month, 2);
    // Each block is a blank line, the title with the month in two places, and the four load rows.
    out << '\n' << title << '\n';
    WriteValueLines({&summary.MonthlyLoads[0][month],
                     &summary.MonthlyLoads[1][month],
                     &summary.MonthlyLoads[2][month],
                     &summary.MonthlyLoads[3][month]},
                    roomCount, out);
  }
  out << "\n\n"
      << std::string(8, ' ')
      << "heating & cooling load of period (MJ/room period)\n";
  WriteValueLines({&summary.total[0], &summary.total[1], &summary.total[2],
                   &summary.total[3]},
                  roomCount, out);
}

}  // namespace hamsim
