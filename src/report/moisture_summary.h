#pragma once
// What each room-side surface went through over the output period, from
// the elements' records (report/element_record_file.h): "moisture-summary.csv"
// and the section "Moisture safety" of "summary.txt".
//
// Per element side: the hours with surface relative humidity at or above
// 80 % and 95 %; the hours with condensation and the condensed total,
// g/m2; the highest monthly mean surface humidity (ISO 13788 asks that it
// stay below 80 %); the lowest temperature factor f_Rsi in the coldest
// month (the month of the lowest mean outdoor temperature); the highest
// mould index and the first record that reached it.

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "model/building_model.h"
#include "report/element_record_file.h"
#include "report/result_records.h"

namespace hamsim {

/// The file name, in the folder of the result file.
inline constexpr const char* kMoistureSummaryFile = "moisture-summary.csv";

struct SideMoisture {
  std::string element, room;
  double hoursFrom80 = 0, hoursFrom95 = 0;  // h
  double condensationHours = 0;             // h
  double condensed = 0;                     // g/m2
  int wettestMonth = 0;                     // 0: no humidity
  double wettestMonthMean = 0;              // %
  bool hasFactor = false;                   // f_Rsi in the coldest month
  double lowestFactor = 0;
  double highestMould = 0;
  RecordTime highestMouldAt;                // month 0: never above 0
};

struct MoistureSummary {
  bool humidityComputed = false;
  int coldestMonth = 0;
  std::vector<SideMoisture> sides;
};

/// The number of element sides a run writes records for: the room-list
/// entries with a construction.
int ElementSideCount(const BuildingModel& model);

/// What the summary keeps of one side as the records go by.
struct SideMoistureTally {
  SideMoisture side;
  std::array<double, 13> humiditySum{}, humidityRecords{};  // by month
  std::array<bool, 13> hasFactor{};  // the lowest f_Rsi of each month
  std::array<double, 13> lowestFactor{};
};

/// The summary made as the records go by, one record at a time: what it
/// keeps grows with the sides, never with the records.
struct MoistureTally {
  double stepHours = 1;
  std::array<double, 13> outdoorSum{}, recordsIn{};  // by month
  bool humidityComputed = false;
  std::vector<SideMoistureTally> sides;
};

/// Readies `tally` for `sideCount` sides, `stepsPerHour` records an hour.
void BeginMoisture(int sideCount, int stepsPerHour, MoistureTally* tally);

/// Names side `s` (from 0): its element's and room's names.
void NameSide(MoistureTally& tally, int s, const std::string& element,
              const std::string& room);

/// Adds one record: its time, the outdoor air temperature and the rows of
/// every side, in side order.
void AddToMoisture(MoistureTally& tally, const RecordTime& time,
                   double outdoorTemperature, const ElementRecord* sides);

/// The summary of the records added.
MoistureSummary FinishMoisture(const MoistureTally& tally);

/// The summary of the elements' records `elements`, whose records are
/// those of `records`, `stepsPerHour` a simulated hour.
MoistureSummary SummariseMoisture(const ElementRecordTable& elements,
                                  const ResultRecords& records,
                                  int stepsPerHour);

void WriteMoistureSummaryCsv(const MoistureSummary& summary,
                             std::ostream& out);

/// The section of "summary.txt", beginning with an empty line.
void WriteMoistureSummaryText(const MoistureSummary& summary,
                              std::ostream& out);

}  // namespace hamsim
