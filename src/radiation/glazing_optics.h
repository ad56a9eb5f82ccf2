#pragma once
// Solar optics of a glazing construction (kind 6): a stack of glass panes,
// gas gaps and thin layers through which short-wave radiation passes with
// multiple reflections between the layers.
//
// Three steps, each filling the caller's `GlazingOptics`:
//  1. `LayerOptics` gives every layer its transmittance, absorptance and
//     reflectance, either for diffuse radiation or for the direct beam at a
//     given cos(incidence angle). A layer acts the same from either side.
//  2. `CombineLayers` solves the multiple reflections of the whole stack for
//     radiation arriving on side 1 (on layer 1) or side 2 (on the last
//     layer): the system transmittance and reflectance and the fraction
//     absorbed by each optical layer.
//  3. `ShareAbsorbed` turns the absorbed fractions into fractions per
//     construction layer position (`LayerAbsorbedFraction`), handing the
//     share of each thin layer (types 7 and 8) to a neighbouring pane.
//
// All fractions are of the radiation arriving on the chosen side, so per
// side: transmittance + reflectance + sum of LayerAbsorbedFraction = 1.
// Nothing here keeps state between calls, nor allocates once the tables of
// `GlazingOptics` are sized (`SizeGlazingOptics`); a solar step can run the
// three steps per window and sub-step with one `GlazingOptics` it owns.

#include "model/building_model.h"

namespace hamsim {

/// Short-wave properties of one layer (fractions of the incident radiation).
struct LayerSolarProperties {
  float transmittance = 0;
  float absorptance = 0;
  float reflectance = 0;
};

/// Diffuse radiation (angle-independent tables) or the direct beam.
enum class SolarMode { kDiffuse, kDirect };

/// Work and results of the optics of one construction and side.
struct GlazingOptics {
  /// Layers evaluated: the construction's layer count. The tables hold at
  /// least as many slots (`SizeGlazingOptics`), the ones beyond left 0.
  int layerCount = 0;
  /// From `LayerOptics`, by construction layer position.
  OneBasedTable<LayerSolarProperties> layer;

  /// From `CombineLayers`: the optical layers in the order the radiation
  /// meets them, their construction positions and absorbed fractions.
  int stackCount = 0;
  OneBasedTable<int> stackPosition;
  OneBasedTable<float> stackAbsorbed;
  float transmittance = 0;  // leaving behind the last layer
  float reflectance = 0;    // leaving in front of the first layer

  /// From `ShareAbsorbed`: fraction absorbed per construction layer
  /// position; 0 for gas layers, thin layers and positions beyond the count.
  OneBasedTable<float> LayerAbsorbedFraction;

  /// Scratch of `CombineLayers`: absorbed fractions of the stack built so
  /// far for radiation arriving from behind it.
  OneBasedTable<float> backAbsorbed;
};

/// Makes the tables hold at least `layers` slots. Sized at set-up to the
/// most layers of the building's constructions, the steps below write
/// without allocating; sized smaller, the first step grows them.
void SizeGlazingOptics(int layers, GlazingOptics& optics);

/// Properties of every layer of `construction`. `cosIncidence` is used only
/// in the direct mode. Gas layers (types 2 to 5) get all zeros; other layers
/// take their glazing data, except a glass pane (type 6) whose
/// `glazingDataA` is 0, which takes its values from its thickness.
void LayerOptics(const WallConstruction& construction, SolarMode mode,
                 float cosIncidence, GlazingOptics& optics);

/// Properties of a glass pane of `thicknessM` metres from the glass tables,
/// interpolated between the tabulated thicknesses (and clamped to the
/// thinnest and thickest). A pane whose absorptance or transmittance comes
/// out as 0 or less gets all zeros.
LayerSolarProperties GlassPaneOptics(float thicknessM, SolarMode mode,
                                     float cosIncidence);

/// Exact multiple-reflection solution of the stack for radiation arriving on
/// `side` (1 or 2), from the layer properties `LayerOptics` left in
/// `optics`. Gas layers and layers with all three properties 0 take no part.
void CombineLayers(const WallConstruction& construction, int side,
                   GlazingOptics& optics);

/// Fractions absorbed per construction layer position for `side`, from the
/// results of `CombineLayers` for the same side. The share of a thin layer
/// (type 7 or 8) goes to the pane or ordinary layer that follows it in the
/// order of the side, across other thin layers only; when none follows, to
/// the one before it; when neither exists it stays with the thin layer.
void ShareAbsorbed(const WallConstruction& construction, int side,
                   GlazingOptics& optics);

/// The three steps in order for one side. The direct beam on a window in a
/// sub-step: `EvaluateGlazing(c, SolarMode::kDirect, cosTheta, 2, optics)`
/// gives its transmittance and `LayerAbsorbedFraction` for the outdoor side.
void EvaluateGlazing(const WallConstruction& construction, SolarMode mode,
                     float cosIncidence, int side, GlazingOptics& optics);

/// Set-up of a glazing construction from its diffuse optics:
/// `solarReflectance`, `solarAbsorptance` of both sides, `solarTransmittance`
/// (side 2) and `glazingLayerAbsorption` of both sides.
void SetUpGlazingSolarFields(WallConstruction& construction,
                             GlazingOptics& optics);

}  // namespace hamsim
