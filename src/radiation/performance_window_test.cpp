/*
 * Tests that turning a stated U-value and SHGC into an equivalent glazing reaches both values,
 * uses the pane count the angular profile asks for, and refuses with a reason tied to the
 * offending key. Each case is made by `Stated`, which gives the window's two keys their places in
 * a source file, then `Build` collects all that `BuildEquivalentGlazing` returns into one `Built`.
 * Achieved values are checked against `HandU`, an independent sum of resistances, and against
 * `NormalSolarHeatGain`. The refusal test also runs `BuildPerformanceWindows` to check the
 * one-line file:line:column message.
 */
#include "radiation/performance_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "radiation/glazing_optics.h"

namespace hamsim {
namespace {

WindowPerformance Stated(float u, float shgc,
                         WindowAngularProfile profile =
                             WindowAngularProfile::kByUValue) {
  WindowPerformance w;
  w.construction = 1;
  w.name = "window";
  w.uValue = u;
  w.shgc = shgc;
  w.profile = profile;
  w.uAt = {3, 21, "constructions.window.u_value_W_per_m2K"};
  w.shgcAt = {4, 8, "constructions.window.shgc"};
  return w;
}

// The U-value from the layers as a hand calculation makes it: each layer
// with cells resists by its thickness over its conductivity, between films
// of 0.13 and 0.04 m2 K/W.
double HandU(const WallConstruction& c) {
  // 0.17 is the two standard films. For a stated U of 2.8 the whole is 1/2.8 = 0.357, which leaves
  // 0.187 for the layers.
  double r = 0.13 + 0.04;
  for (int k = 1; k <= c.layerCount; ++k) {
    const Layer& l = c.layers[k];
    // A layer without cells, such as the film, is skipped. A 3 mm pane at 1 W/(m K) adds 0.003.
    if (l.divisions > 0) r += static_cast<double>(l.thickness) / l.conductivity;
  }
  return 1.0 / r;
}

// What building the equivalent of a stated window gives: the construction,
// the equivalent, or why there is none and at which key (a place in `w`,
// which must outlive it).
struct Built {
  bool ok = false;
  WallConstruction c;
  EquivalentGlazing equivalent;
  std::string reason;
  const SourcePlace* at = nullptr;
  double value = 0;
};

// `b.at` points into `w`, so a caller that reads `at` keeps the stated window in a named variable,
// as the refusal test does.
Built Build(const WindowPerformance& w) {
  Built b;
  b.ok = BuildEquivalentGlazing(w, b.c, &b.equivalent, &b.reason, &b.at,
                                &b.value);
  return b;
}

// 10 U-values by 10 SHGCs, 100 windows, spanning both sides of the 4.5 pane threshold; each must
// come within 2 % of both stated values.
TEST(PerformanceWindowTest, ReachesTheStatedUAndShgcAcrossTheRanges) {
  const float uValues[] = {0.7f, 1.0f, 1.4f, 2.0f, 2.8f, 3.5f,
                           4.4f, 4.6f, 5.2f, 5.8f};
  const float shgcs[] = {0.1f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f,
                         0.65f, 0.75f, 0.8f, 0.86f};
  double worstU = 0, worstShgc = 0;
  for (const float u : uValues) {
    for (const float g : shgcs) {
      const Built b = Build(Stated(u, g));
      ASSERT_TRUE(b.ok) << "U " << u << " SHGC " << g << ": " << b.reason;
      const WallConstruction& c = b.c;
      const EquivalentGlazing& built = b.equivalent;
      // Relative deviation: a built U of 1.386 against a stated 1.4 gives 0.01.
      const double du = std::abs(HandU(c) / u - 1);
      const double dg = std::abs(NormalSolarHeatGain(c) / g - 1);
      EXPECT_LT(du, 0.02) << "U " << u << " SHGC " << g;
      EXPECT_LT(dg, 0.02) << "U " << u << " SHGC " << g;
      // The reported U must be that of the construction actually built, not the stated one.
      EXPECT_NEAR(built.uValue, HandU(c), 1e-9);
      worstU = std::max(worstU, du);
      worstShgc = std::max(worstShgc, dg);
    }
  }
  // Printed for information only; nothing is asserted on the worst values.
  std::printf("largest deviation: U %.2e, SHGC %.2e\n", worstU, worstShgc);
}

TEST(PerformanceWindowTest, PaneCountFollowsTheProfile) {
  struct Case {
    float u, shgc;
    WindowAngularProfile profile;
    int panes;
  };
  // 4.4 lies below the 4.5 threshold and gives two panes, 5.0 above it gives one; an explicit
  // profile overrides the threshold either way.
  const Case cases[] = {
      {2.8f, 0.7f, WindowAngularProfile::kByUValue, 2},
      {5.0f, 0.7f, WindowAngularProfile::kByUValue, 1},
      // Two clear panes do not transmit enough for 0.86: one by default.
      {1.0f, 0.86f, WindowAngularProfile::kByUValue, 1},
      {2.8f, 0.7f, WindowAngularProfile::kSingleClear, 1},
      {5.0f, 0.5f, WindowAngularProfile::kDoubleClear, 2},
  };
  for (const Case& k : cases) {
    const Built b = Build(Stated(k.u, k.shgc, k.profile));
    ASSERT_TRUE(b.ok) << b.reason;
    EXPECT_EQ(b.equivalent.panes, k.panes) << k.u << " " << k.shgc;
    // Counts glass layers in the construction itself, so the reported pane count and the built
    // layers must agree.
    int panes = 0;
    for (int l = 1; l <= b.c.layerCount; ++l) {
      if (b.c.layers[l].layerType == kGlassPane) ++panes;
    }
    EXPECT_EQ(panes, k.panes);
  }
}

// One clear pane with a transparent film: the SHGC is the pane's
// transmittance plus its absorptance times the share of the absorbed heat
// that flows inward, (outside film + half the pane) over the whole.
TEST(PerformanceWindowTest, ShgcOfAClearPaneAgainstTheHandValue) {
  WallConstruction c;
  c.kind = kGlazingKind;
  c.layerCount = 2;
  c.layers[1].layerType = kGlassPane;
  c.layers[1].divisions = 1;
  c.layers[1].thickness = 0.003f;
  c.layers[1].conductivity = 1.0f;
  c.layers[2].layerType = kThinLayer8;
  c.layers[2].glazingDataB = 1.0f;
  const LayerSolarProperties pane =
      GlassPaneOptics(0.003f, SolarMode::kDirect, 1.0f);
  // The whole resistance: films 0.17 plus the 3 mm pane at 1 W/(m K), 0.003, gives 0.173.
  const double total = 0.17 + 0.003;
  // Heat absorbed in the middle of the pane sits 0.04 + 0.0015 = 0.0415 from outdoors, so about
  // 0.24 of it flows to the room.
  const double hand =
      pane.transmittance + pane.absorptance * (0.04 + 0.0015) / total;
  EXPECT_NEAR(NormalSolarHeatGain(c), hand, 1e-6);
  // 1 / 0.173 is a U of about 5.78.
  EXPECT_NEAR(StandardThermalTransmittance(c), 1 / total, 1e-9);
}

TEST(PerformanceWindowTest, RefusesWhatNoEquivalentGives) {
  struct Case {
    float u, shgc;
    WindowAngularProfile profile;
    const char* key;
    const char* reason;
  };
  // 1/0.17 = 5.88 is the U of the films alone, and 1/(0.17 + 0.006) = 5.68 that of two 3 mm panes
  // with a gap of no resistance; 6.0 and a double-clear 5.7 exceed them.
  const Case cases[] = {
      {6.0f, 0.5f, WindowAngularProfile::kByUValue, "u_value_W_per_m2K",
       "a window's U is below 5.88 W/(m2 K)"},
      {5.7f, 0.5f, WindowAngularProfile::kDoubleClear, "u_value_W_per_m2K",
       "two panes of 3 mm glass between the standard films give a U of at "
       "most 5.68"},
      {2.0f, 0.95f, WindowAngularProfile::kByUValue, "shgc",
       "with U 2 W/(m2 K) an equivalent of one clear pane gives an SHGC from"},
      {1.0f, 0.85f, WindowAngularProfile::kDoubleClear, "shgc",
       "angular_profile = \"single clear\" may reach it"},
      {5.8f, 0.05f, WindowAngularProfile::kByUValue, "shgc",
       "an equivalent of one clear pane gives an SHGC from 0.0"},
  };
  for (const Case& k : cases) {
    const WindowPerformance w = Stated(k.u, k.shgc, k.profile);
    const Built b = Build(w);
    EXPECT_FALSE(b.ok);
    ASSERT_NE(b.at, nullptr);
    // The refusal must point at the key it concerns, compared by its full path.
    EXPECT_EQ(b.at->path, std::string("constructions.window.") + k.key);
    // Only a fragment of the reason is matched, so its wording around the fragment may change.
    EXPECT_NE(b.reason.find(k.reason), std::string::npos) << b.reason;
  }
  auto model = std::make_unique<BuildingModel>();
  std::string err;
  // The same refusal through the file-level builder must become one error line prefixed with the
  // file name and the U key's place.
  EXPECT_FALSE(BuildPerformanceWindows({Stated(6.0f, 0.5f)}, "house.toml",
                                       *model, &err));
  // rfind from position 0 returning 0 means `err` begins with this text.
  EXPECT_EQ(err.rfind("house.toml:3:21: constructions.window.u_value_W_per_m2K "
                      "= 6: with the standard films",
                      0),
            0u)
      << err;
}

}  // namespace
}  // namespace hamsim
