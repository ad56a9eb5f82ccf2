#pragma once
// Convective conductances across the air cavities of layered constructions,
// W/(m2 K), from the air property fits of psychrometrics.h:
//   1. closed cavities (layer type 5): natural convection between two faces at
//      T1 and T2 across a gap of thickness d;
//   2. ventilated cavities (layer type 4): forced flow at velocity u along a
//      channel of hydraulic diameter 2 d.
// Both are evaluated once at set-up at the reference temperature and, unless
// the coefficients are fixed, again for every cavity in every room sweep.
// The results are whole conductances; the wall layer stores them halved.

namespace hamsim {

/// Conductivity of still air, W/(m K): the least a cavity conducts, however
/// little its air moves.
inline constexpr double kStillAirConductivity = 0.022;

/// Natural convection across a closed cavity of thickness d (m) between faces
/// at T1 and T2 (K). Zero when T1 == T2; no floor is applied here.
float ClosedCavityConvection(float thickness, float T1, float T2);

/// What a closed cavity of thickness d (m) passes between faces at T1 and T2
/// (K): natural convection, but never less than conduction through still
/// air, so that a gap between faces at nearly one temperature does not become
/// a perfect insulator.
float ClosedCavityConductance(float thickness, float T1, float T2);

/// Forced convection in a ventilated cavity of thickness d (m) with air at T
/// (K) flowing at velocity (m/s). The Nusselt number never falls below the
/// laminar 3.65, which is also the value for still air (velocity 0).
float VentilatedCavityConvection(float velocity, float thickness, float T);

}  // namespace hamsim
