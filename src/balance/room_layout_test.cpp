#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "balance/room_network.h"
#include "common/units.h"

namespace hamsim {
namespace {

struct LayerSpec {
  int type;
  int divisions;
};

// One room listing one exterior wall on face 1 whose construction has the
// given layers.
struct LayoutFixture : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::unique_ptr<RoomLayout> layout = std::make_unique<RoomLayout>();
  RunParameters run;
  std::string err;

  bool Lay(std::initializer_list<LayerSpec> layers, int classification = 1,
           int face = 1) {
    WallConstruction& c = model->constructions[1];
    c = WallConstruction{};
    int k = 0;
    for (const LayerSpec& l : layers) {
      ++k;
      c.layers[k].layerType = l.type;
      c.layers[k].divisions = l.divisions;
      c.layers[k].thickness = 0.02f;
    }
    c.layerCount = k;
    model->roomCount = 1;
    Room& room = model->rooms[1];
    room.elementCount = 1;
    RoomSurface& s = room.surfaces[1];
    s = RoomSurface{};
    s.face = face;
    s.classification = classification;
    s.elementNumber = 1;
    s.construction = 1;
    s.area = 6;
    s.tilt = 90 * kRadiansPerDegree;
    s.adjoiningRoom = classification == 2 ? 1 : 0;
    BuildingElement& e = model->elements[classification][1];
    e.construction = 1;
    e.tilt = s.tilt;
    e.moistureSwitch = 1;
    e.corner[1] = {0, 0, 0};
    e.corner[2] = {3, 0, 2.5f};
    return BuildRoomLayout(*model, run, 1, *layout, &err);
  }
};

TEST_F(LayoutFixture, DivisionsGiveNodesAndTheLastLayerTheBackSurface) {
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 1}}));
  EXPECT_EQ(layout->elementNodes, 2);
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 3}, {kOrdinaryLayer, 5}}));
  EXPECT_EQ(layout->elementNodes, 9);
  const ChainNode& joint = layout->node[4];
  EXPECT_EQ(joint.left, 1);
  EXPECT_EQ(joint.right, 2);
  EXPECT_EQ(layout->node[1].left, 0);
  EXPECT_EQ(layout->node[9].right, 0);
}

// Every layer's absorbed sun is shared over its nodes exactly once.
TEST_F(LayoutFixture, SolarSharesOfEachLayerAddUpToOne) {
  ASSERT_TRUE(Lay({{kGlassPane, 2}, {kThinLayer8, 0}, {kAirLayer, 1},
                   {kGlassPane, 3}}));
  std::array<float, 5> total{};  // slot 0 and the four layers
  for (int n = 1; n <= layout->elementNodes; ++n) {
    const ChainNode& node = layout->node[n];
    total[node.left] += node.solarShareLeft;
    total[node.right] += node.solarShareRight;
    if (node.zeroLayer != 0) total[node.zeroLayer] += 1.0f;
  }
  for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(total[k], 1.0f) << k;
  EXPECT_FLOAT_EQ(layout->node[1].solarShareRight, 0.25f);
  EXPECT_FLOAT_EQ(layout->node[2].solarShareLeft, 0.5f);
}

TEST_F(LayoutFixture, CavitiesOfEachType) {
  // A closed cavity adds one node; both its boundaries keep its capacity.
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 1}, {kClosedCavity, 1}, {kOrdinaryLayer, 1}}));
  EXPECT_EQ(layout->elementNodes, 4);
  EXPECT_TRUE(layout->node[2].cavityStart);
  EXPECT_EQ(layout->node[2].cavityPartner, 3);
  EXPECT_EQ(layout->node[3].cavityPartner, 2);
  EXPECT_TRUE(layout->node[2].rightCapacity);
  EXPECT_FALSE(layout->chain[1].needsCavityLength);

  // A ventilated cavity adds two nodes; its air node takes all its capacity.
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 1}, {kVentilatedCavity, 2}, {kOrdinaryLayer, 1}}));
  EXPECT_EQ(layout->elementNodes, 5);
  EXPECT_FALSE(layout->node[2].rightCapacity);
  EXPECT_TRUE(layout->node[3].cavityAir);
  EXPECT_FALSE(layout->node[4].leftCapacity);
  EXPECT_EQ(layout->node[2].cavityPartner, 4);
  EXPECT_TRUE(layout->chain[1].needsCavityLength);
  EXPECT_FLOAT_EQ(layout->chain[1].cavityLength, 2.5f);

  // A fixed-conductance cavity conducts through its near and far faces.
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 1}, {kFixedConductanceCavity, 2}, {kOrdinaryLayer, 1}}));
  EXPECT_EQ(layout->node[2].rightFace, 1);
  EXPECT_EQ(layout->node[3].leftFace, 1);
  EXPECT_EQ(layout->node[3].rightFace, 2);
  EXPECT_EQ(layout->node[4].leftFace, 2);
}

TEST_F(LayoutFixture, ReversedWallsSwapTheFaces) {
  // An interior wall on face 1 is walked from its last layer.
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 1}, {kFixedConductanceCavity, 2}, {kOrdinaryLayer, 2}},
                  kInteriorWall, 1));
  EXPECT_TRUE(layout->chain[1].reversed);
  EXPECT_EQ(layout->chain[1].roomSide, 2);
  EXPECT_EQ(layout->node[1].right, 3);
  EXPECT_EQ(layout->node[3].rightFace, 2);  // near face is face 2
  EXPECT_EQ(layout->node[5].leftFace, 1);
}

