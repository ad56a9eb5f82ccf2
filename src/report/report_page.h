#pragma once
// "report.html": one page that holds everything it shows (plots as inline
// SVG, no script, nothing fetched): the summary table, the monthly loads,
// the heat balance of each room's air as stacked bars, duration curves of
// the air temperatures and humidities, a carpet plot (day by hour) of the
// air temperature of the room with the largest floor, and the comfort hours.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/building_model.h"
#include "model/occupant.h"
#include "report/result_records.h"
#include "report/room_record_file.h"
#include "report/summary.h"

namespace hamsim {

/// Heat of the air of each room over the whole period, kWh, term by term
/// as in the rooms' records (positive: gained by the air).
struct RoomAirBalance {
  std::array<double, kElementGroups> convection{};
  double outdoorAir = 0, otherRoomAir = 0, internalGain = 0;
  double sensibleLoad = 0, storedChange = 0;
  // The sensible load apart: heat supplied (>= 0) and removed (<= 0).
  double heating = 0, cooling = 0;
  double solarAbsorbed = 0;  // at the surfaces, information
};

/// The balance of room `r` summed over every record, kWh; r = 0 sums the
/// rooms (the building).
RoomAirBalance SumAirBalance(const RoomRecordTable& rooms, int r,
                             int stepsPerHour);

/// Adds one record of a room to its balance; `kWhPerW`: the kWh of 1 W over
/// a record.
void AddToAirBalance(RoomAirBalance& b, const RoomRecord& row, double kWhPerW);

/// The room shown in the carpet plot: the largest floor, the first of equals.
int MainRoom(const BuildingModel& model);

/// How often each value of a series occurred, for its duration curve. The
/// records hold values of 0.01 (2 decimals): they are counted by
/// hundredths over the range met, which depends on the values' spread and
/// not on how many there are; any other value is kept as it is.
struct ValueCounts {
  long base = 0;                      // the hundredths of counts[0]
  std::vector<std::uint32_t> counts;  // by hundredths from `base`
  std::vector<float> others;          // values not held in `counts`
  long total = 0;                     // values counted (NaN is not)
};

/// Counts `value`; NaN is left out.
void CountValue(ValueCounts& counts, float value);

/// The values at `ranks` (from 0, rising) of the counted values sorted from
/// the highest down.
std::vector<double> ValuesAtRanks(const ValueCounts& counts,
                                  const std::vector<long>& ranks);

/// What the page shows of the records, gathered as they go by, one record
/// at a time: it grows with the rooms and the days, never with rooms and
/// records together.
struct PageTally {
  int stepsPerHour = 1;
  long records = 0;
  std::vector<RoomAirBalance> balance;  // room r at r
  // Duration curves: the outdoor air at 0, room r at r.
  std::vector<ValueCounts> air, humidity;
  // The carpet plot of the main room: hourly sums and counts by day.
  int mainRoom = 1;
  std::vector<std::array<double, 24>> carpetSum, carpetCount;
  std::vector<std::string> dayNames;
  RecordTime lastTime;
};

/// Readies `tally` for the records of a run of `model`.
void BeginPage(const BuildingModel& model, int stepsPerHour, PageTally* tally);

/// Adds one record: its time, the outdoor air (degC, %, g/kg) and each
/// room's values (room r at r - 1), taken whole.
void AddToPage(PageTally& tally, const RecordTime& time,
               const std::array<float, 3>& outdoor, const RoomRecord* rooms);

/// `occupant` is the one whose comfort the rooms' records give; `input`:
/// the lines that name the input, its weather and site and the run period
/// (`InputLines`), shown under the title; `lastSection`: HTML that closes
/// the page's body (empty: none).
void WriteReportPage(const RunSummary& summary, const PageTally& tally,
                     const Occupant& occupant,
                     const std::vector<std::string>& input,
                     const std::string& lastSection, std::ostream& out);

}  // namespace hamsim
