#pragma once
// Heat and moisture transfer coefficients at surfaces and across cavities,
// W/(m2 K). The correlations are written in kcal/(m2 h K) and divided by
// 0.8598. Each is either fixed for the run (the control file's coefficients)
// or evaluated in every sweep from the latest node temperatures (K).

#include "model/run_parameters.h"

namespace hamsim {

/// Natural convection at a room-side surface on box face 1-6 at Ts facing
/// air at Ta; the control file's inside coefficient when that is non-zero.
float InteriorConvection(const RunParameters& run, int face, float Ts,
                         float Ta);

/// The box face on which the room beyond an element between two rooms sees
/// it, when the element lies on `face` of this room: a floor seen from below
/// is a ceiling (5 and 6 swap), and so do opposite walls (1 and 3, 2 and 4).
inline int FaceSeenFromBeyond(int face) {
  switch (face) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 1;
    case 4: return 2;
    case 5: return 6;
    case 6: return 5;
    default: return face;
  }
}

/// Wind-driven convection at an exterior surface: wind speed (m/s), wind
/// direction in compass codes (22.5 degrees each), tilt and azimuth
/// (radians, azimuth from south toward west).
float ExteriorConvection(const RunParameters& run, float windSpeed,
                         float windDirectionCode, float tilt, float azimuth);

/// Effective temperature of the sky (K) from the outdoor air temperature To
/// (K) and the nocturnal radiation RN (W/m2), the net long-wave loss of a
/// horizontal black surface at To: sigma Tsky^4 = sigma To^4 - RN. A loss
/// beyond what a black surface at To emits gives 0 K.
float SkyTemperature(float To, double nocturnalRadiation);

/// Long-wave exchange between an exterior surface of emissivity e at Ts and
/// a black surrounding (sky or ground) at Tx, linearised: 4 e sigma Tm^3 with
/// Tm = (Ts + Tx) / 2, per m2 of the surface and per unit view factor.
float OutsideRadiativeCoefficient(float emissivity, float Ts, float Tx);

/// Long-wave coefficient between room surfaces i (emissivity e_i) and j.
/// (Formed for every pair of a room's surfaces in every sweep: inline.)
inline float InteriorRadiativeCoefficient(const RunParameters& run,
                                          float emissivity, float Ti,
                                          float Tj) {
  if (run.FixedCoefficientFlag) return run.InsideRadiativeCoefficient;
  const float tm = (Ti + Tj) / 2.0f;
  return 2.268e-07f * emissivity * tm * tm * tm;
}

/// Radiation across a cavity between faces of emissivities e1 and e2 at Tn
/// and Tm, already halved as the balance uses it.
float CavityRadiativeCoefficient(float e1, float e2, float Tn, float Tm);

/// Buoyancy-driven air velocity (m/s) in a ventilated cavity of thickness d
/// (m) and height dz (m) whose air is at Tc while outdoor air is at To.
double CavityFlowVelocity(float Tc, float To, float d, float dz);

/// Heat carried by outdoor air through a cavity, already halved: outdoor
/// volumetric heat capacity (J/(m3 K)), velocity (m/s), thickness and
/// height (m).
float CavityVentilationConductance(float outdoorHeatCapacity, float velocity,
                                   float d, float dz);

/// Moisture transfer at a surface: the transfer coefficient a in series with
/// a surface finish q (q >= 1 impermeable, q = 0 no finish).
float SurfaceMoistureCoefficient(float a, float q);

}  // namespace hamsim
