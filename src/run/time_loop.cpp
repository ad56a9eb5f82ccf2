/*
 * Drives a run through its days, hours and sub-steps, and formats its progress output. RunTimeLoop
 * reads each day's weather, sets the record date, selects the day's profiles and reports progress,
 * then calls RunHour for each of the 24 hours. RunHour sets the operation mode and runs
 * StepsPerHour sub-steps through RunSubStep, which interpolates the weather, sweeps the rooms,
 * post-processes them and writes summaries, records and period energy. StartSimulation has to run
 * first: it sizes the room tables and positions the weather that the loop reads. All state lives
 * in the Simulation passed in; the functions keep nothing of their own between calls.
 */
#include "run/time_loop.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/fixed_format.h"
#include "common/console_words.h"
#include "radiation/solar_update.h"
#include "run/failure_messages.h"

namespace hamsim {

// The fields have fixed widths (month and day padded to 2, days left to 4), and only the word
// constants change with the encoding, so both encodings share one layout.
void AppendProgressLine(std::string& line, int month, int day, int daysLeft,
                        bool utf8) {
  line += "     ";
  AppendInt(line, month, 2);
  line += ' ';
  line += utf8 ? kUtf8Month : kSjisMonth;
  line += "   ";
  AppendInt(line, day, 2);
  line += ' ';
  line += utf8 ? kUtf8Day : kSjisDay;
  line += "       ";
  line += utf8 ? kUtf8DaysLeft : kSjisDaysLeft;
  AppendInt(line, daysLeft, 4);
}

namespace {

// The terminal's progress line into `line`, without allocating: the time
// loop writes it once a day.
void FormatTerminalLine(char (&line)[160], int daysDone, int runDays,
                        int month, int day, double elapsedSeconds) {
  // With runDays 0 the share falls back to 1, which avoids a division by zero. Remaining time
  // extrapolates the mean time per finished day: 30 s elapsed after 10 of 40 days gives 30 * 30 /
  // 10 = 90 s, printed 1:30. Before the first day is done it shows 0.
  const double share = runDays > 0 ? static_cast<double>(daysDone) / runDays : 1;
  const double remaining =
      daysDone > 0 ? elapsedSeconds * (runDays - daysDone) / daysDone : 0;
  // Times are rounded to whole seconds and split by /60 and %60. Minutes are not capped, so two
  // hours print as 120:00.
  const long elapsed = std::lround(elapsedSeconds);
  const long left = std::lround(remaining);
  // snprintf cuts the text at the 160-byte buffer, including its terminator.
  std::snprintf(line, sizeof line,
                "%3.0f%%  day %d of %d  (%02d-%02d)  elapsed %ld:%02ld  "
                "remaining %ld:%02ld",
                100 * share, daysDone, runDays, month, day, elapsed / 60,
                elapsed % 60, left / 60, left % 60);
}

}  // namespace

std::string TerminalProgressLine(int daysDone, int runDays, int month, int day,
                                 double elapsedSeconds) {
  // The fixed buffer lets the time loop format without allocating; this wrapper copies the text
  // into a string for other callers.
  char line[160];
  FormatTerminalLine(line, daysDone, runDays, month, day, elapsedSeconds);
  return line;
}

int DayOperationMode(const BuildingModel& model, int month, int day,
                     int weekday) {
  // A holiday takes the weekday flag of model.holidayWeekday in place of its own. Example: month
  // code 2, a holiday on a Wednesday, holidayWeekday Sunday with WeekdayFlag[Sunday] 0, gives mode
  // 0, while a plain Wednesday with a non-zero flag gives 2.
  const int code = model.MonthOperationCode[month];
  const int worked = DayTypeOf(model, month, day, weekday) == kHolidayType
                         ? model.holidayWeekday
                         : weekday;
  return code != 0 && model.WeekdayFlag[worked] != 0 ? code : 0;
}

bool StartSimulation(const RunParameters& run, const BuildingModel& model,
                     RunFiles& files, Simulation& sim, std::string* err,
                     const BuildingNames* names) {
  // The clock is reset so that the loop's counters start from a fresh Clock.
  sim.clock = Clock{};
  // The room tables the loop writes, sized to the building.
  SizeSolarState(model, sim.solar);
  sim.comfort.resize(model.roomCount);
  sim.roomResults.resize(model.roomCount);
  sim.roomRecord.resize(model.roomCount);
  SizeLoadSummary(sim.summary, model.roomCount);
  // The file name is prefixed so that the message says which file the balance preparation failed
  // on.
  if (!PrepareBalance(model, run, sim.balance, err, names)) {
    *err = run.RoomFile + ": " + *err;
    return false;
  }
  // The annual air-temperature wave is needed only when some adiabatic element (numbered from 1)
  // is on the ground; otherwise the weather file is not read for it.
  bool onGround = false;
  for (int n = 1; n <= model.elementCount[kAdiabaticElement]; ++n) {
    onGround = onGround || model.elements[kAdiabaticElement][n].onGround;
  }
  if (onGround &&
      !AnnualAirTemperatureWave(files.weather, sim.weather, run.SitePressure,
                                &sim.outdoor.airTemperatureWave, err)) {
    return false;
  }
  // Positioning comes after the wave, so the file is left where the time loop starts reading.
  if (!PositionWeather(files.weather, run, sim.weather, sim.outdoor, err)) {
    return false;
  }
  // The rooms start from the previous weather temperature, which PositionWeather has just set;
  // this call must follow it.
  InitialiseRooms(model, sim.weather.previous.temperature, sim.balance);
  return true;
}

namespace {

void PostProcessRooms(const RunParameters& run, const BuildingModel& model,
                      const Clock& clock, Simulation& sim,
                      std::ostream& console) {
  // Rooms are numbered from 1. Comfort is evaluated and reported only once coupling is active,
  // that is from day 2 on.
  for (int r = 1; r <= model.roomCount; ++r) {
    UpdateMeanRadiantTemperature(model, r, clock.CouplingActive, sim.balance);
    const RoomNetwork& net = sim.balance.room[r];
    if (clock.CouplingActive) {
      const ComfortMessages messages = EvaluateComfort(
          run.ComfortOccupant, net.T[net.airNode], net.meanRadiantTemperature,
          net.phi[net.airMoistureNode], clock.recordMonth, sim.comfort[r]);
      WriteComfortMessages(console, messages);
    }
    ShiftRoomState(model, r, sim.balance);
    RoomStepResult& result = sim.roomResults[r];
    result.airTemperature = net.T[net.airNode];
    result.relativeHumidity = net.phi[net.airMoistureNode];
    result.humidityRatio = net.x[net.airMoistureNode];
    result.sensibleLoad = net.sensibleLoad;
    result.moistureLoad = net.moistureLoad;
  }
}

// The loads of the record just written, into the output period's energy.
void AddPeriodEnergy(const RunParameters& run, const BuildingModel& model,
                     Simulation& sim) {
  // Warm-up days add nothing. A sub-step lasts 1/StepsPerHour h: with 4 steps, a 2000 W sensible
  // load adds 2000 * 0.25 / 1000 = 0.5 kWh. A positive load goes to heating; zero or negative goes
  // to cooling, by magnitude.
  if (sim.clock.day <= run.WarmUpDays) return;
  const double kWhPerW = 1.0 / run.StepsPerHour / 1000.0;
  for (int r = 1; r <= model.roomCount; ++r) {
    const double sensible = sim.roomResults[r].sensibleLoad;
    const double latent = kLatentLoadFactor * sim.roomResults[r].moistureLoad;
    sim.periodEnergy[sensible > 0 ? kSensibleHeating : kSensibleCooling] +=
        std::abs(sensible) * kWhPerW;
    sim.periodEnergy[latent > 0 ? kLatentHeating : kLatentCooling] +=
        std::abs(latent) * kWhPerW;
  }
}

// The rooms' own rows of the record just written; the warm-up's last
// record, which only starts the output period, has none.
void WriteRoomRecords(const RunParameters& run, const BuildingModel& model,
                      Simulation& sim) {
  // The counter also counts warm-up records, so row numbers continue from the warm-up. The sink's
  // own index counts only output-period records.
  ++sim.recordsWritten;
  const bool toSink = sim.sink.take != nullptr;
  // A warm-up record only hands the balance to StartLayerPeriod and writes no rows.
  if (sim.clock.day <= run.WarmUpDays) {
    // The state the output period starts from.
    if (sim.layerRecords != nullptr) {
      StartLayerPeriod(sim.balance, *sim.layerRecords);
    }
    return;
  }
  // Without a room stream and a sink, element and layer records are skipped as well, even when
  // they are given.
  if (sim.roomRecords == nullptr && !toSink) return;
  std::string& line = sim.roomRecordLine;
  line.clear();
  // Each room's record is gathered whenever a stream or a sink exists, because the sink reads
  // sim.roomRecord. The rows are built into one line and written once.
  for (int r = 1; r <= model.roomCount; ++r) {
    RoomRecord& room = sim.roomRecord[r];
    room = GatherRoomRecord(model, sim.clock, r, sim.balance.room[r],
                            sim.balance.layout[r], sim.comfort[r],
                            run.MoistureMode != 0);
    if (sim.roomRecords != nullptr) {
      AppendRoomRecordRow(line, sim.recordsWritten, sim.clock, r,
                          sim.roomNames[r - 1], room);
    }
  }
  if (sim.roomRecords != nullptr) *sim.roomRecords << line;
  if (sim.elementRecords != nullptr) {
    AppendElementRecords(model, sim.balance, sim.clock, sim.recordsWritten,
                         sim.outdoor.OutdoorTemperature, run.MoistureMode != 0,
                         1.0 / run.StepsPerHour, *sim.elementRecords);
  }
  if (sim.layerRecords != nullptr) {
    AppendLayerRecords(sim.balance, sim.clock, sim.recordsWritten,
                       *sim.layerRecords);
  }
  // The post-increment gives the first output-period record index 0.
  if (toSink) sim.sink.take(sim.sink.context, sim, sim.recordsTaken++);
}

bool RunSubStep(const RunParameters& run, const BuildingModel& model,
                RunFiles& files, Simulation& sim, std::ostream& console) {
  Clock& clock = sim.clock;
  // The time is the end of the sub-step in hours from the day's start: hour 3, sub-step 2 of 4,
  // gives 2 + 2/4 = 2.5.
  clock.time = static_cast<float>(clock.hour - 1) +
               static_cast<float>(clock.subStep) /
                   static_cast<float>(run.StepsPerHour);
  // The weather is interpolated first, because the outdoor state and the solar update read
  // sim.outdoor.
  InterpolateWeather(sim.weather, clock.subStep, run.StepsPerHour, sim.outdoor);
  ResetControl(model, sim.balance);
  DeriveOutdoorState(run, sim.outdoor);
  UpdateSolar(run, model, clock, sim.outdoor, sim.solar);
  const StepInputs in{run, model, clock, sim.outdoor, sim.solar};
  // On a failed sweep the console message is written and the result file flushed, so the records
  // made before it stay in the file. *err is left untouched.
  if (!SweepRooms(in, sim.balance, &sim.failure)) {
    WriteFailureConsole(console, model, clock, sim.failure);
    if (sim.writeResultFile) files.result.flush();
    return false;
  }
  EndWeatherSubStep(sim.outdoor);
  ShiftAirflows(model, sim.balance);
  PostProcessRooms(run, model, clock, sim, console);
  ShiftSolar(model, sim.solar);
  StepOutput(sim.summary, run, clock, sim.outdoor, model.roomCount,
             sim.roomResults, sim.writeResultFile ? &files.result : nullptr);
  // Period energy and room records are made only while the summary has writing on.
  if (sim.summary.WritingOn) {
    AddPeriodEnergy(run, model, sim);
    WriteRoomRecords(run, model, sim);
  }
  return true;
}

bool RunHour(const RunParameters& run, const BuildingModel& model,
             RunFiles& files, Simulation& sim, std::ostream& console) {
  Clock& clock = sim.clock;
  // The hour's weather is converted before its sub-steps interpolate within it. The operation mode
  // depends only on the day, but it is set again each hour.
  ConvertWeatherHour(sim.weather, clock.hour);
  clock.OperationMode =
      DayOperationMode(model, clock.recordMonth, clock.recordDay,
                       clock.recordWeekday);
  for (clock.subStep = 1; clock.subStep <= run.StepsPerHour; ++clock.subStep) {
    if (!RunSubStep(run, model, files, sim, console)) return false;
  }
  EndWeatherHour(sim.weather);
  return true;
}

// The terminal's one progress line, rewritten in place after `daysDone`.
void RewriteTerminalLine(const RunParameters& run, const Clock& clock,
                         const Simulation& sim, const ProgressOptions& progress,
                         int daysDone, const char* end) {
  // Without a status stream nothing is written. '\r' returns to the line's start and "\x1b[K"
  // erases what is left of a longer earlier line.
  if (progress.status == nullptr) return;
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - sim.started;
  char line[160];
  FormatTerminalLine(line, daysDone, run.RunDays, clock.recordMonth,
                     clock.recordDay, elapsed.count());
  *progress.status << '\r' << line << "\x1b[K" << end << std::flush;
}

// The day's progress, in the style asked for.
void TellProgress(const RunParameters& run, const Clock& clock,
                  Simulation& sim, const ProgressOptions& progress,
                  std::ostream& console) {
  switch (progress.style) {
    case Progress::kNone:
      return;
    case Progress::kTerminal:
      // The day about to run is not done yet, hence day - 1.
      RewriteTerminalLine(run, clock, sim, progress, clock.day - 1, "");
      return;
    case Progress::kShiftJisLines:
    case Progress::kUtf8Lines:
      sim.consoleLine.clear();
      AppendProgressLine(sim.consoleLine, clock.recordMonth, clock.recordDay,
                         run.RunDays - clock.day,
                         progress.style == Progress::kUtf8Lines);
      sim.consoleLine += '\n';
      console << sim.consoleLine << std::flush;
      return;
  }
}

std::string Interrupted(int signal, const Clock& clock) {
  // Only SIGINT and SIGTERM are named; any other number reads "a signal".
  const char* name = signal == SIGINT    ? "SIGINT"
                     : signal == SIGTERM ? "SIGTERM"
                                         : "a signal";
  char text[96];
  std::snprintf(text, sizeof text, "interrupted by %s on %d/%d at hour %d",
                name, clock.recordMonth, clock.recordDay, clock.hour);
  return text;
}

}  // namespace

int StopSignal(const ProgressOptions& progress) {
  // Without a stop pointer, no stop is ever asked for.
  return progress.stopSignal != nullptr ? *progress.stopSignal : 0;
}

bool RunTimeLoop(const RunParameters& run, BuildingModel& model,
                 RunFiles& files, Simulation& sim, std::ostream& console,
                 std::string* err, const ProgressOptions& progress) {
  Clock& clock = sim.clock;
  // This is the start time for the elapsed and remaining times on the terminal line.
  sim.started = std::chrono::steady_clock::now();
  for (clock.day = 1; clock.day <= run.RunDays; ++clock.day) {
    // Days are read one after another from where StartSimulation positioned the file.
    if (!ReadWeatherDay(files.weather, sim.weather, err)) return false;
    clock.recordMonth = sim.weather.day.month;
    clock.recordDay = sim.weather.day.day;
    clock.recordWeekday = sim.weather.day.weekday;
    SelectDayProfiles(model, clock.recordMonth,
                      DayTypeOf(model, clock.recordMonth, clock.recordDay,
                                clock.recordWeekday));
    TellProgress(run, clock, sim, progress, console);
    StartSolarDay(run, clock, sim.solar);
    // Coupling stays off through day 1 and on for every later day.
    if (clock.day >= 2) clock.CouplingActive = true;
    for (clock.hour = 1; clock.hour <= 24; ++clock.hour) {
      // The signal is checked before each hour, so a stop lets the current hour finish; the
      // message names the hour that would have run next.
      if (StopSignal(progress) != 0) {
        *err = Interrupted(StopSignal(progress), clock);
        return false;
      }
      if (!RunHour(run, model, files, sim, console)) return false;
    }
    // A month closes on its last day by the 365-day calendar.
    if (clock.recordDay == DaysInMonth365(clock.recordMonth)) {
      CloseMonth(sim.summary, clock.recordMonth, model.roomCount);
    }
  }
  // The final line shows all days done and ends with a newline.
  if (progress.style == Progress::kTerminal) {
    // The last state of the line stays on the terminal.
    RewriteTerminalLine(run, clock, sim, progress, run.RunDays, "\n");
  }
  // A run kept in memory writes no summaries and has no result file to check.
  if (!sim.writeResultFile) return true;
  WriteSummaries(sim.summary, model.roomCount, files.result);
  files.result.flush();
  // The stream is checked after the flush, so a write that failed anywhere in the run, buffered or
  // not, is reported here.
  if (!files.result) {
    *err = files.resultName + ": writing the result file failed";
    return false;
  }
  return true;
}

}  // namespace hamsim
