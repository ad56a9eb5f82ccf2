#pragma once
// The result file: one record per sub-step once writing is on, then twelve
// monthly blocks and one period block of heating and cooling loads in MJ per
// room.
//
// The record's columns are in report/result_file_format.h: the date and
// hour, the outdoor air, then all air temperatures (degC), all relative
// humidities (%), all humidity ratios (g/kg), all sensible loads (W), all
// latent loads (W) of the rooms. Loads are summed per
// month and over the period: heating on heating days when the sensible load
// is positive, cooling on cooling days when it is negative.

#include <ostream>
#include <string>

#include "model/building_model.h"
#include "model/calendar.h"
#include "model/run_parameters.h"
#include "model/outdoor_state.h"
#include "report/result_file_format.h"

namespace hamsim {

/// Latent heat that turns a moisture load in g/s into W.
inline constexpr double kLatentLoadFactor = 2500.9;

/// What a room reports for one sub-step.
struct RoomStepResult {
  float airTemperature = 0;    // K
  float relativeHumidity = 0;  // fraction
  double humidityRatio = 0;    // g/kg
  float sensibleLoad = 0;      // W, positive when heat is supplied
  float moistureLoad = 0;      // g/s, positive when moisture is supplied
};

using RoomStepResults = OneBasedTable<RoomStepResult>;  // by room

enum LoadKind { kSensibleHeating = 0, kSensibleCooling, kLatentHeating,
                kLatentCooling, kLoadKinds };

/// A room value of a record that its field cannot hold.
struct WideValue {
  int month = 0, day = 0, hour = 0;
  int room = 0;
  RoomQuantity quantity = kAirTemperature;
  double value = 0;
};

/// Load totals in MJ per room, from the moment writing starts.
struct LoadSummary {
  bool WritingOn = false;
  // By room: sized by SizeLoadSummary before the time loop.
  std::array<OneBasedTable<float>, kLoadKinds> total{};
  std::array<OneBasedTable<float>, kLoadKinds> MonthEndSnapshot{};
  std::array<OneBased<OneBasedTable<float>, 12>, kLoadKinds> MonthlyLoads{};
  std::string line;  // reused for every record
  // Room values too wide for their fields (written as asterisks), and where
  // the first of them fell.
  long wideValues = 0;
  WideValue firstWide;
};

/// Every room table of the summary sized to `roomCount` rooms, all zero.
void SizeLoadSummary(LoadSummary& summary, int roomCount);

/// The words for a run's wide values, for a warning at its end: how many,
/// and the first of them.
std::string WideValuesWarning(const LoadSummary& summary);

/// Once per sub-step after the rooms' post-processing: switches writing on
/// at the end of the warm-up, writes the record to `out` (none when null)
/// and adds the loads.
void StepOutput(LoadSummary& summary, const RunParameters& run,
                const Clock& clock, const OutdoorState& outdoor,
                int roomCount, const RoomStepResults& rooms,
                std::ostream* out);

/// At the end of the last day of a month: the month's loads are the totals
/// less what they were at the month end before.
void CloseMonth(LoadSummary& summary, int month, int roomCount);

/// After the last day: the twelve monthly blocks and the period block.
void WriteSummaries(const LoadSummary& summary, int roomCount,
                    std::ostream& out);

}  // namespace hamsim
