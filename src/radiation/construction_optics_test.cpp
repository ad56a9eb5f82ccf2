#include "radiation/construction_optics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/wall_test_file.h"
#include "radiation/glazing_optics.h"

namespace hamsim {
namespace {

using namespace wall_test;

// Constructions read from a small wall file, then given their solar optics.
class ConstructionOpticsTest : public WallFileFixture {
 protected:
  bool ReadAndPrepare(const std::string& text) {
    if (!Read(text)) return false;
    PrepareSolarOptics(*model);
    return true;
  }
};

TEST_F(ConstructionOpticsTest, OpaqueReflectsWhatItDoesNotAbsorb) {
  // Construction 1 complete, 2 cut short after its thickness line, 3
  // beyond the end of the file.
  Record r = Opaque({kBrick}, 1);
  r.header.absorptance1 = "70";  // implied decimals: 0.70
  std::string text = WallFileText({r}, 1);
  const std::vector<std::string> lines = Opaque({kBrick}, 1).Lines();
  for (int i = 0; i < 4; ++i) text += lines[i] + "\n";
  ASSERT_TRUE(ReadAndPrepare(text)) << err;
  for (int i = 1; i <= 2; ++i) {
    EXPECT_FLOAT_EQ(C(i).solarAbsorptance[1], 0.70f) << i;
    EXPECT_FLOAT_EQ(C(i).solarReflectance[1], 0.30f) << i;
    EXPECT_FLOAT_EQ(C(i).solarReflectance[2], 0.40f) << i;
    EXPECT_EQ(C(i).solarTransmittance, 0) << i;
  }
  EXPECT_EQ(model->constructions.count(), 2);
}

TEST_F(ConstructionOpticsTest, SinglePaneIsDescribedByTheHeader) {
  Record pane;
  pane.header = {6, "0.10", "0.84", "0.80", "0.84", "", "", 1};
  pane.layers = {{6, 1, "0.006", "1.0", "2500.0", "750.0"}};
  Record tablePane = pane;
  tablePane.header.absorptance1 = "";
  tablePane.layers[0].thickness = "0.003";
  ASSERT_TRUE(ReadAndPrepare(WallFileText({pane, tablePane}))) << err;
  const WallConstruction& c = C(1);
  EXPECT_FLOAT_EQ(c.layers[1].glazingDataA, 0.1f);
  EXPECT_FLOAT_EQ(c.layers[1].glazingDataB, 0.8f);
  EXPECT_FLOAT_EQ(c.solarTransmittance, 0.8f);
  EXPECT_NEAR(c.solarReflectance[1], 0.1f, 1e-6);
  EXPECT_NEAR(c.solarAbsorptance[2], 0.1f, 1e-6);
  EXPECT_NEAR(c.glazingLayerAbsorption[2][1], 0.1f, 1e-6);
  // Absorptance 0 in the header: the pane's values come from its thickness.
  EXPECT_NEAR(C(2).solarTransmittance, 0.762f, 1e-6);
  EXPECT_NEAR(C(2).solarAbsorptance[1], 0.098f, 1e-6);
}

TEST_F(ConstructionOpticsTest, GlazingTakesItsSolarFieldsFromTheStack) {
  ASSERT_TRUE(ReadAndPrepare(WallFileText({GlazingStack()}))) << err;
  const WallConstruction& c = C(1);
  // Solar fields from the diffuse optics of the stack; energy closes per side.
  GlazingOptics side2;
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 2, side2);
  EXPECT_EQ(c.solarTransmittance, side2.transmittance);
  EXPECT_EQ(c.solarReflectance[2], side2.reflectance);
  for (int side = 1; side <= 2; ++side) {
    float absorbed = 0;
    for (int k = 1; k <= c.glazingLayerAbsorption[side].count(); ++k) absorbed += c.glazingLayerAbsorption[side][k];
    EXPECT_NEAR(absorbed, c.solarAbsorptance[side], 1e-6);
    EXPECT_EQ(c.glazingLayerAbsorption[side][2], 0);  // thin layers hand on
    EXPECT_EQ(c.glazingLayerAbsorption[side][5], 0);
  }
}

}  // namespace
}  // namespace hamsim
