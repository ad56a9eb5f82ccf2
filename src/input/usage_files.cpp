/*
 * Reads the airflow and schedule files, both fixed-column text files, into the BuildingModel. For
 * the airflow file, ReadAirflowFile calls ReadAirflowRecord once per five-line record. The
 * record's lines are fetched with no required text, so an early end of file only marks the record
 * incomplete, and only complete records are stored and counted. ReadScheduleFile first reads the
 * header through ReadHeader, which does require its lines. It then builds each room's seven-line
 * record in a ScheduleRecord, and StoreSchedule writes it into the model only once the record is
 * whole. The set-point band check runs only when some month both heats and cools.
 */
#include "input/usage_files.h"

#include <cstdio>

namespace hamsim {

namespace {

// Accepts rooms from lowest up to roomCount. Receiving rooms and schedule rooms pass 1, and the
// source room passes 0 so that outdoor air is allowed. The message goes into *err only when the
// room fails.
bool RoomInRange(const InputFile& file, int first, int last, const char* field,
                 int room, int lowest, int roomCount, std::string* err) {
  if (room >= lowest && room <= roomCount) return true;
  *err = FieldError(file, first, last, {field},
                    "room " + std::to_string(room) +
                        " is not a room of the building (rooms " +
                        std::to_string(lowest) + " to " +
                        std::to_string(roomCount) + ")");
  return false;
}

// Twelve 7-column rates from column 26, for hours firstHour..firstHour+11.
bool ReadRates(const InputFile& file, int firstHour, AirflowRecord& record,
               std::string* err) {
  // Field i covers columns 26+7i to 32+7i, so i = 11 reads columns 103-109. Each field is stored
  // at hourlyAirflow[firstHour + i], which is 1-based by hour.
  for (int i = 0; i < 12; ++i) {
    const int first = 26 + 7 * i;
    const int hour = firstHour + i;
    // The 1 is the one implied decimal, so "   1205" reads as 120.5.
    if (!ReadReal(file, first, first + 6, 1, {"hourly airflow, hour", hour},
                  &record.hourlyAirflow[hour], err)) {
      return false;
    }
  }
  return true;
}

// Reads one 5-line record. Returns false at a file-layer error; *complete
// tells whether the file held the whole record.
bool ReadAirflowRecord(InputFile& file, int roomCount, AirflowRecord& record,
                       bool* complete, std::string* err) {
  *complete = false;
  // Each line is fetched with no required text and its message goes to this scratch string.
  // Running out of lines therefore ends the record quietly instead of failing the read.
  std::string endOfFile;
  if (!NextLine(file, "", &endOfFile)) return true;
  // The record's first line. The value checks place rate lines at fileLine+2 and fileLine+4 from
  // it.
  record.fileLine = file.lineNumber;
  if (!NextLine(file, "", &endOfFile)) return true;
  if (!ReadInt(file, 10, 12, {"receiving room"}, &record.toRoom, err) ||
      !ReadInt(file, 18, 20, {"source room"}, &record.fromRoom, err)) {
    return false;
  }
  // A room outside the building only matters when the record counts, that
  // is when the file holds the whole record.
  std::string roomProblem;
  // Only the first bad room is kept, because the && stops at the first failure. Neither fault is
  // reported until the whole record has been read.
  const bool roomsOk =
      RoomInRange(file, 10, 12, "receiving room", record.toRoom, 1, roomCount,
                  &roomProblem) &&
      RoomInRange(file, 18, 20, "source room", record.fromRoom, 0, roomCount,
                  &roomProblem);
  if (!NextLine(file, "", &endOfFile)) return true;
  if (!ReadRates(file, 1, record, err)) return false;
  // The fourth line is passed over unread. Only the fifth holds hours 13-24.
  if (!NextLine(file, "", &endOfFile) || !NextLine(file, "", &endOfFile)) {
    return true;
  }
  if (!ReadRates(file, 13, record, err)) return false;
  *complete = true;
  // Reached only for a complete record, so a bad room in a record cut short by the end of file
  // never fails the read.
  if (!roomsOk) *err = roomProblem;
  return roomsOk;
}

bool ReadHeader(InputFile& file, BuildingModel& model, std::string* err) {
  // Every header line is required, so an early end fails with a message that names the header.
  const char* required = "the 5-line header of the schedule file";
  if (!NextLine(file, required, err) || !NextLine(file, required, err)) {
    return false;
  }
  for (int month = 1; month <= 12; ++month) {
    // Month m uses columns 16+4(m-1) to 19+4(m-1). For example, month 2 uses columns 20-23.
    const int first = 16 + 4 * (month - 1);
    int& code = model.MonthOperationCode[month];
    if (!ReadInt(file, first, first + 3, {"operation code of month", month},
                 &code, err)) {
      return false;
    }
    if (code < 0 || code > 3) {
      *err = FieldError(file, first, first + 3,
                        {"operation code of month", month},
                        "must be 0 (none), 1 (heating), 2 (cooling) or 3 "
                        "(heating and cooling), found " +
                            std::to_string(code));
      return false;
    }
  }
  if (!NextLine(file, required, err) || !NextLine(file, required, err)) {
    return false;
  }
  for (int weekday = 1; weekday <= 7; ++weekday) {
    const int first = 16 + 4 * (weekday - 1);
    if (!ReadInt(file, first, first + 3, {"flag of weekday", weekday},
                 &model.WeekdayFlag[weekday], err)) {
      return false;
    }
  }
  return NextLine(file, required, err);
}

using HourlyRow = OneBased<float, kHoursPerDay>;

bool ReadHourlyReals(const InputFile& file, const char* field, HourlyRow& row,
                     std::string* err) {
  for (int hour = 1; hour <= kHoursPerDay; ++hour) {
    // Hour h uses columns 16+6(h-1) to 21+6(h-1). Hour 24 ends at column 159.
    const int first = 16 + 6 * (hour - 1);
    if (!ReadReal(file, first, first + 5, 1, {field, hour}, &row[hour], err)) {
      return false;
    }
  }
  return true;
}

// One 7-line room record, read whole before it is stored.
struct ScheduleRecord {
  int room = 0;
  // CheckScheduleValues places the gain and moisture lines as offsets from this line.
  int fileLine = 0;  // the operation line
  OneBased<int, kHoursPerDay> operationCode{};
  // Indexed 1 to 6 in the order of the file's lines, the same indices as kRowName.
  OneBased<HourlyRow, 6> rows{};  // the six real-valued lines
};

// Entry 0 is empty so that row numbers 1 to 6 index the table directly.
constexpr const char* kRowName[7] = {
    "", "heating set point, hour", "cooling set point, hour",
    "internal heat gain, hour", "heating humidity set point, hour",
    "cooling humidity set point, hour", "moisture generation, hour"};

bool ReadOperationLine(const InputFile& file, int roomCount,
                       ScheduleRecord& record, std::string* err) {
  record.fileLine = file.lineNumber;
  if (!ReadInt(file, 13, 15, {"room number"}, &record.room, err) ||
      !RoomInRange(file, 13, 15, "room number", record.room, 1, roomCount,
                   err)) {
    return false;
  }
  for (int hour = 1; hour <= kHoursPerDay; ++hour) {
    const int first = 16 + 6 * (hour - 1);
    int& code = record.operationCode[hour];
    if (!ReadInt(file, first, first + 5, {"operation code, hour", hour}, &code,
                 err)) {
      return false;
    }
    // An operation code outside 0 and 1 fails at its own columns. For example, a 2 in hour 10 is
    // reported at columns 70-75.
    if (code != 0 && code != 1) {
      *err = FieldError(file, first, first + 5, {"operation code, hour", hour},
                        "must be 0 (off) or 1 (conditioned), found " +
                            std::to_string(code));
      return false;
    }
  }
  return true;
}

// In a month that both heats and cools, a conditioned hour needs a band
// between its heating and its cooling set point. Checked on the cooling
// set-point line, the line just read.
bool SetPointsLeaveABand(const InputFile& file, const ScheduleRecord& record,
                         std::string* err) {
  for (int hour = 1; hour <= kHoursPerDay; ++hour) {
    const float heating = record.rows[1][hour];
    const float cooling = record.rows[2][hour];
    // Unconditioned hours are skipped. A heating set point equal to the cooling one also fails, so
    // the band must be wider than zero. For example, heating 27.0 with cooling 26.5 fails.
    if (record.operationCode[hour] != 1 || heating < cooling) continue;
    char problem[160];
    std::snprintf(problem, sizeof problem,
                  "room %d is conditioned in this hour of a month that heats "
                  "and cools, so its cooling set point (%.1f degC) must lie "
                  "above its heating set point (%.1f degC)",
                  record.room, static_cast<double>(cooling),
                  static_cast<double>(heating));
    // The fault is placed on the cooling field of the first failing hour.
    const int first = 16 + 6 * (hour - 1);
    *err = FieldError(file, first, first + 5, {"cooling set point, hour", hour},
                      problem);
    return false;
  }
  return true;
}

void StoreSchedule(const ScheduleRecord& record, BuildingModel& model) {
  // record.room has already passed RoomInRange, so the index lies within 1 to roomCount.
  auto& hours = model.schedules[record.room];
  for (int h = 1; h <= kHoursPerDay; ++h) {
    RoomSchedule& s = hours[h];
    s.operationCode = record.operationCode[h];
    s.heatingSetpointCelsius = record.rows[1][h];
    s.coolingSetpointCelsius = record.rows[2][h];
    s.internalHeatGain = record.rows[3][h];
    s.heatingHumiditySetpointPercent = record.rows[4][h];
    s.coolingHumiditySetpointPercent = record.rows[5][h];
    s.moistureGenerationPerHour = record.rows[6][h];
  }
  // A later record for the same room overwrites all of these values, so the last record wins.
  model.scheduleGiven[record.room] = true;
  model.scheduleFileLine[record.room] = record.fileLine;
}

}  // namespace

bool ReadAirflowFile(InputFile& file, BuildingModel& model, std::string* err) {
  // Reset first, so reading a file with no complete record leaves the count at 0 rather than at a
  // count from an earlier read.
  model.airflowRecordCount = 0;
  for (int q = 1;; ++q) {
    AirflowRecord record;
    bool complete = false;
    if (!ReadAirflowRecord(file, model.roomCount, record, &complete, err)) {
      return false;
    }
    // After a short record the file is exhausted, so the loop stops. That record is never stored.
    if (!complete) break;  // every later read meets the end as well
    model.airflows[q] = record;
    model.airflowRecordCount = q;
  }
  return true;
}

bool ReadScheduleFile(InputFile& file, BuildingModel& model, std::string* err) {
  if (!ReadHeader(file, model, err)) return false;
  // Set when any month has code 3. Only then must the set points leave a band.
  bool heatsAndCools = false;
  for (int month = 1; month <= 12; ++month) {
    heatsAndCools = heatsAndCools || model.MonthOperationCode[month] == 3;
  }
  std::string endOfFile;
  // At most roomCount records are read. Any lines after them are not looked at.
  for (int q = 1; q <= model.roomCount; ++q) {
    ScheduleRecord record;
    // An end of file between records is a success. Rooms without a record keep scheduleGiven
    // false.
    if (!NextLine(file, "", &endOfFile)) return true;
    if (!ReadOperationLine(file, model.roomCount, record, err)) return false;
    for (int row = 1; row <= 6; ++row) {
      // An end of file inside a record also succeeds, but the partly read record is dropped before
      // StoreSchedule.
      if (!NextLine(file, "", &endOfFile)) return true;
      if (!ReadHourlyReals(file, kRowName[row], record.rows[row], err)) {
        return false;
      }
      // Row 2 is the cooling set point, so both set points of the record are known at this point.
      if (row == 2 && heatsAndCools &&
          !SetPointsLeaveABand(file, record, err)) {
        return false;
      }
    }
    StoreSchedule(record, model);
  }
  return true;
}

}  // namespace hamsim