TEST_F(LayoutFixture, RetardersSplitTheMoistureNode) {
  run.MoistureMode = 2;
  // A zero-division layer between two solid layers: no temperature node,
  // one more moisture node.
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 2}, {kThinLayer8, 0}, {kOrdinaryLayer, 2}}));
  EXPECT_EQ(layout->elementNodes, 5);
  EXPECT_EQ(layout->moistureNodes, 6);
  EXPECT_EQ(layout->moistureLevel, 2);
  EXPECT_TRUE(layout->moistureNode[3].rightIsRetarder);
  EXPECT_TRUE(layout->moistureNode[4].leftIsRetarder);
  EXPECT_EQ(layout->moistureNode[3].temperatureNode, 3);
  EXPECT_EQ(layout->moistureNode[4].temperatureNode, 3);
  // Next to a cavity the node is not split.
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 2}, {kThinLayer8, 0}, {kClosedCavity, 1},
                   {kOrdinaryLayer, 1}}));
  EXPECT_EQ(layout->moistureNodes, layout->elementNodes);
}

TEST_F(LayoutFixture, MoistureFlagsFollowTheMode) {
  const std::pair<int, int> modes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
  for (auto [mode, level] : modes) {
    run.MoistureMode = mode;
    ASSERT_TRUE(Lay({{kOrdinaryLayer, 2}}));
    EXPECT_EQ(layout->moistureLevel, level) << mode;
    EXPECT_EQ(layout->moistureNodes, level == 2 ? 3 : 0) << mode;
  }
}

// The balance turns per-area fluxes into room totals with the entry's net
// area, the one the view factors and the sun use, at any slope: a flat roof
// given as an exterior wall as much as a wall leaning back.
TEST_F(LayoutFixture, EntriesTakeTheirNetAreaAtAnySlope) {
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 2}}));
  for (int cls : {kExteriorElement, kWindow}) {
    for (float degrees : {90.0f, 135.0f, 180.0f, 45.0f}) {
      RoomSurface& entry = model->rooms[1].surfaces[1];
      entry.classification = cls;
      entry.tilt = degrees * kRadiansPerDegree;
      entry.area = 7.5f;
      ASSERT_TRUE(BuildRoomLayout(*model, run, 1, *layout, &err)) << err;
      EXPECT_EQ(layout->chain[1].area, 7.5f) << cls << " " << degrees;
    }
  }
}

TEST_F(LayoutFixture, ElementsTheModelCannotTake) {
  // A ventilated cavity in a slab on a wall face has no rule for its height.
  EXPECT_FALSE(Lay({{kOrdinaryLayer, 1}, {kVentilatedCavity, 2}, {kOrdinaryLayer, 1}},
                   kInteriorSlab, 2));
  EXPECT_NE(err.find("height of its air column"), std::string::npos) << err;
  // More nodes than a room can hold.
  EXPECT_FALSE(Lay({{kOrdinaryLayer, 300}, {kOrdinaryLayer, 300}}));
  EXPECT_NE(err.find("more than 499 nodes"), std::string::npos) << err;
}

TEST_F(LayoutFixture, CavityLengthRules) {
  ASSERT_TRUE(Lay({{kOrdinaryLayer, 1}}));
  RoomSurface entry = model->rooms[1].surfaces[1];
  bool known = false;
  // A wall tilted back by 60 degrees is longer along its slope.
  model->elements[1][1].tilt = 60 * kRadiansPerDegree;
  EXPECT_NEAR(CavityLength(*model, run, entry, &known), 2.5 / std::sin(60 * 0.01745329), 1e-4);
  EXPECT_TRUE(known);
  // A slab on face 5 runs along its longer plan side.
  entry.classification = kInteriorSlab;
  entry.face = 5;
  model->elements[3][1].corner[1] = {0, 0, 3};
  model->elements[3][1].corner[2] = {4, 6, 3};
  EXPECT_FLOAT_EQ(CavityLength(*model, run, entry, &known), 6.0f);
  // A pitched roof: which plan side runs up the slope follows its azimuth
  // against the building axes (odd quarter turns take x).
  entry.classification = kOrientedExteriorElement;
  BuildingElement& roof = model->elements[4][1];
  roof.corner[1] = {0, 0, 0};
  roof.corner[2] = {8, 5, 0};
  roof.tilt = 30 * kRadiansPerDegree;
  run.BuildingAxisAzimuth = 10;
  roof.azimuth = (10 + 90) * kRadiansPerDegree;
  EXPECT_NEAR(CavityLength(*model, run, entry, &known), 8 / std::cos(30 * 0.01745329), 1e-4);
  roof.azimuth = (10 + 180) * kRadiansPerDegree;
  EXPECT_NEAR(CavityLength(*model, run, entry, &known), 5 / std::cos(30 * 0.01745329), 1e-4);
  // An azimuth far beyond a turn keeps the parity of its quarter turns.
  roof.azimuth = (10 + 90 + 360 * 1000) * kRadiansPerDegree;
  EXPECT_NEAR(CavityLength(*model, run, entry, &known), 8 / std::cos(30 * 0.01745329), 1e-3);
  roof.azimuth = 1e30f;
  CavityLength(*model, run, entry, &known);
  EXPECT_TRUE(known);
  // Windows on a floor face have no rule.
  entry.classification = kWindow;
  CavityLength(*model, run, entry, &known);
  EXPECT_FALSE(known);
}

}  // namespace
}  // namespace hamsim
