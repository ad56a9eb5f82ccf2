#include "physics/psychrometrics.h"

#include <algorithm>
#include <cmath>

#include "common/piecewise_polynomial.h"

namespace hamsim {
namespace {

constexpr float kVapourGasConstantJ = 1000 * kVapourGasConstant;  // J/(kg K)
constexpr float kPotentialOffset = 6442430.0f; // J/kg
constexpr float kPaPerMmHg = 133.3333f;
constexpr float kStandardAtmosphere = 101325.0f;  // Pa
constexpr float kMolarMassRatio = 0.622f;
constexpr float kKcalPerHourToWatt = 0.8598f;  // kcal/h per W

// Humidity ratio, kg/kg, at vapour pressure pv and total pressure P (mmHg).
float HumidityRatio(float pv, float P) {
  return kMolarMassRatio * pv / (P - pv);
}

// ---- saturation over water and ice
//
// The saturation pressure and potential are evaluated for every moisture
// node after every solve. They are tabulated once from their formulas in
// double precision (PiecewisePolynomial: within 1e-9 relative of the
// formulas, where single precision resolves 6e-8), which is both faster
// than the formulas and closer to them than their single-precision
// evaluation was (up to 3e-6 off in the pressure, from the rounding of its
// base-ten logarithm).

// The steam point as a float: at T = 373.16f the ratio is 1 and the
// pressure 760 mmHg exactly.
constexpr double kSteamPoint = 373.16f;

// Goff-Gratch, mmHg: over ice below 0 degC, over water above.
double SaturationPressureFormula(double T) {
  double logAtm;
  if (T < kKelvinOffset) {  // over ice
    const double r = kZeroCelsius / T;
    logAtm = -9.09718 * (r - 1.0) - 3.566541 * std::log10(r) +
             0.876793 * (1.0 - 1.0 / r) - 2.21988;
  } else {  // over water
    const double r = kSteamPoint / T;
    logAtm = -7.90298 * (r - 1.0) + 5.02808 * std::log10(r) -
             1.3816e-07 * (std::pow(10.0, 11.344 * (1.0 - 1.0 / r)) - 1.0) +
             0.0081328 * (std::pow(10.0, -3.49149 * (r - 1.0)) - 1.0);
  }
  return kStandardPressure * std::pow(10.0, logAtm);
}

// Specific heat of water vapour, J/(kg K).
double VapourSpecificHeat(double T) {
  return (30.36 + 0.009615 * T + 1.18e-06 * (T * T)) / 0.018016;
}

// Chemical potential of saturated vapour, kJ/kg:
// R_v T ln(ps) + cp_v ((T - T0) - T ln(T / T0)) + R_v (T - T0) + offset.
double SaturationPotentialFormula(double T) {
  const double psAtm = SaturationPressureFormula(T) *
                       static_cast<double>(kPaPerMmHg) / kStandardAtmosphere;
  const double Rv = kVapourGasConstantJ;
  const double sensible = VapourSpecificHeat(T) *
                          ((T - kZeroCelsius) - T * std::log(T / kZeroCelsius));
  return (Rv * T * std::log(psAtm) + sensible + kPotentialOffset +
          Rv * (T - kZeroCelsius)) /
         1000.0;
}

// 1 K intervals from 100 K below the change from ice to water, which falls
// on an interval's edge, to the steam point.
constexpr double kSaturationTableLow = static_cast<double>(kKelvinOffset) - 100.0;
constexpr int kSaturationIntervals = 200;

struct SaturationTables {
  PiecewisePolynomial pressure;   // mmHg
  PiecewisePolynomial potential;  // kJ/kg
};

const SaturationTables& Saturation() {
  static const SaturationTables tables{
      Tabulate(kSaturationTableLow, kSaturationIntervals,
               SaturationPressureFormula),
      Tabulate(kSaturationTableLow, kSaturationIntervals,
               SaturationPotentialFormula)};
  return tables;
}

double SaturationPotentialPrecise(float T) {
  const PiecewisePolynomial& table = Saturation().potential;
  TablePlace place;
  if (PlaceInTable(table, T, place)) return ValueAt(table, place);
  return SaturationPotentialFormula(T);
}

// Difference quotient dq/dmu over the humidity window [lo, hi] at T. The
// span of the potential, R_v T ln(hi / lo), is formed directly: as the
// difference of two potentials of some 6000 kJ/kg each in single precision
// it was up to 3e-5 off.
template <typename Quantity>
float SlopeOverWindow(float T, float lo, float hi, Quantity quantity) {
  const double span =
      kVapourGasConstant * T * std::log(static_cast<double>(hi) / lo);
  return static_cast<float>((quantity(hi) - quantity(lo)) / span);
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
  const PiecewisePolynomial& table = Saturation().pressure;
  TablePlace place;
  if (PlaceInTable(table, T, place)) {
    return static_cast<float>(ValueAt(table, place));
  }
  return static_cast<float>(SaturationPressureFormula(T));
}

float WaterChemicalPotential(float T, float phi) {
  return static_cast<float>(SaturationPotentialPrecise(T) +
                            kVapourGasConstant * T *
                                std::log(static_cast<double>(phi)));
}

float SaturationPotential(float T) {
  return static_cast<float>(SaturationPotentialPrecise(T));
}

Saturated SaturatedVapour(float T) {
  const SaturationTables& tables = Saturation();
  TablePlace place;
  if (PlaceInTable(tables.pressure, T, place)) {
    return {static_cast<float>(ValueAt(tables.pressure, place)),
            static_cast<float>(ValueAt(tables.potential, place))};
  }
  return {static_cast<float>(SaturationPressureFormula(T)),
          static_cast<float>(SaturationPotentialFormula(T))};
}

double SaturationPotentialSlope(float T) {
  const PiecewisePolynomial& table = Saturation().potential;
  TablePlace place;
  if (PlaceInTable(table, T, place)) return SlopeAt(table, place);
  const double step = 1e-3;  // K
  return (SaturationPotentialFormula(T + step) -
          SaturationPotentialFormula(T - step)) /
         (2 * step);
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
  return SlopeOverWindow(T, centre - 0.05f, centre + 0.05f, [&](float p) {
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
  return SlopeOverWindow(T, centre - 0.1f, centre + 0.1f, [&](float p) {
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
  return SlopeOverWindow(T, lo, hi,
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
  return dryDensity * x / WaterChemicalPotential(T, phi);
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
