#include "physics/psychrometrics.h"

#include <algorithm>
#include <cmath>

namespace hamsim {
namespace {

constexpr float kVapourGasConstantJ = 1000 * kVapourGasConstant;  // J/(kg K)
constexpr float kPotentialOffset = 6442430.0f; // J/kg
constexpr float kPaPerMmHg = 133.3333f;
constexpr float kStandardAtmosphere = 101325.0f;  // Pa
constexpr float kMolarMassRatio = 0.622f;
constexpr float kKcalPerHourToWatt = 0.8598f;  // kcal/h per W

float Pow10(float x) { return std::pow(10.0f, x); }

// Humidity ratio, kg/kg, at vapour pressure pv and total pressure P (mmHg).
float HumidityRatio(float pv, float P) {
  return kMolarMassRatio * pv / (P - pv);
}

// The parts of the chemical potential at T that do not depend on the
// humidity, from the saturation vapour pressure ps (mmHg) at T: formed once,
// they give the potential at any phi with the same arithmetic as a whole
// evaluation.
struct PotentialAtTemperature {
  float gas = 0;           // R_v T, J/kg
  float logSaturation = 0; // ln of ps in atmospheres
  float sensible = 0;      // cp_v ((T - 273.15) - T ln(T / 273.15)), J/kg
  float offset = 0;        // R_v (T - 273.15), J/kg

  PotentialAtTemperature(float T, float ps) {
    const float psAtm = ps * kPaPerMmHg / kStandardAtmosphere;
    gas = kVapourGasConstantJ * T;
    logSaturation = std::log(psAtm);
    sensible = VapourSpecificHeat(T) *
               ((T - kKelvinOffset) - T * std::log(T / kKelvinOffset));
    offset = kVapourGasConstantJ * (T - kKelvinOffset);
  }

