#include "comfort/comfort.h"

#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

namespace hamsim {
namespace {

constexpr float kKelvin = 273.15f;
constexpr float kSkin = 35.7f - 0.028f * kDefaultMetabolicRate;   // degC
constexpr float kRadiative = 0.71f * 0.97f * 6.0f;  // W/(m2 K) per fcl
constexpr int kJuly = 7;
constexpr int kJanuary = 1;
const Occupant kDefaultOccupant;

const std::string kClothingLine =
    " Clothing temperature cannot be computed successfully.\n";
const std::string kEquivalentLine =
    " Equivalent uniform temperature cannot be computed successfully.\n";

float RoomLoad(float Icl, float ta, float tr, float phi) {
  return ThermalLoad(kDefaultMetabolicRate, kDefaultExternalWork, Icl, ta, tr,
                     kDefaultAirSpeed, phi);
}

// The vote of the default occupant under thermal load L.
float Vote(float L) { return PredictedMeanVote(L, kDefaultMetabolicRate); }

std::string Written(const ComfortMessages& messages) {
  std::ostringstream console;
  WriteComfortMessages(console, messages);
  return console.str();
}

// Heat conducted through the clothing less the heat leaving its surface by
// convection (coefficient hc) and radiation, W/m2; zero when tcl balances.
float SurfaceImbalance(float Icl, float ta, float tr, float hc, float tcl) {
  const float fcl = ClothingAreaFactor(Icl);
  const float Kcl = 1.0f / (0.155f * Icl);
  return Kcl * (kSkin - tcl) - hc * (tcl - ta) - kRadiative * fcl * (tcl - tr);
}

// Natural convection coefficient of the clothed body at tcl in air at ta.
float NaturalConvection(float Icl, float ta, float tcl) {
  return 2.38f * ClothingAreaFactor(Icl) * std::pow(std::fabs(tcl - ta), 0.25f);
}

TEST(ClothingAreaFactorTest, LightClothingUsesTheLowerBranch) {
  struct Case { float Icl; float fcl; };
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.3f, 1.0f + 0.2f * 0.3f},
                       Case{0.49f, 1.0f + 0.2f * 0.49f},
                       Case{0.5f, 1.05f + 0.1f * 0.5f},
                       Case{1.1f, 1.05f + 0.1f * 1.1f}}) {
    EXPECT_EQ(ClothingAreaFactor(c.Icl), c.fcl) << c.Icl << " clo";
  }
  // The two branches meet at 0.5 clo but differ in the last bit there.
  EXPECT_NE(ClothingAreaFactor(0.5f), 1.0f + 0.2f * 0.5f);
  EXPECT_NEAR(ClothingAreaFactor(0.49f), 1.098f, 1e-6f);
}

TEST(ClothingTemperatureTest, BalancesSkinHeatAgainstTheSurfaceLosses) {
  struct Case { float Icl, ta, tr, v; };
  for (const Case c : {Case{0.5f, 24.0f, 24.0f, 0.1f}, Case{1.1f, 15.0f, 10.0f, 0.1f},
                       Case{0.8f, 30.0f, 35.0f, 0.1f}, Case{0.5f, 5.0f, 40.0f, 0.0f},
                       Case{1.1f, -10.0f, -5.0f, 0.5f}}) {
    bool converged = false;
    const float tcl = ClothingTemperature(c.Icl, kSkin, c.ta, c.tr, c.v, &converged);
    ASSERT_TRUE(converged);
    const float forced = 12.1f * std::sqrt(c.v) * ClothingAreaFactor(c.Icl);
    const float hc = std::max(forced, NaturalConvection(c.Icl, c.ta, tcl));
    // Stopping within 0.05 K leaves a small imbalance against losses of
    // several tens of W/m2.
    EXPECT_NEAR(SurfaceImbalance(c.Icl, c.ta, c.tr, hc, tcl), 0.0f, 0.5f)
        << c.Icl << " clo, ta " << c.ta << ", tr " << c.tr;
    EXPECT_LT(tcl, kSkin);
  }
}

