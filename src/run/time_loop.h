#pragma once
// The driver of a run: days, hours, sub-steps and sweeps over the rooms.
//
// Per day: read the day's weather, write the progress line, the day's solar
// quantities. Per hour: convert the hour's weather, take the operation mode.
// Per sub-step: interpolate the weather to the end of the sub-step, clear the
// room loads, derive the outdoor state, sweep the rooms, post-process them
// and write the result record. Month ends close the month's load totals.

#include <ostream>
#include <string>

#include "balance/room_balance.h"
#include "comfort/comfort.h"
#include "model/building_model.h"
#include "model/calendar.h"
#include "input/control_file.h"
#include "run/results.h"
#include "model/run_parameters.h"
#include "weather/weather.h"

namespace hamsim {

/// Everything the time loop changes, kept from one step to the next. Large:
/// create it once before the loop, never on the stack.
struct Simulation {
  Clock clock;
  WeatherState weather;
  OutdoorState outdoor;
  std::string consoleLine;  // reused for every progress line
  BalanceState balance;
  SolarState solar;
  OneBased<RoomComfort, kMaxRooms> comfort{};
  RoomStepResults roomResults;  // what each room reports for the sub-step
  LoadSummary summary;
};

/// Appends the 37-byte daily progress line (Shift-JIS), without line end.
void AppendProgressLine(std::string& out, int month, int day, int daysLeft);

/// `OperationMode` of a day: the month's operation code when both it and the
/// weekday's flag are non-zero, otherwise 0.
int DayOperationMode(const BuildingModel& model, int month, int weekday);

/// Lays out the rooms' networks, positions the weather file and sets the
/// initial state of every room.
bool StartSimulation(const RunParameters& run, const BuildingModel& model,
                     RunFiles& files, Simulation& sim, std::string* err);

/// Runs the days of the period, then writes the summaries. Returns false when
/// the run has to stop early; *err then holds a file-layer message, or is
/// empty when the message has already gone to `console`.
bool RunTimeLoop(const RunParameters& run, const BuildingModel& model,
                 RunFiles& files, Simulation& sim, std::ostream& console,
                 std::string* err);

}  // namespace hamsim
