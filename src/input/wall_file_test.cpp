/*
 * Tests the wall file reader through WallFileFixture. Each test builds records with the wall_test
 * helpers, joins them with WallFileText and reads the text with Read. It then inspects the table
 * through C(i), the console stream and err. Group101 and Group102 rebuild the expected console
 * groups character for character, so any change to the reader's layout must be matched here. The
 * tests cover values read as written, short files, records cut short, layer-count and division
 * reports, cavity block lengths, glazing cavity placement and a field that is not a number.
 */
#include "input/wall_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/wall_test_file.h"

namespace hamsim {
namespace {

using namespace wall_test;

class WallFileTest : public WallFileFixture {};

// ---- Expected message groups -----------------------------------------------

std::string Group101(int wall, bool insufficient) {
  return "\n  Error message No.101 for wall data\n"
         "\n  Inconsistency of Layer Number and Input Data\n"
         "\n    Wall  No.: " + Right(std::to_string(wall), 5) + "\n" +
         (insufficient ? "\n    Insufficient data for layer number\n"
                       : "\n    Surplus data for layer number\n") +
         "\n\n";
}

// The labels are padded so the numbers align. Wall No. here has two spaces before its 5-column
// field against one in Group101, e.g. 7 ends in column 17 rather than 16.
std::string Group102(int wall, int layer, int type, int divisions) {
  return "\n  Error message No.102 for wall data\n"
         "\n  Inconsistency of Cavity type and Division\n"
         "\n    Wall  No.:  " + Right(std::to_string(wall), 5) + "\n" +
         "\n    Layer No.:  " + Right(std::to_string(layer), 5) + "\n" +
         "\n    Cavity type:" + Right(std::to_string(type), 5) + "\n" +
         "\n    Division:   " + Right(std::to_string(divisions), 5) + "\n" +
         "\n\n";
}

TEST_F(WallFileTest, ReadsAnOpaqueConstructionAsWritten) {
  Record r = Opaque({kBrick, kAirGap}, 2);
  r.header.absorptance1 = "70";  // implied decimals: 0.70
  r.header.moisture1 = "5";      // 0.005
  // An exponent form is accepted as well: 0.2E-1 reads as 0.02.
  r.header.moisture2 = "0.2E-1";
  ASSERT_TRUE(Read(WallFileText({r}))) << err;
  EXPECT_EQ(console.str(), "");
  const WallConstruction& c = C(1);
  EXPECT_TRUE(c.fixedPartComplete);
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.layerCount, 2);
  EXPECT_FLOAT_EQ(c.solarAbsorptanceRead[1], 0.70f);
  EXPECT_FLOAT_EQ(c.solarAbsorptanceRead[2], 0.60f);
  EXPECT_FLOAT_EQ(c.emissivity[1], 0.90f);
  EXPECT_FLOAT_EQ(c.surfaceMoistureCoefficientRead[1], 0.005f);
  EXPECT_FLOAT_EQ(c.surfaceMoistureCoefficientRead[2], 0.02f);

  const Layer& brick = c.layers[1];
  EXPECT_EQ(brick.layerType, 1);
  EXPECT_EQ(brick.divisions, 4);
  EXPECT_FLOAT_EQ(brick.thickness, 0.12f);
  EXPECT_FLOAT_EQ(brick.conductivity, 1.4f);
  EXPECT_FLOAT_EQ(brick.capacityFactorA, 2000.0f);
  EXPECT_FLOAT_EQ(brick.capacityFactorB, 880.0f);
  EXPECT_FLOAT_EQ(brick.moistureConductivity, 1.5e-9f);
  EXPECT_FLOAT_EQ(brick.moistureCapacityRead, 25.0f);
  // The air layer's capacity as written; set-up replaces it with air's.
  EXPECT_EQ(c.layers[2].moistureCapacityRead, 0);

