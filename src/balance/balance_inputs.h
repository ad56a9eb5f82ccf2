#pragma once
// The room and schedule values the balance reads, prepared at start-up from
// the files as read: the contents of each room as heat and moisture storage,
// and the hourly schedules in the model's units.

#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// Contents heat capacity of rooms 1 to `roomCount` in J/(m3 K) from the
/// kJ/(m3 K) read, and their moisture capacity on the potential scale from
/// the contents moisture factor, at the reference state of the air.
void PrepareRoomContents(const RunParameters& run, BuildingModel& model);

/// The schedule of every room the schedule file gives a record for: set
/// points from degC to K, humidity set points from % to fractions, moisture
/// generation from an amount per hour to an amount per second. Rooms without
/// a record keep an all-zero schedule.
void PrepareSchedules(BuildingModel& model);

}  // namespace hamsim
