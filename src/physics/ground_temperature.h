#pragma once
// The ground under a floor on the ground: the undisturbed temperature of the
// soil at a depth, from the year's wave of the outdoor air, and the steady
// U-value of a slab on the ground with the heat lost through its edges.

#include "model/outdoor_state.h"

namespace hamsim {

inline constexpr double kDaysPerYear = 365.0;

/// The first harmonic of a year of daily mean temperatures, `daily[0]` the
/// mean of 1 January (taken at its middle, t = 0.5 day) to `daily[364]`.
AnnualWave FitAnnualWave(const double* daily);

/// Periodic conduction in a semi-infinite solid whose surface follows the
/// wave: at depth z (m) and day t from the start of 1 January,
///   T(z, t) = Tm + A exp(-z/d) cos(w (t - peakDay) - z/d),
/// w = 2 pi / 365 days, d = sqrt(2 alpha / w) the damping depth of a soil of
/// diffusivity alpha (m2/s).
double GroundTemperature(const AnnualWave& wave, double depth,
                         double diffusivity, double day);

/// The damping depth d of the year's wave, m.
double DampingDepth(double diffusivity);

/// The surface resistances the slab's U takes, m2 K/W: inside (heat flowing
/// down) and outside.
inline constexpr double kGroundFloorInsideResistance = 0.17;
inline constexpr double kGroundFloorOutsideResistance = 0.04;

/// The equivalent thickness of a slab on the ground, m: d_t = w + lambda
/// (Rsi + Rf + Rse), with w the walls' thickness at the edge (m), lambda
/// the soil's conductivity (W/(m K)) and Rf the slab's resistance (m2 K/W).
double SlabEquivalentThickness(double wallThickness, double soilConductivity,
                               double slabResistance);

/// The steady U-value (W/(m2 K)) of a slab on the ground of characteristic
/// dimension B' = A / (0.5 P) (m, P the exposed perimeter) and equivalent
/// thickness d_t: 2 lambda / (pi B' + d_t) ln(pi B' / d_t + 1) when
/// d_t < B' (an uninsulated or moderately insulated slab), else
/// lambda / (0.457 B' + d_t).
double SlabOnGroundU(double soilConductivity, double characteristic,
                     double equivalentThickness);

}  // namespace hamsim
