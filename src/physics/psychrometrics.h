#pragma once
// Moist-air and water-vapour properties on the chemical-potential scale.
//
// Moisture is driven by the chemical potential of water mu (kJ/kg) rather than
// by vapour pressure or humidity ratio; these functions convert between the
// two worlds and supply the slopes that turn capacities and conductances into
// potential-based coefficients. Shared conventions:
//   - temperature T is absolute, K (t = T - 273.15 where Celsius is needed);
//   - vapour pressures are mmHg unless a function says Pa (1 mmHg =
//     133.3333 Pa, 1 atm = 760 mmHg = 101325 Pa);
//   - the total pressure P of the moist air is the site's mean atmospheric
//     pressure in mmHg, passed by the caller (RunParameters::SitePressure);
//     kStandardPressure (common/units.h), one atmosphere, is the value at
//     sea level and the reference of DryAirDensity;
//   - relative humidity phi is a fraction (1.0 = saturated), humidity ratio x
//     is kg vapour per kg dry air unless g/kg is stated.
// Arithmetic is single precision; the saturation pressure and potential are
// formed in double (from tables of their formulas, made on first use) and
// rounded once, and LatentHeat and the two humidity-ratio conversions used
// by the time loop work in double. The functions are pure, check no inputs,
// and need phi > 0 wherever a potential is formed.

#include "common/units.h"

namespace hamsim {

/// Gas constant of water vapour, kJ/(kg K): the relative potential of air
/// at relative humidity phi is kVapourGasConstant T ln(phi).
inline constexpr double kVapourGasConstant = 0.4615;

// State at which set-up linearises the moisture properties of wall layers.
inline constexpr float kReferenceTemperature = 20.0f + kKelvinOffset;  // K
inline constexpr float kReferenceHumidity = 0.7f;

/// Saturation vapour pressure over water (T >= 273.15 K) or ice (Goff-Gratch), mmHg.
float SaturationVapourPressure(float T);

/// Chemical potential of water vapour at T and relative humidity phi, kJ/kg.
/// Only R_v T ln(phi) / 1000 depends on humidity.
float WaterChemicalPotential(float T, float phi);
/// WaterChemicalPotential(T, 1), the saturation potential.
float SaturationPotential(float T);

/// Saturated vapour at T: its pressure (mmHg) and chemical potential
/// (kJ/kg), as SaturationVapourPressure and SaturationPotential give them.
struct Saturated {
  float pressure;
  float potential;
};
Saturated SaturatedVapour(float T);

/// Slope of the saturation potential with temperature, kJ/(kg K).
double SaturationPotentialSlope(float T);

/// Moist air at one state at total pressure P (mmHg); with constant properties 1.2 kg/m3 and 0.24 kcal/(kg K).
struct MoistAir {
  float heatCapacity;  // volumetric, J/(m3 K)
  float density;       // kg/m3
};
MoistAir MoistAirProperties(bool constantProperties, float T, float phi, float P);
/// The same, where the saturation vapour pressure ps at T (mmHg) is known.
MoistAir MoistAirPropertiesAt(bool constantProperties, float T, float phi,
                              float P, float ps);

/// Density of dry air at T and a total pressure in mmHg, kg/m3.
float DryAirDensity(float T, float pressureMmHg);

/// Slope of absolute humidity with respect to mu, kg/m3 per kJ/kg, taken
/// over a window of width 0.1 in phi centred on phi clamped to [0.2, 1.0],
/// at total pressure P (mmHg): the window never reaches below
/// kDriestCapacityWindow.
float AirMoistureCapacity(float T, float phi, float P);
inline constexpr float kDriestCapacityWindow = 0.15f;
/// AirMoistureCapacity with ps = SaturationVapourPressure(T) already known.
float AirMoistureCapacityAt(float T, float phi, float P, float ps);
/// AirMoistureCapacity at 20 degC and phi = 0.5, the value used for air layers.
float AirMoistureCapacityAtDefaultState(float P);

/// f times the slope of humidity ratio x (kg/kg) with respect to mu, per kJ/kg,
/// over a window of width 0.2 centred on phi clamped to [0.15, 1.0], at total
/// pressure P (mmHg).
float HumidityRatioSlope(float T, float phi, float f, float P);

/// Slope of vapour pressure with respect to mu, Pa per kJ/kg, over
/// [phi - 0.05, phi + 0.05], moved to [0.1, 0.2] or [0.85, 0.95] near the ends.
float VapourPressureSlope(float T, float phi);

/// Moisture transfer coefficient on the potential scale belonging to a heat
/// transfer coefficient or cavity conductance alpha (W/(m2 K)), linearised at
/// the reference state (Lewis relation).
float MoistureTransferCoefficient(float alpha);

/// Absolute humidity (kg/m3) divided by mu (kJ/kg) at T, phi and total
/// pressure P (mmHg).
float AbsoluteHumidityPerPotential(float T, float phi, float P);

/// Kinematic viscosity of air, m2/s; polynomial fits for t <= 60 degC and above.
float AirKinematicViscosity(float T);
/// Thermal conductivity of air, W/(m K); polynomial fits for t <= 60 degC and above.
float AirThermalConductivity(float T);

/// Latent heat of vaporisation, kJ/kg.
double LatentHeat(float T);

/// Relative humidity of air with humidity ratio x (kg/kg) at T and total
/// pressure P (mmHg).
float RelativeHumidityFromRatio(double x, float T, float P);
/// Humidity ratio at relative humidity phi, T and total pressure P (mmHg), g/kg.
double HumidityRatioFromRelative(double phi, float T, float P);
/// Humidity ratio of air whose vapour pressure is pv (mmHg) at total
/// pressure P (mmHg), g/kg.
double HumidityRatioFromVapourPressure(double pv, float P);

}  // namespace hamsim
