#pragma once
// What a finished run leaves beside its result file for people to read:
// "summary.csv", "summary.txt" and "report.html", made from the result file
// and the rooms' records the run wrote beside it ("rooms-hourly.csv"), so
// that they can be made again at any time from those two files and the
// input.

#include <string>
#include <vector>

#include "input/building_names.h"
#include "model/building_model.h"
#include "model/run_parameters.h"
#include "report/input_report.h"

namespace hamsim {

inline constexpr const char* kSummaryCsvFile = "summary.csv";
inline constexpr const char* kSummaryTextFile = "summary.txt";
inline constexpr const char* kReportPageFile = "report.html";

/// `name` in the folder of the run's result file.
std::string BesideResults(const RunParameters& run, const char* name);

/// The rooms' names in the summaries, the page and the rooms' records: the
/// input's (a building file's names, an element file's labels), "room r"
/// for a room it leaves unnamed.
std::vector<std::string> RoomNames(const BuildingNames& names, int roomCount);

/// Where the records of a run are read from: the result file and the rooms'
/// records beside it, under their own names once the run has ended, or
/// under the names the run writes them to while it goes.
struct RunRecordFiles {
  std::string resultFile;
  std::string roomRecords;
  // The elements' records; when given and there, they make the moisture
  // summary ("moisture-summary.csv" and a section of "summary.txt").
  std::string elementRecords;
  // The layers' records; when given and there, they add the moisture the
  // layers hold year by year to "summary.txt" and their profiles to the
  // page.
  std::string layerRecords;
};

/// The first record of the result file in the run's output period: the
/// warm-up's last record, written first after a warm-up, stands only for
/// the state the output period starts from; the summaries, the page and
/// the rooms' records leave it out.
long FirstReportedRecord(const RunParameters& run);

/// The records of the finished run, beside its result file.
RunRecordFiles RecordsBesideResults(const RunParameters& run);

/// Writes the three files beside the result file, each whole, from the
/// records in `from`, naming the rooms and the input as `source` does. The
/// records are read a record at a time, the three files in step, into
/// running sums per room and element side: what is kept grows with the
/// building, never with the records.
/// Fails with one line naming the file when the records cannot be read, do
/// not belong to each other, or a file cannot be written. A room value too
/// wide for its field of the result file is taken whole from the rooms'
/// records.
bool WriteReports(const RunParameters& run, const BuildingModel& model,
                  const InputSource& source, const RunRecordFiles& from,
                  std::string* err);

}  // namespace hamsim