  // Nothing is derived while reading.
  for (int k = 1; k <= kColumnLayers; ++k) {
    EXPECT_EQ(c.layers[k].cellHeatCapacity, 0) << k;
    EXPECT_EQ(c.layers[k].cellConductance, 0) << k;
    EXPECT_EQ(c.layers[k].cellMoistureConductance, 0) << k;
    EXPECT_EQ(c.layers[k].moistureCapacity, 0) << k;
  }
  EXPECT_EQ(c.surfaceMoistureCoefficient[1], 0);
  EXPECT_EQ(c.solarAbsorptance[1], 0);
  EXPECT_EQ(c.solarReflectance[1], 0);
}

TEST_F(WallFileTest, ShortFileLeavesTheRestEmptyWithoutError) {
  ASSERT_TRUE(Read(WallFileText({Opaque({kBrick}, 1), Opaque({kBrick}, 1),
                                 Opaque({kBrick}, 1)},
                                3)))
      << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(C(3).layerCount, 1);
  EXPECT_TRUE(C(3).fixedPartComplete);
  // The table ends with the file; a number beyond it reads as empty.
  EXPECT_EQ(model->constructions.count(), 3);
  for (int i = 4; i <= 50; ++i) {
    EXPECT_FALSE(C(i).fixedPartComplete);
    EXPECT_EQ(C(i).kind, 0);
    EXPECT_EQ(C(i).layerCount, 0);
    EXPECT_EQ(C(i).solarAbsorptanceRead[1], 0);
    EXPECT_EQ(C(i).emissivity[1], 0);
  }
}

TEST_F(WallFileTest, RecordCutShortKeepsItsFieldsButIsNotChecked) {
  // Record 2 stops after its thickness line; its types disagree with its
  // layer count, which is not checked for a record cut short.
  Record cut = Opaque({{1, 2, "0.100"}, {0}, {1, 2, "0.100"}}, 2);
  std::string text = WallFileText({Opaque({kBrick}, 1)}, 1);
  std::vector<std::string> lines = cut.Lines();
  for (int i = 0; i < 4; ++i) text += lines[i] + "\n";
  ASSERT_TRUE(Read(text)) << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_TRUE(C(1).fixedPartComplete);
  EXPECT_FALSE(C(2).fixedPartComplete);
  EXPECT_EQ(C(2).kind, 1);
  EXPECT_EQ(C(2).layers[3].layerType, 1);
  EXPECT_FLOAT_EQ(C(2).layers[1].thickness, 0.1f);
  EXPECT_FLOAT_EQ(C(2).solarAbsorptanceRead[1], 0.70f);
}

struct LayerCountCase {
  const char* name;
  int layerCount;
  std::vector<int> types;
  std::string expected;  // console output
};

class LayerCountTest : public WallFileTest,
                       public testing::WithParamInterface<LayerCountCase> {};

TEST_P(LayerCountTest, ReportsTheFirstOffenderOnce) {
  const LayerCountCase& p = GetParam();
  std::vector<TestLayer> layers;
  // Empty columns get no divisions, and every other layer gets 1, so only the layer count can
  // offend.
  for (int type : p.types) layers.push_back({type, type == 0 ? 0 : 1, "0.050", "1.0"});
  // These reports go to the console, so err stays empty and the result is false exactly when a
  // group is expected.
  const bool ok = Read(WallFileText({Opaque(layers, p.layerCount)}));
  EXPECT_EQ(ok, p.expected.empty());
  EXPECT_EQ(err, "");
  EXPECT_EQ(console.str(), p.expected);
}

// GapWithinTheCount has an empty layer 2 inside a count of 2, so it is insufficient, and the
// surplus layer 3 is not reported again. SeveralOffendersOneGroup gives one insufficient group for
// layer 2 even though layers 3 and 4 also disagree.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerCountTest,
    testing::Values(
        LayerCountCase{"Consistent", 2, {1, 1, 0}, ""},
        LayerCountCase{"GapWithinTheCount", 2, {1, 0, 1}, Group101(1, true)},
        LayerCountCase{"LayerBeyondTheCount", 1, {1, 1}, Group101(1, false)},
        LayerCountCase{"SeveralOffendersOneGroup", 3, {1, 0, 0, 2}, Group101(1, true)}),
    [](const testing::TestParamInfo<LayerCountCase>& info) { return info.param.name; });

TEST_F(WallFileTest, ErrorGroupsAreLaidOutLineByLine) {
  EXPECT_EQ(Group101(7, true),
            "\n  Error message No.101 for wall data\n"
            "\n  Inconsistency of Layer Number and Input Data\n"
            "\n    Wall  No.:     7\n"
            "\n    Insufficient data for layer number\n\n\n");
  EXPECT_EQ(Group102(7, 3, 5, 2),
            "\n  Error message No.102 for wall data\n"
            "\n  Inconsistency of Cavity type and Division\n"
            "\n    Wall  No.:      7\n"
            "\n    Layer No.:      3\n"
            "\n    Cavity type:    5\n"
            "\n    Division:       2\n\n\n");
}

