#include "report/report.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "report/report_page.h"
#include "report/result_records.h"
#include "report/room_record_file.h"
#include "report/summary.h"

namespace hamsim {

std::string BesideResults(const RunParameters& run, const char* name) {
  return (std::filesystem::path(run.ResultFile).parent_path() / name).string();
}

std::vector<std::string> RoomNames(const RunParameters& run, int roomCount) {
  std::vector<std::string> names;
  std::ifstream in(run.ElementFile, std::ios::binary);
  std::string line;
  std::getline(in, line);  // the counts
  for (int r = 1; r <= roomCount; ++r) {
    std::string name;
    if (std::getline(in, line)) {
      name = line.substr(0, 13);
      const std::size_t end = name.find_last_not_of(" \t\r");
      name = end == std::string::npos ? "" : name.substr(0, end + 1);
      const std::size_t begin = name.find_first_not_of(" \t");
      name = begin == std::string::npos ? "" : name.substr(begin);
    }
    names.push_back(name.empty() ? "room " + std::to_string(r) : name);
  }
  return names;
}

namespace {

// The rooms' records belong to the result file: one row per room of every
// record, and the same air temperatures within the rounding of both.
bool Belong(const ResultRecords& records, const RoomRecordTable& rooms,
            const std::string& roomsPath, std::string* err) {
  const long rows = static_cast<long>(rooms.rows.size());
  if (rows != records.count() * records.roomCount) {
    *err = roomsPath + ": " + std::to_string(rows / std::max(rooms.roomCount, 1)) +
           " records, the result file " + std::to_string(records.count()) +
           ": not the records of this result (run again with hamsim run)";
    return false;
  }
  for (long k = 0; k < records.count(); ++k) {
    for (int r = 1; r <= records.roomCount; ++r) {
      const float written = records.Room(k, kAirTemperature, r);
      if (!std::isnan(written) &&
          std::abs(written - rooms.At(k, r).air) > 0.011f) {
        *err = roomsPath + ": record " + std::to_string(k + 1) + ", room " +
               std::to_string(r) +
               ": not the air temperature of the result file (run again "
               "with hamsim run)";
        return false;
      }
    }
  }
  return true;
}

template <typename Write>
bool WriteFile(const std::string& path, Write write, std::string* err) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  write(out);
  out.flush();
  if (!out) {
    *err = path + ": cannot write the file";
    return false;
  }
  return true;
}

}  // namespace

bool WriteReports(const RunParameters& run, const BuildingModel& model,
                  std::string* err, const std::vector<std::string>* names) {
  ResultRecords records;
  if (!ReadResultRecords(run.ResultFile, model.roomCount, &records, err)) {
    return false;
  }
  const std::string roomsPath = BesideResults(run, kRoomRecordsFile);
  RoomRecordTable rooms;
  if (!ReadRoomRecords(roomsPath, model.roomCount, &rooms, err) ||
      !Belong(records, rooms, roomsPath, err)) {
    return false;
  }
  const RunSummary summary =
      Summarise(model,
                names != nullptr && !names->empty()
                    ? *names
                    : RoomNames(run, model.roomCount),
                run.StepsPerHour, records, rooms);
  return WriteFile(
             BesideResults(run, kSummaryCsvFile),
             [&](std::ostream& out) { WriteSummaryCsv(summary, out); }, err) &&
         WriteFile(
             BesideResults(run, kSummaryTextFile),
             [&](std::ostream& out) { WriteSummaryText(summary, out); }, err) &&
         WriteFile(
             BesideResults(run, kReportPageFile),
             [&](std::ostream& out) {
               WriteReportPage(model, summary, records, rooms, out);
             },
             err);
}

}  // namespace hamsim
