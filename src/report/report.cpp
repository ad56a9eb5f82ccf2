/*
 * Makes a finished run's readable outputs from its records. WriteReports first has TallyRecords
 * read the result file, the rooms' records and, when they exist, the elements' records in step:
 * one result record against roomCount room rows and sideCount side rows. That pass feeds the
 * summary, page and moisture tallies. Only when the pass fails does FirstFault reread each file
 * whole, to choose the error a reader would meet first. The shown sides and the layer profiles are
 * then read again from their own files, and each output is built in memory and written whole.
 */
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

// The result file's parent folder joined with name. A result path with no folder has an empty
// parent, which leaves name alone.
std::string BesideResults(const RunParameters& run, const char* name) {
  return (std::filesystem::path(run.ResultFile).parent_path() / name).string();
}

// Rooms are numbered from 1; a room whose name is empty becomes "room r".
std::vector<std::string> RoomNames(const BuildingNames& names, int roomCount) {
  std::vector<std::string> rooms;
  for (int r = 1; r <= roomCount; ++r) {
    const std::string name = RoomNameOf(names, r);
    rooms.push_back(name.empty() ? "room " + std::to_string(r) : name);
  }
  return rooms;
}

namespace {

// k counts kept records from 0; the message shows it counted from 1.
std::string NotTheAirOfTheResults(const std::string& roomsPath, long k, int r) {
  return roomsPath + ": record " + std::to_string(k + 1) + ", room " +
         std::to_string(r) +
         ": not the air temperature of the result file (run again with "
         "hamsim run)";
}

// The result file's air temperature of a room (NaN: asterisks there) is
// that of its row of the rooms' records, within the rounding of both.
bool SameAir(float written, const RoomRecord& row) {
  // Passes when the result field is NaN, or when the two differ by at most 0.011 (21.00 against
  // 21.004 passes). The negated comparison also passes when row.air is NaN.
  return std::isnan(written) || !(std::abs(written - row.air) > 0.011f);
}

// Finds the fault of the records that a reader of each whole file in turn
// meets first: the result file's, the rooms' records', the two not of one
// run, then the elements' records'. Called once a pass over the records in
// step has met a fault; true when there is none.
bool FirstFault(const RunRecordFiles& from, int roomCount, int sideCount,
                long first, bool surfaces, std::string* err) {
  ResultRecordReader results;
  ResultRecord record;
  // Counts only the result records from `first` on, since the rooms' and elements' records are
  // opened at `first` and hold no earlier ones.
  long kept = 0;
  if (!OpenResultRecords(from.resultFile, roomCount, &results, err)) {
    return false;
  }
  for (long number = 1;; ++number) {
    const int got = NextResultRecord(results, &record, err);
    if (got < 0) return false;
    if (got == 0) break;
    if (number >= first) ++kept;
  }
  if (kept == 0) {
    *err = NoResultRecords(from.resultFile);
    return false;
  }
  RoomRecordReader rooms;
  RoomRecord row;
  long rows = 0;
  if (!OpenRoomRecords(from.roomRecords, roomCount, first, &rooms, err)) {
    return false;
  }
  for (;;) {
    const int got = NextRoomRecord(rooms, &row, err);
    if (got < 0) return false;
    if (got == 0) break;
    ++rows;
  }
  // Room rows must come in whole records of roomCount rows each.
  if (rows % roomCount != 0) {
    *err = RoomsLacking(from.roomRecords);
    return false;
  }
  // The two files can both be whole yet still differ in how many records they hold.
  if (rows != kept * roomCount) {
    *err = from.roomRecords + ": " + std::to_string(rows / roomCount) +
           " records, the result file " + std::to_string(kept) +
           ": not the records of this result (run again with hamsim run)";
    return false;
  }
  // Fresh readers begin a second pass. Both files were read to their end above without error and
  // their counts agree, so each kept result record has roomCount room rows to compare, and the
  // read results are not checked.
  ResultRecordReader resultsAgain;
  RoomRecordReader roomsAgain;
  if (!OpenResultRecords(from.resultFile, roomCount, &resultsAgain, err) ||
      !OpenRoomRecords(from.roomRecords, roomCount, first, &roomsAgain, err)) {
    return false;
  }
  for (long number = 1, k = 0;
       NextResultRecord(resultsAgain, &record, err) > 0; ++number) {
    if (number < first) continue;
    for (int r = 1; r <= roomCount; ++r) {
      NextRoomRecord(roomsAgain, &row, err);
      if (!SameAir(record.Room(kAirTemperature, r), row)) {
        *err = NotTheAirOfTheResults(from.roomRecords, k, r);
        return false;
      }
    }
    ++k;
  }
  // The elements' records are checked only when they take part in the report.
  if (!surfaces) return true;
  ElementRecordReader elements;
  ElementRecord side;
  long sides = 0;
  if (!OpenElementRecords(from.elementRecords, sideCount, first, &elements,
                          err)) {
    return false;
  }
  for (;;) {
    const int got = NextElementRecord(elements, &side, false, err);
    if (got < 0) return false;
    if (got == 0) break;
    ++sides;
  }
  // The sideCount test keeps a building with no element sides from taking a remainder by zero.
  if (sideCount > 0 && sides % sideCount != 0) {
    *err = ElementSidesLacking(from.elementRecords);
    return false;
  }
  return true;
}

// What the summaries and the page keep of the records, gathered in one
// pass over the three files in step.
struct Tallies {
  SummaryTally summary;
  PageTally page;
  MoistureTally moisture;
  // Counted per room field, across all four quantities checked in TallyRecords.
  long wideValues = 0;  // result-file fields of asterisks
};

bool TallyRecords(const RunParameters& run, const BuildingModel& model,
                  const InputSource& source, const RunRecordFiles& from,
                  bool surfaces, Tallies* t, std::string* err) {
  const int n = model.roomCount;
  const long first = FirstReportedRecord(run);
  // With no surfaces, sideCount is 0, so the element loops below do nothing.
  const int sideCount = surfaces ? ElementSideCount(model) : 0;
  ResultRecordReader results;
  RoomRecordReader rooms;
  ElementRecordReader elements;
  if (!OpenResultRecords(from.resultFile, n, &results, err) ||
      !OpenRoomRecords(from.roomRecords, n, first, &rooms, err) ||
      (surfaces && !OpenElementRecords(from.elementRecords, sideCount, first,
                                       &elements, err))) {
    return false;
  }
  BeginSummary(model, RoomNames(source.names, n), run.StepsPerHour,
               &t->summary);
  BeginPage(model, run.StepsPerHour, &t->page);
  BeginMoisture(sideCount, run.StepsPerHour, &t->moisture);
  const std::string mismatch =
      from.roomRecords + ": not the records of this result";
  ResultRecord record;
  // These rows are reused for every record and handed on as an array, room r at r - 1.
  std::vector<RoomRecord> roomRows(static_cast<std::size_t>(n));
  std::vector<ElementRecord> sideRows(static_cast<std::size_t>(sideCount));
  // The moisture summary takes the records the elements' records hold.
  bool sidesLeft = surfaces;
  long kept = 0;
  for (long number = 1;; ++number) {
    const int got = NextResultRecord(results, &record, err);
    if (got < 0) return false;
    if (got == 0) break;
    // Result records before `first` are read only to be skipped.
    if (number < first) continue;
    for (int r = 1; r <= n; ++r) {
      RoomRecord& row = roomRows[static_cast<std::size_t>(r - 1)];
      const int rowGot = NextRoomRecord(rooms, &row, err);
      if (rowGot < 0) return false;
      // A rooms' file that ends before the result file is a mismatch, not a read error.
      if (rowGot == 0) {
        *err = mismatch;
        return false;
      }
      if (!SameAir(record.Room(kAirTemperature, r), row)) {
        *err = NotTheAirOfTheResults(from.roomRecords, kept, r);
        return false;
      }
      // Every figure is made from the rooms' records' whole values; where
      // the result file could not hold one it has asterisks.
      for (const RoomQuantity q : {kAirTemperature, kRelativeHumidity,
                                   kSensibleLoad, kLatentLoad}) {
        // Counts the result fields that came back as NaN, which FinishSummary's caller reports as
        // the summary's wideValues.
        if (std::isnan(record.Room(q, r))) ++t->wideValues;
      }
    }
    AddToSummary(t->summary, record.time, roomRows.data());
    AddToPage(t->page, record.time, record.outdoor, roomRows.data());
    // The elements' file may end before the result file. If it ends at a record's first side, the
    // moisture tally stops taking records from then on. If it ends partway through a record, that
    // is an error.
    for (int s = 0; sidesLeft && s < sideCount; ++s) {
      const int sideGot = NextElementRecord(
          elements, &sideRows[static_cast<std::size_t>(s)], kept == 0, err);
      if (sideGot < 0) return false;
      if (sideGot == 0) {
        if (s > 0) {
          *err = ElementSidesLacking(from.elementRecords);
          return false;
        }
        sidesLeft = false;
      } else if (kept == 0) {
        NameSide(t->moisture, s, elements.element, elements.room);
      }
    }
    if (sidesLeft) {
      AddToMoisture(t->moisture, record.time, record.outdoor[0],
                    sideRows.data());
    }
    ++kept;
  }
  if (kept == 0) {
    *err = NoResultRecords(from.resultFile);
    return false;
  }
  RoomRecord extra;
  // The rooms' file must end exactly with the result file. A negative return has already set err.
  const int more = NextRoomRecord(rooms, &extra, err);
  if (more != 0) {
    if (more > 0) *err = mismatch;
    return false;
  }
  if (!sidesLeft) return true;
  // Element records beyond the result file's are read and checked.
  for (long rows = 0;; ++rows) {
    ElementRecord side;
    const int got = NextElementRecord(elements, &side, false, err);
    if (got < 0) return false;
    if (got > 0) continue;
    // rows counts only the rows read after the loop, whose records were all whole, so any
    // remainder means the last record is short.
    if (sideCount > 0 && rows % sideCount != 0) {
      *err = ElementSidesLacking(from.elementRecords);
      return false;
    }
    return true;
  }
}

// The records of the sides the page draws, read again from the elements'
// records: side i of `shown` at i. `records`: how many the file holds, as
// far as known.
bool ReadShownSides(const std::string& path, int sideCount, long first,
                    const std::vector<int>& shown, long records,
                    ElementRecordTable* table, std::string* err) {
  ElementRecordReader elements;
  if (!OpenElementRecords(path, sideCount, first, &elements, err)) {
    return false;
  }
  *table = ElementRecordTable{};
  // The table holds only the shown sides, so each of its records has shown.size() rows.
  table->sideCount = static_cast<int>(shown.size());
  table->rows.reserve(static_cast<std::size_t>(records) * shown.size());
  // place maps a side number to its position in `shown`, with -1 for a side that is not drawn.
  std::vector<int> place(static_cast<std::size_t>(sideCount), -1);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    place[static_cast<std::size_t>(shown[i])] = static_cast<int>(i);
  }
  std::vector<ElementRecord> record(shown.size());
  // Rows run through the sides in turn, so row % sideCount is the side. For example, with
  // sideCount 4 and shown {2, 0}, place is {1, -1, 0, -1}: row 5 (side 1) is skipped, and row 7
  // (side 3) appends side 2's row and then side 0's.
  for (long row = 0;; ++row) {
    const int s = static_cast<int>(row % sideCount);
    const int i = place[static_cast<std::size_t>(s)];
    const int got =
        i < 0 ? SkipElementRecord(elements)
              : NextElementRecord(elements,
                                  &record[static_cast<std::size_t>(i)], false,
                                  err);
    if (got < 0) return false;
    // A final record cut short is never appended, because rows are added only at the last side.
    if (got == 0) return true;
    if (s == sideCount - 1) {
      table->rows.insert(table->rows.end(), record.begin(), record.end());
    }
  }
}

}  // namespace

