/*
 * Writes and reads back the rooms' per-sub-step CSV. The run appends a fixed header and then one
 * row per record and room. The reader splits each row, parses its numbers and checks that it is
 * the row expected next. GroupOf sorts a room's elements into the five convection columns. The
 * reader keeps the stream, the line number and the run's shape between calls, so OpenRoomRecords
 * must come first, and NextRoomRecord is then called until it returns 0 or -1. Because a row's
 * expected record and room follow only from its line number, rows must come in record order, with
 * rooms 1..roomCount in each record.
 */
#include "report/room_record_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/csv_text.h"
#include "report/record_time.h"
#include "common/fixed_format.h"
#include "common/units.h"

namespace hamsim {

// The first test that matches wins. A window is always kWindows, and an element between rooms is
// always kInterior, whatever its face. An adiabatic element counts as floor only on face 5; on any
// other face it falls to kInterior. An exterior element on face 6 is roof, on face 5 floor, and on
// any other face exterior wall.
ElementGroup GroupOf(const RoomSurface& entry) {
  const int cls = entry.classification;
  if (cls == kWindow) return kWindows;
  if (IsBetweenRooms(cls)) return kInterior;
  const bool outdoors = IsExterior(cls);
  if (entry.face == 5 && (outdoors || cls == kAdiabaticElement)) return kFloor;
  if (!outdoors) return kInterior;
  return entry.face == 6 ? kRoof : kExteriorWalls;
}

namespace {

// A text field (see common/csv_text.h).
void TextField(std::string& out, const std::string& text) {
  out += ',';
  out += CsvText(text);
}

}  // namespace

void AppendRoomRecordHeader(std::string& out) {
  out +=
      "record,month,day,hour,step,room,room_name,"
      "air_temperature_C,relative_humidity_pct,sensible_load_W,latent_load_W,"
      "conditioned,heating_setpoint_C,cooling_setpoint_C,"
      "pmv,ppd_pct,mean_radiant_temperature_C,operative_temperature_C";
  // The group columns sit between the comfort columns and the air-stream columns; the reader's
  // Column enum assumes this position.
  for (const char* column : kGroupColumn) {
    out += ',';
    out += column;
  }
  out +=
      ",outdoor_air_W,other_room_air_W,internal_gain_to_air_W,"
      "stored_heat_change_W,radiant_gain_to_surfaces_W,"
      "solar_absorbed_at_surfaces_W\n";
}

void AppendRoomRecordRow(std::string& out, long record, const Clock& clock,
                         int r, const std::string& name,
                         const RoomRecord& room) {
  AppendRecordTime(out, record, clock);
  AppendCsvField(out, static_cast<long>(r));
  TextField(out, name);
  AppendCsvField(out, room.air, 2);
  // An empty cell here is read back by ParseRow as NaN.
  if (std::isnan(room.relativeHumidity)) {
    out += ',';  // not computed
  } else {
    AppendCsvField(out, room.relativeHumidity, 2);
  }
  AppendCsvField(out, room.sensibleLoad, 2);
  AppendCsvField(out, room.latentLoad, 2);
  AppendCsvField(out, room.conditioned ? 1L : 0L);
  // Each set point keeps its cell even when unused; the reader sets heats and cools from whether
  // the cell is empty.
  out += ',';
  if (room.heats) AppendCsvFixed(out, room.heatingSetpoint, 2);
  out += ',';
  if (room.cools) AppendCsvFixed(out, room.coolingSetpoint, 2);
  if (room.comfortKnown) {
    AppendCsvField(out, room.pmv, 3);
    AppendCsvField(out, room.ppd, 2);
    AppendCsvField(out, room.meanRadiant, 2);
    AppendCsvField(out, room.operative, 2);
  } else {
    // Four empty cells keep the row's columns aligned; ParseRow takes an empty PMV cell as comfort
    // not known.
    out += ",,,,";
  }
  for (double convection : room.convection) AppendCsvField(out, convection, 2);
  AppendCsvField(out, room.outdoorAir, 2);
  AppendCsvField(out, room.otherRoomAir, 2);
  AppendCsvField(out, room.internalGain, 2);
  AppendCsvField(out, room.storedChange, 2);
  AppendCsvField(out, room.radiantGain, 2);
  AppendCsvField(out, room.solarAbsorbed, 2);
  out += '\n';
}

// Reading the file back.

namespace {

// Columns of the file, in order.
enum Column : int {
  // These indices follow the written header: kFirstGroupColumn is 18 and, with five groups,
  // kColumns is 29. This list must change in step with the header.
  kRecordColumn = 0, kMonthColumn, kDayColumn, kHourColumn, kStepColumn,
  kRoomColumn, kNameColumn, kAirColumn, kHumidityColumn, kSensibleColumn,
  kLatentColumn, kConditionedColumn, kHeatingColumn, kCoolingColumn,
  kPmvColumn, kPpdColumn, kRadiantColumn, kOperativeColumn,
  kFirstGroupColumn,
  kOutdoorAirColumn = kFirstGroupColumn + kElementGroups,
  kOtherRoomColumn, kGainColumn, kStoredColumn, kRadiantGainColumn,
  kSolarColumn, kColumns
};

// The cells of a row. A row is split at its commas into views of the
// line; one with quotes (a room's name holding a comma or a quote) the
// careful way.
struct RowCells {
  std::vector<std::string> quoted;
  std::string_view at[kColumns];
  int count = 0;
};

void SplitRow(const std::string& line, RowCells& cells) {
  // The count returned lets ParseRow reject a row that has too few or too many cells.
  cells.count = SplitCsvRow(line, cells.quoted, cells.at, kColumns);
}

bool Number(std::string_view text, double* value) {
  // The plain parse works on the view; a string copy is made only when it fails.
  return PlainCsvNumber(text, value) || CsvNumber(std::string(text), value);
}

bool ParseRow(const RowCells& cells, long record, int room, RoomRecord* out) {
  // Every cell but the name must parse as a number. The optional cells may be empty, and an empty
  // one leaves its value at 0.
  if (cells.count != kColumns) return false;
  const std::string_view* f = cells.at;
  double v[kColumns] = {};
  for (int c = 0; c < kColumns; ++c) {
    if (c == kNameColumn) continue;
    const bool optional = c == kHumidityColumn || c == kHeatingColumn ||
                          c == kCoolingColumn ||
                          (c >= kPmvColumn && c <= kOperativeColumn);
    if (optional && f[c].empty()) continue;
    if (!Number(f[c], &v[c])) return false;
  }
  // The row must carry the expected record and room, so a missing, repeated or reordered row fails
  // here instead of shifting every later room.
  if (v[kRecordColumn] != record || v[kRoomColumn] != room) return false;
  out->air = static_cast<float>(v[kAirColumn]);
  out->relativeHumidity = f[kHumidityColumn].empty()
                              ? std::nanf("")
                              : static_cast<float>(v[kHumidityColumn]);
  out->sensibleLoad = static_cast<float>(v[kSensibleColumn]);
  out->latentLoad = static_cast<float>(v[kLatentColumn]);
  out->conditioned = v[kConditionedColumn] != 0;
  out->heats = !f[kHeatingColumn].empty();
  out->cools = !f[kCoolingColumn].empty();
  out->heatingSetpoint = static_cast<float>(v[kHeatingColumn]);
  out->coolingSetpoint = static_cast<float>(v[kCoolingColumn]);
  out->comfortKnown = !f[kPmvColumn].empty();
  out->pmv = static_cast<float>(v[kPmvColumn]);
  out->ppd = static_cast<float>(v[kPpdColumn]);
  out->meanRadiant = static_cast<float>(v[kRadiantColumn]);
  out->operative = static_cast<float>(v[kOperativeColumn]);
  for (int g = 0; g < kElementGroups; ++g) {
    out->convection[g] = v[kFirstGroupColumn + g];
  }
  out->outdoorAir = v[kOutdoorAirColumn];
  out->otherRoomAir = v[kOtherRoomColumn];
  out->internalGain = v[kGainColumn];
  out->storedChange = v[kStoredColumn];
  out->radiantGain = v[kRadiantGainColumn];
  out->solarAbsorbed = v[kSolarColumn];
  return true;
}

}  // namespace

bool OpenRoomRecords(const std::string& path, int roomCount, long firstRecord,
                     RoomRecordReader* reader, std::string* err) {
  reader->in.open(path, std::ios::binary);
  if (!reader->in) {
    *err = path + ": cannot read the rooms' records (hamsim run writes them "
                  "beside the result file)";
    return false;
  }
  // The room count is checked before any row is read because NextRoomRecord divides by it.
  if (roomCount < 1) {
    *err = path + ": a run without rooms has no rooms' records";
    return false;
  }
  reader->path = path;
  reader->roomCount = roomCount;
  reader->firstRecord = firstRecord;
  reader->lineNumber = 0;
  std::string header;
  AppendRoomRecordHeader(header);
  // getline strips the '\n' from the line it reads, so the built header drops its own '\n' before
  // the comparison.
  header.pop_back();
  // An empty file has no header and no rows: it ends at once.
  if (!std::getline(reader->in, reader->line)) return true;
  reader->lineNumber = 1;
  std::string& line = reader->line;
  // Dropping a trailing '\r' lets files with Windows line ends compare and parse the same.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line != header) {
    *err = path + ", line 1: not the header of the rooms' records";
    return false;
  }
  return true;
}

