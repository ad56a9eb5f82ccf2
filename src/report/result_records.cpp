#include "report/result_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/fixed_field.h"

namespace hamsim {

namespace {

// A real field of the result file; asterisks (a value too wide) read as NaN.
bool ResultValue(const std::string& line, int first, int last, float* value) {
  const std::string_view text = FieldText(line, first, last);
  if (text.find('*') != std::string_view::npos) {
    *value = std::nanf("");
    return true;
  }
  return ParseFixedReal(text, 0, value);
}

bool ParseRecord(const std::string& line, int roomCount, ResultRecords* out) {
  if (line.size() != RecordWidth(roomCount)) return false;
  RecordTime t;
  constexpr int w = kRecordTimeWidth;
  if (!ParseFixedInt(FieldText(line, 1, w), &t.month) ||
      !ParseFixedInt(FieldText(line, w + 1, 2 * w), &t.day) ||
      !ParseFixedInt(FieldText(line, 2 * w + 1, 3 * w), &t.hour)) {
    return false;
  }
  std::array<float, 3> outdoor{};
  for (int i = 0; i < 3; ++i) {
    const int first = kRecordOutdoorColumn + kRecordOutdoorWidth * i;
    if (!ResultValue(line, first, first + kRecordOutdoorWidth - 1,
                     &outdoor[i])) {
      return false;
    }
  }
  for (int j = 0; j < kRoomQuantities * roomCount; ++j) {
    float value;
    const int first = kRecordRoomColumn + kRecordRoomWidth * j;
    if (!ResultValue(line, first, first + kRecordRoomWidth - 1, &value)) {
      return false;
    }
    out->rooms.push_back(value);
  }
  out->time.push_back(t);
  out->outdoor.push_back(outdoor);
  return true;
}

}  // namespace

bool ReadResultRecords(const std::string& path, int roomCount,
                       long firstRecord, ResultRecords* records,
                       std::string* err) {
  InputFile file;
  // A result file may be far larger than any input: no bound.
  if (!OpenInputFile(file, path, err, UINTMAX_MAX)) return false;
  *records = ResultRecords{};
  records->roomCount = roomCount;
  while (std::getline(*file.stream, file.line)) {
    ++file.lineNumber;
    if (!file.line.empty() && file.line.back() == '\r') file.line.pop_back();
    if (file.line.empty()) break;
    if (!ParseRecord(file.line, roomCount, records)) {
      *err = path + ", line " + std::to_string(file.lineNumber) +
             ": not a result record of " + std::to_string(roomCount) +
             " rooms (28 + 50 x rooms columns)";
      return false;
    }
  }
  // The records before the first one asked for are read, checked and left.
  const std::size_t before =
      std::min(records->time.size(), static_cast<std::size_t>(firstRecord - 1));
  records->time.erase(records->time.begin(), records->time.begin() + before);
  records->outdoor.erase(records->outdoor.begin(),
                         records->outdoor.begin() + before);
  records->rooms.erase(
      records->rooms.begin(),
      records->rooms.begin() + before * kRoomQuantities * roomCount);
  if (records->time.empty()) {
    *err = path + ": no result records (did the run stop before the warm-up "
                  "ended?)";
    return false;
  }
  return true;
}

}  // namespace hamsim
