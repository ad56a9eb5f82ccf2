#pragma once
// Set-up of the wall constructions for the heat and moisture balance: from
// the values the wall file holds, the half-cell coefficients of every layer,
// the surface moisture coefficients and the cavity conductances.
//
// With kappa the slope of vapour pressure with respect to the moisture
// potential at the reference state, for every record whose fixed part was
// read completely:
//   - surface moisture coefficients times 1000 kappa;
//   - half-cell heat capacity, conductance, moisture capacity and moisture
//     conductance of every counted layer with divisions (whole-cell
//     capacities for cavities, a closed cavity's halved); air layers and
//     cavities take the moisture capacity of air; a type-8 layer without
//     divisions is a pure moisture resistance;
//   - for a construction with a cavity, the face moisture conductances of
//     every layer from its face conductances, both held halved.
// A record cut short keeps its values as read and gets none of these.
// Then, for every construction, each counted cavity is completed: face
// emissivities of glazing cavities from the panes beside them, radiative
// coefficient and convective conductance at the reference temperature
// (never below the conduction of still air), moisture conductance; all held
// halved.
//
// Values are worked in double precision from the single-precision fields
// and stored rounded to single precision, in a fixed order.

#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// Derives the fields above for all constructions of `model` from the
/// values `ReadWallFile` left, using the run's `TimeStep`. Call once, after
/// a wall file was read without errors.
void PrepareConstructions(const RunParameters& run, BuildingModel& model);

}  // namespace hamsim
