#pragma once
// The sun's share of a sub-step at one list entry of a room: what reaches
// the outer side of an exterior element, what its glazing absorbs layer by
// layer, and what the sun through the room's windows leaves absorbed at the
// entry's room side. Irradiances in W/m2. Each value that the heat balance
// averages over two sub-steps is kept with its value of the previous
// sub-step.

#include "model/building_model.h"

namespace hamsim {

struct EntrySolar {
  // Outer side of an exterior entry (classifications 1, 4 and 6).
  float cosIncidence = 0;                       // of the sun on the outer side
  float sunlitFraction = 0;                     // under a shading device
  float directSunlit = 0, directSunlitPrev = 0; // f * I_b
  float diffuse = 0, diffusePrev = 0;           // sky and ground reflected
  float total = 0, totalPrev = 0;               // diffuse + f * I_b
  // Glazing at this sub-step's angle of incidence, sun arriving on side 2.
  float directTransmittance = 0;
  OneBasedTable<float> directLayerFraction;  // sized at set-up
  // Room side: absorbed transmitted sun, each already halved.
  float AbsorbedSolarFlux = 0, AbsorbedSolarFluxPrev = 0;
  float AbsorbedDiffuseFlux = 0, AbsorbedDiffuseFluxPrev = 0;
};

/// The entries of one room, in list order.
using RoomSolar = OneBased<EntrySolar, kMaxRoomSurfaces>;

}  // namespace hamsim
