#pragma once
// Set-up of the solar optics of the wall constructions from their header
// fields as read.
//
// Every construction: solar absorptance as read, reflectance 1 minus the
// absorptance of each side, transmittance 0. A glazing construction (kind 6)
// then takes all its solar fields from the diffuse optics of its stack
// (`SetUpGlazingSolarFields`); a single pane is described by the header
// alone, its two absorptance fields being the pane's absorptance and
// transmittance.

#include "model/building_model.h"

namespace hamsim {

/// Sets `solarAbsorptance`, `solarReflectance`, `solarTransmittance` and,
/// for glazing, `glazingLayerAbsorption` of every construction, and the
/// glazing data of a single pane. Call once, after a wall file was read
/// without errors.
void PrepareSolarOptics(BuildingModel& model);

}  // namespace hamsim
