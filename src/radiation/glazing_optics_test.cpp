/*
 * Checks the glazing optics against tabulated pane values, hand-worked stacks and an independent
 * bounce-by-bounce trace. Small stacks are built with `Glazing` from `TestLayer` rows. A pane
 * whose data A is 0 takes the glass tables; any other layer takes A as absorptance and B as
 * transmittance, which leaves reflectance 1 - A - B. Most cases go through `EvaluateGlazing`, so
 * the three steps run in their required order, and then compare transmittance, reflectance and the
 * absorbed fractions per position. The energy balance, reciprocity and the placing of thin-layer
 * shares are checked from both sides.
 */
#include "radiation/glazing_optics.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace hamsim {
namespace {

// One layer of a test stack: type, thickness (m), glazing data A and B.
struct TestLayer {
  int type;
  // Metres; of the panes, only those whose a is 0 use it, to take their values from the glass
  // tables.
  float thickness;
  float a;  // absorptance
  float b;  // transmittance
};

// Layers go to positions 1, 2, ... in list order, and layerCount ends at the list length, so side
// 1 meets the first row.
WallConstruction Glazing(std::initializer_list<TestLayer> layers) {
  WallConstruction c;
  c.kind = kGlazingKind;
  for (const TestLayer& t : layers) {
    Layer& layer = c.layers[++c.layerCount];
    layer.layerType = t.type;
    layer.thickness = t.thickness;
    layer.glazingDataA = t.a;
    layer.glazingDataB = t.b;
  }
  return c;
}

// A pane given by (tau, alpha, rho) as in the worked examples.
TestLayer Pane(float tau, float alpha) { return {kGlassPane, 0.003f, alpha, tau}; }
// A closed cavity is a gas layer, so its zero data is never read: it drops out of the stack but
// keeps its position in the tables.
constexpr TestLayer kGas = {kClosedCavity, 0.012f, 0, 0};

// Adds over every slot the table holds, not just up to layerCount; slots beyond the count are 0,
// so the sum is the total absorbed for the side.
float SumOfShares(const GlazingOptics& o) {
  float sum = 0;
  for (int k = 1; k <= o.LayerAbsorbedFraction.count(); ++k) sum += o.LayerAbsorbedFraction[k];
  return sum;
}

// Independent reference: follows the radiation bounce by bounce between the
// optical layers (double precision) until nothing is left in the gaps.
struct Reference {
  double transmittance = 0, reflectance = 0;
  std::vector<double> absorbed;  // per optical layer in stack order
};
// Takes the optical layers already in stack order, with radiation entering at index 0, so for side
// 2 the caller passes them as CombineLayers ordered them. Each round moves every flux across one
// gap. A layer absorbs alpha of both fluxes on it and sends tau and rho of them on, and what
// leaves the first or last layer counts as reflected or transmitted. The cap of 100000 rounds
// bounds the loop.
Reference BounceByBounce(const std::vector<LayerSolarProperties>& stack) {
  const int n = static_cast<int>(stack.size());
  Reference r;
  r.absorbed.assign(n, 0);
  // right[g]: flux arriving at layer g from the front; left[g]: from behind.
  std::vector<double> right(n, 0), left(n, 0);
  // A unit flux on the first layer, so every result is a fraction of the arriving radiation, as in
  // GlazingOptics.
  right[0] = 1;
  for (int round = 0; round < 100000; ++round) {
    std::vector<double> nextRight(n, 0), nextLeft(n, 0);
    double moving = 0;
    for (int g = 0; g < n; ++g) {
      const double tau = stack[g].transmittance, rho = stack[g].reflectance;
      const double alpha = stack[g].absorptance;
      r.absorbed[g] += alpha * (right[g] + left[g]);
      // Leaving to the right: the transmitted part of the flux from the front plus the reflected
      // part of the flux from behind.
      const double forward = tau * right[g] + rho * left[g];
      const double backward = tau * left[g] + rho * right[g];
      if (g + 1 < n) nextRight[g + 1] += forward; else r.transmittance += forward;
      if (g > 0) nextLeft[g - 1] += backward; else r.reflectance += backward;
      moving += forward + backward;
    }
    right = nextRight;
    left = nextLeft;
    // The flux still in the gaps is at most `moving`, far below the 1e-6 tolerance of the
    // comparisons.
    if (moving < 1e-15) break;
  }
  return r;
}

// Tabulated 3 mm values at normal incidence and at cos 0.5; the oblique beam transmits less and
// reflects more.
TEST(GlassPaneOpticsTest, ThreeMillimetrePaneDirectBeam) {
  const LayerSolarProperties normal = GlassPaneOptics(0.003f, SolarMode::kDirect, 1.0f);
  EXPECT_NEAR(normal.transmittance, 0.8364, 5e-5);
  EXPECT_NEAR(normal.absorptance, 0.0866, 5e-5);
  EXPECT_NEAR(normal.reflectance, 0.0769, 5e-5);
  const LayerSolarProperties oblique = GlassPaneOptics(0.003f, SolarMode::kDirect, 0.5f);
  EXPECT_NEAR(oblique.transmittance, 0.7491, 5e-5);
  EXPECT_NEAR(oblique.absorptance, 0.1053, 5e-5);
  EXPECT_NEAR(oblique.reflectance, 0.1456, 5e-5);
}

TEST(GlassPaneOpticsTest, InterpolatesBetweenTabulatedThicknesses) {
  const LayerSolarProperties p = GlassPaneOptics(0.004f, SolarMode::kDiffuse, 0);
  EXPECT_NEAR(p.transmittance, 0.743, 1e-5);
  EXPECT_NEAR(p.absorptance, 0.1195, 1e-5);
  EXPECT_NEAR(p.reflectance, 0.1375, 1e-5);
  // Direct beam: halfway between the 10 and 12 mm polynomials.
  const float x = 0.8f;
  const LayerSolarProperties thin = GlassPaneOptics(0.010f, SolarMode::kDirect, x);
  const LayerSolarProperties thick = GlassPaneOptics(0.012f, SolarMode::kDirect, x);
  // 11 mm is the midpoint of 10 and 12 mm at the same cos 0.8, so linear interpolation must give
  // the mean of the two.
  const LayerSolarProperties mid = GlassPaneOptics(0.011f, SolarMode::kDirect, x);
  EXPECT_NEAR(mid.transmittance, 0.5f * (thin.transmittance + thick.transmittance), 1e-5);
  EXPECT_NEAR(mid.absorptance, 0.5f * (thin.absorptance + thick.absorptance), 1e-5);
}

TEST(GlassPaneOpticsTest, ClampsOutsideTheTable) {
  struct Case {
    float thickness, tabulated;
  } cases[] = {{0.002f, 0.0025f}, {0.001f, 0.0025f}, {0.030f, 0.025f}, {0.025f, 0.025f}};
  // Thicknesses below 2.5 mm or above 25 mm must give exactly the end values; EXPECT_EQ demands
  // bit-identical results, not near ones.
  for (const Case& c : cases) {
    for (SolarMode mode : {SolarMode::kDiffuse, SolarMode::kDirect}) {
      const LayerSolarProperties p = GlassPaneOptics(c.thickness, mode, 0.7f);
      const LayerSolarProperties q = GlassPaneOptics(c.tabulated, mode, 0.7f);
      EXPECT_EQ(p.transmittance, q.transmittance) << c.thickness;
      EXPECT_EQ(p.absorptance, q.absorptance) << c.thickness;
    }
  }
  // Absolute end values, so that a clamp to the wrong end cannot pass just because both calls
  // agree.
  EXPECT_FLOAT_EQ(GlassPaneOptics(0.030f, SolarMode::kDiffuse, 0).transmittance, 0.42f);
  EXPECT_FLOAT_EQ(GlassPaneOptics(0.002f, SolarMode::kDiffuse, 0).absorptance, 0.075f);
}

TEST(GlassPaneOpticsTest, SunBehindThePaneGivesNothing) {
  // Grazing (cos 0) and the sun behind (negative cos) both fall under the rule that 0 or less
  // gives all three as 0.
  for (float x : {0.0f, -0.3f}) {
    const LayerSolarProperties p = GlassPaneOptics(0.006f, SolarMode::kDirect, x);
    EXPECT_EQ(p.transmittance, 0);
    EXPECT_EQ(p.absorptance, 0);
    EXPECT_EQ(p.reflectance, 0);
  }
}

// The air layer carries data 0.5 and 0.5 and must still come out as zeros. The pane with data and
// the type-7 layer each get reflectance 0.1, from 1 - 0.1 - 0.8 and 1 - 0.2 - 0.7.
TEST(LayerOpticsTest, GasLayersAreBlankAndDataLayersUseTheirData) {
  const WallConstruction c = Glazing({{kGlassPane, 0.003f, 0, 0},
                                      {kAirLayer, 0.01f, 0.5f, 0.5f},
                                      {kGlassPane, 0.003f, 0.1f, 0.8f},
                                      {kThinLayer7, 0.0001f, 0.2f, 0.7f}});
  GlazingOptics o;
  LayerOptics(c, SolarMode::kDiffuse, 0, o);
  EXPECT_NEAR(o.layer[1].transmittance, 0.762, 1e-6);  // from the table
  EXPECT_EQ(o.layer[2].transmittance, 0);
  EXPECT_EQ(o.layer[2].reflectance, 0);
  EXPECT_NEAR(o.layer[3].reflectance, 0.1f, 1e-6);
  EXPECT_NEAR(o.layer[4].reflectance, 0.1f, 1e-6);
  EXPECT_EQ(o.layer[5].reflectance, 0);  // beyond the layer count
}

struct StackCase {
  const char* name;
  std::vector<TestLayer> layers;
  float tau, rho;
  std::vector<float> absorbed;  // by construction position
};

class WorkedStackTest : public testing::TestWithParam<StackCase> {};

TEST_P(WorkedStackTest, MatchesTheWorkedExampleFromSideOne) {
  const StackCase& s = GetParam();
  // Same build as Glazing, written out because the layers come as a vector.
  WallConstruction c;
  c.kind = kGlazingKind;
  for (const TestLayer& t : s.layers) {
    Layer& layer = c.layers[++c.layerCount];
    layer.layerType = t.type;
    layer.thickness = t.thickness;
    layer.glazingDataA = t.a;
    layer.glazingDataB = t.b;
  }
  GlazingOptics o;
  // Panes with data do not depend on the angle, so the hand values hold in the diffuse mode with
  // cos 0.
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 1, o);
  EXPECT_NEAR(o.transmittance, s.tau, 1e-5);
  EXPECT_NEAR(o.reflectance, s.rho, 1e-5);
  for (std::size_t k = 0; k < s.absorbed.size(); ++k) {
    EXPECT_NEAR(o.LayerAbsorbedFraction[k + 1], s.absorbed[k], 1e-5) << "layer " << k + 1;
  }
}

