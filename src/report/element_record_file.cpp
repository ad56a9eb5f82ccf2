/*
 * Writes and reads back the per-side CSV of surface conditions. The writer appends a header and
 * then one row per record and side. The reader pulls the file through a block buffer one line at a
 * time, splits each line into cells and checks each row against the record number its position
 * implies. OpenElementRecords must come first, because it fills the reader and consumes the
 * header; NextElementRecord or SkipElementRecord then advance it, and ReadElementRecords runs that
 * loop to load the whole table. The reader's buffer, read offset and line count are the state they
 * share.
 */
#include "report/element_record_file.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <algorithm>

#include "common/csv_text.h"
#include "report/record_time.h"

namespace hamsim {

namespace {

// Columns of the file, in order.
enum Column : int {
  // kColumns counts the cells, 15 of them, and sizes the view array; ParseRow rejects a row with
  // any other count.
  kRecordColumn = 0, kMonthColumn, kDayColumn, kHourColumn, kStepColumn,
  kElementColumn, kRoomColumn, kSurfaceColumn, kHumidityColumn,
  kVapourColumn, kDewPointColumn, kCondensationColumn, kFactorColumn,
  kMouldColumn, kFromAirColumn, kColumns
};

}  // namespace

// OpenElementRecords compares the first line against this same text, minus its line end, so
// renaming a column here also changes which files the reader accepts.
void AppendElementRecordHeader(std::string& out) {
  out +=
      "record,month,day,hour,step,element,room,surface_temperature_C,"
      "surface_relative_humidity_pct,vapour_pressure_Pa,room_dew_point_C,"
      "condensation_g_per_m2h,f_rsi,mould_index,rh_from_room_air\n";
}

void AppendElementRecordRow(std::string& out, long record, const Clock& clock,
                            std::string_view elementCell,
                            std::string_view roomCell, const ElementRecord& e) {
  AppendRecordTime(out, record, clock);
  out += ',';
  out += elementCell;
  out += ',';
  out += roomCell;
  // AppendCsvField puts its own separator before the value, which is why no comma follows the room
  // cell; AppendCsvFixed does not, so its cells get explicit commas.
  AppendCsvField(out, e.surfaceTemperature, 2);
  if (e.humidityKnown) {
    AppendCsvField(out, e.relativeHumidity, 2);
    AppendCsvField(out, e.vapourPressure, 1);
    AppendCsvField(out, e.roomDewPoint, 2);
    AppendCsvField(out, e.condensation, 3);
  } else {
    // Four empty cells stand for humidity, vapour pressure, dew point and condensation, which
    // keeps f_Rsi and the later cells in their columns.
    out += ",,,,";
  }
  out += ',';
  if (e.hasTemperatureFactor) AppendCsvFixed(out, e.temperatureFactor, 3);
  out += ',';
  if (e.humidityKnown) AppendCsvFixed(out, e.mouldIndex, 3);
  AppendCsvField(out, e.fromRoomAir ? 1L : 0L);
  out += '\n';
}

namespace {

// The cells of a row, unquoted; a year of a house is some hundred thousand
// rows, so the cells are views into the line where no quote is met.
struct Cells {
  std::vector<std::string> quoted;  // the cells of a line with quotes
  std::string_view at[kColumns];
  int count = 0;
};

void SplitRow(std::string_view line, Cells& cells) {
  cells.count = SplitCsvRow(line, cells.quoted, cells.at, kColumns);
}

// A number as the file writes it (`PlainCsvNumber`); other forms go to
// from_chars.
bool Number(std::string_view text, double* value) {
  // The plain form is tried first; an empty cell fails rather than reading as zero, and from_chars
  // must consume the whole cell, so text like "1.5x" is rejected.
  if (PlainCsvNumber(text, value)) return true;
  if (text.empty()) return false;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

// The row's record number and the values the summaries use: humidity,
// condensation, f_Rsi, the mould index and where the humidity came from.
bool ParseRow(const Cells& cells, long record, ElementRecord* out) {
  // Only the cells the summaries use are parsed; surface temperature, vapour pressure and dew
  // point keep what `out` already holds, which NextElementRecord resets to zero.
  if (cells.count != kColumns) return false;
  const std::string_view* f = cells.at;
  double number = 0, humidity = 0, condensation = 0, factor = 0, mould = 0,
         fromAir = 0;
  // An empty humidity cell marks a run without moisture; condensation and mould are then not read
  // at all.
  out->humidityKnown = !f[kHumidityColumn].empty();
  out->hasTemperatureFactor = !f[kFactorColumn].empty();
  // The record cell must equal the number the row's position implies, so a missing or extra row
  // shows as a mismatch at the first shifted row.
  if (!Number(f[kRecordColumn], &number) || number != record ||
      (out->humidityKnown &&
       (!Number(f[kHumidityColumn], &humidity) ||
        !Number(f[kCondensationColumn], &condensation) ||
        !Number(f[kMouldColumn], &mould))) ||
      (out->hasTemperatureFactor && !Number(f[kFactorColumn], &factor)) ||
      !Number(f[kFromAirColumn], &fromAir)) {
    return false;
  }
  out->relativeHumidity = static_cast<float>(humidity);
  out->condensation = static_cast<float>(condensation);
  out->temperatureFactor = static_cast<float>(factor);
  out->mouldIndex = static_cast<float>(mould);
  out->fromRoomAir = fromAir != 0;
  return true;
}

}  // namespace

namespace {

// Rows are read in blocks of this many bytes.
constexpr std::size_t kBlockBytes = 1 << 18;

// The next line of the file, without its line end; false at the end.
bool NextLine(ElementRecordReader& reader, std::string_view* line) {
  // The returned view points into the buffer and stays valid only until the next call, which may
  // erase or reallocate it.
  std::string& buffer = reader.buffer;
  for (;;) {
    const std::size_t end = buffer.find('\n', reader.at);
    if (end != std::string::npos) {
      *line = std::string_view(buffer.data() + reader.at, end - reader.at);
      reader.at = end + 1;
      break;
    }
    // No whole line left: keep the part of one and read on.
    buffer.erase(0, reader.at);
    reader.at = 0;
    const std::size_t kept = buffer.size();
    buffer.resize(kept + kBlockBytes);
    reader.in.read(buffer.data() + kept, kBlockBytes);
    buffer.resize(kept + static_cast<std::size_t>(reader.in.gcount()));
    // Nothing more was read, so a leftover without a line end is the last line; moving `at` past
    // it makes the following call return false.
    if (buffer.size() == kept) {
      if (kept == 0) return false;
      *line = std::string_view(buffer);  // the last line, without its end
      reader.at = kept;
      break;
    }
  }
  ++reader.lineNumber;
  // A CRLF line end loses its carriage return here, so such files still match the header.
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  return true;
}

}  // namespace

bool OpenElementRecords(const std::string& path, int sideCount,
                        long firstRecord, ElementRecordReader* reader,
                        std::string* err) {
  reader->in.open(path, std::ios::binary);
  if (!reader->in) {
    *err = path + ": cannot read the elements' records (hamsim run writes "
                  "them beside the result file)";
    return false;
  }
  reader->path = path;
  reader->sideCount = sideCount;
  reader->firstRecord = firstRecord;
  reader->lineNumber = 0;
  reader->buffer.clear();
  reader->buffer.reserve(kBlockBytes + 4096);
  reader->at = 0;
  std::string header;
  AppendElementRecordHeader(header);
  // The header text ends in a line end that NextLine never returns, so that line end is dropped
  // before the comparison.
  header.pop_back();
  std::string_view line;
  if (!NextLine(*reader, &line)) {
    // An empty file: no rows.
    if (!reader->in.bad()) return true;
    *err = path + ": cannot read the elements' records";
    return false;
  }
  if (line != header) {
    *err = path + ", line 1: not the header of the elements' records";
    return false;
  }
  return true;
}

int NextElementRecord(ElementRecordReader& reader, ElementRecord* row,
                      bool names, std::string* err) {
  std::string_view line;
  if (!NextLine(reader, &line)) {
    if (!reader.in.bad()) return 0;
    *err = reader.path + ": cannot read the elements' records";
    return -1;
  }
  const long index = reader.lineNumber - 2;
  const int sideCount = reader.sideCount;
  const long number = sideCount > 0 ? index / sideCount + reader.firstRecord : 0;
  Cells fields;
  SplitRow(line, fields);
  *row = ElementRecord{};
  // With fewer than one side, no row can be placed in a record, so every row fails.
  if (sideCount < 1 || !ParseRow(fields, number, row)) {
    *err = reader.path + ", line " + std::to_string(reader.lineNumber) +
           ": not a row of record " + std::to_string(number);
    return -1;
  }
  if (names) {
    // The names are copied because the cells are views into a buffer that the next read replaces.
    reader.element.assign(fields.at[kElementColumn]);
    reader.room.assign(fields.at[kRoomColumn]);
  }
  return 1;
}

int SkipElementRecord(ElementRecordReader& reader) {
  std::string_view line;
  // The line still counts toward lineNumber, so the record number of the next parsed row stays in
  // step.
  return NextLine(reader, &line) ? 1 : 0;
}

std::string ElementSidesLacking(const std::string& path) {
  return path + ": the last record lacks element sides";
}

bool ReadElementRecords(const std::string& path, int sideCount,
                        long firstRecord, ElementRecordTable* table,
                        std::string* err) {
  ElementRecordReader reader;
  if (!OpenElementRecords(path, sideCount, firstRecord, &reader, err)) {
    return false;
  }
  *table = ElementRecordTable{};
  table->sideCount = sideCount;
  ElementRecord row;
  for (long index = 0;; ++index) {
    // Names are kept only from the first record's rows, one per side; later records repeat them.
    const bool first = index < sideCount;
    const int got = NextElementRecord(reader, &row, first, err);
    if (got < 0) return false;
    if (got == 0) break;
    if (first) {
      table->elements.push_back(reader.element);
      table->rooms.push_back(reader.room);
    }
    table->rows.push_back(row);
  }
  // For example, 4 sides and 10 rows leave 2 rows of a third record, so the last record lacks
  // sides.
  if (sideCount > 0 && table->rows.size() % sideCount != 0) {
    *err = ElementSidesLacking(path);
    return false;
  }
  return true;
}

}  // namespace hamsim
