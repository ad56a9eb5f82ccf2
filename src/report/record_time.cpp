/*
 * Writes the record number as plain digits, then the clock's month, day, hour and sub-step, each
 * through AppendCsvField.
 */
#include "report/record_time.h"

#include <charconv>

#include "common/csv_text.h"

namespace hamsim {

void AppendRecordTime(std::string& out, long record, const Clock& clock) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, record).ptr);
  AppendCsvField(out, clock.recordMonth);
  AppendCsvField(out, clock.recordDay);
  AppendCsvField(out, clock.hour);
  AppendCsvField(out, clock.subStep);
}

}  // namespace hamsim