TEST_F(WallFileTest, ReportsEveryCavityLayerWithWrongDivisions) {
  // Type 3 with 1 division and type 5 with 2 both offend; type 4 with 2
  // divisions is right. The cavities call for a cavity block.
  Record r = Opaque({{3, 1, "0.030", "5.0"}, {5, 2, "0.030"}, {4, 2, "0.030"}, kBrick}, 4);
  r.cavityBlock = CavityBlock({}, false);
  const bool ok = Read(WallFileText({r}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "");
  // The division groups appear in layer order, one per offending layer.
  EXPECT_EQ(console.str(), Group102(1, 1, 3, 1) + Group102(1, 2, 5, 2));
}

TEST_F(WallFileTest, OneLayerCanOffendBothWays) {
  // A type-4 layer beyond the count with 1 division: surplus data, then the
  // division error of the same layer.
  const bool ok = Read(WallFileText({Opaque({kBrick, {4, 1, "0.030"}}, 1)}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(console.str(), Group101(1, false) + Group102(1, 2, 4, 1));
}

TEST_F(WallFileTest, ReadsAllRecordsAndReportsEveryConstructionInOrder) {
  // Vector index i holds construction i + 1, so records 1, 39 and 49 are constructions 2, 40 and
  // 50 in the expected groups.
  std::vector<Record> records(50);
  records[1] = Opaque({kBrick, {0}, kBrick}, 3);
  records[39] = Opaque({kBrick, {5, 2, "0.030"}}, 2);
  records[39].cavityBlock = CavityBlock({}, false);
  records[49] = Opaque({kBrick, kBrick}, 1);
  const bool ok = Read(WallFileText(records));
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "");
  EXPECT_EQ(console.str(), Group101(2, true) + Group102(40, 2, 5, 2) + Group101(50, false));
  // Records after an error are still read in full, and nothing is derived.
  EXPECT_FLOAT_EQ(C(40).layers[2].thickness, 0.03f);
  EXPECT_EQ(C(40).layers[2].cellConductance, 0);
  EXPECT_EQ(C(50).layerCount, 1);
}

TEST_F(WallFileTest, OpaqueCavityBlockHasSevenLines) {
  // Construction 1: only a closed (type 5) cavity; construction 2 follows its
  // 7-line block directly.
  const Record closed = ClosedCavityRecord();
  ASSERT_EQ(closed.cavityBlock.size(), 7u);
  Record next = Opaque({kBrick}, 1);
  // Kind 3 serves as a marker: C(2).kind reads 3 only if the closed cavity's block took exactly 7
  // lines.
  next.header.kind = 3;
  ASSERT_TRUE(Read(WallFileText({closed, next}))) << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(C(2).kind, 3);
  EXPECT_EQ(C(2).layerCount, 1);

  const Layer& cavity = C(1).layers[2];
  EXPECT_FLOAT_EQ(cavity.faceEmissivityRead[1], 0.9f);
  EXPECT_FLOAT_EQ(cavity.faceEmissivityRead[2], 0.8f);
  EXPECT_FLOAT_EQ(cavity.cavityFaceConductanceRead[1], 4.0f);
  EXPECT_FLOAT_EQ(cavity.cavityFaceConductanceRead[2], 6.0f);
  EXPECT_FLOAT_EQ(cavity.cavityAirVelocity, 0.5f);
  EXPECT_EQ(cavity.cavityClosedFlag, 1);
}

TEST_F(WallFileTest, SinglePaneHasNoCavityBlock) {
  Record pane;
  // A single glass layer is not a cavity, so this record has only its ten fixed lines.
  pane.header = {6, "0.10", "0.84", "0.80", "0.84", "", "", 1};
  pane.layers = {{6, 1, "0.006", "1.0", "2500.0", "750.0"}};
  ASSERT_TRUE(Read(WallFileText({pane, Opaque({kBrick}, 1)}))) << err;
  EXPECT_EQ(console.str(), "");
  // The header holds the pane's absorptance and transmittance.
  EXPECT_FLOAT_EQ(C(1).solarAbsorptanceRead[1], 0.1f);
  EXPECT_FLOAT_EQ(C(1).solarAbsorptanceRead[2], 0.8f);
  // No cavity block: the next record follows the fixed part.
  EXPECT_EQ(C(2).kind, 1);
}

TEST_F(WallFileTest, GlazingCavityBlockHasNineLines) {
  const Record g = GlazingStack();
  ASSERT_EQ(g.cavityBlock.size(), 9u);
  Record next = Opaque({kBrick}, 1);
  ASSERT_TRUE(Read(WallFileText({g, next}))) << err;
  EXPECT_EQ(console.str(), "");
  // A layer count of 1 for construction 2 shows that the 9-line block was consumed exactly.
  EXPECT_EQ(C(2).layerCount, 1);

  const WallConstruction& c = C(1);
  EXPECT_FLOAT_EQ(c.layers[2].glazingDataA, 0.15f);
  EXPECT_FLOAT_EQ(c.layers[4].glazingDataB, 0.85f);
  EXPECT_FLOAT_EQ(c.layers[5].glazingDataB, 0.8f);
  EXPECT_FLOAT_EQ(c.layers[3].cavityFaceConductanceRead[1], 3.0f);
  // The cavity's own face emissivities, as written.
  EXPECT_FLOAT_EQ(c.layers[3].faceEmissivityRead[1], 0.5f);
  EXPECT_FLOAT_EQ(c.layers[3].faceEmissivityRead[2], 0.5f);
  EXPECT_FLOAT_EQ(c.layers[3].cavityAirVelocity, 0.2f);
  EXPECT_EQ(c.layers[3].cavityClosedFlag, 1);
}

TEST_F(WallFileTest, GlazingCavityWithoutPaneOnOneSideIsRejected) {
  Record g;
  g.header = {6, "", "0.84", "", "0.84", "", "", 2};
  g.layers = {{6, 1, "0.003"}, {5, 1, "0.012"}};
  g.cavityBlock = CavityBlock({}, true);
  EXPECT_FALSE(Read(WallFileText({Opaque({kBrick}, 1), g})));
  EXPECT_EQ(console.str(), "");
  // The console stays empty because this check stops the read at once, before any layer checks.
  EXPECT_NE(err.find(path + ", line 12,"), std::string::npos) << err;
  EXPECT_NE(err.find("type of layer 2 of construction 2"), std::string::npos) << err;
  EXPECT_NE(err.find("last"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), std::string::npos);
}

// A glazing cavity takes its faces from the layers on both sides: in first
// or last position, whatever its type, the file is refused at that layer.
struct EndCavityCase {
  const char* name;
  std::vector<TestLayer> layers;
  int layer;             // the offending layer
  const char* position;  // as the message words it
};

// gtest prints a parameter with PrintTo when a case fails, so the failure shows the case name
// instead of raw bytes.
void PrintTo(const EndCavityCase& c, std::ostream* os) { *os << c.name; }

class GlazingEndCavityTest : public WallFileTest,
                             public testing::WithParamInterface<EndCavityCase> {};

TEST_P(GlazingEndCavityTest, IsRejectedNamingTheLayer) {
  const EndCavityCase& c = GetParam();
  Record g;
  // The count equals the number of layers, so the cavity at either end lies inside the count that
  // the position check scans.
  g.header = {6, "", "0.84", "", "0.84", "", "", static_cast<int>(c.layers.size())};
  g.layers = c.layers;
  g.cavityBlock = CavityBlock({}, true);
  EXPECT_FALSE(Read(WallFileText({Opaque({kBrick}, 1), g})));
  EXPECT_EQ(console.str(), "");
  EXPECT_NE(err.find(path + ", line 12,"), std::string::npos) << err;
  EXPECT_NE(err.find("type of layer " + std::to_string(c.layer) + " of construction 2"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(c.position), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, GlazingEndCavityTest,
    testing::Values(
        EndCavityCase{"ClosedCavityFirst", {{5, 1, "0.012"}, {6, 1, "0.003"}}, 1, "first"},
        EndCavityCase{"VentilatedCavityFirst",
                      {{4, 2, "0.012"}, {6, 1, "0.003"}, {6, 1, "0.003"}}, 1, "first"},
        EndCavityCase{"FixedCavityLastOfThree",
                      {{6, 1, "0.003"}, {6, 1, "0.003"}, {3, 2, "0.012"}}, 3, "last"}),
    [](const testing::TestParamInfo<EndCavityCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(WallFileTest, FieldThatIsNotANumberStopsAtOnce) {
  Record r = Opaque({kBrick}, 1);
  r.layers[0].thickness = "0.1x";
  EXPECT_FALSE(Read(WallFileText({r})));
  EXPECT_NE(err.find(path + ", line 4, columns 1-10 (thickness of layer 1 of construction 1)"),
            std::string::npos)
      << err;
  EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace hamsim
