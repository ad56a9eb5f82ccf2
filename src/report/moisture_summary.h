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
