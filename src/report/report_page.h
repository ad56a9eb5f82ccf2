#pragma once
// "report.html": one page that holds everything it shows (plots as inline
// SVG, no script, nothing fetched): the summary table, the monthly loads,
// the heat balance of each room's air as stacked bars, duration curves of
// the air temperatures and humidities, a carpet plot (day by hour) of the
// air temperature of the room with the largest floor, and the comfort hours.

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

/// The room shown in the carpet plot: the largest floor, the first of equals.
int MainRoom(const BuildingModel& model);

/// `occupant` is the one whose comfort the rooms' records give; `input`:
/// the lines that name the input, its weather and site and the run period
/// (`InputLines`), shown under the title.
void WriteReportPage(const BuildingModel& model, const RunSummary& summary,
                     const ResultRecords& records, const RoomRecordTable& rooms,
                     const Occupant& occupant,
                     const std::vector<std::string>& input, std::ostream& out);

}  // namespace hamsim