TEST(ClothingTemperatureTest, KeepsAFirstEstimateNearTheStartingGuess) {
  // Still air, so the convection depends on the guess. The radiant
  // temperature is chosen so that the balance with the convection of the
  // 30 degC guess gives target: 30.04 is kept as it is, 30.06 is refined.
  const float Icl = 1.1f, ta = 20.0f;
  const float fcl = ClothingAreaFactor(Icl);
  const float Kcl = 1.0f / (0.155f * Icl);
  const float hc30 = NaturalConvection(Icl, ta, 30.0f);
  for (const float target : {30.04f, 30.06f}) {
    const float tr = (target * (hc30 + kRadiative * fcl + Kcl) - ta * hc30 - kSkin * Kcl) /
                     (kRadiative * fcl);
    bool converged = false;
    const float tcl = ClothingTemperature(Icl, kSkin, ta, tr, 0.0f, &converged);
    ASSERT_TRUE(converged);
    const float atGuess = SurfaceImbalance(Icl, ta, tr, hc30, tcl);
    if (target < 30.05f) {
      EXPECT_NEAR(tcl, target, 1e-4f);
      EXPECT_NEAR(atGuess, 0.0f, 2e-3f);
    } else {
      // One averaging step: the balance at the guess 30.03 is accepted.
      const float hcStep = NaturalConvection(Icl, ta, (30.0f + target) / 2.0f);
      EXPECT_GT(std::fabs(atGuess), 0.01f);
      EXPECT_NEAR(SurfaceImbalance(Icl, ta, tr, hcStep, tcl), 0.0f, 2e-3f);
    }
  }
}

TEST(ThermalLoadTest, HumidityActsThroughSkinDiffusionAndRespiration) {
  // The vapour pressure of the air changes only the diffusion through the
  // skin (0.00305 W/(m2 Pa)) and the latent respiration loss
  // (1.7e-5 M W/(m2 Pa)); the clothing does not see it.
  for (const float ta : {10.0f, 20.0f, 30.0f}) {
    const float saturationPa =
        std::exp(16.654f - 4030.18f / (235.0f + ta)) * 1000.0f;
    const float perPa = 0.00305f + 1.7e-05f * kDefaultMetabolicRate;
    EXPECT_NEAR(RoomLoad(0.5f, ta, ta, 1.0f) - RoomLoad(0.5f, ta, ta, 0.0f),
                perPa * saturationPa, 1e-3f * perPa * saturationPa)
        << ta;
  }
  // The saturation pressure is that of water: 2339 Pa at 20 degC.
  EXPECT_NEAR(std::exp(16.654f - 4030.18f / 255.0f) * 1000.0f, 2339.0f, 5.0f);
}

TEST(ThermalLoadTest, RadiantTemperatureActsThroughSurfaceAndClothingInSeries) {
  // With forced convection dominant the clothing surface couples the skin to
  // the radiant surroundings through Hr in series with the clothing: the
  // load rises by Kcl Hr / (hc + Hr + Kcl) per K of radiant temperature.
  const float Icl = 0.8f, ta = 22.0f, v = 1.0f;
  const float fcl = ClothingAreaFactor(Icl);
  const float Kcl = 1.0f / (0.155f * Icl);
  const float Hr = kRadiative * fcl;
  const float hc = 12.1f * fcl;
  const float slope =
      (ThermalLoad(kDefaultMetabolicRate, 0.0f, Icl, ta, 26.0f, v, 0.5f) -
       ThermalLoad(kDefaultMetabolicRate, 0.0f, Icl, ta, 18.0f, v, 0.5f)) / 8.0f;
  EXPECT_NEAR(slope, Kcl * Hr / (hc + Hr + Kcl), 1e-3f);
}

TEST(ThermalLoadTest, RisesWithTemperatureAndIsNeutralNearRoomTemperature) {
  for (const float Icl : {0.5f, 0.8f, 1.1f}) {
    float previous = RoomLoad(Icl, 10.0f, 10.0f, 0.5f);
    for (float t = 11.0f; t <= 36.0f; t += 1.0f) {
      const float load = RoomLoad(Icl, t, t, 0.5f);
      EXPECT_GT(load, previous) << Icl << " clo at " << t;
      previous = load;
    }
  }
  // In summer clothing at 50 % humidity the occupant is slightly cool at
  // 24 degC and slightly warm at 27 degC; winter clothing is warmer.
  EXPECT_LT(Vote(RoomLoad(0.5f, 24.0f, 24.0f, 0.5f)), -0.3f);
  EXPECT_LT(Vote(RoomLoad(0.5f, 25.0f, 25.0f, 0.5f)), 0.0f);
  EXPECT_GT(Vote(RoomLoad(0.5f, 25.0f, 25.0f, 0.5f)), -0.5f);
  EXPECT_GT(Vote(RoomLoad(0.5f, 27.0f, 27.0f, 0.5f)), 0.3f);
  EXPECT_GT(RoomLoad(1.1f, 22.0f, 22.0f, 0.5f), RoomLoad(0.5f, 22.0f, 22.0f, 0.5f));
}