long FirstReportedRecord(const RunParameters& run) {
  // After a warm-up, record 1 is the warm-up's last record and is left out.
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
  // Surfaces take part only when an elements' path is given and the file exists.
  const bool surfaces = !from.elementRecords.empty() &&
                        std::filesystem::exists(from.elementRecords);
  Tallies tallies;
  if (!TallyRecords(run, model, source, from, surfaces, &tallies, err)) {
    // The fault named is the one a reader of each whole file meets first.
    std::string first;
    // When FirstFault finds no fault, err keeps the message TallyRecords gave.
    if (!FirstFault(from, model.roomCount, ElementSideCount(model),
                    FirstReportedRecord(run), surfaces, &first)) {
      *err = first;
    }
    return false;
  }
  RunSummary summary = FinishSummary(tallies.summary);
  summary.wideValues = tallies.wideValues;
  summary.humidityComputed = run.MoistureMode != 0;
  MoistureSummary moisture;
  std::string moistureSection;
  if (surfaces) {
    moisture = FinishMoisture(tallies.moisture);
    ElementRecordTable shown;
    const std::vector<int> sides = SidesShown(moisture);
    // The shown sides are read only when humidity was computed and there are sides to draw;
    // otherwise `shown` stays empty.
    if (moisture.humidityComputed && !sides.empty() &&
        !ReadShownSides(from.elementRecords, ElementSideCount(model),
                        FirstReportedRecord(run), sides,
                        tallies.page.records, &shown, err)) {
      return false;
    }
    moistureSection = MoistureSection(moisture, shown, run.StepsPerHour);
  }
  std::vector<LayerProfile> layers;
  // Layer records count only together with element records.
  const bool layered = surfaces && !from.layerRecords.empty() &&
                       std::filesystem::exists(from.layerRecords);
  if (layered &&
      !TallyLayerRecords(from.layerRecords, FirstReportedRecord(run),
                         run.StepsPerHour, &layers, err)) {
    return false;
  }
  // Each output is built completely in memory and then written with one WriteFileWhole call.
  const auto write = [&](const char* name, auto fill) {
    std::ostringstream out;
    fill(out);
    return WriteFileWhole(BesideResults(run, name), out.view(), err);
  };
  // The && chain stops at the first write that fails, leaving the later files unwritten and err
  // naming the one that failed.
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
           // The surfaces' section closes the page.
           WriteReportPage(summary, tallies.page, run.ComfortOccupant,
                           InputLines(run, source),
                           moistureSection +
                               (layered ? LayerSection(layers) : std::string()),
                           out);
         });
}

}  // namespace hamsim
