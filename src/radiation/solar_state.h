#pragma once
// The sun's share of a sub-step, per room and list entry: what reaches the
// outer side of exterior elements, what their glazing absorbs layer by
// layer, and what the sun through a room's windows leaves absorbed at its
// surfaces. Irradiances in W/m2. Each value that the heat balance averages
// over two sub-steps is kept with its value of the previous sub-step.

#include "model/building_model.h"

namespace hamsim {

struct EntrySolar {
  // Outer side of an exterior entry (classifications 1, 4 and 6).
  float sunlitFraction = 0;                     // under a shading device
  float directSunlit = 0, directSunlitPrev = 0; // f * I_b
  float diffuse = 0, diffusePrev = 0;           // sky and ground reflected
  float total = 0, totalPrev = 0;               // diffuse + f * I_b
  // Glazing at this sub-step's angle of incidence, sun arriving on side 2.
  float directTransmittance = 0;
  OneBased<float, kMaxLayers> directLayerFraction{};
  // Room side: absorbed transmitted sun, each already halved.
  float AbsorbedSolarFlux = 0, AbsorbedSolarFluxPrev = 0;
  float AbsorbedDiffuseFlux = 0, AbsorbedDiffuseFluxPrev = 0;
};

struct SolarState {
  // Daily quantities.
  float declination = 0;    // rad
  float equationOfTime = 0; // rad of hour angle
  // Sun of the sub-step.
  float altitude = 0;  // rad
  float azimuth = 0;   // rad from south, positive toward west
  OneBased<OneBased<EntrySolar, kMaxRoomSurfaces>, kMaxRooms> entry{};
};

}  // namespace hamsim
