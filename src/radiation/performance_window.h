#pragma once
// A window given by its performance (U-value and solar heat gain coefficient
// as product data sheets state them) turned into an equivalent glazing
// construction that the conduction and glazing optics already handle.
//
// The equivalent, layers from the room (side 1) to outdoors (side 2):
//   one pane:   clear glass pane, film
//   two panes:  clear glass pane, still-air gap, clear glass pane, film
// Resistances: with the standard films of a vertical window (inside 0.13,
// outside 0.04 m2 K/W) the layers make up 1/U - 0.17. One pane is given the
// whole of it through its conductivity; two panes are glass of 1 W/(m K)
// and the gap takes the rest through its conductivity.
// Optics: the panes are clear glass from the glass tables (3 mm, or 2.5 mm
// where 3 mm panes cannot transmit enough), so the angular dependence is
// that of one or two clear panes. The film, which has no cells and hands
// what it absorbs to the pane beside it, scales the whole down: it
// transmits tau_f and splits what it does not transmit as reflectance 2/3,
// absorptance 1/3. tau_f is solved so that the SHGC at normal incidence,
// transmittance plus each layer's absorbed fraction times the fraction of
// it that flows to the room, is the stated one.
//
// The number of panes follows the angular profile: "single clear" one,
// "double clear" two; by default two below a U of 4.5 W/(m2 K) and one from
// there on, or one where two clear panes cannot transmit enough.

#include <string>
#include <vector>

#include "input/window_performance.h"
#include "model/building_model.h"

namespace hamsim {

/// Standard surface resistances of a vertical window, m2 K/W.
inline constexpr double kStandardInsideResistance = 0.13;
inline constexpr double kStandardOutsideResistance = 0.04;

/// Thermal transmittance, W/(m2 K), of glazing construction `c` between the
/// standard films, from the resistances of its layers (thickness over
/// conductivity; layers without cells add none).
double StandardThermalTransmittance(const WallConstruction& c);

/// Solar heat gain coefficient of glazing construction `c` at normal
/// incidence from outdoors with the standard films: the direct-beam optics
/// of the run, each layer's absorbed fraction counted with the share of it
/// that flows to the room (its cells' mean distance from outdoors in
/// resistance over the whole resistance).
double NormalSolarHeatGain(const WallConstruction& c);

/// What set-up chose for a window by performance.
struct EquivalentGlazing {
  int panes = 0;
  float paneThickness = 0;     // m
  float filmTransmittance = 0;
  float filmAbsorptance = 0;
  double uValue = 0;           // achieved, W/(m2 K)
  double shgc = 0;             // achieved at normal incidence
};

/// Fills construction `c` with the equivalent of `w` (its values as a
/// reader would leave them). Returns false with `reason` (what the stated
/// values allow) and `at` (the stated value the reason is about) when no
/// equivalent gives them.
bool BuildEquivalentGlazing(const WindowPerformance& w, WallConstruction& c,
                            EquivalentGlazing* built, std::string* reason,
                            const SourcePlace** at, double* value);

/// Builds every window by performance of a building file into `model`.
/// On a refusal: false, with one line in `err`:
///   "<file>:<line>:<column>: <key path> = <value>: <reason>".
bool BuildPerformanceWindows(const std::vector<WindowPerformance>& windows,
                             const std::string& fileName, BuildingModel& model,
                             std::string* err);

}  // namespace hamsim
