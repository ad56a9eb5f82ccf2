#pragma once
// The columns that open a row of every records file (rooms', elements' and
// layers'): record, month, day, hour, step.

#include <string>

#include "model/calendar.h"

namespace hamsim {

/// Appends the record's number and its time, the cells separated by commas
/// and the last one not followed by one.
void AppendRecordTime(std::string& out, long record, const Clock& clock);

}  // namespace hamsim
