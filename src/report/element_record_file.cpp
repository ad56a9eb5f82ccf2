#include "report/element_record_file.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/csv_text.h"

namespace hamsim {

namespace {

void Field(std::string& out, double value, int decimals) {
  out += ',';
  AppendCsvFixed(out, value, decimals);
}

void Field(std::string& out, long value) {
  char text[24];
  std::snprintf(text, sizeof text, ",%ld", value);
  out += text;
}

// Columns of the file, in order.
enum Column : int {
  kRecordColumn = 0, kMonthColumn, kDayColumn, kHourColumn, kStepColumn,
  kElementColumn, kRoomColumn, kSurfaceColumn, kHumidityColumn,
  kVapourColumn, kDewPointColumn, kCondensationColumn, kFactorColumn,
  kMouldColumn, kFromAirColumn, kColumns
};

}  // namespace

void AppendElementRecordHeader(std::string& out) {
  out +=
      "record,month,day,hour,step,element,room,surface_temperature_C,"
      "surface_relative_humidity_pct,vapour_pressure_Pa,room_dew_point_C,"
      "condensation_g_per_m2h,f_rsi,mould_index,rh_from_room_air\n";
}

void AppendElementRecordRow(std::string& out, long record, const Clock& clock,
                            const std::string& element,
                            const std::string& room, const ElementRecord& e) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", record);
  out += text;
  Field(out, clock.recordMonth);
  Field(out, clock.recordDay);
  Field(out, clock.hour);
  Field(out, clock.subStep);
  out += ',';
  out += CsvText(element);
  out += ',';
  out += CsvText(room);
  Field(out, e.surfaceTemperature, 2);
  if (e.humidityKnown) {
    Field(out, e.relativeHumidity, 2);
    Field(out, e.vapourPressure, 1);
    Field(out, e.roomDewPoint, 2);
    Field(out, e.condensation, 3);
  } else {
    out += ",,,,";
  }
  out += ',';
  if (e.hasTemperatureFactor) AppendCsvFixed(out, e.temperatureFactor, 3);
  out += ',';
  if (e.humidityKnown) AppendCsvFixed(out, e.mouldIndex, 3);
  Field(out, e.fromRoomAir ? 1L : 0L);
  out += '\n';
}

namespace {

bool ParseRow(const std::vector<std::string>& f, long record,
              ElementRecord* out, Clock* clock) {
  if (static_cast<int>(f.size()) != kColumns) return false;
  double v[kColumns] = {};
  for (int c = 0; c < kColumns; ++c) {
    if (c == kElementColumn || c == kRoomColumn) continue;
    const bool optional = c == kFactorColumn ||
                          (c >= kHumidityColumn && c <= kCondensationColumn) ||
                          c == kMouldColumn;
    if (optional && f[c].empty()) continue;
    if (!CsvNumber(f[c], &v[c])) return false;
  }
  if (v[kRecordColumn] != record) return false;
  clock->recordMonth = static_cast<int>(v[kMonthColumn]);
  clock->recordDay = static_cast<int>(v[kDayColumn]);
  clock->hour = static_cast<int>(v[kHourColumn]);
  clock->subStep = static_cast<int>(v[kStepColumn]);
  out->surfaceTemperature = static_cast<float>(v[kSurfaceColumn]);
  out->humidityKnown = !f[kHumidityColumn].empty();
  out->relativeHumidity = static_cast<float>(v[kHumidityColumn]);
  out->vapourPressure = static_cast<float>(v[kVapourColumn]);
  out->roomDewPoint = static_cast<float>(v[kDewPointColumn]);
  out->condensation = static_cast<float>(v[kCondensationColumn]);
  out->hasTemperatureFactor = !f[kFactorColumn].empty();
  out->temperatureFactor = static_cast<float>(v[kFactorColumn]);
  out->mouldIndex = static_cast<float>(v[kMouldColumn]);
  out->fromRoomAir = v[kFromAirColumn] != 0;
  return true;
}

}  // namespace

bool ReadElementRecords(const std::string& path, int sideCount,
                        long firstRecord, ElementRecordTable* table,
                        std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path + ": cannot read the elements' records (hamsim run writes "
                  "them beside the result file)";
    return false;
  }
  *table = ElementRecordTable{};
  table->sideCount = sideCount;
  std::string header;
  AppendElementRecordHeader(header);
  header.pop_back();
  std::string line;
  std::vector<std::string> fields;
  long lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1) {
      if (line != header) {
        *err = path + ", line 1: not the header of the elements' records";
        return false;
      }
      continue;
    }
    const long row = lineNumber - 2;
    const long number = sideCount > 0 ? row / sideCount + firstRecord : 0;
    SplitCsvLine(line, fields);
    ElementRecord record;
    Clock clock;
    if (sideCount < 1 || !ParseRow(fields, number, &record, &clock)) {
      *err = path + ", line " + std::to_string(lineNumber) +
             ": not a row of record " + std::to_string(number);
      return false;
    }
    if (row < sideCount) {
      table->elements.push_back(fields[kElementColumn]);
      table->rooms.push_back(fields[kRoomColumn]);
    }
    if (row % sideCount == 0) table->clocks.push_back(clock);
    table->rows.push_back(record);
  }
  if (sideCount > 0 && table->rows.size() % sideCount != 0) {
    *err = path + ": the last record lacks element sides";
    return false;
  }
  return true;
}

}  // namespace hamsim
