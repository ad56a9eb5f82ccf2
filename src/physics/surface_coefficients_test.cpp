#include "physics/surface_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics/cavity_convection.h"
#include "common/units.h"

namespace hamsim {
namespace {

constexpr float kDeg = kRadiansPerDegree;

TEST(SurfaceCoefficientsTest, InteriorConvectionByFaceAndDirection) {
  RunParameters run;
  EXPECT_EQ(InteriorConvection(run, 1, 293.15f, 293.15f), 0.0f);
  EXPECT_NEAR(InteriorConvection(run, 2, 309.15f, 293.15f), 1.53 * 2 / 0.8598,
              1e-5);
  // A floor (face 5) warmer than the air, a ceiling (6) the same way round.
  EXPECT_NEAR(InteriorConvection(run, 5, 309.15f, 293.15f), 5.0012, 1e-4);
  EXPECT_NEAR(InteriorConvection(run, 6, 309.15f, 293.15f), 1.13 * 2 / 0.8598,
              1e-5);
  EXPECT_NEAR(InteriorConvection(run, 6, 277.15f, 293.15f), 5.0012, 1e-4);
  run.InsideConvectiveCoefficient = 3.5f;
  EXPECT_EQ(InteriorConvection(run, 5, 293.15f, 293.15f), 3.5f);
}

TEST(SurfaceCoefficientsTest, ExteriorConvectionWindwardAndLeeward) {
  RunParameters run;
  const float wall = 90 * kDeg;
  // South wall (azimuth 0) in a south wind (code 8) is windward.
  EXPECT_NEAR(ExteriorConvection(run, 1.9f, 8, wall, 0), 7.25 / 0.8598, 1e-5);
  EXPECT_NEAR(ExteriorConvection(run, 2.0f, 8, wall, 0), 7.25 / 0.8598, 1e-5);
  EXPECT_NEAR(ExteriorConvection(run, 4.0f, 8, wall, 0), 10.5 / 0.8598, 1e-5);
  // In a north wind it is leeward.
  EXPECT_NEAR(ExteriorConvection(run, 4.0f, 0, wall, 0), 7.25 / 0.8598, 1e-5);
  // Wind along the wall (D = 90 exactly) counts as windward.
  EXPECT_NEAR(ExteriorConvection(run, 4.0f, 4, wall, 0), 10.5 / 0.8598, 1e-5);
  // Low roofs ignore the direction; steeper ones do not.
  const float flat = ExteriorConvection(run, 3.0f, 0, 30 * kDeg, 0);
  EXPECT_NEAR(flat, (7.5 + 2 * (0.3 + 0.15)) / 0.8598, 1e-5);
  EXPECT_EQ(ExteriorConvection(run, 3.0f, 8, 30 * kDeg, 0), flat);
  EXPECT_NE(ExteriorConvection(run, 3.0f, 0, 30.1f * kDeg, 0), flat);

  run.FixedCoefficientFlag = true;
  run.OutsideConvectiveCoefficient = 23.0f;
  EXPECT_EQ(ExteriorConvection(run, 3.0f, 0, wall, 0), 23.0f);
}

TEST(SurfaceCoefficientsTest, RadiativeCoefficientsMatchLinearisedBlackBody) {
  RunParameters run;
  // 4 sigma Tm^3 is the linearised black-body exchange coefficient.
  const float hr = InteriorRadiativeCoefficient(run, 1.0f, 290.0f, 300.0f);
  EXPECT_NEAR(hr, 4 * 5.67e-8 * std::pow(295.0, 3), 1e-3);
  // Across a cavity the halved value for two grey faces.
  const float cavity = CavityRadiativeCoefficient(0.9f, 0.9f, 290.0f, 300.0f);
  EXPECT_NEAR(cavity, 0.5 * 4 * 5.67e-8 * std::pow(295.0, 3) * 0.81 / 0.99,
              1e-3);
  EXPECT_EQ(CavityRadiativeCoefficient(0, 0, 290.0f, 300.0f), 0.0f);
  run.FixedCoefficientFlag = true;
  run.InsideRadiativeCoefficient = 4.7f;
  EXPECT_EQ(InteriorRadiativeCoefficient(run, 0.5f, 290.0f, 300.0f), 4.7f);
}

// The sky radiates what a black surface at the air temperature emits less
// the nocturnal radiation it loses; no loss leaves the sky at the air
// temperature, and a loss of all a black body emits, or more, a sky at 0 K.
TEST(SurfaceCoefficientsTest, SkyTemperatureReturnsTheNocturnalLoss) {
  const double sigma = 5.67e-8;
  const struct {
    float To;
    double RN;
  } cases[] = {{278.15f, 0.0}, {278.15f, 90.0}, {303.15f, 40.0},
               {253.15f, 120.0}, {268.15f, 1.0}};
  for (const auto& c : cases) {
    const double Tsky = SkyTemperature(c.To, c.RN);
    const double lost = sigma * (std::pow(c.To, 4) - std::pow(Tsky, 4));
    EXPECT_NEAR(lost, c.RN, 1e-3) << c.To << " " << c.RN;
    EXPECT_LE(Tsky, c.To);
  }
  EXPECT_EQ(SkyTemperature(278.15f, 0.0), 278.15f);
  const double black = sigma * std::pow(278.15, 4);
  EXPECT_EQ(SkyTemperature(278.15f, black * 1.0000001), 0.0f);
  EXPECT_EQ(SkyTemperature(278.15f, 1e4), 0.0f);
}

// Outside, the linearised coefficient carries the surface's emissivity and
// reproduces e sigma (Ts^4 - Tx^4) to within the linearisation: exact at
// equal temperatures, some 0.2 % off across 20 K.
TEST(SurfaceCoefficientsTest, OutsideRadiativeCoefficientLinearisesTheExchange) {
  const double sigma = 5.67e-8;
  const struct {
    float e, Ts, Tx;
    double within;  // relative
  } cases[] = {{1.0f, 283.15f, 283.15f, 1e-6},
               {1.0f, 283.15f, 263.15f, 3e-3},
               {0.9f, 275.15f, 255.15f, 3e-3},
               {0.5f, 300.15f, 290.15f, 1e-3}};
  for (const auto& c : cases) {
    const double h = OutsideRadiativeCoefficient(c.e, c.Ts, c.Tx);
    const double Tm = 0.5 * (c.Ts + c.Tx);
    EXPECT_NEAR(h, 4 * c.e * sigma * Tm * Tm * Tm, 1e-6 * h);
    if (c.Ts != c.Tx) {
      const double exact =
          c.e * sigma * (std::pow(c.Ts, 4) - std::pow(c.Tx, 4));
      EXPECT_NEAR(h * (c.Ts - c.Tx), exact, c.within * std::abs(exact))
          << c.Ts << " " << c.Tx;
    }
  }
}

TEST(SurfaceCoefficientsTest, CavityFlowRisesWithTemperatureDifference) {
  EXPECT_EQ(CavityFlowVelocity(300.0f, 300.0f, 0.02f, 3.0f), 0.0);
  const double small = CavityFlowVelocity(301.0f, 300.0f, 0.02f, 3.0f);
  const double large = CavityFlowVelocity(310.0f, 300.0f, 0.02f, 3.0f);
  EXPECT_GT(small, 0.0);
  EXPECT_GT(large, small);
  // A cavity colder than outdoor air drives the same speed downward.
  EXPECT_NEAR(CavityFlowVelocity(290.0f, 300.0f, 0.02f, 3.0f), large, 0.2 * large);
  EXPECT_GT(CavityFlowVelocity(290.0f, 300.0f, 0.02f, 3.0f), 0.0);
}

TEST(SurfaceCoefficientsTest, VentilationConductanceCarriesOutdoorAir) {
  // 1205.856 J/(m3 K) at 0.5 m/s through 0.02 m over 2 m of height, halved.
  EXPECT_NEAR(CavityVentilationConductance(1205.856f, 0.5f, 0.02f, 2.0f),
              1205.856 * 0.5 * 0.02 / 4.0, 1e-4);
}

TEST(SurfaceCoefficientsTest, SurfaceFinishInSeries) {
  EXPECT_EQ(SurfaceMoistureCoefficient(2.0f, 1.0f), 0.0f);
  EXPECT_EQ(SurfaceMoistureCoefficient(2.0f, 0.0f), 2.0f);
  EXPECT_NEAR(SurfaceMoistureCoefficient(2.0f, 0.5f), 0.4f, 1e-6);
}

}  // namespace
}  // namespace hamsim
