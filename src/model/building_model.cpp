/*
 * Resets the model in place, decides a day's type from the holiday calendar or the weekday, and
 * copies each day-typed profile into the schedule and airflow tables used for that day.
 */
#include "model/building_model.h"

#include <cstddef>
#include <memory>

namespace hamsim {

// Rebuilt in place: a temporary of this size could overflow the stack.
void ResetBuildingModel(BuildingModel& model) {
  // Destroying first and then constructing in the same storage returns every field to its default
  // initializer.
  std::destroy_at(&model);
  std::construct_at(&model);
}

int DayTypeOf(const BuildingModel& model, int month, int day, int weekday) {
  // A date out of range skips the calendar lookup and falls through to the weekday rule.
  if (month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
      model.holiday[month][day] != 0) {
    return kHolidayType;
  }
  // For example, weekday 1 gives kSundayType, 7 gives kSaturdayType, and 2 to 6 give kWeekdayType.
  return weekday == 1 ? kSundayType : weekday == 7 ? kSaturdayType : kWeekdayType;
}

bool HasDayProfiles(const BuildingModel& model) {
  for (int r = 1; r <= model.scheduleProfiles.count(); ++r) {
    if (!model.scheduleProfiles[r].empty()) return true;
  }
  for (int q = 1; q <= model.airflowRecordCount; ++q) {
    if (!model.airflows[q].dayProfiles.empty()) return true;
  }
  return false;
}

void SelectDayProfiles(BuildingModel& model, int month, int dayType) {
  if (month < 1 || month > 12 || dayType < 1 || dayType > kDayTypes) return;
  for (int r = 1; r <= model.scheduleProfiles.count(); ++r) {
    const auto& profiles = model.scheduleProfiles[r];
    if (profiles.empty()) continue;
    const int p = model.scheduleProfile[r][month][dayType];
    // Profile numbers count from 1, so a choice of 2 copies profiles[1].
    model.schedules[r] = profiles[static_cast<std::size_t>(p - 1)];
  }
  for (int q = 1; q <= model.airflowRecordCount; ++q) {
    AirflowRecord& a = model.airflows[q];
    if (a.dayProfiles.empty()) continue;
    const int p = a.dayProfile[month][dayType];
    a.hourlyAirflow = a.dayProfiles[static_cast<std::size_t>(p - 1)];
  }
}

}  // namespace hamsim