// Panes (0.8, 0.1) and (0.85, 0.05), each reflecting 0.1: T = 0.8 * 0.85 / (1 - 0.1 * 0.1) =
// 0.68687, R = 0.1 + 0.8 * 0.1 * 0.8 / 0.99 = 0.16465. The rear pane absorbs 0.8 * 0.05 / 0.99 =
// 0.04040 and the front pane 0.1 + 0.1 * 0.08081 = 0.10808. A gas gap changes nothing optically,
// so PaneGasPane keeps R and the front share and only changes the rear pane.
INSTANTIATE_TEST_SUITE_P(
    Stacks, WorkedStackTest,
    testing::Values(
        StackCase{"TwoPanes", {Pane(0.8f, 0.1f), Pane(0.85f, 0.05f)},
                  0.68687f, 0.16465f, {0.10808f, 0.04040f}},
        StackCase{"PaneGasPane", {Pane(0.8f, 0.1f), kGas, Pane(0.7f, 0.2f)},
                  0.56566f, 0.16465f, {0.10808f, 0, 0.16162f}},
        StackCase{"ThreePanes", {Pane(0.8f, 0.1f), Pane(0.85f, 0.05f), Pane(0.6f, 0.3f)},
                  0.41938f, 0.21266f, {0.11408f, 0.04420f, 0.20969f}}),
    [](const testing::TestParamInfo<StackCase>& info) { return info.param.name; });

