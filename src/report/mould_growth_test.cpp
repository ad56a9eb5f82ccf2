#include "report/mould_growth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hamsim {
namespace {

struct ClassCase {
  int cls;
  double ceilingAtSaturation;  // A + B - C
  double ceilingAtCritical;    // A
  double rateAt20C95pct;       // dM/dt per day from M = 0, by hand
  double rhMin;
};

const ClassCase kClasses[] = {
    {kMouldVerySensitive, 6.0, 1.0, 0.0720834327, 80.0},
    {kMouldSensitive, 5.3, 0.3, 0.0416620915, 80.0},
    {kMouldMediumResistant, 3.5, 0.0, 0.00517878781, 85.0},
    {kMouldResistant, 2.0, 0.0, 0.00231231400, 85.0},
};

TEST(MouldGrowth, CriticalHumidityFollowsTheCurveAboveTheClassFloor) {
  const MouldSensitivity s = SensitivityOf(kMouldSensitive);
  EXPECT_NEAR(CriticalHumidity(20.0, s), 80.04, 1e-9);
  EXPECT_NEAR(CriticalHumidity(10.0, s), 82.03, 1e-9);
  EXPECT_NEAR(CriticalHumidity(1.0, s), 97.02733, 1e-9);
  EXPECT_DOUBLE_EQ(CriticalHumidity(30.0, s), 80.0);  // the curve is lower
  EXPECT_DOUBLE_EQ(CriticalHumidity(30.0, SensitivityOf(kMouldResistant)),
                   85.0);
  EXPECT_FALSE(MouldGrows(0.0, 100.0, s));
  EXPECT_FALSE(MouldGrows(50.0, 100.0, s));
  EXPECT_FALSE(MouldGrows(20.0, 80.0, s));
  EXPECT_TRUE(MouldGrows(20.0, 80.05, s));
  EXPECT_TRUE(MouldGrows(20.0, 130.0, s));
}

TEST(MouldGrowth, CeilingAndRateOfEachClass) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.cls);
    const MouldSensitivity s = SensitivityOf(c.cls);
    EXPECT_NEAR(MouldCeiling(20.0, 100.0, s), c.ceilingAtSaturation, 1e-12);
    EXPECT_NEAR(MouldCeiling(20.0, CriticalHumidity(20.0, s), s),
                c.ceilingAtCritical, 1e-12);
    EXPECT_DOUBLE_EQ(s.rhMin, c.rhMin);
    EXPECT_NEAR(MouldGrowthRate(0.0, 20.0, 95.0, s), c.rateAt20C95pct,
                1e-6 * c.rateAt20C95pct);
    // At the ceiling growth stops; above 100 % counts as 100 %.
    EXPECT_NEAR(MouldGrowthRate(c.ceilingAtSaturation, 20.0, 100.0, s), 0.0,
                1e-15);
    EXPECT_DOUBLE_EQ(MouldGrowthRate(0.5, 20.0, 120.0, s),
                     MouldGrowthRate(0.5, 20.0, 100.0, s));
  }
}

// Under constant conditions dM/dt = k1 (1 - exp(2.3 (M - Mmax))) / W up to
// M = 1, so the time to M = 1 is
//   (W / k1) [1 - (ln(1 - e^(2.3 (1 - Mmax))) - ln(1 - e^(-2.3 Mmax))) / 2.3].
TEST(MouldGrowth, HourlyStepsReachIndexOneWhenTheClosedFormSays) {
  for (const int cls : {kMouldVerySensitive, kMouldSensitive}) {
    for (const double RH : {90.0, 97.0, 100.0}) {
      SCOPED_TRACE(testing::Message() << cls << " " << RH);
      const MouldSensitivity s = SensitivityOf(cls);
      const double T = 15.0;
      const double W =
          7.0 * std::exp(-0.68 * std::log(T) - 13.9 * std::log(RH) + 66.02);
      const double Mmax = MouldCeiling(T, RH, s);
      const double days =
          W / s.k1Below1 *
          (1.0 - (std::log(1.0 - std::exp(2.3 * (1.0 - Mmax))) -
                  std::log(1.0 - std::exp(-2.3 * Mmax))) /
                     2.3);
      MouldState state;
      double hours = days * 24.0;
      while (hours > 1.0) {
        AdvanceMould(state, T, RH, 1.0, s, 0.5);
        hours -= 1.0;
      }
      AdvanceMould(state, T, RH, hours, s, 0.5);
      EXPECT_NEAR(state.index, 1.0, 1e-4);
    }
  }
}