TEST(ThermalLoadTest, FailsWhenTheClothingTemperatureCannotSettle) {
  // Surroundings beyond any finite temperature give no clothing balance.
  int failures = 0;
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(ThermalLoad(kDefaultMetabolicRate, 0.0f, 0.5f, 20.0f, inf, 0.1f, 0.5f, &failures),
            kComfortFailureValue);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(ThermalLoad(kDefaultMetabolicRate, 0.0f, 0.5f, 20.0f, inf, 0.1f, 0.5f),
            kComfortFailureValue);
  EXPECT_NE(ThermalLoad(kDefaultMetabolicRate, 0.0f, 0.5f, 20.0f, 25.0f, 0.1f, 0.5f, &failures),
            kComfortFailureValue);
  EXPECT_EQ(failures, 1);
}

TEST(PredictedMeanVoteTest, NeutralLoadGivesFivePercentDissatisfied) {
  EXPECT_EQ(PredictedMeanVote(0.0f, kDefaultMetabolicRate), 0.0f);
  EXPECT_EQ(PredictedPercentDissatisfied(0.0f), 5.0f);
  // One W/m2 of load is 0.303 exp(-0.036 M) + 0.028 of a vote.
  EXPECT_NEAR(PredictedMeanVote(10.0f, kDefaultMetabolicRate), 0.65283f, 1e-4f);
}

TEST(PredictedMeanVoteTest, DissatisfiedAreSymmetricAndAtLeastFivePercent) {
  float previous = 5.0f;
  for (float pmv = 0.25f; pmv <= 4.0f; pmv += 0.25f) {
    const float ppd = PredictedPercentDissatisfied(pmv);
    EXPECT_EQ(ppd, PredictedPercentDissatisfied(-pmv)) << pmv;
    EXPECT_GT(ppd, previous) << pmv;
    EXPECT_LE(ppd, 100.0f);
    previous = ppd;
  }
  // The familiar points of the curve: about 26 % at +-1, 77 % at +-2.
  EXPECT_NEAR(PredictedPercentDissatisfied(1.0f), 26.1f, 0.1f);
  EXPECT_NEAR(PredictedPercentDissatisfied(-2.0f), 76.8f, 0.1f);
}

TEST(EvaluateComfortTest, UniformRoomAtHalfHumidityIsItsOwnEquivalent) {
  // Air and surroundings at te with 50 % humidity are the standard
  // environment itself: the first Newton step stays at te.
  for (const int month : {kJanuary, 4, kJuly}) {
    for (const float t : {5.0f, 18.5f, 24.0f, 31.25f}) {
      RoomComfort comfort;
      const ComfortMessages messages =
          EvaluateComfort(kDefaultOccupant, t + kKelvin, t + kKelvin, 0.5f,
                          month, comfort);
      const float ta = (t + kKelvin) - kKelvin;
      EXPECT_EQ(comfort.equivalentUniformTemperature, ta) << month << " " << t;
      const float vote = Vote(RoomLoad(kDefaultMonthlyClothing[month], ta, ta, 0.5f));
      EXPECT_EQ(comfort.predictedMeanVote, vote);
      EXPECT_EQ(comfort.predictedPercentDissatisfied, PredictedPercentDissatisfied(vote));
      EXPECT_EQ(messages.clothingFailures, 0);
      EXPECT_FALSE(messages.equivalentTemperatureFailed);
    }
  }
}