// Stacks with panes from the tables, panes with data, gas gaps, thin layers
// and an absorbing film that reflects nothing.
const std::vector<std::vector<TestLayer>> kAssortedStacks = {
    {{kGlassPane, 0.003f, 0, 0}},
    {{kGlassPane, 0.003f, 0, 0}, kGas, {kGlassPane, 0.006f, 0, 0}},
    {{kGlassPane, 0.005f, 0, 0}, {kThinLayer7, 0.0001f, 0.15f, 0.7f}, kGas,
     {kGlassPane, 0.004f, 0, 0}, {kAirLayer, 0.01f, 0, 0}, {kGlassPane, 0.012f, 0.3f, 0.5f}},
    {{kThinLayer8, 0, 0.1f, 0.8f}, {kGlassPane, 0.003f, 0, 0}, {kThinLayer7, 0, 0.2f, 0.8f},
     {kVentilatedCavity, 0.05f, 0, 0}, {kOrdinaryLayer, 0.01f, 0.4f, 0.3f}},
    {{kGlassPane, 0.003f, 0, 0}, {kThinLayer7, 0, 0.1f, 0.85f}, {kThinLayer8, 0, 0.05f, 0.9f},
     {kGlassPane, 0.010f, 0, 0}, kGas, {kThinLayer7, 0, 0.25f, 0.6f}, kGas,
     {kGlassPane, 0.019f, 0, 0}},
};

