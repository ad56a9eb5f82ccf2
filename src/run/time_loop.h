#pragma once
// The driver of a run: days, hours, sub-steps and sweeps over the rooms.
//
// Per day: read the day's weather, write the progress line, the day's solar
// quantities. Per hour: convert the hour's weather, take the operation mode.
// Per sub-step: interpolate the weather to the end of the sub-step, clear the
// room loads, derive the outdoor state, sweep the rooms, post-process them
// and write the result record. Month ends close the month's load totals.

#include <array>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "balance/room_balance.h"
#include "comfort/comfort.h"
#include "model/building_model.h"
#include "model/calendar.h"
#include "input/control_file.h"
#include "run/element_records.h"
#include "run/layer_records.h"
#include "run/results.h"
#include "run/room_records.h"
#include "model/run_parameters.h"
#include "weather/weather.h"

namespace hamsim {

struct Simulation;

/// Where a caller takes each record of the output period as the run makes
/// it: `take` is called with `context` once the record's rooms are in
/// `sim.roomRecord` (and `sim.roomResults`, `sim.clock`, `sim.outdoor`);
/// `index` counts the output period's records from 0.
struct RecordSink {
  void (*take)(void* context, const Simulation& sim, long index) = nullptr;
  void* context = nullptr;
};

/// Everything the time loop changes, kept from one step to the next. Large:
/// create it once before the loop, never on the stack.
struct Simulation {
  Clock clock;
  WeatherState weather;
  OutdoorState outdoor;
  std::string consoleLine;  // reused for every progress line
  std::chrono::steady_clock::time_point started;  // of the time loop
  BalanceState balance;
  BalanceFailure failure;  // why the balance stopped the run, if it did
  SolarState solar;
  OneBasedTable<RoomComfort> comfort{};  // by room, as the tables below
  RoomStepResults roomResults;  // what each room reports for the sub-step
  LoadSummary summary;
  // The loads of all rooms over the output period, kWh, each by its own
  // sign as the summaries count them; what is removed counts positive.
  std::array<double, kLoadKinds> periodEnergy{};
  // When given, the rooms' comfort and heat balance of every record written
  // (see room_records.h), each room under its name.
  std::ostream* roomRecords = nullptr;
  std::vector<std::string> roomNames;
  std::string roomRecordLine;  // reused for every record
  // When given (with the rooms' records), what the room-side surfaces go
  // through in every record written (see element_records.h).
  ElementRecords* elementRecords = nullptr;
  // When given, the nodes across the elements the building file names for
  // it in every record written (see layer_records.h).
  LayerRecords* layerRecords = nullptr;
  long recordsWritten = 0;
  // Whether the records and the load summaries go into the result file; a
  // run kept in memory writes none.
  bool writeResultFile = true;
  RecordSink sink;
  OneBasedTable<RoomRecord> roomRecord{};  // of the record just made
  long recordsTaken = 0;  // by the sink
};

/// Appends the daily progress line without line end: 37 bytes in Shift-JIS,
/// the console's own encoding, or the same words in UTF-8.
void AppendProgressLine(std::string& out, int month, int day, int daysLeft,
                        bool utf8 = false);

/// How the time loop tells its progress.
enum class Progress {
  kShiftJisLines,  // one line a day on the console, in Shift-JIS
  kUtf8Lines,      // the same lines in UTF-8
  kTerminal,       // one line on the status stream, rewritten every day
  kNone,
};

struct ProgressOptions {
  Progress style = Progress::kShiftJisLines;
  std::ostream* status = nullptr;  // where a kTerminal line goes
  // When given, the number of a signal that asks the run to stop, or 0; the
  // loop looks at it once a simulated hour and stops there.
  const volatile std::sig_atomic_t* stopSignal = nullptr;
};

/// The signal that stopped the run, or 0.
int StopSignal(const ProgressOptions& progress);

/// The rewritten progress line of a terminal, in plain English: share of
/// the days done, the simulated date, elapsed and remaining time (m:ss).
std::string TerminalProgressLine(int daysDone, int runDays, int month, int day,
                                 double elapsedSeconds);

/// `OperationMode` of a day: the month's operation code when both it and the
/// weekday's flag are non-zero, otherwise 0. A holiday takes the flag of the
/// calendar's holiday weekday (Sunday unless the building says otherwise).
int DayOperationMode(const BuildingModel& model, int month, int day,
                     int weekday);

/// Lays out the rooms' networks, positions the weather file and sets the
/// initial state of every room.
/// With a building file's `names`, its rooms are named by their keys.
bool StartSimulation(const RunParameters& run, const BuildingModel& model,
                     RunFiles& files, Simulation& sim, std::string* err,
                     const BuildingNames* names = nullptr);

/// Runs the days of the period, then writes the summaries. At the start of
/// each day the schedules and airflows given by day type take the day's
/// profile. Returns false when
/// the run has to stop early; *err then holds a file-layer message, or is
/// empty when the balance stopped it: its console text is then on
/// `console` and `sim.failure` says what failed.
bool RunTimeLoop(const RunParameters& run, BuildingModel& model,
                 RunFiles& files, Simulation& sim, std::ostream& console,
                 std::string* err, const ProgressOptions& progress = {});

}  // namespace hamsim
