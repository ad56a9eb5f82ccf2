#include "report/report.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <utility>

#include "common/whole_file.h"

#include "report/element_record_file.h"
#include "report/layer_page.h"
#include "report/layer_record_file.h"
#include "report/moisture_page.h"
#include "report/moisture_summary.h"
#include "report/report_page.h"
#include "report/result_records.h"
#include "report/room_record_file.h"
#include "report/summary.h"

namespace hamsim {

std::string BesideResults(const RunParameters& run, const char* name) {
  return (std::filesystem::path(run.ResultFile).parent_path() / name).string();
}

std::vector<std::string> RoomNames(const BuildingNames& names, int roomCount) {
  std::vector<std::string> rooms;
  for (int r = 1; r <= roomCount; ++r) {
    const std::string name = RoomNameOf(names, r);
    rooms.push_back(name.empty() ? "room " + std::to_string(r) : name);
  }
  return rooms;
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

// Where the result file could not hold a room's value (asterisks in its
// field), the rooms' records hold it whole; every figure is made from the
// whole values. Returns how many result-file fields were asterisks.
long TakeWholeValues(const RoomRecordTable& rooms, ResultRecords& records) {
  long wide = 0;
  for (long k = 0; k < records.count(); ++k) {
    for (int r = 1; r <= records.roomCount; ++r) {
      const RoomRecord& room = rooms.At(k, r);
      const std::pair<RoomQuantity, float> whole[] = {
          {kAirTemperature, room.air},
          {kRelativeHumidity, room.relativeHumidity},
          {kSensibleLoad, room.sensibleLoad},
          {kLatentLoad, room.latentLoad}};
      for (const auto& [quantity, value] : whole) {
        float& written = records.RoomValue(k, quantity, r);
        if (std::isnan(written)) ++wide;
        written = value;
      }
    }
  }
  return wide;
}

}  // namespace

long FirstReportedRecord(const RunParameters& run) {
  return run.WarmUpDays > 0 ? 2 : 1;
}

RunRecordFiles RecordsBesideResults(const RunParameters& run) {
  return {run.ResultFile, BesideResults(run, kRoomRecordsFile),
          BesideResults(run, kElementRecordsFile),
          BesideResults(run, kLayerRecordsFile)};
}

bool WriteReports(const RunParameters& run, const BuildingModel& model,
                  const InputSource& source, const RunRecordFiles& from,
                  std::string* err) {
  ResultRecords records;
  const long first = FirstReportedRecord(run);
  if (!ReadResultRecords(from.resultFile, model.roomCount, first, &records,
                         err)) {
    return false;
  }
  RoomRecordTable rooms;
  if (!ReadRoomRecords(from.roomRecords, model.roomCount, first, &rooms,
                       err) ||
      !Belong(records, rooms, from.roomRecords, err)) {
    return false;
  }
  const long wideValues = TakeWholeValues(rooms, records);
  RunSummary summary =
      Summarise(model, RoomNames(source.names, model.roomCount),
                run.StepsPerHour, records, rooms);
  summary.wideValues = wideValues;
  summary.humidityComputed = run.MoistureMode != 0;
  MoistureSummary moisture;
  ElementRecordTable elements;
  const bool surfaces = !from.elementRecords.empty() &&
                        std::filesystem::exists(from.elementRecords);
  if (surfaces) {
    if (!ReadElementRecords(from.elementRecords, ElementSideCount(model),
                            first, &elements, err)) {
      return false;
    }
    moisture = SummariseMoisture(elements, records, run.StepsPerHour);
  }
  std::vector<LayerProfile> layers;
  const bool layered = surfaces && !from.layerRecords.empty() &&
                       std::filesystem::exists(from.layerRecords);
  if (layered && !TallyLayerRecords(from.layerRecords, first,
                                    run.StepsPerHour, &layers, err)) {
    return false;
  }
  const auto write = [&](const char* name, auto fill) {
    std::ostringstream out;
    fill(out);
    return WriteFileWhole(BesideResults(run, name), out.str(), err);
  };
  return write(kSummaryCsvFile,
               [&](std::ostream& out) { WriteSummaryCsv(summary, out); }) &&
         (!surfaces || write(kMoistureSummaryFile, [&](std::ostream& out) {
           WriteMoistureSummaryCsv(moisture, out);
         })) &&
         write(kSummaryTextFile,
               [&](std::ostream& out) {
                 WriteSummaryText(summary, out);
                 if (surfaces) WriteMoistureSummaryText(moisture, out);
                 if (layered) WriteLayerSummaryText(layers, out);
               }) &&
         write(kReportPageFile, [&](std::ostream& out) {
           if (!surfaces) {
             WriteReportPage(model, summary, records, rooms,
                             run.ComfortOccupant, InputLines(run, source), out);
             return;
           }
           // The surfaces' section closes the page.
           std::ostringstream page;
           WriteReportPage(model, summary, records, rooms,
                           run.ComfortOccupant, InputLines(run, source), page);
           std::string text = page.str();
           const std::size_t end = text.rfind("</body>");
           text.insert(end == std::string::npos ? text.size() : end,
                       MoistureSection(moisture, elements, run.StepsPerHour) +
                           (layered ? LayerSection(layers) : std::string()));
           out << text;
         });
}

}  // namespace hamsim
