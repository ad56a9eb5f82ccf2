#include "run/element_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "balance/balance_test_room.h"

namespace hamsim {
namespace {

// A box of six exterior elements (U = 1 / (1/3 + 0.2 + 1/20) W/(m2 K), 3
// W/(m2 K) convection inside, every surface alike so that they exchange no
// radiation) whose air a steady gain holds 25 K above the outdoor air at
// -5 degC. The room-side surface sits at theta_i - U / 3 (theta_i -
// theta_e); the room air's vapour pressure against saturation there gives
// the surface humidity, and above it the air condenses vapour onto the
// surface at beta (p_air - p_sat), beta = 3.8 h_c / 133.3333 g/(m2 h Pa)
// (the surface coefficient of the balance without a finish).
class SteadyWall : public BalanceTestRoom, public ::testing::Test {
 protected:
  void SetUp() override {
    FixedCoefficientsAndOneSolidLayer();
    BuildBoxes(kExteriorElement, kOrientedExteriorElement, 1);
    OutdoorAir(outdoor, run, -5.0f, 0.002);
    outdoor.OutdoorHeatCapacity = 1205.856f;
    const double ua = 85.0 / (1.0 / 3.0 + 0.2 + 1.0 / 20.0);
    for (int h = 1; h <= 24; ++h) {
      model->schedules[1][h].internalHeatGain = static_cast<float>(25.0 * ua);
    }
    clock.hour = 1;
    clock.subStep = 1;
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    InitialiseRooms(*model, 268.15f, *state);
    BalanceTestRoom::Run(1500);
  }
};

TEST_F(SteadyWall, SurfaceHumidityAndCondensationByHand) {
  const double U = 1.0 / (1.0 / 3.0 + 0.2 + 1.0 / 20.0);
  const double surface = 20.0 - U / 3.0 * 25.0;
  ElementRecords records;
  SetUpElementSides(*model, *state, {}, {"room"}, records);
  ASSERT_EQ(records.sides.size(), 6u);
  RoomNetwork& net = state->room[1];
  ASSERT_NEAR(net.T[net.airNode] - 273.15, 20.0, 0.01);
  const float ps = SaturationVapourPressure(
      static_cast<float>(surface + 273.15));  // mmHg
  const double psPa = ps * 133.3333;
  const double beta = 3.8 * 3.0 / 133.3333;  // g/(m2 h Pa)
  struct Case {
    double pvPa;  // the room air's vapour pressure
  } cases[] = {{700.0}, {900.0}, {1200.0}, {1600.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pvPa);
    net.pv[net.airMoistureNode] = static_cast<float>(c.pvPa / 133.3333);
    const ElementRecord e = GatherElementRecord(
        *model, net, state->layout[1], records.sides[0],
        outdoor.OutdoorTemperature, true, records.slopeAtReference, 0);
    EXPECT_NEAR(e.surfaceTemperature, surface, 0.01);
    EXPECT_TRUE(e.fromRoomAir);
    EXPECT_NEAR(e.relativeHumidity, 100.0 * c.pvPa / psPa, 0.1);
    EXPECT_NEAR(e.vapourPressure, c.pvPa, 0.1);
    EXPECT_NEAR(e.condensation, std::max(beta * (c.pvPa - psPa), 0.0),
                0.002 * std::max(beta * (c.pvPa - psPa), 1.0));
    ASSERT_TRUE(e.hasTemperatureFactor);
    EXPECT_NEAR(e.temperatureFactor, 1.0 - U / 3.0, 0.001);
  }
  // Near the outdoor temperature the temperature factor is not defined.
  net.T[net.airNode] = outdoor.OutdoorTemperature + 4.9f;
  EXPECT_FALSE(GatherElementRecord(*model, net, state->layout[1],
                                   records.sides[0], outdoor.OutdoorTemperature,
                                   true, records.slopeAtReference, 0)
                   .hasTemperatureFactor);
  // A run without moisture reports no humidity.
  EXPECT_FALSE(GatherElementRecord(*model, net, state->layout[1],
                                   records.sides[0], outdoor.OutdoorTemperature,
                                   false, records.slopeAtReference, 0)
                   .humidityKnown);
}

// A surface with a moisture node reports the node's humidity, and counts
// as condensed what the air drives into it while it is saturated.
TEST_F(SteadyWall, MoistureNodeCondensesWhatReachesItAtSaturation) {
  ElementRecords records;
  SetUpElementSides(*model, *state, {}, {"room"}, records);
  RoomNetwork& net = state->room[1];
  RoomLayout& layout = state->layout[1];
  layout.chain[1].moistureFlag = 2;
  layout.chain[1].firstMoisture = 1;
  layout.moistureLevel = 2;
  const struct {
    float phi, evaporation;  // -, g/(s m2) leaving the surface
    double condensation;     // g/(m2 h)
  } cases[] = {{0.9f, -1e-4f, 0.0},
               {1.0f, -1e-4f, 0.36},
               {1.05f, -2e-4f, 0.72},
               {1.05f, 1e-4f, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phi);
    net.phi[1] = c.phi;
    net.pv[1] = c.phi * SaturationVapourPressure(net.T[1]);
    net.surface[1].evaporation = c.evaporation;
    const ElementRecord e =
        GatherElementRecord(*model, net, layout, records.sides[0],
                            outdoor.OutdoorTemperature, true,
                            records.slopeAtReference, 0);
    EXPECT_FALSE(e.fromRoomAir);
    EXPECT_NEAR(e.relativeHumidity, 100.0 * c.phi, 1e-3);
    EXPECT_NEAR(e.vapourPressure, net.pv[1] * 133.3333, 0.01);
    EXPECT_NEAR(e.condensation, c.condensation, 1e-6);
  }
}

TEST(ElementRecords, DewPointIsWhereTheAirSaturates) {
  for (const float celsius : {-20.0f, -0.5f, 0.5f, 7.3f, 21.0f, 45.0f}) {
    SCOPED_TRACE(celsius);
    EXPECT_NEAR(DewPoint(SaturationVapourPressure(celsius + 273.15f)), celsius,
                0.001);
  }
}

TEST(ElementRecords, ElementsAreNamedByTheBuildingFileOrTheirNumber) {
  RoomSurface entry;
  entry.classification = kWindow;
  entry.elementNumber = 3;
  std::map<std::pair<int, int>, std::string> names;
  EXPECT_EQ(ElementName(entry, names), "window 3");
  names[{kWindow, 3}] = "south_window";
  EXPECT_EQ(ElementName(entry, names), "south_window");
}

}  // namespace
}  // namespace hamsim