TEST(EvaluateComfortTest, EquivalentTemperatureCarriesRadiationAndHumidity) {
  struct Case { float ta, tr, phi; float lo, hi; };
  // Between air and radiant temperature when humidity is standard; warmer
  // than the air in humid air and cooler in dry air.
  for (const Case c : {Case{20.0f, 26.0f, 0.5f, 20.0f, 26.0f},
                       Case{28.0f, 22.0f, 0.5f, 22.0f, 28.0f},
                       Case{24.0f, 24.0f, 0.9f, 24.05f, 26.0f},
                       Case{24.0f, 24.0f, 0.1f, 22.0f, 23.95f}}) {
    RoomComfort comfort;
    const ComfortMessages messages =
        EvaluateComfort(kDefaultOccupant, c.ta + kKelvin, c.tr + kKelvin,
                        c.phi, kJuly, comfort);
    EXPECT_FALSE(messages.equivalentTemperatureFailed);
    const float te = comfort.equivalentUniformTemperature;
    EXPECT_GT(te, c.lo) << c.ta << " " << c.tr << " " << c.phi;
    EXPECT_LT(te, c.hi) << c.ta << " " << c.tr << " " << c.phi;
    // The standard environment at te loads the occupant as the room does,
    // to within the last step of the search (a few W/m2 per K).
    EXPECT_NEAR(RoomLoad(0.5f, te, te, 0.5f), RoomLoad(0.5f, c.ta, c.tr, c.phi), 0.3f);
  }
}

TEST(EvaluateComfortTest, VoteRisesWithAirTemperature) {
  RoomComfort comfort;
  float previous = -100.0f;
  for (float t = 15.0f; t <= 32.0f; t += 0.5f) {
    EvaluateComfort(kDefaultOccupant, t + kKelvin, 22.0f + kKelvin, 0.5f,
                    kJuly, comfort);
    EXPECT_GT(comfort.predictedMeanVote, previous) << t;
    EXPECT_GE(comfort.predictedPercentDissatisfied, 5.0f);
    previous = comfort.predictedMeanVote;
  }
}

TEST(EvaluateComfortTest, FailedRoomLoadSetsEverythingTo100) {
  RoomComfort comfort{21.0f, -0.4f, 8.0f};
  const ComfortMessages messages =
      EvaluateComfort(kDefaultOccupant, 20.0f + kKelvin,
                      std::numeric_limits<float>::infinity(), 0.5f, kJuly,
                      comfort);
  EXPECT_EQ(comfort.equivalentUniformTemperature, 100.0f);
  EXPECT_EQ(comfort.predictedMeanVote, 100.0f);
  EXPECT_EQ(comfort.predictedPercentDissatisfied, 100.0f);
  EXPECT_EQ(messages.clothingFailures, 1);
  EXPECT_FALSE(messages.equivalentTemperatureFailed);
  EXPECT_EQ(Written(messages), kClothingLine);
}

TEST(EvaluateComfortTest, UnsettledSearchKeepsTheVote) {
  // Near absolute zero the vapour pressure formula overflows, so the load of
  // the standard environment cannot be formed and the search never settles.
  RoomComfort comfort{21.0f, -0.4f, 8.0f};
  const ComfortMessages messages =
      EvaluateComfort(kDefaultOccupant, 23.15f, 23.15f, 0.5f, kJanuary, comfort);
  EXPECT_EQ(comfort.equivalentUniformTemperature, 100.0f);
  EXPECT_EQ(comfort.predictedMeanVote, -0.4f);
  EXPECT_EQ(comfort.predictedPercentDissatisfied, 8.0f);
  EXPECT_EQ(messages.clothingFailures, 0);
  EXPECT_TRUE(messages.equivalentTemperatureFailed);
  EXPECT_EQ(Written(messages), kEquivalentLine);
}

TEST(EvaluateComfortTest, ClothingFailuresInsideTheSearchAreEachReported) {
  // Temperatures beyond the float range: the room's own load is undefined
  // (not a failure), the search starts where the clothing balance overflows,
  // so the first step's two loads fail, and the search never settles.
  RoomComfort comfort{21.0f, -0.4f, 8.0f};
  const ComfortMessages messages =
      EvaluateComfort(kDefaultOccupant, -1e37f, 3e38f, 0.5f, kJanuary, comfort);
  EXPECT_EQ(messages.clothingFailures, 2);
  EXPECT_TRUE(messages.equivalentTemperatureFailed);
  EXPECT_EQ(comfort.equivalentUniformTemperature, 100.0f);
  EXPECT_EQ(comfort.predictedMeanVote, -0.4f);
  EXPECT_EQ(comfort.predictedPercentDissatisfied, 8.0f);
  // In the order they fall due: clothing lines first, then the search.
  EXPECT_EQ(Written(messages), kClothingLine + kClothingLine + kEquivalentLine);
}

