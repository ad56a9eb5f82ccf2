#pragma once
// What each room reports for the rooms' records ("rooms-hourly.csv") once
// a sub-step has been solved: comfort and the heat balance of its air, read
// off the room's network (the file's format is in report/room_record_file.h).

#include "balance/room_balance.h"
#include "comfort/comfort.h"
#include "model/building_model.h"
#include "model/calendar.h"
#include "report/room_record_file.h"

namespace hamsim {

/// What room `r` reports for the sub-step that has just been solved and
/// post-processed.
/// `moisture`: whether the run computes the moisture of the air (its
/// humidity is "not computed", NaN, otherwise).
RoomRecord GatherRoomRecord(const BuildingModel& model, const Clock& clock,
                            int r, const RoomNetwork& net,
                            const RoomLayout& layout, const RoomComfort& comfort,
                            bool moisture);

}  // namespace hamsim
