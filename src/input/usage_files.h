#pragma once
// How the building is used: air flows into rooms (the airflow file) and the
// air-conditioning calendar with each room's hourly schedule (the schedule
// file). Both repeat every simulated day.
//
// Airflow file: records of 5 lines; line 2 names the receiving room (10-12)
// and the source room (18-20, 0 = outdoor air), lines 3 and 5 the hourly
// rates of hours 1-12 and 13-24 in m3/h (twelve 7-column fields from
// column 26, one implied decimal). Only complete records count, up to 500.
//
// Schedule file: a 5-line header with the month operation codes (line 2,
// twelve 4-column fields from 16) and the weekday flags (line 4, seven from
// 16), then one 7-line record per room: room number (13-15) and 24 hourly
// operation codes, then heating and cooling set points (degC), internal heat
// gain (W), heating and cooling humidity set points (%), moisture generation
// (per hour), each as 24 six-column fields from column 16.

#include <string>

#include "common/fixed_field.h"
#include "model/building_model.h"

namespace hamsim {

/// Fills the airflow records and `airflowRecordCount`. Rooms must lie within
/// the rooms of the element file.
bool ReadAirflowFile(InputFile& file, BuildingModel& model, std::string* err);

/// Fills the operation calendar and the rooms' hourly schedules as written
/// (set points in degC, humidity set points in %, moisture generation per
/// hour) and marks each room given in `scheduleGiven`. A room named twice
/// keeps its last record.
bool ReadScheduleFile(InputFile& file, BuildingModel& model, std::string* err);

}  // namespace hamsim
