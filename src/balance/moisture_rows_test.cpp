// Moisture carried by air streams, with air properties and surface
// coefficients computed from the state (no fixed coefficients): air that
// enters at another temperature than the air it meets carries dry air, and
// the humidity ratio is what that dry air holds.

#include <gtest/gtest.h>

#include "balance/computed_box_test.h"

namespace hamsim {
namespace {

struct HeldAirCase {
  const char* name;
  float outdoorT, outdoorPhi;  // K, fraction
  int operationMode;           // 1 heating, 2 cooling
  float setPoint;              // K
  float airflow = 50;          // m3/h into the 50 m3 room
  float timeStep = 600;        // s
};

void PrintTo(const HeldAirCase& c, std::ostream* os) { *os << c.name; }

class EqualRatiosTest : public ComputedBox,
                        public ::testing::WithParamInterface<HeldAirCase> {};

// Ventilation air entering a room held 15 K warmer or colder than it (the
// humidity is left free): at steady state the room holds the outdoor
// humidity ratio, not the outdoor vapour density or potential; with ten air
// changes an hour and hour-long steps it gets there without swinging.
TEST_P(EqualRatiosTest, RoomAirReachesTheSupplyHumidityRatio) {
  const HeldAirCase& c = GetParam();
  Outdoors(c.outdoorT, c.outdoorPhi);
  Ventilate(c.airflow);
  run.TimeStep = c.timeStep;
  run.StepsPerHour = static_cast<int>(3600 / c.timeStep);
  clock.OperationMode = c.operationMode;
  for (int h = 1; h <= 24; ++h) {
    RoomSchedule& s = model->schedules[1][h];
    s.operationCode = 1;
    s.heatingSetpoint = s.coolingSetpoint = c.setPoint;
    s.coolingHumiditySetpoint = 1.0f;  // humidity never held
  }
  Start(c.setPoint);
  const double xo = outdoor.OutdoorHumidityRatio;
  for (int step = 0; step < 1500; ++step) {
    Run(1);
    ASSERT_GT(AirRatio(), 0.5 * xo) << step;
    ASSERT_LT(AirRatio(), 3.0 * xo) << step;
  }
  ASSERT_EQ(std::abs(Net().controlCode), 10);
  ASSERT_FLOAT_EQ(Air(), c.setPoint);
  EXPECT_NEAR(AirRatio(), xo, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Supplies, EqualRatiosTest,
    ::testing::Values(HeldAirCase{"ColdDampAirIntoAHeatedRoom", 278.15f, 0.8f, 1, kT20},
                      HeldAirCase{"WarmDryAirIntoACooledRoom", 303.15f, 0.3f, 2, 288.15f},
                      HeldAirCase{"TenAirChangesWithHourSteps", 278.15f, 0.8f, 1, kT20,
                                  500.0f, 3600.0f}),
    [](const ::testing::TestParamInfo<HeldAirCase>& info) {
      return std::string(info.param.name);
    });

// Outdoor air passes through a free-floating room into a heated one: each
// room holds the humidity ratio of the air it receives, whatever their
// temperatures.
TEST_F(ComputedBox, AirFromAnotherRoomBringsItsHumidityRatio) {
  Outdoors(278.15f, 0.8f);
  BuildBoxes(kAdiabaticElement, kAdiabaticElement, 2);  // a second room alike
  model->airflowRecordCount = 2;
  model->airflows[1].toRoom = 2;
  model->airflows[1].fromRoom = 0;
  model->airflows[1].hourlyAirflow.fill(50.0f);
  model->airflows[2].toRoom = 1;
  model->airflows[2].fromRoom = 2;
  model->airflows[2].hourlyAirflow.fill(50.0f);
  clock.OperationMode = 1;
  for (int h = 1; h <= 24; ++h) {
    RoomSchedule& s = model->schedules[1][h];
    s.operationCode = 1;
    s.heatingSetpoint = kT20;
  }
  Start(kT20);
  Run(1500);
  ASSERT_FLOAT_EQ(Air(1), kT20);
  ASSERT_GT(Air(1) - Air(2), 10.0f);
  EXPECT_NEAR(AirRatio(2), outdoor.OutdoorHumidityRatio, 1e-5);
  EXPECT_NEAR(AirRatio(1), outdoor.OutdoorHumidityRatio, 1e-5);
}

// Held at 20 degC and 50 %, a room ventilated with cold outdoor air needs
// the dry air that passes through it times the humidity ratios' difference.
TEST_F(ComputedBox, HumidificationLoadIsDryAirTimesRatioDifference) {
  Outdoors(278.15f, 0.8f);
  const float Q = 100.0f;
  Ventilate(Q);
  clock.OperationMode = 1;
  for (int h = 1; h <= 24; ++h) {
    RoomSchedule& s = model->schedules[1][h];
    s.operationCode = 1;
    s.heatingSetpoint = kT20;
    s.heatingHumiditySetpoint = 0.5f;
  }
  Start(kT20);
  Run(300);
  ASSERT_EQ(Net().controlCode, 11);
  const double dryAir =
      1000.0 * DryAirDensity(278.15f, 760.0f) * Q / 3600.0;  // g/s
  const double lacking =
      dryAir * (HumidityRatioFromRelative(0.5, kT20, kStandardPressure) / 1000.0 -
                outdoor.OutdoorHumidityRatio);
  EXPECT_NEAR(Net().moistureLoad, lacking, 0.005 * lacking);
}

// A wall with an open cavity through which outdoor air is drawn: behind it
// the warm room keeps the cavity air warmer than outdoors, and with
// vapour-tight layers the cavity air's moisture comes from the stream only,
// so it settles at the outdoor humidity ratio.
TEST_F(ComputedBox, VentilatedCavityAirReachesTheOutdoorHumidityRatio) {
  run.MoistureMode = 2;
  Outdoors(273.15f, 0.9f);
  model->constructions.resize(2);
  model->constructions[2] = model->constructions[1];
  Layer& cavity = CavityBetweenSolidLayers(model->constructions[2],
                                           kFixedConductanceCavity, 0.05f, 2);
  cavity.cellConductance = 2.0f;
  cavity.cavityFaceConductance = {0, 2.0f, 2.0f};
  cavity.cellMoistureCapacity = 1e-3f;
  cavity.cavityAirVelocity = 0.02f;
  BuildingElement& e = Place(1, kExteriorElement, 1, 2);
  e.corner[1] = {0, 0, 0};
  e.corner[2] = {4, 0, 2.5f};
  e.moistureSwitch = 1;
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 300;
  Start(273.15f);
  Run(2000);
  const RoomLayout& layout = state->layout[1];
  const ElementChain& chain = layout.chain[1];
  int airH = 0;
  for (int h = chain.firstMoisture; h <= chain.lastMoisture; ++h) {
    if (layout.node[layout.moistureNode[h].temperatureNode].cavityAir) airH = h;
  }
  ASSERT_NE(airH, 0);
  const int airT = layout.moistureNode[airH].temperatureNode;
  ASSERT_GT(Net().T[airT] - outdoor.OutdoorTemperature, 3.0f);
  EXPECT_NEAR(Net().x[airH] / 1000.0, outdoor.OutdoorHumidityRatio, 1e-5);
}

}  // namespace
}  // namespace hamsim
