#include "physics/cavity_convection.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "physics/psychrometrics.h"

namespace hamsim {
namespace {

constexpr float kTr = kReferenceTemperature;

TEST(ClosedCavityConvectionTest, SetUpValueFromRayleighCorrelation) {
  const float d = 0.05f;
  const double tm = kTr + 0.5;
  const double nu = AirKinematicViscosity(static_cast<float>(tm));
  const double lambda = AirThermalConductivity(static_cast<float>(tm));
  const double ra = 1.0 * 9.81 * d * d * d / (tm * nu * nu) * 0.71;
  const double expected = lambda * 0.035 * std::pow(ra, 0.38) / d;
  EXPECT_NEAR(ClosedCavityConvection(d, kTr, kTr + 1.0f), expected, 1e-5 * expected);
}

TEST(ClosedCavityConvectionTest, ScalesWithTemperatureDifferenceAndGap) {
  const float d = 0.03f;
  const float base = ClosedCavityConvection(d, kTr - 0.5f, kTr + 0.5f);
  // Symmetric in the two faces.
  EXPECT_FLOAT_EQ(ClosedCavityConvection(d, kTr + 0.5f, kTr - 0.5f), base);
  // At the same mean temperature, K grows as dT^0.38 and as d^(3 * 0.38 - 1).
  EXPECT_NEAR(ClosedCavityConvection(d, kTr - 4.0f, kTr + 4.0f) / base,
              std::pow(8.0, 0.38), 1e-4);
  EXPECT_NEAR(ClosedCavityConvection(2.0f * d, kTr - 0.5f, kTr + 0.5f) / base,
              std::pow(2.0, 0.14), 1e-4);
}

// Nusselt number of a tall vertical air cavity by an independent
// correlation (ElSherbiny, Raithby and Hollands, 1982): the larger of its
// boundary-layer and transition branches, for gaps much taller than wide.
double VerticalCavityNusselt(double rayleigh) {
  const double nu1 = 0.0605 * std::cbrt(rayleigh);
  const double inner = 0.104 * std::pow(rayleigh, 0.293) /
                       (1.0 + std::pow(6310.0 / rayleigh, 1.36));
  const double nu2 = std::cbrt(1.0 + inner * inner * inner);
  return std::max(nu1, nu2);
}

// From the narrow gaps of glazing, where the air only conducts, to wide
// wall cavities where it convects (Rayleigh numbers up to about 10^6), what
// a closed cavity passes stays within 15 % of that correlation.
TEST(ClosedCavityConductanceTest, FollowsTheVerticalCavityFromConductionToConvection) {
  const struct {
    float d, dT;
  } gaps[] = {{0.006f, 5}, {0.012f, 2}, {0.013f, 10}, {0.016f, 20},
              {0.03f, 10}, {0.05f, 10}, {0.1f, 10}};
  for (const auto& g : gaps) {
    const float T1 = 283.15f + g.dT / 2, T2 = 283.15f - g.dT / 2;
    const double nu = AirKinematicViscosity(283.15f);
    const double lambda = AirThermalConductivity(283.15f);
    const double ra = g.dT * 9.81 * g.d * g.d * g.d / (283.15 * nu * nu) * 0.71;
    const double expected = VerticalCavityNusselt(ra) * lambda / g.d;
    EXPECT_NEAR(ClosedCavityConductance(g.d, T1, T2), expected, 0.15 * expected)
        << "d " << g.d << " m, dT " << g.dT << " K, Ra " << ra;
  }
}

TEST(ClosedCavityConvectionTest, EqualFacesGiveZeroWithoutFloor) {
  EXPECT_EQ(ClosedCavityConvection(0.05f, kTr, kTr), 0.0f);
}

float LaminarConductance(float d, float T) {
  return AirThermalConductivity(T) * 3.65f / (2.0f * d);
}

TEST(VentilatedCavityConvectionTest, StillAndSlowAirGetLaminarNusselt) {
  const float d = 0.04f;
  const float laminar = LaminarConductance(d, kTr);
  for (float u : {0.0f, 1e-6f, 1e-3f, 0.05f}) {
    EXPECT_FLOAT_EQ(VentilatedCavityConvection(u, d, kTr), laminar) << u;
  }
}

TEST(VentilatedCavityConvectionTest, PoleOfTurbulentCorrelationIsNotReached) {
  // Re = 0.0123 zeroes the correlation's denominator; around it the raw
  // correlation climbs without bound, the cavity stays laminar.
  const float d = 0.04f;
  const float nu = AirKinematicViscosity(kTr);
  for (double re : {0.0123030, 0.0123035, 0.012305, 0.01232}) {
    const float u = static_cast<float>(re * nu / (2.0 * d));
    EXPECT_FLOAT_EQ(VentilatedCavityConvection(u, d, kTr), LaminarConductance(d, kTr)) << re;
  }
}

TEST(VentilatedCavityConvectionTest, TurbulentBranchAboveLaminarFloor) {
  const float d = 0.05f;
  const double nu = AirKinematicViscosity(kTr);
  const double lambda = AirThermalConductivity(kTr);
  for (float u : {0.5f, 2.0f}) {
    const double re = 2.0 * u * d / nu;
    const double nusselt = 0.028045 * std::pow(re, 0.75) / (1.0 - 0.57710004 * std::pow(re, -0.125));
    const double expected = lambda * nusselt / (2.0 * d);
    EXPECT_GT(nusselt, 3.65);
    EXPECT_NEAR(VentilatedCavityConvection(u, d, kTr), expected, 1e-5 * expected) << u;
  }
}

TEST(VentilatedCavityConvectionTest, ContinuousWhereCorrelationMeetsFloor) {
  // The correlation crosses Nu = 3.65 near Re = 433.
  const float d = 0.05f;
  const float nu = AirKinematicViscosity(kTr);
  const float laminar = LaminarConductance(d, kTr);
  const float below = VentilatedCavityConvection(420.0f * nu / (2.0f * d), d, kTr);
  const float above = VentilatedCavityConvection(450.0f * nu / (2.0f * d), d, kTr);
  EXPECT_FLOAT_EQ(below, laminar);
  EXPECT_GT(above, laminar);
  EXPECT_LT(above, 1.03f * laminar);
}

}  // namespace
}  // namespace hamsim
