#pragma once
// The records of a finished run read back from its result file, for the
// summaries and the report page: every record's date and hour, the outdoor
// air and the five values of each room, as written (2 decimals). A value
// written as asterisks (too wide for its field) reads as NaN.

#include <array>
#include <string>
#include <vector>

#include "report/result_file_format.h"

namespace hamsim {

struct RecordTime {
  int month = 0, day = 0, hour = 0;
};

struct ResultRecords {
  int roomCount = 0;
  std::vector<RecordTime> time;                 // one per record
  std::vector<std::array<float, 3>> outdoor;    // degC, %, g/kg
  std::vector<float> rooms;  // kRoomQuantities * roomCount per record

  long count() const { return static_cast<long>(time.size()); }
  /// Quantity `q` of room `r` (1-based) in record `k` (0-based).
  float Room(long k, int q, int r) const {
    return rooms[Index(k, q, r)];
  }
  float& RoomValue(long k, int q, int r) { return rooms[Index(k, q, r)]; }
  std::size_t Index(long k, int q, int r) const {
    return static_cast<std::size_t>(k) * kRoomQuantities * roomCount +
           static_cast<std::size_t>(q) * roomCount + (r - 1);
  }
};

/// Reads the records of the result file `path` of a run with `roomCount`
/// rooms: every line up to the first empty one (where the summaries begin),
/// keeping those from record `firstRecord` (from 1) on. Fails with one line
/// naming the file and line when a record is not one.
bool ReadResultRecords(const std::string& path, int roomCount,
                       long firstRecord, ResultRecords* records,
                       std::string* err);

}  // namespace hamsim
