#pragma once
// The figures an engineer judges a run by, per room and for the building,
// over the whole output period and month by month: energy, peak loads,
// unmet and comfort hours, air temperature and humidity. Written as
// "summary.csv" (one row per period and room) and "summary.txt".
//
// Every figure comes from the records of the run: the rooms' values as the
// rooms' records beside the result file hold them (2 decimals, never cut
// to a field's width), the dates from the result file. A record stands for 1 / (sub-steps per hour) of
// an hour.
//  - Energy (kWh): heating sums the positive sensible loads, cooling the
//    negative ones as heat removed (>= 0); latent heating sums the positive
//    latent loads (humidifying), latent cooling the negative ones
//    (dehumidifying, >= 0). Each load counts by its own sign, whatever the
//    day: the result file's period totals leave out a load of the other
//    sign on a day that only heats or only cools, and sort the latent load
//    by the sign of the sensible one.
//  - Peak loads (kW): the largest mean load of one hour (the mean of its
//    records), heating and cooling apart, with the record's date and hour;
//    the first such hour wins a tie. The building's peak is that of the sum
//    over its rooms.
//  - Conditioned: the schedule conditions the room in the hour on a day
//    that heats or cools (from the second simulated day on). Unmet: while
//    conditioned, the air more than 0.2 K below the heating set point (days
//    that heat) or above the cooling set point (days that cool).
//  - Comfort hours: while conditioned, |PMV| above 0.5 and above 1.
//  - For the building, hours count when any room meets the condition; its
//    mean air temperature and humidity weigh the rooms by floor area, its
//    extremes are those of any room.

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "model/building_model.h"
#include "report/result_records.h"
#include "report/room_record_file.h"

namespace hamsim {

/// Tolerance of the unmet hours, K.
inline constexpr double kUnmetTolerance = 0.2;

/// A peak load and when it fell: hour h of the record date.
struct PeakLoad {
  double kW = 0;
  int month = 0, day = 0, hour = 0;
};

/// The figures of one room, or of the building, over one period.
struct SummaryFigures {
  double floorArea = 0;  // m2
  double heating = 0, cooling = 0;              // kWh, sensible
  double latentHeating = 0, latentCooling = 0;  // kWh
  PeakLoad peakHeating, peakCooling;
  double hours = 0;             // the period's hours in the records
  double conditionedHours = 0;
  double unmetHours = 0;
  double pmvAboveHalfHours = 0;  // |PMV| > 0.5 while conditioned
  double pmvAboveOneHours = 0;   // |PMV| > 1 while conditioned
  double meanAir = 0, minAir = 0, maxAir = 0;  // degC
  double meanHumidity = 0, minHumidity = 0, maxHumidity = 0;  // %
};

/// Period 0 is the whole output period, 1-12 the calendar months; room 0 the
/// building.
struct RunSummary {
  int roomCount = 0;
  std::vector<std::string> names;  // room r at r - 1
  std::array<bool, 13> hasPeriod{};  // records fall in it
  // figures[period][room]
  std::array<std::vector<SummaryFigures>, 13> figures;
  int firstMonth = 0, firstDay = 0, firstHour = 0;  // of the records
  int lastMonth = 0, lastDay = 0, lastHour = 0;
  int stepsPerHour = 1;
  // Room values too wide for their fields of the result file (asterisks
  // there), taken whole from the rooms' records.
  long wideValues = 0;
  // Whether the run computed the rooms' humidity (its moisture model is on);
  // when not, the humidity figures are "not computed".
  bool humidityComputed = true;
};

/// Floor area of a room: the plan of its box, m2.
double FloorArea(const Room& room);

/// Running sums behind the figures of one room (or the building) and one
/// period.
struct SummaryAccumulator {
  SummaryFigures f;
  double airSum = 0, airWeight = 0;
  double humiditySum = 0, humidityWeight = 0;
  bool anyAir = false, anyHumidity = false;
};

/// The summary made as the records go by, one record at a time: what it
/// keeps grows with the rooms, never with the records.
struct SummaryTally {
  RunSummary summary;
  std::array<std::vector<SummaryAccumulator>, 13> acc;  // [period][room]
  std::vector<double> area;  // floor area by room, the building's at 0
  // The loads of the hour being summed, per room (0: the building), W;
  // cooling as heat removed.
  RecordTime hour;
  int hourRecords = 0;
  std::vector<double> hourHeating, hourCooling;
  long records = 0;
};

/// Readies `tally` for the records of a run of `model`.
void BeginSummary(const BuildingModel& model,
                  const std::vector<std::string>& names, int stepsPerHour,
                  SummaryTally* tally);

/// Adds one record: its time and each room's values (room r at r - 1),
/// taken whole.
void AddToSummary(SummaryTally& tally, const RecordTime& time,
                  const RoomRecord* rooms);

/// The summary of the records added.
RunSummary FinishSummary(SummaryTally& tally);

/// The summary of a run from its records: the rooms' loads, air
/// temperature and humidity from `records`, the rest from `rooms`, which
/// holds as many records.
RunSummary Summarise(const BuildingModel& model,
                     const std::vector<std::string>& names, int stepsPerHour,
                     const ResultRecords& records, const RoomRecordTable& rooms);

/// "summary.csv": a header row, then for period "all" and the months with
/// records, one row per room and one for the building.
void WriteSummaryCsv(const RunSummary& summary, std::ostream& out);

/// "summary.txt": the same figures as tables to read.
void WriteSummaryText(const RunSummary& summary, std::ostream& out);

}  // namespace hamsim
