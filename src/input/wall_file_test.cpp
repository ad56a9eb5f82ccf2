#include "input/wall_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "physics/cavity_convection.h"
#include "physics/psychrometrics.h"
#include "radiation/glazing_optics.h"

namespace hamsim {
namespace {

// ---- Building small wall files -------------------------------------------

std::string Right(const std::string& text, int width) {
  EXPECT_LE(static_cast<int>(text.size()), width) << text;
  return std::string(width - std::min<int>(width, text.size()), ' ') + text;
}

struct Header {
  int kind = 0;
  std::string absorptance1, emissivity1, absorptance2, emissivity2;
  std::string moisture1, moisture2;  // surface moisture coefficients
  int layerCount = 0;
};

struct TestLayer {
  int type = 0;
  int divisions = 0;
  std::string thickness = "", conductivity = "", capacityA = "", capacityB = "";
  std::string moistureConductivity = "", moistureCapacity = "";
};

// Twelve 10-column layer fields; missing ones stay blank.
std::string LayerLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) line += Right(f, 10);
  line.resize(120, ' ');
  return line + "  layer data";
}

struct Record {
  Header header;
  std::vector<TestLayer> layers;
  std::vector<std::string> cavityBlock;  // lines after the fixed part

  std::vector<std::string> Lines() const {
    const Header& h = header;
    std::vector<std::string> lines = {
        "WAL" + Right(std::to_string(h.kind), 2) + Right(h.absorptance1, 5) +
        Right(h.emissivity1, 5) + Right(h.absorptance2, 5) +
        Right(h.emissivity2, 5) + Right(h.moisture1, 10) +
        Right(h.moisture2, 10) + Right(std::to_string(h.layerCount), 3) +
        "  construction"};
    auto column = [&](auto pick) {
      std::vector<std::string> fields;
      for (const TestLayer& l : layers) fields.push_back(pick(l));
      return LayerLine(fields);
    };
    lines.push_back(column([](const TestLayer& l) { return std::to_string(l.type); }));
    lines.push_back(column([](const TestLayer& l) { return std::to_string(l.divisions); }));
    lines.push_back(column([](const TestLayer& l) { return l.thickness; }));
    lines.push_back(column([](const TestLayer& l) { return l.conductivity; }));
    lines.push_back(column([](const TestLayer& l) { return l.capacityA; }));
    lines.push_back(column([](const TestLayer& l) { return l.capacityB; }));
    lines.push_back(column([](const TestLayer& l) { return l.moistureConductivity; }));
    lines.push_back(column([](const TestLayer& l) { return l.moistureCapacity; }));
    lines.push_back("----------");
    lines.insert(lines.end(), cavityBlock.begin(), cavityBlock.end());
    return lines;
  }
};

// The records given, then blank records up to `total`.
std::string WallFileText(const std::vector<Record>& records, int total = 50) {
  std::string text;
  for (int i = 0; i < total; ++i) {
    const Record blank;
    const Record& r = i < static_cast<int>(records.size()) ? records[i] : blank;
    for (const std::string& line : r.Lines()) text += line + "\n";
  }
  return text;
}

// A cavity block: glazing data lines (glazing only), face emissivities,
// face conductances, air velocities, closed flags and a separator.
struct CavityBlockData {
  std::vector<std::string> glazingA = {}, glazingB = {};
  std::vector<std::string> emissivity1 = {}, emissivity2 = {};
  std::vector<std::string> conductance1 = {}, conductance2 = {};
  std::vector<std::string> velocity = {}, closed = {};
};
std::vector<std::string> CavityBlock(const CavityBlockData& d, bool glazing) {
  std::vector<std::string> lines;
  if (glazing) {
    lines.push_back(LayerLine(d.glazingA));
    lines.push_back(LayerLine(d.glazingB));
  }
  for (const auto* f : {&d.emissivity1, &d.emissivity2, &d.conductance1,
                        &d.conductance2, &d.velocity, &d.closed}) {
    lines.push_back(LayerLine(*f));
  }
  lines.push_back("==========");
  return lines;
}

const TestLayer kBrick = {1, 4, "0.120", "1.400", "2000.0", "880.0", "1.5E-9", "25.0"};
const TestLayer kAirGap = {2, 1, "0.020", "0.150", "1.2", "1000.0", "1.0E-7", "0"};

