#pragma once
// The sun's share of a sub-step for the whole building: the day's and the
// sub-step's sun, and per room and list entry its `EntrySolar` (what reaches
// the outer side of exterior elements, what their glazing absorbs layer by
// layer, and what the sun through a room's windows leaves absorbed at its
// surfaces). Filled by the steps of solar_update.h.

#include "model/building_model.h"
#include "radiation/entry_solar.h"
#include "radiation/glazing_optics.h"
#include "radiation/solar_position.h"
#include "radiation/transmitted_solar.h"

namespace hamsim {

/// Everything the sun leaves for the heat balance, with the work storage of
/// the solar steps so that a sub-step allocates nothing. Large: create it
/// once with the run, never on the stack.
struct SolarState {
  DailySun daily;   // declination and equation of time of the day
  SunPosition sun;  // of the sub-step; the azimuth survives the night
  OneBasedTable<RoomSolar> entry{};  // by room, sized at set-up
  // Work storage.
  GlazingOptics glazing;
  TransmittedSolarWork transmitted;
};

}  // namespace hamsim