  float At(float phi) const {  // kJ/kg
    return (gas * (logSaturation + std::log(phi)) + sensible +
            kPotentialOffset + offset) /
           1000.0f;
  }
  // At(1), whose ln(phi) is 0.
  float Saturated() const {
    return (gas * logSaturation + sensible + kPotentialOffset + offset) /
           1000.0f;
  }
};

// Difference quotient dq/dmu over the humidity window [lo, hi] at T, whose
// saturation vapour pressure is ps.
template <typename Quantity>
float SlopeOverWindow(float T, float ps, float lo, float hi, Quantity quantity) {
  const PotentialAtTemperature potential(T, ps);
  const float muLo = potential.At(lo);
  const float muHi = potential.At(hi);
  return (quantity(hi) - quantity(lo)) / (muHi - muLo);
}

// a4 t^4 + ((a3 t + a2) t + a1) t + a0, the form of the air property fits.
struct QuarticFit {
  float a4, a3, a2, a1, a0;
  float operator()(float t) const {
    const float t2 = t * t;
    return a4 * (t2 * t2) + ((a3 * t + a2) * t + a1) * t + a0;
  }
};

constexpr float kFitSwitchCelsius = 60.0f;
constexpr QuarticFit kViscosityLow{1.0757318e-19f, 2.0833257e-12f,
                                   2.0816682e-17f, 8.9166676e-08f, 1.38e-05f};
constexpr QuarticFit kViscosityHigh{-2.4451937e-15f, 2.3767698e-12f,
                                    -1.0760004e-11f, 8.9234057e-08f, 1.38e-05f};
// kcal/(m h K)
constexpr QuarticFit kConductivityLow{5.2083494e-11f, -4.1666834e-09f,
                                      -2.0833006e-08f, 7.1666676e-05f, 0.0207f};
constexpr QuarticFit kConductivityHigh{-2.1496086e-12f, 2.3412983e-09f,
                                       -2.5945954e-07f, 7.4269876e-05f, 0.0207f};

}  // namespace

float SaturationVapourPressure(float T) {
  float logAtm;
  if (T < kKelvinOffset) {  // over ice
    const float r = kKelvinOffset / T;
    logAtm = -9.09718f * (r - 1.0f) - 3.566541f * std::log10(r) +
             0.876793f * (1.0f - 1.0f / r) - 2.21988f;
  } else {  // over water
    const float r = 373.16f / T;
    logAtm = -7.90298f * (r - 1.0f) + 5.02808f * std::log10(r) -
             1.3816e-07f * (Pow10(11.344f * (1.0f - 1.0f / r)) - 1.0f) +
             0.0081328f * (Pow10(-3.49149f * (r - 1.0f)) - 1.0f);
  }
  return kStandardPressure * Pow10(logAtm);
}

float VapourSpecificHeat(float T) {
  return (30.36f + 0.009615f * T + 1.18e-06f * (T * T)) / 0.018016f;
}

float WaterChemicalPotential(float T, float phi) {
  return WaterChemicalPotentialAt(T, phi, SaturationVapourPressure(T));
}

float WaterChemicalPotentialAt(float T, float phi, float ps) {
  return PotentialAtTemperature(T, ps).At(phi);
}

float SaturationPotentialAt(float T, float ps) {
  return PotentialAtTemperature(T, ps).Saturated();
}

double SaturationPotentialSlope(float T, float ps) {
  // d/dT of R_v T ln(ps) + cp_v ((T - T0) - T ln(T / T0)) + R_v (T - T0),
  // with d ln(ps) / dT = L / (R_v T^2).
  const double t = T;
  const double Rv = kVapourGasConstantJ;
  const double logRatio = std::log(t / kKelvinOffset);
  const double cp = VapourSpecificHeat(T);
  const double cpSlope =
      (0.009615 + 2 * 1.18e-06 * t) / 0.018016;  // of VapourSpecificHeat
  const double psAtm = static_cast<double>(ps) * kPaPerMmHg / kStandardAtmosphere;
  // Over ice the vapour pressure follows the heat of sublimation.
  const double latent =
      1000.0 * (LatentHeat(T) + (T < kKelvinOffset ? 333.7 : 0.0));  // J/kg
  return (Rv * (std::log(psAtm) + 1.0) + latent / t - cp * logRatio +
          cpSlope * ((t - kKelvinOffset) - t * logRatio)) /
         1000.0;
}

MoistAir MoistAirProperties(bool constantProperties, float T, float phi,
                            float P) {
  return MoistAirPropertiesAt(constantProperties, T, phi, P,
                              SaturationVapourPressure(T));
}

MoistAir MoistAirPropertiesAt(bool constantProperties, float T, float phi,
                              float P, float ps) {
  const float pv = phi * ps;
  float density;
  float specificHeat;  // kcal/(kg K)
  if (constantProperties) {
    density = 1.2f;
    specificHeat = 0.24f;
  } else {
    // 353.25 / T is dry air at one atmosphere; the density scales with P.
    density = (353.25f / T) * (P / kStandardPressure) * (1.0f - 0.37803f * pv / P);
    specificHeat = 0.24f + 0.411f * kMolarMassRatio * pv / (P - pv);
  }
  return MoistAir{specificHeat * density * 4187.0f, density};
}

float DryAirDensity(float T, float pressureMmHg) {
  return 1.293f / (1.0f + 0.00366f * (T - kKelvinOffset)) * pressureMmHg /
         kStandardPressure;
}

float AirMoistureCapacity(float T, float phi, float P) {
  return AirMoistureCapacityAt(T, phi, P, SaturationVapourPressure(T));
}

float AirMoistureCapacityAt(float T, float phi, float P, float ps) {
  const float dryDensity = DryAirDensity(T, P);
  const float centre = std::clamp(phi, 0.2f, 1.0f);
  // Absolute humidity; at centre 1.0 the upper end lies above saturation.
  return SlopeOverWindow(T, ps, centre - 0.05f, centre + 0.05f, [&](float p) {
    const float pv = ps * p;
    return dryDensity * kMolarMassRatio * pv / (P - pv);
  });
}

float AirMoistureCapacityAtDefaultState(float P) {
  return AirMoistureCapacity(kReferenceTemperature, 0.5f, P);
}

float HumidityRatioSlope(float T, float phi, float f, float P) {
  const float ps = SaturationVapourPressure(T);
  const float centre = std::clamp(phi, 0.15f, 1.0f);
  return SlopeOverWindow(T, ps, centre - 0.1f, centre + 0.1f, [&](float p) {
    const float pv = ps * p;
    return f * kMolarMassRatio * pv / (P - pv);
  });
}

float VapourPressureSlope(float T, float phi) {
  const float ps = SaturationVapourPressure(T);
  float lo = phi - 0.05f;
  float hi = phi + 0.05f;
  if (lo < 0.15f) {
    lo = 0.1f;
    hi = 0.2f;
  } else if (hi > 0.9f) {
    lo = 0.85f;
    hi = 0.95f;
  }
  return SlopeOverWindow(T, ps, lo, hi,
                         [&](float p) { return p * ps * kPaPerMmHg; });
}

float MoistureTransferCoefficient(float alpha) {
  // The slope at the reference state: the same for every call, formed once.
  static const float slope =
      VapourPressureSlope(kReferenceTemperature, kReferenceHumidity);
  return 3.8f * alpha / kPaPerMmHg * slope / 3600.0f;
}

float AbsoluteHumidityPerPotential(float T, float phi, float P) {
  const float ps = SaturationVapourPressure(T);
  const float pv = phi * ps;
  const float dryDensity = DryAirDensity(T, P);
  const float x = HumidityRatio(pv, P);
  return dryDensity * x / WaterChemicalPotentialAt(T, phi, ps);
}

float AirKinematicViscosity(float T) {
  const float t = T - kKelvinOffset;
  return t <= kFitSwitchCelsius ? kViscosityLow(t) : kViscosityHigh(t);
}

float AirThermalConductivity(float T) {
  const float t = T - kKelvinOffset;
  const float perHour = t <= kFitSwitchCelsius ? kConductivityLow(t) : kConductivityHigh(t);
  return perHour / kKcalPerHourToWatt;
}

double LatentHeat(float T) {
  return (597.3 - 0.559 * (T - kZeroCelsius)) * 4.1868;
}

float RelativeHumidityFromRatio(double x, float T, float P) {
  const double ps = SaturationVapourPressure(T);
  return static_cast<float>(x / (0.622 + x) * P / ps);
}

double HumidityRatioFromRelative(double phi, float T, float P) {
  return HumidityRatioFromVapourPressure(phi * SaturationVapourPressure(T), P);
}

double HumidityRatioFromVapourPressure(double pv, float P) {
  return 0.622 * pv / (P - pv) * 1000.0;
}

}  // namespace hamsim