Record Opaque(const std::vector<TestLayer>& layers, int layerCount) {
  Record r;
  r.header = {1, "0.70", "0.90", "0.60", "0.90", "", "", layerCount};
  r.layers = layers;
  return r;
}

// ---- Expected message groups -----------------------------------------------

std::string Group101(int wall, bool insufficient) {
  return "\n  Error message No.101 for wall data\n"
         "\n  Inconsistency of Layer Number and Input Data\n"
         "\n    Wall  No.: " + Right(std::to_string(wall), 5) + "\n" +
         (insufficient ? "\n    Insufficient data for layer number\n"
                       : "\n    Surplus data for layer number\n") +
         "\n\n";
}

std::string Group102(int wall, int layer, int type, int divisions) {
  return "\n  Error message No.102 for wall data\n"
         "\n  Inconsistency of Cavity type and Division\n"
         "\n    Wall  No.:  " + Right(std::to_string(wall), 5) + "\n" +
         "\n    Layer No.:  " + Right(std::to_string(layer), 5) + "\n" +
         "\n    Cavity type:" + Right(std::to_string(type), 5) + "\n" +
         "\n    Division:   " + Right(std::to_string(divisions), 5) + "\n" +
         "\n\n";
}

// ---- Fixture ------------------------------------------------------------------

class WallFileTest : public testing::Test {
 protected:
  WallFileTest() { run.TimeStep = 600; }

  bool Read(const std::string& text) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
    path = (std::filesystem::path(testing::TempDir()) / (name + ".wal")).string();
    std::ofstream(path, std::ios::binary) << text;
    std::string openErr;
    EXPECT_TRUE(OpenInputFile(file, path, &openErr)) << openErr;
    return ReadWallFile(file, run, *model, console, &err);
  }

  const WallConstruction& C(int i) const { return model->constructions[i]; }

  const float kappa = VapourPressureSlope(kReferenceTemperature, kReferenceHumidity);
  RunParameters run;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::ostringstream console;
  std::string err;
  std::string path;
  InputFile file;
};

TEST_F(WallFileTest, ReadsAnOpaqueConstructionAndDerivesItsCells) {
  Record r = Opaque({kBrick, kAirGap}, 2);
  r.header.absorptance1 = "70";  // implied decimals: 0.70
  r.header.moisture1 = "5";      // 0.005
  r.header.moisture2 = "0.2E-1";
  ASSERT_TRUE(Read(WallFileText({r}))) << err;
  EXPECT_EQ(console.str(), "");
  const WallConstruction& c = C(1);
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.layerCount, 2);
  EXPECT_FLOAT_EQ(c.solarAbsorptance[1], 0.70f);
  EXPECT_FLOAT_EQ(c.solarReflectance[1], 0.30f);
  EXPECT_FLOAT_EQ(c.solarReflectance[2], 0.40f);
  EXPECT_EQ(c.solarTransmittance, 0);
  EXPECT_FLOAT_EQ(c.surfaceMoistureCoefficient[1], 0.005f * 1000 * kappa);
  EXPECT_FLOAT_EQ(c.surfaceMoistureCoefficient[2], 0.02f * 1000 * kappa);

  // Half cells of 30 mm brick, worked in double and rounded once.
  const Layer& brick = c.layers[1];
  const double dx = static_cast<double>(0.12f) / 4;
  EXPECT_EQ(brick.cellHeatCapacity, static_cast<float>(2000.0 * 880.0 * dx / 1200.0));
  EXPECT_EQ(brick.cellConductance, static_cast<float>(static_cast<double>(1.4f) / (2 * dx)));
  EXPECT_EQ(brick.cellMoistureCapacity, static_cast<float>(1000.0 * dx * 25.0 / 1200.0));
  EXPECT_EQ(brick.cellMoistureConductance,
            static_cast<float>(1000.0 * kappa * static_cast<double>(1.5e-9f) / (2 * dx)));

  // An air layer takes the moisture capacity of air.
  const Layer& air = c.layers[2];
  EXPECT_EQ(air.moistureCapacity, AirMoistureCapacityAtDefaultState());
  EXPECT_NEAR(air.cellMoistureCapacity,
              1000.0 * 0.02 * AirMoistureCapacityAtDefaultState() / 1200.0, 1e-9);
  EXPECT_EQ(c.layers[3].cellHeatCapacity, 0);
}

