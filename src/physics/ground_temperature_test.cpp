#include "physics/ground_temperature.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace hamsim {
namespace {

constexpr double kOmega = 2.0 * std::numbers::pi / 365.0;  // per day

TEST(GroundTemperature, FitRecoversTheWaveOfTheDailyMeans) {
  std::vector<double> daily(365);
  for (int k = 0; k < 365; ++k) {
    daily[k] = 283.15 + 11.0 * std::cos(kOmega * (k + 0.5 - 200.0));
  }
  const AnnualWave wave = FitAnnualWave(daily.data());
  EXPECT_NEAR(wave.mean, 283.15, 1e-9);
  EXPECT_NEAR(wave.amplitude, 11.0, 1e-9);
  EXPECT_NEAR(wave.peakDay, 200.0, 1e-9);
}

// The soil's wave at depth z: attenuated by exp(-z/d) and late by z/d of
// the year's angle, found by sampling the year rather than from the formula.
TEST(GroundTemperature, AmplitudeAndLagAtDepthAreThoseOfTheSemiInfiniteSolid) {
  const AnnualWave wave{280.0, 10.0, 190.0};
  const double alpha = 1.0e-6;  // m2/s: 2 W/(m K) over 2 MJ/(m3 K)
  const double d = DampingDepth(alpha);
  EXPECT_NEAR(d, std::sqrt(2.0 * alpha * 86400.0 / kOmega), 1e-12);
  for (const double z : {0.0, 0.5, 1.0, 3.0}) {
    double highest = -1e9, lowest = 1e9, dayOfHighest = 0;
    for (int i = 0; i < 365 * 100; ++i) {
      const double t = i / 100.0;
      const double T = GroundTemperature(wave, z, alpha, t);
      if (T > highest) {
        highest = T;
        dayOfHighest = t;
      }
      lowest = std::min(lowest, T);
    }
    EXPECT_NEAR((highest - lowest) / 2.0, 10.0 * std::exp(-z / d), 1e-6) << z;
    EXPECT_NEAR((highest + lowest) / 2.0, 280.0, 1e-6) << z;
    EXPECT_NEAR(dayOfHighest, 190.0 + (z / d) / kOmega, 0.011) << z;
  }
}

// The wave solves the conduction equation dT/dt = alpha d2T/dz2.
TEST(GroundTemperature, SatisfiesTheConductionEquation) {
  const AnnualWave wave{280.0, 10.0, 30.0};
  const double alpha = 0.7e-6;
  const double z = 1.3, t = 100.0, dz = 0.01, dt = 0.01;  // m, days
  const double dTdt = (GroundTemperature(wave, z, alpha, t + dt) -
                       GroundTemperature(wave, z, alpha, t - dt)) /
                      (2 * dt * 86400.0);
  const double d2Tdz2 = (GroundTemperature(wave, z + dz, alpha, t) -
                         2 * GroundTemperature(wave, z, alpha, t) +
                         GroundTemperature(wave, z - dz, alpha, t)) /
                        (dz * dz);
  EXPECT_NEAR(dTdt, alpha * d2Tdz2, 1e-4 * std::abs(dTdt));
}

// ISO 13370's U of a slab on the ground, for a stated B' and d_t: values
// worked out apart from the program (lambda, B', d_t, U).
TEST(GroundTemperature, SlabOnGroundUFollowsIso13370) {
  struct Case {
    double lambda, b, dt, u;
  };
  const Case cases[] = {
      {2.0, 10.0, 0.92, 0.440323},  // large uninsulated slab: d_t < B'
      {2.0, 5.0, 1.5, 0.567158},
      {1.5, 20.0, 4.0, 0.126402},   // insulated
      {2.0, 2.0, 3.0, 0.510986},    // well insulated: d_t >= B'
      {2.0, 1.0, 0.5, 2.180989},    // a narrow strip
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SlabOnGroundU(c.lambda, c.b, c.dt), c.u, 2e-6) << c.b;
  }
  // d_t = w + lambda (Rsi + Rf + Rse).
  EXPECT_NEAR(SlabEquivalentThickness(0.3, 2.0, 0.1), 0.3 + 2.0 * 0.31, 1e-12);
}

}  // namespace
}  // namespace hamsim