// Every stack is run in both modes at cos 0.6 from both sides. The three quantities must sum to 1
// within 2e-6, and the transmittance must match from either side, since each layer acts the same
// from both sides.
TEST(CombineLayersTest, EnergyClosesFromBothSidesAndTransmittanceIsReciprocal) {
  for (std::size_t s = 0; s < kAssortedStacks.size(); ++s) {
    WallConstruction c;
    for (const TestLayer& t : kAssortedStacks[s]) {
      Layer& layer = c.layers[++c.layerCount];
      layer = Layer{t.type, 0, t.thickness};
      layer.glazingDataA = t.a;
      layer.glazingDataB = t.b;
    }
    for (SolarMode mode : {SolarMode::kDiffuse, SolarMode::kDirect}) {
      GlazingOptics side1, side2;
      EvaluateGlazing(c, mode, 0.6f, 1, side1);
      EvaluateGlazing(c, mode, 0.6f, 2, side2);
      for (const GlazingOptics* o : {&side1, &side2}) {
        EXPECT_NEAR(o->transmittance + o->reflectance + SumOfShares(*o), 1.0f, 2e-6)
            << "stack " << s;
      }
      EXPECT_NEAR(side1.transmittance, side2.transmittance, 1e-6) << "stack " << s;
    }
  }
}

