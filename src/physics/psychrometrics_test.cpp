#include "physics/psychrometrics.h"

#include <cmath>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace hamsim {
namespace {

constexpr float kT20 = 20.0f + 273.15f;

// Difference quotient of q over the humidity window [lo, hi] at T, built only
// from the public saturation pressure and potential.
double QuotientOverWindow(float T, float lo, float hi,
                          const std::function<double(float pv)>& q) {
  const float ps = SaturationVapourPressure(T);
  return (q(ps * hi) - q(ps * lo)) /
         (WaterChemicalPotential(T, hi) - WaterChemicalPotential(T, lo));
}

double VapourPressurePa(float pv) { return pv * 133.3333; }

TEST(SaturationVapourPressureTest, GoffGratchFixedPoints) {
  EXPECT_EQ(SaturationVapourPressure(373.16f), 760.0f);  // boiling point
  EXPECT_NEAR(SaturationVapourPressure(273.15f), 4.578f, 0.002f);
  EXPECT_NEAR(SaturationVapourPressure(263.15f), 1.948f, 0.002f);
  // Just below freezing the ice branch is used: over ice it is lower than the
  // water branch would give just above, and the two meet within 0.1 %.
  const float ice = SaturationVapourPressure(std::nextafter(273.15f, 0.0f));
  const float water = SaturationVapourPressure(273.15f);
  EXPECT_NEAR(ice, water, 0.001f * water);
}

TEST(SaturationVapourPressureTest, TableValuesInPa) {
  struct Case { float celsius; float pa; };
  for (const Case c : {Case{20.0f, 2339.0f}, Case{40.0f, 7384.0f}, Case{-20.0f, 103.3f}}) {
    EXPECT_NEAR(SaturationVapourPressure(c.celsius + 273.15f) * 133.3333f, c.pa,
                0.005f * c.pa) << c.celsius << " degC";
  }
}

// Goff-Gratch and the saturation potential in long double, as references
// for how closely the program evaluates them.
long double GoffGratchMmHg(long double T) {
  long double logAtm;
  if (T < 273.15f) {
    const long double r = 273.15L / T;
    logAtm = -9.09718L * (r - 1) - 3.566541L * std::log10(r) +
             0.876793L * (1 - 1 / r) - 2.21988L;
  } else {
    const long double r = static_cast<long double>(373.16f) / T;
    logAtm = -7.90298L * (r - 1) + 5.02808L * std::log10(r) -
             1.3816e-07L * (std::pow(10.0L, 11.344L * (1 - 1 / r)) - 1) +
             0.0081328L * (std::pow(10.0L, -3.49149L * (r - 1)) - 1);
  }
  return 760 * std::pow(10.0L, logAtm);
}

long double SaturationPotentialReference(long double T) {
  const long double psAtm =
      GoffGratchMmHg(T) * static_cast<long double>(133.3333f) / 101325;
  const long double cp = (30.36L + 0.009615L * T + 1.18e-06L * T * T) / 0.018016L;
  const long double T0 = 273.15L;
  return (461.5L * T * std::log(psAtm) + cp * ((T - T0) - T * std::log(T / T0)) +
          6442430 + 461.5L * (T - T0)) /
         1000;
}

// Single precision resolves 6e-8 of a value; the pressure is within one
// rounding of the formula, from -100 degC to the steam point. (Evaluated
// in single precision, its base-ten logarithm rounded, it was up to 3e-6
// off.)
TEST(SaturationVapourPressureTest, WithinOneRoundingOfTheFormula) {
  for (float T = 170.0f; T < 380.0f; T += 0.0173f) {
    const long double exact = GoffGratchMmHg(T);
    EXPECT_NEAR(SaturationVapourPressure(T), exact, 6.0e-8L * exact) << T;
  }
  for (float T : {273.15f, std::nextafter(273.15f, 0.0f), 373.15f,
                  std::nextafter(373.15f, 0.0f), 173.15f}) {
    const long double exact = GoffGratchMmHg(T);
    EXPECT_NEAR(SaturationVapourPressure(T), exact, 6.0e-8L * exact) << T;
  }
}

// The saturation potential within one rounding (some 6000 kJ/kg, where a
// float resolves 0.0005), and its slope with temperature within 1e-7 of
// the formula's own; a Clausius-Clapeyron slope was 1 % off.
TEST(WaterChemicalPotentialTest, SaturationPotentialAndSlopeFollowTheFormula) {
  for (float T = 170.0f; T < 380.0f; T += 0.0173f) {
    const long double exact = SaturationPotentialReference(T);
    EXPECT_NEAR(SaturationPotential(T), exact, 0.0005L) << T;
    if (std::fabs(T - 273.15f) < 0.002f) continue;  // the kink at freezing
    const long double step = 0.001L;
    const long double slope = (SaturationPotentialReference(T + step) -
                               SaturationPotentialReference(T - step)) /
                              (2 * step);
    EXPECT_NEAR(SaturationPotentialSlope(T), slope, 1e-7L * slope) << T;
  }
}

TEST(WaterChemicalPotentialTest, SaturatedVapourIsPressureAndPotentialTogether) {
  for (float T = 150.0f; T < 400.0f; T += 0.731f) {
    const Saturated s = SaturatedVapour(T);
    EXPECT_EQ(s.pressure, SaturationVapourPressure(T)) << T;
    EXPECT_EQ(s.potential, SaturationPotential(T)) << T;
  }
}

// The moisture capacity of air is a difference quotient over a humidity
// window; the potential's span over the window is R_v T ln(hi / lo).
// Formed as the difference of two single-precision potentials of 6000
// kJ/kg it was up to 1e-5 off.
TEST(AirMoistureCapacityTest, WithinRoundingOfItsDifferenceQuotient) {
  for (float T : {263.15f, 280.0f, 293.15f, 305.0f, 320.0f}) {
    for (float phi : {0.1f, 0.35f, 0.6f, 0.9f}) {
      const float centre = std::max(phi, 0.2f);
      const float lo = centre - 0.05f;
      const float hi = centre + 0.05f;
      const long double ps = SaturationVapourPressure(T);
      const long double density = 1.293L / (1 + 0.00366L * (T - 273.15f));
      const auto x = [&](long double p) {
        return density * 0.622L * ps * p / (760 - ps * p);
      };
      const long double exact = (x(hi) - x(lo)) / (0.4615L * T * std::log(static_cast<long double>(hi) / lo));
      EXPECT_NEAR(AirMoistureCapacity(T, phi, kStandardPressure), exact,
                  2e-6L * exact)
          << T << " " << phi;
    }
  }
}

// The saturation potential's slope with temperature against the difference
// of the potential itself over 0.2 K, from frost to a hot summer surface.
TEST(WaterChemicalPotentialTest, SaturationSlopeFollowsThePotential) {
  for (float T : {263.15f, 275.0f, 293.15f, 310.0f, 330.0f}) {
    const double difference =
        (static_cast<double>(WaterChemicalPotential(T + 0.1f, 1.0f)) -
         WaterChemicalPotential(T - 0.1f, 1.0f)) /
        ((T + 0.1f) - (T - 0.1f));
    EXPECT_NEAR(SaturationPotentialSlope(T), difference, 0.01 * difference)
        << T;
  }
}

// The saturation potential is the potential at phi = 1, to the bit.
TEST(WaterChemicalPotentialTest, SaturationPotentialIsThePotentialAtOne) {
  for (float T = 250.0f; T < 340.0f; T += 0.37f) {
    EXPECT_EQ(SaturationPotential(T), WaterChemicalPotential(T, 1.0f)) << T;
  }
}

TEST(WaterChemicalPotentialTest, HumidityPartIsRvTLnPhi) {
  for (float T : {263.15f, 293.15f, 313.15f}) {
    for (float phi : {0.05f, 0.5f, 0.95f}) {
      const float difference = WaterChemicalPotential(T, 1.0f) - WaterChemicalPotential(T, phi);
      EXPECT_NEAR(difference, -0.4615f * T * std::log(phi), 0.01f) << T << " " << phi;
    }
  }
}

TEST(MoistAirPropertiesTest, ConstantPropertiesIgnoreState) {
  for (float T : {263.15f, 303.15f}) {
    const MoistAir air = MoistAirProperties(true, T, 0.9f, kStandardPressure);
    EXPECT_FLOAT_EQ(air.density, 1.2f);
    EXPECT_FLOAT_EQ(air.heatCapacity, 1205.856f);
  }
}

TEST(MoistAirPropertiesTest, DryAirIsIdealGas) {
  // Dry air at 20 degC, 101325 Pa: rho = p / (R_d T) = 1.204 kg/m3, cp 1005 J/(kg K).
  const MoistAir dry = MoistAirProperties(false, kT20, 0.0f, kStandardPressure);
  EXPECT_NEAR(dry.density, 101325.0f / (287.05f * kT20), 0.002f);
  EXPECT_NEAR(dry.heatCapacity / dry.density, 1004.9f, 0.5f);
  // Vapour lowers the density and raises the specific heat.
  const MoistAir humid = MoistAirProperties(false, kT20, 1.0f, kStandardPressure);
  EXPECT_LT(humid.density, dry.density);
  EXPECT_GT(humid.heatCapacity / humid.density, dry.heatCapacity / dry.density);
}

TEST(VapourPressureSlopeTest, WindowFollowsHumidity) {
  struct Case { float phi; float lo; float hi; };
  for (const Case c : {Case{0.12f, 0.1f, 0.2f}, Case{0.88f, 0.85f, 0.95f},
                       Case{0.5f, 0.45f, 0.55f}, Case{0.2f, 0.15f, 0.25f}}) {
    const double expected = QuotientOverWindow(kT20, c.lo, c.hi, VapourPressurePa);
    EXPECT_NEAR(VapourPressureSlope(kT20, c.phi), expected, 1e-4 * expected) << c.phi;
  }
  // The window matters: at 0.12 the unshifted window would give a value 20 % lower.
  const double unshifted = QuotientOverWindow(kT20, 0.07f, 0.17f, VapourPressurePa);
  EXPECT_GT(VapourPressureSlope(kT20, 0.12f), 1.1 * unshifted);
}

TEST(VapourPressureSlopeTest, MatchesAnalyticDerivative) {
  // pv = phi ps and mu = R_v T ln(phi) + const, so dpv/dmu = pv / (R_v T).
  for (float T : {273.15f, 293.15f, 308.15f}) {
    const float phi = 0.5f;
    const double pv = phi * SaturationVapourPressure(T) * 133.3333;
    const double analytic = pv / (0.4615 * T);  // Pa per kJ/kg
    EXPECT_NEAR(VapourPressureSlope(T, phi), analytic, 0.005 * analytic) << T;
  }
}

TEST(AirMoistureCapacityTest, WindowCentreIsClamped) {
  auto absoluteHumidity = [](float pv) {
    return DryAirDensity(kT20, 760.0f) * 0.622 * pv / (760.0 - pv);
  };
  struct Case { float phi; float lo; float hi; };
  for (const Case c : {Case{0.1f, 0.15f, 0.25f}, Case{1.2f, 0.95f, 1.05f},
                       Case{0.5f, 0.45f, 0.55f}}) {
    const double expected = QuotientOverWindow(kT20, c.lo, c.hi, absoluteHumidity);
    EXPECT_NEAR(AirMoistureCapacity(kT20, c.phi, kStandardPressure), expected, 1e-4 * expected) << c.phi;
  }
  EXPECT_FLOAT_EQ(AirMoistureCapacityAtDefaultState(kStandardPressure),
                  AirMoistureCapacity(kT20, 0.5f, kStandardPressure));
}

TEST(AirMoistureCapacityTest, NearVapourDensitySlope) {
  // Absolute humidity is close to pv / (R_v T), so its slope is close to
  // pv / (R_v T)^2 (per J/kg), here scaled to kJ/kg.
  const float phi = 0.5f;
  const double pvPa = phi * SaturationVapourPressure(kT20) * 133.3333;
  const double analytic = pvPa / (461.5 * kT20) * 1000.0 / (461.5 * kT20);
  EXPECT_NEAR(AirMoistureCapacity(kT20, phi, kStandardPressure), analytic, 0.03 * analytic);
}

TEST(HumidityRatioSlopeTest, WindowAndFactor) {
  auto ratio = [](float pv) { return 0.622 * pv / (760.0 - pv); };
  struct Case { float phi; float lo; float hi; };
  for (const Case c : {Case{kReferenceHumidity, 0.6f, 0.8f}, Case{0.05f, 0.05f, 0.25f},
                       Case{1.3f, 0.9f, 1.1f}}) {
    const double expected = 2.5 * QuotientOverWindow(kT20, c.lo, c.hi, ratio);
    EXPECT_NEAR(HumidityRatioSlope(kT20, c.phi, 2.5f, kStandardPressure), expected, 1e-4 * expected) << c.phi;
  }
}

TEST(MoistureTransferCoefficientTest, ProportionalToHeatTransfer) {
  const float slope = VapourPressureSlope(kReferenceTemperature, kReferenceHumidity);
  EXPECT_NEAR(MoistureTransferCoefficient(1.0f), 3.8f / 133.3333f * slope / 3600.0f, 1e-9f);
  EXPECT_FLOAT_EQ(MoistureTransferCoefficient(9.0f), 9.0f * MoistureTransferCoefficient(1.0f));
  EXPECT_EQ(MoistureTransferCoefficient(0.0f), 0.0f);
}

TEST(AbsoluteHumidityPerPotentialTest, IsHumidityOverPotential) {
  const float T = 298.15f;
  const float phi = 0.6f;
  const double pv = phi * SaturationVapourPressure(T);
  const double absolute = DryAirDensity(T, 760.0f) * 0.622 * pv / (760.0 - pv);
  EXPECT_NEAR(AbsoluteHumidityPerPotential(T, phi, kStandardPressure),
              absolute / WaterChemicalPotential(T, phi), 1e-5 * absolute / 6000.0);
}

TEST(AirPropertyFitTest, ValuesAtZeroAndTwentyDegrees) {
  EXPECT_FLOAT_EQ(AirKinematicViscosity(273.15f), 1.38e-05f);
  EXPECT_FLOAT_EQ(AirThermalConductivity(273.15f), 0.0207f / 0.8598f);
  // Tabulated air at 20 degC: 1.51e-5 m2/s, 0.0257 W/(m K).
  EXPECT_NEAR(AirKinematicViscosity(kT20), 1.51e-5f, 0.05f * 1.51e-5f);
  EXPECT_NEAR(AirThermalConductivity(kT20), 0.0257f, 0.01f * 0.0257f);
}

double Quartic(const double (&a)[5], double t) {
  return a[0] * t * t * t * t + ((a[1] * t + a[2]) * t + a[3]) * t + a[4];
}

TEST(AirPropertyFitTest, CoefficientSetSwitchesAboveSixtyDegrees) {
  const double viscosityLow[5] = {1.0757318e-19, 2.0833257e-12, 2.0816682e-17, 8.9166676e-08, 1.38e-05};
  const double viscosityHigh[5] = {-2.4451937e-15, 2.3767698e-12, -1.0760004e-11, 8.9234057e-08, 1.38e-05};
  const double conductivityLow[5] = {5.2083494e-11, -4.1666834e-09, -2.0833006e-08, 7.1666676e-05, 0.0207};
  const double conductivityHigh[5] = {-2.1496086e-12, 2.3412983e-09, -2.5945954e-07, 7.4269876e-05, 0.0207};
  struct Case { float celsius; bool high; };
  for (const Case c : {Case{30.0f, false}, Case{59.5f, false}, Case{60.5f, true}, Case{120.0f, true}}) {
    const float T = c.celsius + 273.15f;
    const double t = T - 273.15f;
    const double nu = Quartic(c.high ? viscosityHigh : viscosityLow, t);
    const double lambda = Quartic(c.high ? conductivityHigh : conductivityLow, t) / 0.8598;
    EXPECT_NEAR(AirKinematicViscosity(T), nu, 1e-6 * nu) << c.celsius;
    EXPECT_NEAR(AirThermalConductivity(T), lambda, 1e-6 * lambda) << c.celsius;
  }
}

TEST(LatentHeatTest, ValuesAtZeroAndTwentyDegrees) {
  EXPECT_NEAR(LatentHeat(273.15f), 597.3 * 4.1868, 1e-4);  // 2500.8 kJ/kg
  EXPECT_NEAR(LatentHeat(kT20), 2454.0, 1.0);             // tabulated 2453.5
}

TEST(HumidityConversionTest, RoundTripAndKnownValue) {
  // 20 degC, 50 %: pv = 1169 Pa, x = 7.26 g/kg at 101325 Pa.
  EXPECT_NEAR(HumidityRatioFromRelative(0.5, kT20, kStandardPressure), 7.26, 0.03);
  for (double phi : {0.1, 0.5, 0.95}) {
    const double x = HumidityRatioFromRelative(phi, kT20, kStandardPressure) / 1000.0;
    EXPECT_NEAR(RelativeHumidityFromRatio(x, kT20, kStandardPressure), phi, 1e-6) << phi;
  }
}

// Sea level, about 1600 m (Denver) and about 4000 m, mmHg.
constexpr float kSitePressures[] = {kStandardPressure, 626.0f, 462.0f};

TEST(SitePressureTest, SaturatedHumidityRatioFollowsTheTotalPressure) {
  for (float P : kSitePressures) {
    for (float T : {263.15f, 293.15f, 308.15f}) {
      const double ps = SaturationVapourPressure(T);
      const double saturated = 0.622 * ps / (P - ps);  // kg/kg
      EXPECT_NEAR(HumidityRatioFromRelative(1.0, T, P) / 1000.0, saturated,
                  1e-12) << P << " " << T;
      EXPECT_NEAR(HumidityRatioFromVapourPressure(ps, P) / 1000.0, saturated,
                  1e-12) << P << " " << T;
      // The inverse: saturated air at P is at 100 %, and so is every state.
      EXPECT_NEAR(RelativeHumidityFromRatio(saturated, T, P), 1.0, 1e-6)
          << P << " " << T;
      for (double phi : {0.1, 0.5, 0.95}) {
        const double x = HumidityRatioFromRelative(phi, T, P) / 1000.0;
        EXPECT_NEAR(RelativeHumidityFromRatio(x, T, P), phi, 1e-6)
            << P << " " << T << " " << phi;
      }
    }
  }
}

TEST(SitePressureTest, SeaLevelRatioAtAltitudeIsAboveSaturation) {
  // What a sea-level reading makes of air saturated at 626 mmHg.
  const float T = 293.15f;
  const double atSite = HumidityRatioFromRelative(1.0, T, 626.0f) / 1000.0;
  EXPECT_GT(RelativeHumidityFromRatio(atSite, T, kStandardPressure), 1.2f);
}

TEST(SitePressureTest, DensitiesAndMoistureCapacityScaleWithThePressure) {
  const float T = 293.15f;
  for (float P : kSitePressures) {
    const double ratio = P / kStandardPressure;
    EXPECT_NEAR(DryAirDensity(T, P), ratio * DryAirDensity(T, kStandardPressure),
                1e-6) << P;
    // Ideal gas: p / (R_d T) with p in Pa.
    const MoistAir dry = MoistAirProperties(false, T, 0.0f, P);
    EXPECT_NEAR(dry.density, P * 133.3333 / (287.05 * T), 0.002) << P;
    EXPECT_NEAR(dry.heatCapacity / dry.density, 1004.9f, 0.5f) << P;
    const MoistAir humid = MoistAirProperties(false, T, 1.0f, P);
    const double ps = SaturationVapourPressure(T);
    EXPECT_NEAR(humid.density,
                (P - 0.37803 * ps) * 133.3333 / (287.05 * T), 0.002) << P;
    // The difference quotients over [lo, hi] in phi: rho_d x scales as
    // P^2 / ((P - pv_hi)(P - pv_lo)), x alone as P / (...): compared with
    // sea level, the slopes at P follow these factors.
    const auto quotient = [&](double lo, double hi, double power, double p) {
      return std::pow(p, power) / ((p - hi * ps) * (p - lo * ps));
    };
    EXPECT_NEAR(AirMoistureCapacity(T, 0.5f, P) /
                    AirMoistureCapacity(T, 0.5f, kStandardPressure),
                quotient(0.45, 0.55, 2, P) / quotient(0.45, 0.55, 2, 760.0),
                1e-4) << P;
    EXPECT_NEAR(HumidityRatioSlope(T, 0.5f, 1.0f, P) /
                    HumidityRatioSlope(T, 0.5f, 1.0f, kStandardPressure),
                quotient(0.4, 0.6, 1, P) / quotient(0.4, 0.6, 1, 760.0),
                1e-4) << P;
  }
}

}  // namespace
}  // namespace hamsim