int NextRoomRecord(RoomRecordReader& reader, RoomRecord* row,
                   std::string* err) {
  std::string& line = reader.line;
  if (!std::getline(reader.in, line)) return 0;
  const long lineNumber = ++reader.lineNumber;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const long index = lineNumber - 2;
  const long number = index / reader.roomCount + reader.firstRecord;
  const long room = index % reader.roomCount + 1;
  RowCells cells;
  SplitRow(line, cells);
  *row = RoomRecord{};
  if (!ParseRow(cells, number, static_cast<int>(room), row)) {
    *err = reader.path + ", line " + std::to_string(lineNumber) +
           ": not the row of record " + std::to_string(number) + ", room " +
           std::to_string(room);
    return -1;
  }
  return 1;
}

std::string RoomsLacking(const std::string& path) {
  return path + ": the last record lacks rooms";
}

bool ReadRoomRecords(const std::string& path, int roomCount, long firstRecord,
                     RoomRecordTable* table, std::string* err) {
  RoomRecordReader reader;
  if (!OpenRoomRecords(path, roomCount, firstRecord, &reader, err)) {
    return false;
  }
  *table = RoomRecordTable{};
  table->roomCount = roomCount;
  RoomRecord row;
  for (;;) {
    const int got = NextRoomRecord(reader, &row, err);
    if (got < 0) return false;
    if (got == 0) break;
    table->rows.push_back(row);
  }
  // A file with no rows passes. Otherwise the last record must hold every room: 7 rows for 3 rooms
  // leave record 3 with only one room, and the read fails.
  if (table->rows.size() % roomCount != 0) {
    *err = RoomsLacking(path);
    return false;
  }
  return true;
}

}  // namespace hamsim