TEST(CombineLayersTest, AgreesWithBounceByBounceTracing) {
  for (const auto& layers : kAssortedStacks) {
    WallConstruction c = Glazing({});
    for (const TestLayer& t : layers) {
      Layer& layer = c.layers[++c.layerCount];
      layer = Layer{t.type, 0, t.thickness};
      layer.glazingDataA = t.a;
      layer.glazingDataB = t.b;
    }
    for (int side = 1; side <= 2; ++side) {
      GlazingOptics o;
      EvaluateGlazing(c, SolarMode::kDirect, 0.9f, side, o);
      std::vector<LayerSolarProperties> stack;
      // stackPosition maps stack order back to construction positions, so the reference sees the
      // same properties in the order this side meets them.
      for (int j = 1; j <= o.stackCount; ++j) stack.push_back(o.layer[o.stackPosition[j]]);
      const Reference r = BounceByBounce(stack);
      EXPECT_NEAR(o.transmittance, r.transmittance, 1e-6);
      EXPECT_NEAR(o.reflectance, r.reflectance, 1e-6);
      for (int j = 1; j <= o.stackCount; ++j) {
        EXPECT_NEAR(o.stackAbsorbed[j], r.absorbed[j - 1], 1e-6);
      }
    }
  }
}

TEST(CombineLayersTest, AbsorbingFilmWithoutReflectionTakesPart) {
  const WallConstruction c = Glazing({Pane(0.8f, 0.1f), {kThinLayer8, 0, 0.2f, 0.8f}});
  GlazingOptics o;
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 1, o);
  EXPECT_EQ(o.stackCount, 2);
  EXPECT_NEAR(o.transmittance, 0.64f, 1e-6);
  // The film's share lands on the pane in front of it.
  EXPECT_NEAR(o.LayerAbsorbedFraction[1], 0.1f + 0.8f * 0.2f, 1e-6);
  EXPECT_EQ(o.LayerAbsorbedFraction[2], 0);
}

// With only a gas layer nothing takes part: T, R and every absorbed fraction stay 0, so the sum
// that is 1 in the other tests is 0 here.
TEST(CombineLayersTest, NoOpticalLayerLetsNothingThrough) {
  const WallConstruction c = Glazing({kGas});
  GlazingOptics o;
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 2, o);
  EXPECT_EQ(o.stackCount, 0);
  EXPECT_EQ(o.transmittance, 0);
  EXPECT_EQ(o.reflectance, 0);
}

// At cos -0.2 the table pane at position 1 gets all zeros and drops out, while the pane with data
// does not depend on the angle. Side 2 meets position 3 alone: T 0.8 and absorbed 0.1, with no
// inter-reflection.
TEST(CombineLayersTest, TablePanesDropOutWhenTheSunIsBehind) {
  const WallConstruction c =
      Glazing({{kGlassPane, 0.003f, 0, 0}, kGas, Pane(0.8f, 0.1f)});
  GlazingOptics o;
  EvaluateGlazing(c, SolarMode::kDirect, -0.2f, 2, o);
  EXPECT_EQ(o.stackCount, 1);
  EXPECT_FLOAT_EQ(o.transmittance, 0.8f);
  EXPECT_FLOAT_EQ(o.LayerAbsorbedFraction[3], 0.1f);
  EXPECT_EQ(o.LayerAbsorbedFraction[1], 0);
}

TEST(ShareAbsorbedTest, ThinLayerShareIsCountedOnceOnThePaneFollowingIt) {
  // pane | film | pane: the film's share goes to the pane after it in the
  // order the radiation meets the layers, never to both.
  const WallConstruction c =
      Glazing({Pane(0.8f, 0.1f), {kThinLayer7, 0, 0.2f, 0.7f}, Pane(0.85f, 0.05f)});
  for (int side = 1; side <= 2; ++side) {
    GlazingOptics o;
    EvaluateGlazing(c, SolarMode::kDiffuse, 0, side, o);
    const int film = 2;
    // From side 2 the order reverses, so the pane following the film is position 1.
    const int after = side == 1 ? 3 : 1;
    const int before = side == 1 ? 1 : 3;
    float filmShare = 0, afterOwn = 0, beforeOwn = 0;
    for (int j = 1; j <= o.stackCount; ++j) {
      if (o.stackPosition[j] == film) filmShare = o.stackAbsorbed[j];
      if (o.stackPosition[j] == after) afterOwn = o.stackAbsorbed[j];
      if (o.stackPosition[j] == before) beforeOwn = o.stackAbsorbed[j];
    }
    // A film share above 0.05 makes a misplaced share show beyond the float tolerance.
    EXPECT_GT(filmShare, 0.05f);
    EXPECT_FLOAT_EQ(o.LayerAbsorbedFraction[after], afterOwn + filmShare);
    EXPECT_FLOAT_EQ(o.LayerAbsorbedFraction[before], beforeOwn);
    EXPECT_EQ(o.LayerAbsorbedFraction[film], 0);
    EXPECT_NEAR(o.transmittance + o.reflectance + SumOfShares(o), 1.0f, 1e-6);
  }
}