TEST_F(WallFileTest, ShortFileLeavesTheRestEmptyWithoutError) {
  ASSERT_TRUE(Read(WallFileText({Opaque({kBrick}, 1), Opaque({kBrick}, 1),
                                 Opaque({kBrick}, 1)},
                                3)))
      << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(C(3).layerCount, 1);
  EXPECT_GT(C(3).layers[1].cellConductance, 0);
  for (int i = 4; i <= kMaxConstructions; ++i) {
    EXPECT_EQ(C(i).layerCount, 0);
    EXPECT_EQ(C(i).solarAbsorptance[1], 0);
    EXPECT_EQ(C(i).solarReflectance[1], 1);
    EXPECT_EQ(C(i).solarReflectance[2], 1);
    EXPECT_EQ(C(i).emissivity[1], 0);
  }
}

TEST_F(WallFileTest, RecordCutShortKeepsItsFieldsButIsNeitherDerivedNorChecked) {
  // Record 2 stops after its thickness line; its types disagree with its
  // layer count, which is not checked for a record cut short.
  Record cut = Opaque({{1, 2, "0.100"}, {0}, {1, 2, "0.100"}}, 2);
  std::string text = WallFileText({Opaque({kBrick}, 1)}, 1);
  std::vector<std::string> lines = cut.Lines();
  for (int i = 0; i < 4; ++i) text += lines[i] + "\n";
  ASSERT_TRUE(Read(text)) << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(C(2).kind, 1);
  EXPECT_EQ(C(2).layers[3].layerType, 1);
  EXPECT_FLOAT_EQ(C(2).layers[1].thickness, 0.1f);
  EXPECT_EQ(C(2).layers[1].cellConductance, 0);
  EXPECT_FLOAT_EQ(C(2).solarReflectance[1], 0.30f);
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
  for (int type : p.types) layers.push_back({type, type == 0 ? 0 : 1, "0.050", "1.0"});
  const bool ok = Read(WallFileText({Opaque(layers, p.layerCount)}));
  EXPECT_EQ(ok, p.expected.empty());
  EXPECT_EQ(err, "");
  EXPECT_EQ(console.str(), p.expected);
}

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
  std::vector<Record> records(kMaxConstructions);
  records[1] = Opaque({kBrick, {0}, kBrick}, 3);
  records[39] = Opaque({kBrick, {5, 2, "0.030"}}, 2);
  records[39].cavityBlock = CavityBlock({}, false);
  records[49] = Opaque({kBrick, kBrick}, 1);
  const bool ok = Read(WallFileText(records));
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "");
  EXPECT_EQ(console.str(), Group101(2, true) + Group102(40, 2, 5, 2) + Group101(50, false));
  // The cavity pass did not run: the conductance is still the still-air floor.
  EXPECT_FLOAT_EQ(C(40).layers[2].cellConductance, 0.022f / 0.015f);
}

