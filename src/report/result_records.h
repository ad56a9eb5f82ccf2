#pragma once
// The records of a finished run read back from its result file, for the
// summaries and the report page: every record's date and hour, the outdoor
// air and the five values of each room, as written (2 decimals). A value
// written as asterisks (too wide for its field) reads as NaN.

#include <array>
#include <string>
#include <vector>

#include "common/fixed_field.h"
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

/// One record of the result file: its time, the outdoor air and the five
/// values of each room (`roomCount` of them, quantity by quantity).
struct ResultRecord {
  RecordTime time;
  std::array<float, 3> outdoor{};  // degC, %, g/kg
  std::vector<float> rooms;
  /// Quantity `q` of room `r` (1-based).
  float Room(int q, int r) const {
    return rooms[static_cast<std::size_t>(q) * (rooms.size() / kRoomQuantities) +
                 (r - 1)];
  }
};

/// The result file read one record at a time: a run's records stay on disk,
/// however many rooms and hours they hold.
struct ResultRecordReader {
  InputFile file;
  int roomCount = 0;
};

/// Opens the result file `path` of a run with `roomCount` rooms.
bool OpenResultRecords(const std::string& path, int roomCount,
                       ResultRecordReader* reader, std::string* err);

/// The next record into `record`: 1, or 0 at the end of the records (the
/// end of the file or the empty line where the summaries begin), or -1 with
/// one line naming the file and line when a record is not one.
int NextResultRecord(ResultRecordReader& reader, ResultRecord* record,
                     std::string* err);

/// Reads every record of the result file `path` of a run with `roomCount`
/// rooms, keeping those from record `firstRecord` (from 1) on. Fails as
/// `NextResultRecord` does, or when no record is kept.
bool ReadResultRecords(const std::string& path, int roomCount,
                       long firstRecord, ResultRecords* records,
                       std::string* err);

/// The message of a result file without records from `firstRecord` on.
std::string NoResultRecords(const std::string& path);

}  // namespace hamsim