TEST(ShareAbsorbedTest, ThinLayerOnTheOutsideGivesItsShareToThePaneItLiesOn) {
  // film | pane | gas | film: from side 1 the first film goes to the pane
  // after it, the last film has no pane after it and goes back across nothing
  // but gas, so it keeps its share.
  const WallConstruction c = Glazing({{kThinLayer8, 0, 0.1f, 0.8f},
                                      Pane(0.8f, 0.1f), kGas,
                                      {kThinLayer7, 0, 0.2f, 0.7f}});
  GlazingOptics o;
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 1, o);
  // From side 1 the gas drops out of the stack, so index 1 is the film at position 1, index 2 the
  // pane and index 3 the film at position 4.
  EXPECT_NEAR(o.LayerAbsorbedFraction[2], o.stackAbsorbed[1] + o.stackAbsorbed[2], 1e-7);
  EXPECT_EQ(o.LayerAbsorbedFraction[1], 0);
  EXPECT_FLOAT_EQ(o.LayerAbsorbedFraction[4], o.stackAbsorbed[3]);
  // A film behind the last pane goes back to that pane.
  const WallConstruction d = Glazing({Pane(0.8f, 0.1f), {kThinLayer7, 0, 0.2f, 0.7f}});
  // o is reused for another construction without a reset, so the steps must overwrite everything
  // this check reads.
  EvaluateGlazing(d, SolarMode::kDiffuse, 0, 1, o);
  EXPECT_NEAR(o.LayerAbsorbedFraction[1], o.stackAbsorbed[1] + o.stackAbsorbed[2], 1e-7);
  EXPECT_EQ(o.LayerAbsorbedFraction[2], 0);
}

TEST(SetUpGlazingSolarFieldsTest, FillsBothSidesFromTheDiffuseOptics) {
  WallConstruction c = Glazing({{kGlassPane, 0.003f, 0, 0}, kGas, Pane(0.7f, 0.2f)});
  GlazingOptics o;
  SetUpGlazingSolarFields(c, o);
  GlazingOptics side1, side2;
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 1, side1);
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 2, side2);
  // Exact equality: the set-up stores each side's diffuse results of EvaluateGlazing unchanged.
  EXPECT_EQ(c.solarReflectance[1], side1.reflectance);
  EXPECT_EQ(c.solarReflectance[2], side2.reflectance);
  // One transmittance is stored, the one from side 2.
  EXPECT_EQ(c.solarTransmittance, side2.transmittance);
  EXPECT_FLOAT_EQ(c.solarAbsorptance[1], 1 - side1.transmittance - side1.reflectance);
  EXPECT_FLOAT_EQ(c.solarAbsorptance[2], 1 - side2.transmittance - side2.reflectance);
  for (int side = 1; side <= 2; ++side) {
    float sum = 0;
    for (int k = 1; k <= c.glazingLayerAbsorption[side].count(); ++k) sum += c.glazingLayerAbsorption[side][k];
    EXPECT_NEAR(sum, c.solarAbsorptance[side], 1e-6);
    // Position 2 is the gas layer.
    EXPECT_EQ(c.glazingLayerAbsorption[side][2], 0);
  }
  // The inner pane (0.7, 0.2) absorbs more than the clear outer 3 mm pane.
  EXPECT_GT(c.glazingLayerAbsorption[2][3], c.glazingLayerAbsorption[2][1]);
}

}  // namespace
}  // namespace hamsim
