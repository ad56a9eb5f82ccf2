#pragma once
// The schedule values the balance reads, prepared at start-up from the file
// as read: the hourly schedules in the model's units.

#include "model/building_model.h"

namespace hamsim {

/// The schedule of every room the schedule file gives a record for: set
/// points from degC to K, humidity set points from % to fractions, moisture
/// generation from an amount per hour to an amount per second. Rooms without
/// a record keep an all-zero schedule.
void PrepareSchedules(BuildingModel& model);

}  // namespace hamsim
