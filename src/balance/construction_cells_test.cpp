#include "balance/construction_cells.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "input/wall_test_file.h"
#include "physics/cavity_convection.h"
#include "physics/psychrometrics.h"

namespace hamsim {
namespace {

using namespace wall_test;

// Constructions read from a small wall file, then prepared for the balance.
class ConstructionCellsTest : public WallFileFixture {
 protected:
  bool ReadAndPrepare(const std::string& text) {
    if (!Read(text)) return false;
    PrepareConstructions(run, *model);
    return true;
  }

  const float kappa = VapourPressureSlope(kReferenceTemperature, kReferenceHumidity);
};

TEST_F(ConstructionCellsTest, OpaqueLayersGetHalfCells) {
  Record r = Opaque({kBrick, kAirGap}, 2);
  r.header.moisture1 = "5";  // 0.005
  r.header.moisture2 = "0.2E-1";
  ASSERT_TRUE(ReadAndPrepare(WallFileText({r}))) << err;
  const WallConstruction& c = C(1);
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
  EXPECT_EQ(brick.moistureCapacity, brick.moistureCapacityRead);

  // An air layer takes the moisture capacity of air.
  const Layer& air = c.layers[2];
  EXPECT_EQ(air.moistureCapacity, AirMoistureCapacityAtDefaultState(kStandardPressure));
  EXPECT_NEAR(air.cellMoistureCapacity,
              1000.0 * 0.02 * AirMoistureCapacityAtDefaultState(kStandardPressure) / 1200.0, 1e-9);
  EXPECT_EQ(c.layers[3].cellHeatCapacity, 0);
}

TEST_F(ConstructionCellsTest, RecordCutShortGetsNoCellsAndKeepsItsValuesAsRead) {
  // Three records, the third stopping after its thickness line.
  Record cut = Opaque({{1, 2, "0.100"}, {0}, {1, 2, "0.100"}}, 2);
  cut.header.moisture1 = "5";
  std::string text = WallFileText({Opaque({kBrick}, 1), Opaque({kBrick}, 1)}, 2);
  std::vector<std::string> lines = cut.Lines();
  for (int i = 0; i < 4; ++i) text += lines[i] + "\n";
  ASSERT_TRUE(ReadAndPrepare(text)) << err;
  EXPECT_GT(C(2).layers[1].cellConductance, 0);
  EXPECT_EQ(C(3).layers[1].cellConductance, 0);
  EXPECT_EQ(C(3).layers[1].cellHeatCapacity, 0);
  EXPECT_FLOAT_EQ(C(3).surfaceMoistureCoefficient[1], 0.005f);
  // The table ends with the record cut short.
  EXPECT_EQ(model->constructions.count(), 3);
  EXPECT_EQ(C(4).layers[1].cellConductance, 0);
}

TEST_F(ConstructionCellsTest, ClosedCavity) {
  const Record closed = ClosedCavityRecord();
  ASSERT_TRUE(ReadAndPrepare(WallFileText({closed}))) << err;

  const Layer& cavity = C(1).layers[2];
  // Outside glazing a cavity keeps its own face emissivities.
  EXPECT_FLOAT_EQ(cavity.faceEmissivity[1], 0.9f);
  EXPECT_FLOAT_EQ(cavity.faceEmissivity[2], 0.8f);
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

TEST_F(ConstructionCellsTest, FixedConductanceCavityKeepsTheStillAirFloor) {
  // 50 mm in 2 cells: still air conducts 0.022 / 0.025 = 0.88 W/(m2 K).
  Record low = Opaque({kBrick, {3, 2, "0.050", "0.300"}, kBrick}, 3);
  low.cavityBlock = CavityBlock({}, false);
  Record high = Opaque({kBrick, {3, 2, "0.050", "5.000"}, kBrick}, 3);
  high.cavityBlock = CavityBlock({}, false);
  ASSERT_TRUE(ReadAndPrepare(WallFileText({low, high}))) << err;
  const float floor = static_cast<float>(0.022 / (static_cast<double>(0.05f) / 2));
  EXPECT_FLOAT_EQ(C(1).layers[2].cellConductance, floor / 2);
  EXPECT_FLOAT_EQ(C(1).layers[2].cellMoistureConductance, MoistureTransferCoefficient(floor) / 2);
  EXPECT_FLOAT_EQ(C(2).layers[2].cellConductance, 2.5f);
  EXPECT_FLOAT_EQ(C(2).layers[2].cellMoistureConductance, MoistureTransferCoefficient(5.0f) / 2);
  // No face emissivity: the faces exchange no radiation.
  EXPECT_EQ(C(1).layers[2].cavityRadiativeCoefficient, 0);
}

TEST_F(ConstructionCellsTest, VentilatedCavityUsesItsAirVelocity) {
  Record r = Opaque({kBrick, {4, 2, "0.030"}, kBrick}, 3);
  r.cavityBlock = CavityBlock({.velocity = {"", "0.800"}}, false);
  ASSERT_TRUE(ReadAndPrepare(WallFileText({r}))) << err;
  const float h = VentilatedCavityConvection(0.8f, 0.03f, kReferenceTemperature);
  EXPECT_FLOAT_EQ(C(1).layers[2].cellConductance, std::max(h, 0.022f / 0.015f) / 2);
}

TEST_F(ConstructionCellsTest, MoistureResistanceLayerWithoutCells) {
  const TestLayer membrane = {8, 0, "0.0002", "0.2", "900.0", "1500.0", "3.0E-12"};
  ASSERT_TRUE(ReadAndPrepare(WallFileText({Opaque({kBrick, membrane, kBrick}, 3)}))) << err;
  const Layer& m = C(1).layers[2];
  EXPECT_EQ(m.cellMoistureConductance,
            static_cast<float>(500.0 * kappa * static_cast<double>(3.0e-12f)));
  EXPECT_EQ(m.cellHeatCapacity, 0);
  EXPECT_EQ(m.cellConductance, 0);
  EXPECT_EQ(m.cellMoistureCapacity, 0);
}

TEST_F(ConstructionCellsTest, GlazingCavityTakesThePanesEmissivities) {
  ASSERT_TRUE(ReadAndPrepare(WallFileText({GlazingStack()}))) << err;
  const Layer& cavity = C(1).layers[3];
  // The cavity (layer 3) sees side 2 of layer 2 and side 1 of layer 4.
  EXPECT_FLOAT_EQ(cavity.faceEmissivity[1], 0.15f);
  EXPECT_FLOAT_EQ(cavity.faceEmissivity[2], 0.83f);
  EXPECT_FLOAT_EQ(cavity.cavityFaceConductance[1], 1.5f);
  const double T = kReferenceTemperature;
  const double e1 = 0.15, e2 = 0.83;
  EXPECT_NEAR(cavity.cavityRadiativeCoefficient,
              2 * 5.67e-8 * T * T * T * e1 * e2 / (e1 + e2 - e1 * e2), 2e-3);
  // The panes keep their own faces.
  EXPECT_FLOAT_EQ(C(1).layers[2].faceEmissivity[2], 0.15f);
}

}  // namespace
}  // namespace hamsim