TEST_F(WallFileTest, OpaqueCavityBlockHasSevenLines) {
  // Construction 1: only a closed (type 5) cavity; construction 2 follows its
  // 7-line block directly.
  Record closed = Opaque({kBrick, {5, 1, "0.040", "0", "1.2", "1000.0", "1.0E-7"}, kBrick}, 3);
  closed.cavityBlock = CavityBlock({.emissivity1 = {"", "0.900"},
                                    .emissivity2 = {"", "0.800"},
                                    .conductance1 = {"", "4.000"},
                                    .conductance2 = {"", "6.000"},
                                    .velocity = {"", "0.500"},
                                    .closed = {"", "1"}},
                                   false);
  ASSERT_EQ(closed.cavityBlock.size(), 7u);
  Record next = Opaque({kBrick}, 1);
  next.header.kind = 3;
  ASSERT_TRUE(Read(WallFileText({closed, next}))) << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(C(2).kind, 3);
  EXPECT_EQ(C(2).layerCount, 1);

  const Layer& cavity = C(1).layers[2];
  EXPECT_FLOAT_EQ(cavity.faceEmissivity[1], 0.9f);
  EXPECT_FLOAT_EQ(cavity.faceEmissivity[2], 0.8f);
  EXPECT_FLOAT_EQ(cavity.cavityAirVelocity, 0.5f);
  EXPECT_EQ(cavity.cavityClosedFlag, 1);
  EXPECT_FLOAT_EQ(cavity.cavityFaceConductance[1], 2.0f);
  EXPECT_FLOAT_EQ(cavity.cavityFaceConductance[2], 3.0f);
  EXPECT_FLOAT_EQ(cavity.cavityFaceMoistureConductance[1], MoistureTransferCoefficient(4.0f) / 2);
  EXPECT_FLOAT_EQ(cavity.cavityFaceMoistureConductance[2], MoistureTransferCoefficient(6.0f) / 2);
  // A closed cavity is one half cell: whole-cell capacity halved.
  EXPECT_FLOAT_EQ(cavity.cellHeatCapacity, 1.2f * 1000 * 0.04f / 600 / 2);
  // Conductance from natural convection at the reference state, or still air.
  const float h = ClosedCavityConvection(0.04f, kReferenceTemperature, kReferenceTemperature + 1);
  const float floor = 0.022f / 0.04f;
  const float k = std::max(h, floor);
  EXPECT_FLOAT_EQ(cavity.cellConductance, k / 2);
  EXPECT_FLOAT_EQ(cavity.cellMoistureConductance, MoistureTransferCoefficient(k) / 2);
  // Grey-body exchange between the faces, linearised and halved.
  const double T = kReferenceTemperature;
  EXPECT_NEAR(cavity.cavityRadiativeCoefficient,
              2 * 5.67e-8 * T * T * T * 0.72 / (0.9 + 0.8 - 0.72), 2e-3);
}

TEST_F(WallFileTest, FixedConductanceCavityKeepsTheStillAirFloor) {
  // 50 mm in 2 cells: still air conducts 0.022 / 0.025 = 0.88 W/(m2 K).
  Record low = Opaque({kBrick, {3, 2, "0.050", "0.300"}, kBrick}, 3);
  low.cavityBlock = CavityBlock({}, false);
  Record high = Opaque({kBrick, {3, 2, "0.050", "5.000"}, kBrick}, 3);
  high.cavityBlock = CavityBlock({}, false);
  ASSERT_TRUE(Read(WallFileText({low, high}))) << err;
  const float floor = static_cast<float>(0.022 / (static_cast<double>(0.05f) / 2));
  EXPECT_FLOAT_EQ(C(1).layers[2].cellConductance, floor / 2);
  EXPECT_FLOAT_EQ(C(1).layers[2].cellMoistureConductance, MoistureTransferCoefficient(floor) / 2);
  EXPECT_FLOAT_EQ(C(2).layers[2].cellConductance, 2.5f);
  EXPECT_FLOAT_EQ(C(2).layers[2].cellMoistureConductance, MoistureTransferCoefficient(5.0f) / 2);
  // No face emissivity: the faces exchange no radiation.
  EXPECT_EQ(C(1).layers[2].cavityRadiativeCoefficient, 0);
}

TEST_F(WallFileTest, VentilatedCavityUsesItsAirVelocity) {
  Record r = Opaque({kBrick, {4, 2, "0.030"}, kBrick}, 3);
  r.cavityBlock = CavityBlock({.velocity = {"", "0.800"}}, false);
  ASSERT_TRUE(Read(WallFileText({r}))) << err;
  const float h = VentilatedCavityConvection(0.8f, 0.03f, kReferenceTemperature);
  EXPECT_FLOAT_EQ(C(1).layers[2].cellConductance, std::max(h, 0.022f / 0.015f) / 2);
}

TEST_F(WallFileTest, MoistureResistanceLayerWithoutCells) {
  const TestLayer membrane = {8, 0, "0.0002", "0.2", "900.0", "1500.0", "3.0E-12"};
  ASSERT_TRUE(Read(WallFileText({Opaque({kBrick, membrane, kBrick}, 3)}))) << err;
  const Layer& m = C(1).layers[2];
  EXPECT_EQ(m.cellMoistureConductance,
            static_cast<float>(500.0 * kappa * static_cast<double>(3.0e-12f)));
  EXPECT_EQ(m.cellHeatCapacity, 0);
  EXPECT_EQ(m.cellConductance, 0);
  EXPECT_EQ(m.cellMoistureCapacity, 0);
}

