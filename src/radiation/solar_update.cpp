/*
 * Computes the sun's share of each sub-step for every room: StartSolarDay stores the day's sun,
 * and UpdateSolar then positions the sun, fills the outer irradiance and direct glazing optics of
 * exterior entries, and passes them to TransmittedSolar. SizeSolarState must run first, since the
 * steps only write into tables it sized. ShiftSolar copies current values into previous ones after
 * the rooms are solved.
 */
#include "radiation/solar_update.h"

#include <algorithm>

#include "radiation/anisotropic_sky.h"
#include "radiation/exterior_irradiance.h"
#include "radiation/glazing_optics.h"
#include "radiation/transmitted_solar.h"

namespace hamsim {

namespace {

}  // namespace

void StartSolarDay(const RunParameters& run, const Clock& clock,
                   SolarState& solar) {
  solar.daily = DailySolar(run.Year, clock.recordMonth, clock.recordDay);
}

void UpdateSolar(const RunParameters& run, const BuildingModel& model,
                 const Clock& clock, const OutdoorState& outdoor,
                 SolarState& solar) {
  UpdateSunPosition(clock.time, run.Latitude, run.Longitude, solar.daily,
                    solar.sun);
  // Extraterrestrial irradiance is the solar constant scaled by the day's sun-distance factor.
  const SkyRadiation sky{
      outdoor.DirectNormalRadiation, outdoor.DiffuseSkyRadiation,
      run.GroundAbsorptance, run.SkyModel,
      static_cast<float>(kSolarConstant) * solar.daily.sunDistanceFactor};
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    RoomSolar& entries = solar.entry[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      const RoomSurface& s = room.surfaces[j];
      // Entries that are not exterior are skipped and keep whatever they already held.
      if (!IsExterior(s.classification)) continue;
      EntrySolar& out = entries[j];
      ExteriorIrradiance(model, r, j, solar.sun, sky, out);
      const WallConstruction& c = model.constructions[s.construction];
      if (s.construction == 0 || c.kind != kGlazingKind) continue;
      // The shared glazing work storage is overwritten for each window, so its results are copied
      // out at once.
      EvaluateGlazing(c, SolarMode::kDirect, out.cosIncidence, 2, solar.glazing);
      out.directTransmittance = solar.glazing.transmittance;
      out.directLayerFraction = solar.glazing.LayerAbsorbedFraction;
    }
    // This must follow the entry loop, because it reads each window's directTransmittance and
    // directSunlit.
    TransmittedSolar(model, r, solar.sun, run.BuildingAxisAzimuth, entries,
                     solar.transmitted);
  }
}

void SizeSolarState(const BuildingModel& model, SolarState& solar) {
  int layers = 0;
  for (int k = 1; k <= model.constructions.count(); ++k) {
    layers = std::max(layers, model.constructions[k].layers.count());
  }
  SizeGlazingOptics(layers, solar.glazing);
  solar.entry.resize(model.roomCount);
  for (int r = 1; r <= model.roomCount; ++r) {
    // The per-layer table is sized here so that copying glazing fractions during a sub-step fits.
    for (EntrySolar& e : solar.entry[r]) e.directLayerFraction.resize(layers);
  }
}

void ShiftSolar(const BuildingModel& model, SolarState& solar) {
  for (int r = 1; r <= model.roomCount; ++r) {
    for (int j = 1; j <= model.rooms[r].elementCount; ++j) {
      EntrySolar& e = solar.entry[r][j];
      e.directSunlitPrev = e.directSunlit;
      e.diffusePrev = e.diffuse;
      e.totalPrev = e.total;
      // The absorbed fluxes are shifted as well, because TransmittedSolar zeroes and rebuilds them
      // on the next sub-step.
      e.AbsorbedSolarFluxPrev = e.AbsorbedSolarFlux;
      e.AbsorbedDiffuseFluxPrev = e.AbsorbedDiffuseFlux;
    }
  }
}

}  // namespace hamsim
