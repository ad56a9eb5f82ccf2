/*
 * Gives each construction its solar optics from the header values as read: absorptance kept, the
 * rest reflected, nothing transmitted. Glazing is then overwritten from its layer stack.
 */
#include "radiation/construction_optics.h"

#include "radiation/glazing_optics.h"

namespace hamsim {

void PrepareSolarOptics(BuildingModel& model) {
  GlazingOptics optics;
  for (int i = 1; i <= model.constructions.count(); ++i) {
    WallConstruction& c = model.constructions[i];
    c.solarAbsorptance = c.solarAbsorptanceRead;
    for (int s = 1; s <= kSides; ++s) {
      c.solarReflectance[s] = 1 - c.solarAbsorptance[s];
    }
    c.solarTransmittance = 0;
    // A glazing construction loses these opaque defaults to the stack's diffuse optics.
    if (c.kind != kGlazingKind) continue;
    if (c.layerCount == 1) {
      // A single pane is described by the header alone.
      c.layers[1].glazingDataA = c.solarAbsorptanceRead[1];
      c.layers[1].glazingDataB = c.solarAbsorptanceRead[2];
    }
    SetUpGlazingSolarFields(c, optics);
  }
}

}  // namespace hamsim
