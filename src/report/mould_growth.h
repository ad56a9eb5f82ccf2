#pragma once
// Mould growth on a surface, by the Finnish (VTT) mould growth model as
// published by Hukka and Viitanen (1999), with the sensitivity classes and
// the decline of Ojanen et al. (2010).
//
// The mould index M runs from 0 (no growth) to 6 (heavy, tight cover). From
// the surface temperature T (degC) and relative humidity RH (%):
//  - growth needs 0 < T < 50 and RH >= RH_crit, where
//      RH_crit = max(-0.00267 T^3 + 0.160 T^2 - 3.13 T + 100, RH_min);
//  - then dM/dt = k1 k2 / (7 exp(-0.68 ln T - 13.9 ln RH + 66.02)) per day,
//    k1 the class's factor (one below M = 1, another from it on) and
//    k2 = max(1 - exp(2.3 (M - M_max)), 0) holding M under the ceiling
//      M_max = max(A + B x - C x^2, 0),  x = (RH_crit - RH) / (RH_crit - 100);
//  - otherwise M declines, counted from the start of the unfavourable
//    period: -0.032 per day in its first 6 hours, nothing from 6 to 24
//    hours, -0.016 per day after that, each times the finish's decline
//    factor C_mat (1 for a surface that loses mould as pine does; 0.5, 0.25
//    or 0.1 for surfaces that keep it); M never falls below 0.
// A relative humidity above 100 % (a surface the model takes above
// saturation) counts as 100 %.

namespace hamsim {

/// The sensitivity classes of the surface material (Ojanen et al. 2010).
enum MouldClass : int {
  kMouldVerySensitive = 1,
  kMouldSensitive,
  kMouldMediumResistant,
  kMouldResistant,
};

/// A class's constants.
struct MouldSensitivity {
  double k1Below1 = 0;  // k1 while M < 1
  double k1From1 = 0;   // k1 from M = 1 on
  double A = 0, B = 0, C = 0;  // the ceiling M_max
  double rhMin = 0;     // %, the lowest critical humidity
};

/// The constants of `cls` (one of MouldClass).
MouldSensitivity SensitivityOf(int cls);

/// RH_crit, %, at T degC.
double CriticalHumidity(double T, const MouldSensitivity& s);

/// Whether mould grows at T degC and RH %.
bool MouldGrows(double T, double RH, const MouldSensitivity& s);

/// The ceiling M_max at T degC and RH % (growth conditions).
double MouldCeiling(double T, double RH, const MouldSensitivity& s);

/// dM/dt, per day, at index M under growth conditions T degC and RH %.
double MouldGrowthRate(double M, double T, double RH,
                       const MouldSensitivity& s);

/// The state of one surface: its index and how long its conditions have
/// been unfavourable (hours; 0 while mould grows).
struct MouldState {
  double index = 0;
  double unfavourableHours = 0;
};

/// Moves `state` on by `hours` at T degC and RH %, for a finish of class
/// `s` and decline factor `decline`. Growth is integrated by the midpoint
/// rule, the decline exactly over its three phases.
void AdvanceMould(MouldState& state, double T, double RH, double hours,
                  const MouldSensitivity& s, double decline);

}  // namespace hamsim