TEST(MouldGrowth, LongExposureStaysUnderTheCeiling) {
  const MouldSensitivity s = SensitivityOf(kMouldVerySensitive);
  MouldState state;
  for (int hour = 0; hour < 24 * 365 * 3; ++hour) {
    AdvanceMould(state, 25.0, 98.0, 1.0, s, 1.0);
    ASSERT_LE(state.index, MouldCeiling(25.0, 98.0, s));
  }
  EXPECT_NEAR(state.index, MouldCeiling(25.0, 98.0, s), 0.01);
}

// From M = 1, hour by hour in dry air: -0.032 per day for 6 hours, nothing
// to 24 hours, -0.016 per day after that, each times the decline factor.
TEST(MouldGrowth, DeclinePhasesByHand) {
  const MouldSensitivity s = SensitivityOf(kMouldSensitive);
  for (const double decline : {1.0, 0.5, 0.25, 0.1}) {
    SCOPED_TRACE(decline);
    MouldState state{1.0, 0.0};
    for (int hour = 1; hour <= 48; ++hour) {
      AdvanceMould(state, 20.0, 50.0, 1.0, s, decline);
      double expected = 1.0 - decline * 0.032 / 24.0 * std::min(hour, 6);
      if (hour > 24) expected -= decline * 0.016 / 24.0 * (hour - 24);
      ASSERT_NEAR(state.index, expected, 1e-12) << hour;
    }
    // One step over all three phases loses the same.
    MouldState once{1.0, 0.0};
    AdvanceMould(once, 20.0, 50.0, 48.0, s, decline);
    EXPECT_NEAR(once.index, state.index, 1e-12);
  }
  // Growth restarts the count: the next dry hour declines fast again.
  MouldState state{1.0, 30.0};
  AdvanceMould(state, 20.0, 99.0, 1.0, s, 1.0);
  const double grown = state.index;
  AdvanceMould(state, 20.0, 50.0, 1.0, s, 1.0);
  EXPECT_NEAR(state.index, grown - 0.032 / 24.0, 1e-12);
  // Never below 0; cold or hot surfaces do not grow mould.
  MouldState low{0.001, 0.0};
  AdvanceMould(low, 20.0, 50.0, 6.0, s, 1.0);
  EXPECT_EQ(low.index, 0.0);
  MouldState cold{0.5, 0.0};
  AdvanceMould(cold, -2.0, 100.0, 1.0, s, 1.0);
  EXPECT_LT(cold.index, 0.5);
}

// A varied series (daily swings of temperature and humidity, wet and dry
// weeks) hour by hour against steps of one minute.
TEST(MouldGrowth, HourlyStepsFollowAFineStepIntegration) {
  for (const int cls : {kMouldVerySensitive, kMouldSensitive,
                        kMouldMediumResistant}) {
    SCOPED_TRACE(cls);
    const MouldSensitivity s = SensitivityOf(cls);
    MouldState hourly, fine;
    double largest = 0;
    for (int hour = 0; hour < 24 * 120; ++hour) {
      const double day = hour / 24.0;
      const double wet = std::fmod(day, 14.0) < 9.0 ? 1.0 : 0.0;
      const auto T = [&](double h) {
        return 12.0 + 8.0 * std::sin(2.0 * M_PI * h / 24.0);
      };
      const auto RH = [&](double h) {
        return 70.0 + wet * 28.0 - 10.0 * std::sin(2.0 * M_PI * h / 24.0);
      };
      AdvanceMould(hourly, T(hour + 1.0), RH(hour + 1.0), 1.0, s, 0.5);
      for (int minute = 1; minute <= 60; ++minute) {
        // The hourly step holds the hour's end values; so do its minutes.
        AdvanceMould(fine, T(hour + 1.0), RH(hour + 1.0), 1.0 / 60.0, s, 0.5);
      }
      largest = std::max(largest, fine.index);
      ASSERT_NEAR(hourly.index, fine.index, 0.01) << hour;
    }
    EXPECT_GT(largest, 0.03);  // the series grows mould
  }
}

}  // namespace
}  // namespace hamsim
