// Moisture carried by air streams, with air properties and surface
// coefficients computed from the state (no fixed coefficients): air that
// enters at another temperature than the air it meets carries dry air, and
// the humidity ratio is what that dry air holds.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "balance/psychrometrics.h"
#include "balance/room_balance.h"
#include "common/units.h"

namespace hamsim {
namespace {

constexpr float kT20 = 293.15f;

// A box room of 50 m3 with six adiabatic elements of one light construction,
// the coefficients computed, the moisture balance running from the start.
struct ComputedMoistureBox : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::unique_ptr<BalanceState> state = std::make_unique<BalanceState>();
  RunParameters run;
  Clock clock;
  OutdoorState outdoor;
  std::unique_ptr<SolarState> solar = std::make_unique<SolarState>();
  std::ostringstream console;
  std::string err;

  void SetUp() override {
    run.TimeStep = 600;
    run.StepsPerHour = 6;
    run.FixedCoefficientFlag = false;  // every coefficient from the state
    run.GroundEmissivity = 1.0f;
    run.MoistureMode = 1;
    WallConstruction& c = model->constructions[1];
    c.layerCount = 1;
    c.emissivity = {0, 0.9f, 0.9f};
    c.surfaceMoistureCoefficient = {0, 1, 1};  // vapour-tight finishes
    Layer& l = c.layers[1];
    l.layerType = kOrdinaryLayer;
    l.divisions = 2;
    l.thickness = 0.05f;
    l.conductivity = 0.25f;
    l.cellHeatCapacity = 100.0f * 1000.0f * 0.025f / (2 * run.TimeStep);
    l.cellConductance = 0.25f / (2 * 0.025f);
    l.cellMoistureCapacity = 1e-3f;
    model->roomCount = 1;
    Room& room = model->rooms[1];
    room.volume = 50;
    room.elementCount = 6;
    const float areas[7] = {0, 10, 12.5f, 10, 12.5f, 20, 20};
    for (int face = 1; face <= 6; ++face) {
      RoomSurface& s = room.surfaces[face];
      s.face = face;
      s.classification = kAdiabaticElement;
      s.elementNumber = face;
      s.construction = 1;
      s.area = areas[face];
      s.tilt = face <= 4 ? 90 * kRadiansPerDegree : 0;
      s.emissivity = 0.9f;
      BuildingElement& e = model->elements[kAdiabaticElement][face];
      e.construction = 1;
      e.area = s.area;
      e.tilt = s.tilt;
    }
    clock.hour = 1;
    clock.subStep = 1;
    clock.CouplingActive = true;
  }

  // Outdoor air at T and relative humidity phi, steady.
  void Outdoors(float T, float phi) {
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = T;
    outdoor.OutdoorRelativeHumidity = phi;
    outdoor.OutdoorHumidityRatio = HumidityRatioFromRelative(phi, T) / 1000.0;
    outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
        WaterChemicalPotential(T, phi);
    outdoor.OutdoorHeatCapacity = MoistAirProperties(false, T, phi).heatCapacity;
  }

  // `perHour` m3/h of outdoor air into the room, every hour.
  void Ventilate(float perHour) {
    model->airflowRecordCount = 1;
    model->airflows[1].toRoom = 1;
    model->airflows[1].fromRoom = 0;
    model->airflows[1].hourlyAirflow.fill(perHour);
  }

  void Start(float T) {
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    InitialiseRooms(*model, T, *state);
  }

  void Run(int steps) {
    const StepInputs in{run, *model, clock, outdoor, *solar};
    for (int i = 0; i < steps; ++i) {
      ResetControl(*model, *state);
      ASSERT_TRUE(SweepRooms(in, *state, console)) << console.str();
      ShiftAirflows(*model, *state);
      ShiftRoomState(*model, 1, *state);
    }
  }

  const RoomNetwork& Net() const { return state->room[1]; }
  float Air() const { return Net().T[Net().airNode]; }
  // Humidity ratio of the room air, kg/kg.
  double AirRatio() const { return Net().x[Net().airMoistureNode] / 1000.0; }
};

struct HeldAirCase {
  const char* name;
  float outdoorT, outdoorPhi;  // K, fraction
  int operationMode;           // 1 heating, 2 cooling
  float setPoint;              // K
  float airflow = 50;          // m3/h into the 50 m3 room
  float timeStep = 600;        // s
};

void PrintTo(const HeldAirCase& c, std::ostream* os) { *os << c.name; }

class EqualRatiosTest : public ComputedMoistureBox,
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

// Held at 20 degC and 50 %, a room ventilated with cold outdoor air needs
// the dry air that passes through it times the humidity ratios' difference.
TEST_F(ComputedMoistureBox, HumidificationLoadIsDryAirTimesRatioDifference) {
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
      dryAir * (HumidityRatioFromRelative(0.5, kT20) / 1000.0 -
                outdoor.OutdoorHumidityRatio);
  EXPECT_NEAR(Net().moistureLoad, lacking, 0.005 * lacking);
}

// A wall with an open cavity through which outdoor air is drawn: behind it
// the warm room keeps the cavity air warmer than outdoors, and with
// vapour-tight layers the cavity air's moisture comes from the stream only,
// so it settles at the outdoor humidity ratio.
TEST_F(ComputedMoistureBox, VentilatedCavityAirReachesTheOutdoorHumidityRatio) {
  run.MoistureMode = 2;
  Outdoors(273.15f, 0.9f);
  WallConstruction& w = model->constructions[2];
  w = model->constructions[1];
  w.layerCount = 3;
  w.layers[3] = w.layers[1];
  Layer& cavity = w.layers[2];
  cavity = Layer{};
  cavity.layerType = kFixedConductanceCavity;
  cavity.divisions = 2;
  cavity.thickness = 0.05f;
  cavity.cellConductance = 2.0f;
  cavity.cavityFaceConductance = {0, 2.0f, 2.0f};
  cavity.cellMoistureCapacity = 1e-3f;
  cavity.cavityAirVelocity = 0.02f;
  RoomSurface& s = model->rooms[1].surfaces[1];
  s.classification = kExteriorElement;
  s.elementNumber = 1;
  s.construction = 2;
  BuildingElement& e = model->elements[kExteriorElement][1];
  e.construction = 2;
  e.area = s.area;
  e.tilt = s.tilt;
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