TEST_F(WallFileTest, SinglePaneIsDescribedByTheHeader) {
  Record pane;
  pane.header = {6, "0.10", "0.84", "0.80", "0.84", "", "", 1};
  pane.layers = {{6, 1, "0.006", "1.0", "2500.0", "750.0"}};
  Record tablePane = pane;
  tablePane.header.absorptance1 = "";
  tablePane.layers[0].thickness = "0.003";
  ASSERT_TRUE(Read(WallFileText({pane, tablePane, Opaque({kBrick}, 1)}))) << err;
  EXPECT_EQ(console.str(), "");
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
  // No cavity block: the next record follows the fixed part.
  EXPECT_EQ(C(3).kind, 1);
}

TEST_F(WallFileTest, GlazingCavityBlockHasNineLinesAndTakesThePanesEmissivities) {
  Record g;
  g.header = {6, "", "0.84", "", "0.84", "", "", 5};
  g.layers = {{6, 1, "0.003"}, {7, 0, "0.0001"}, {5, 1, "0.012"},
              {6, 1, "0.006"}, {8, 0, "0.0001"}};
  g.cavityBlock = CavityBlock({.glazingA = {"", "0.150", "", "0.050", "0.1"},
                               .glazingB = {"", "0.700", "", "0.850", "0.8"},
                               .emissivity1 = {"0.840", "0.100", "0.500", "0.830"},
                               .emissivity2 = {"0.840", "0.150", "0.500", "0.840"},
                               .conductance1 = {"", "", "3.000"}},
                              true);
  ASSERT_EQ(g.cavityBlock.size(), 9u);
  Record next = Opaque({kBrick}, 1);
  ASSERT_TRUE(Read(WallFileText({g, next}))) << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(C(2).layerCount, 1);

  const WallConstruction& c = C(1);
  EXPECT_FLOAT_EQ(c.layers[2].glazingDataA, 0.15f);
  EXPECT_FLOAT_EQ(c.layers[4].glazingDataB, 0.85f);
  EXPECT_FLOAT_EQ(c.layers[3].cavityFaceConductance[1], 1.5f);
  // The cavity (layer 3) sees side 2 of layer 2 and side 1 of layer 4.
  EXPECT_FLOAT_EQ(c.layers[3].faceEmissivity[1], 0.15f);
  EXPECT_FLOAT_EQ(c.layers[3].faceEmissivity[2], 0.83f);

  // Solar fields from the diffuse optics of the stack; energy closes per side.
  GlazingOptics side2;
  EvaluateGlazing(c, SolarMode::kDiffuse, 0, 2, side2);
  EXPECT_EQ(c.solarTransmittance, side2.transmittance);
  EXPECT_EQ(c.solarReflectance[2], side2.reflectance);
  for (int side = 1; side <= 2; ++side) {
    float absorbed = 0;
    for (int k = 1; k <= kMaxLayers; ++k) absorbed += c.glazingLayerAbsorption[side][k];
    EXPECT_NEAR(absorbed, c.solarAbsorptance[side], 1e-6);
    EXPECT_EQ(c.glazingLayerAbsorption[side][2], 0);  // thin layers hand on
    EXPECT_EQ(c.glazingLayerAbsorption[side][5], 0);
  }
}

TEST_F(WallFileTest, GlazingCavityWithoutPaneOnOneSideIsRejected) {
  Record g;
  g.header = {6, "", "0.84", "", "0.84", "", "", 2};
  g.layers = {{6, 1, "0.003"}, {5, 1, "0.012"}};
  g.cavityBlock = CavityBlock({}, true);
  EXPECT_FALSE(Read(WallFileText({Opaque({kBrick}, 1), g})));
  EXPECT_EQ(console.str(), "");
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

void PrintTo(const EndCavityCase& c, std::ostream* os) { *os << c.name; }

class GlazingEndCavityTest : public WallFileTest,
                             public testing::WithParamInterface<EndCavityCase> {};

TEST_P(GlazingEndCavityTest, IsRejectedNamingTheLayer) {
  const EndCavityCase& c = GetParam();
  Record g;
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
