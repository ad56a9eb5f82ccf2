#include "report/result_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/csv_text.h"
#include "common/fixed_field.h"

namespace hamsim {

namespace {

// A real field of the result file; asterisks (a value too wide) read as NaN.
// The fields are written right-aligned with 2 decimals: such a field is
// read as the double of its digits, rounded to float. With no more than 6
// decimals that is the float strtof gives the text: a decimal of d decimals
// lies at least 1 / (10^d 2^25) of its size from a point halfway between
// floats, unless on one, far more than the double's error of 2^-53, so the
// two roundings meet the same float. Other forms go the general way.
bool ResultValue(const std::string& line, int first, int last, float* value) {
  const std::string_view text = FieldText(line, first, last);
  if (text.find('*') != std::string_view::npos) {
    *value = std::nanf("");
    return true;
  }
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin != std::string_view::npos) {
    const std::string_view digits = text.substr(begin);
    const std::size_t point = digits.find('.');
    double plain = 0;
    if ((point == std::string_view::npos || digits.size() - point <= 7) &&
        PlainCsvNumber(digits, &plain)) {
      *value = static_cast<float>(plain);
      return true;
    }
  }
  return ParseFixedReal(text, 0, value);
}

bool ParseRecord(const std::string& line, int roomCount, ResultRecord* out) {
  if (line.size() != RecordWidth(roomCount)) return false;
  RecordTime t;
  constexpr int w = kRecordTimeWidth;
  if (!ParseFixedInt(FieldText(line, 1, w), &t.month) ||
      !ParseFixedInt(FieldText(line, w + 1, 2 * w), &t.day) ||
      !ParseFixedInt(FieldText(line, 2 * w + 1, 3 * w), &t.hour)) {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int first = kRecordOutdoorColumn + kRecordOutdoorWidth * i;
    if (!ResultValue(line, first, first + kRecordOutdoorWidth - 1,
                     &out->outdoor[i])) {
      return false;
    }
  }
  out->rooms.resize(static_cast<std::size_t>(kRoomQuantities) * roomCount);
  for (int j = 0; j < kRoomQuantities * roomCount; ++j) {
    const int first = kRecordRoomColumn + kRecordRoomWidth * j;
    if (!ResultValue(line, first, first + kRecordRoomWidth - 1,
                     &out->rooms[j])) {
      return false;
    }
  }
  out->time = t;
  return true;
}

}  // namespace

bool OpenResultRecords(const std::string& path, int roomCount,
                       ResultRecordReader* reader, std::string* err) {
  reader->roomCount = roomCount;
  // A result file may be far larger than any input: no bound.
  return OpenInputFile(reader->file, path, err, UINTMAX_MAX);
}

int NextResultRecord(ResultRecordReader& reader, ResultRecord* record,
                     std::string* err) {
  InputFile& file = reader.file;
  if (!std::getline(*file.stream, file.line)) return 0;
  ++file.lineNumber;
  if (!file.line.empty() && file.line.back() == '\r') file.line.pop_back();
  if (file.line.empty()) return 0;
  if (!ParseRecord(file.line, reader.roomCount, record)) {
    *err = file.name + ", line " + std::to_string(file.lineNumber) +
           ": not a result record of " + std::to_string(reader.roomCount) +
           " rooms (28 + 50 x rooms columns)";
    return -1;
  }
  return 1;
}

std::string NoResultRecords(const std::string& path) {
  return path + ": no result records (did the run stop before the warm-up "
                "ended?)";
}

bool ReadResultRecords(const std::string& path, int roomCount,
                       long firstRecord, ResultRecords* records,
                       std::string* err) {
  ResultRecordReader reader;
  if (!OpenResultRecords(path, roomCount, &reader, err)) return false;
  *records = ResultRecords{};
  records->roomCount = roomCount;
  ResultRecord record;
  long number = 0;
  for (;;) {
    const int got = NextResultRecord(reader, &record, err);
    if (got < 0) return false;
    if (got == 0) break;
    // The records before the first one asked for are read, checked and left.
    if (++number < firstRecord) continue;
    records->time.push_back(record.time);
    records->outdoor.push_back(record.outdoor);
    records->rooms.insert(records->rooms.end(), record.rooms.begin(),
                          record.rooms.end());
  }
  if (records->time.empty()) {
    *err = NoResultRecords(path);
    return false;
  }
  return true;
}

}  // namespace hamsim
