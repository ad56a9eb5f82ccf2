#pragma once
// The solar steps of the time loop, for the whole building:
//  1. `StartSolarDay` once per simulated day, after the day's weather record
//     is read: the day's declination and equation of time.
//  2. `UpdateSolar` once per sub-step, after the outdoor state of the
//     sub-step is derived and before the rooms are solved: the sun's
//     position; for every room, the irradiance on the outer side of its
//     exterior entries (classifications 1, 4 and 6) and, for those with a
//     glazing construction, their direct-beam optics at this sub-step's
//     angle of incidence; then the sun its glazing transmits and where the
//     room absorbs it.
//  3. `ShiftSolar` at the end of the sub-step, after the rooms are solved:
//     the values the heat balance averages over two sub-steps become the
//     previous ones.
// Everything lives in the caller's `SolarState`; nothing is allocated.

#include "model/building_model.h"
#include "radiation/solar_state.h"
#include "model/calendar.h"
#include "model/run_parameters.h"
#include "model/outdoor_state.h"

namespace hamsim {

/// Sizes the tables the solar steps write to the building: a table of
/// entries per room, and the glazing's per-layer tables to the most layers
/// of its constructions, so that no sub-step allocates.
void SizeSolarState(const BuildingModel& model, SolarState& solar);

/// The day's sun from `run.Year` and the weather record's month and day.
void StartSolarDay(const RunParameters& run, const Clock& clock,
                   SolarState& solar);

/// The sun of the sub-step ending at `clock.time` and everything it leaves
/// at every room's entries. `run.Latitude` is in radians.
void UpdateSolar(const RunParameters& run, const BuildingModel& model,
                 const Clock& clock, const OutdoorState& outdoor,
                 SolarState& solar);

/// Current values into previous ones, for every room and entry.
void ShiftSolar(const BuildingModel& model, SolarState& solar);

}  // namespace hamsim