// The occupant's keys enter the room's load, and the vote, exactly as the
// comfort functions take them; each moves the vote the way the body's heat
// balance says, and the search finds the uniform temperature in which the
// same occupant (in air at the standard 0.1 m/s) carries the same load.
TEST(EvaluateComfortTest, TheOccupantIsTheOneOfTheLoadAndTheVote) {
  const float ta = 22.0f, tr = 19.0f, phi = 0.45f;
  RoomComfort standard;
  EvaluateComfort(kDefaultOccupant, ta + kKelvin, tr + kKelvin, phi, kJanuary,
                  standard);
  struct Case {
    const char* what;
    Occupant occupant;
    int warmer;  // +1 warmer vote than the default occupant's, -1 cooler, 0 same
  };
  Occupant active, working, draught, lighter, otherMonth;
  active.metabolicRate = 81.2f;
  working.externalWork = 10.0f;
  draught.airSpeed = 0.6f;
  lighter.clothing[kJanuary] = 0.7f;
  otherMonth.clothing[kJuly] = 1.8f;
  for (const Case& c : {Case{"more metabolic heat", active, 1},
                        Case{"part of it as work", working, -1},
                        Case{"faster air", draught, -1},
                        Case{"lighter clothing", lighter, -1},
                        Case{"another month's clothing", otherMonth, 0}}) {
    const Occupant& o = c.occupant;
    RoomComfort comfort;
    const ComfortMessages messages = EvaluateComfort(
        o, ta + kKelvin, tr + kKelvin, phi, kJanuary, comfort);
    EXPECT_EQ(messages.clothingFailures, 0) << c.what;
    ASSERT_FALSE(messages.equivalentTemperatureFailed) << c.what;
    const float Icl = o.clothing[kJanuary];
    const float load = ThermalLoad(o.metabolicRate, o.externalWork, Icl,
                                   (ta + kKelvin) - kKelvin,
                                   (tr + kKelvin) - kKelvin, o.airSpeed, phi);
    EXPECT_EQ(comfort.predictedMeanVote, PredictedMeanVote(load, o.metabolicRate))
        << c.what;
    EXPECT_EQ(comfort.predictedPercentDissatisfied,
              PredictedPercentDissatisfied(comfort.predictedMeanVote));
    const float te = comfort.equivalentUniformTemperature;
    EXPECT_NEAR(ThermalLoad(o.metabolicRate, o.externalWork, Icl, te, te,
                            kStandardAirVelocity, kStandardRelativeHumidity),
                load, 0.3f)
        << c.what;
    const float change = comfort.predictedMeanVote - standard.predictedMeanVote;
    if (c.warmer == 0) {
      EXPECT_EQ(change, 0.0f) << c.what;
    } else {
      EXPECT_GT(change * static_cast<float>(c.warmer), 0.05f) << c.what;
    }
  }
}

TEST(PredictedMeanVoteTest, AWattOfLoadCountsLessForABusierBody) {
  for (const float M : {46.0f, 58.2f, 116.4f, 232.0f}) {
    const double perWatt = 0.303 * std::exp(-0.036 * M) + 0.028;
    EXPECT_NEAR(PredictedMeanVote(10.0f, M), 10.0 * perWatt, 1e-5) << M;
  }
  EXPECT_GT(PredictedMeanVote(10.0f, 58.2f), PredictedMeanVote(10.0f, 116.4f));
}

TEST(OccupantWordsTest, NamesEveryValueAsGiven) {
  EXPECT_EQ(OccupantWords(kDefaultOccupant),
            "metabolic rate 58.2 W/m2, external work 0 W/m2, air speed 0.1 "
            "m/s, clothing 1.1 1.1 1.1 0.8 0.8 0.5 0.5 0.5 0.5 0.8 0.8 1.1 "
            "clo (January to December)");
  Occupant o;
  o.metabolicRate = 70.0f;
  o.airSpeed = 0.25f;
  o.clothing[12] = 1.35f;
  EXPECT_EQ(OccupantWords(o),
            "metabolic rate 70 W/m2, external work 0 W/m2, air speed 0.25 "
            "m/s, clothing 1.1 1.1 1.1 0.8 0.8 0.5 0.5 0.5 0.5 0.8 0.8 1.35 "
            "clo (January to December)");
}

TEST(WriteComfortMessagesTest, NothingDueWritesNothing) {
  EXPECT_EQ(Written(ComfortMessages{}), "");
}

}  // namespace
}  // namespace hamsim
