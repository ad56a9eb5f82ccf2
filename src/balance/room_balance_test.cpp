#include "balance/room_balance.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "balance/assembly.h"
#include "balance/balance_test_room.h"
#include "physics/cavity_convection.h"
#include "physics/psychrometrics.h"
#include "common/units.h"

namespace hamsim {
namespace {

// A per-layer table from its slots, slot 0 first, as a fixed array's
// braces gave it.
OneBasedTable<float> PerLayer(std::initializer_list<float> slots) {
  OneBasedTable<float> table(static_cast<int>(slots.size()) - 1);
  int k = 0;
  for (const float v : slots) table[k++] = v;
  return table;
}

// A box room of 4 x 5 x 2.5 m bounded by six elements of one construction:
// four walls of classification `wallClass` and, for floor and ceiling,
// `slabClass`.
struct BoxFixture : ::testing::Test, BalanceTestRoom {
  using BalanceTestRoom::Run;  // not the test's own
  void Build(int wallClass, int slabClass, int rooms = 1) {
    FixedCoefficientsAndOneSolidLayer();
    BuildBoxes(wallClass, slabClass, rooms);
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 273.15f;
    outdoor.OutdoorHeatCapacity = 1205.856f;
    clock.hour = 1;
    clock.subStep = 1;
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    InitialiseRooms(*model, 273.15f, *state);
  }

  float Air(int r = 1) {
    const RoomNetwork& n = state->room[r];
    return n.T[n.airNode];
  }

  // Two boxes side by side: room 1's face 2 and room 2's face 4 become one
  // interior wall between them.
  void BuildTwoRoomsSharingAWall() {
    Build(kExteriorElement, kOrientedExteriorElement, 2);
    JoinRooms(kInteriorWall, 2, 4);
  }

  // Room 1's face `here` and room 2's face `there` become element 1 of
  // classification `cls` between the two rooms.
  void JoinRooms(int cls, int here, int there) {
    for (auto [r, face] : {std::pair{1, here}, std::pair{2, there}}) {
      RoomSurface& s = model->rooms[r].surfaces[face];
      s.classification = cls;
      s.elementNumber = 1;
      s.adjoiningRoom = 3 - r;
    }
    model->elements[cls][1].construction = 1;
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  }

  // Computed coefficients and hour-long steps, every element of one solid
  // layer of the given thickness, conductivity and density in `cells`.
  void ComputedHourSteps(float thickness, float conductivity, float density,
                         int cells) {
    ComputedCoefficients(run);
    run.TimeStep = 3600;
    run.StepsPerHour = 1;
    model->constructions[1] = SolidConstruction(
        thickness, conductivity, density, 1000.0f, cells, run.TimeStep);
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  }

  // Adiabatic elements starting at T, computed coefficients, and 50 m3/h of
  // outdoor air at 0 degC and 3 g/kg.
  void VentilatedAdiabaticRoom(float T) {
    Build(kAdiabaticElement, kAdiabaticElement);
    ComputedCoefficients(run);
    OutdoorAir(outdoor, run, 0.0f, 0.003);
    InitialiseRooms(*model, T, *state);
    Supply(*model, 0, 1, 50.0f);
  }

  // Heat leaving room r's envelope to outdoors over the last sub-step, W:
  // the Crank-Nicolson flux at the outer surfaces, half now and half at the
  // end of the sub-step before.
  double OuterSurfaceLoss(int r) {
    const RoomNetwork& n = state->room[r];
    double lost = 0;
    for (int j = 1; j <= model->rooms[r].elementCount; ++j) {
      if (!IsExterior(model->rooms[r].surfaces[j].classification)) continue;
      const ElementChain& ch = state->layout[r].chain[j];
      const SurfaceState& s = n.surface[j];
      lost += ch.area *
              (s.backHalf * (n.T[ch.last] - outdoor.OutdoorTemperature) +
               s.backHalfPrev *
                   (n.Tprev[ch.last] - outdoor.PreviousOutdoorTemperature));
    }
    return lost;
  }
};

// Steady heat flow through the envelope: with every surface alike, the
// interior surfaces share one temperature and exchange no radiation, so
// the gain leaves through 85 m2 of wall with U = 1 / (1/3 + 0.2 + 1/20).
TEST_F(BoxFixture, SteadyGainLeavesThroughTheEnvelope) {
  Build(kExteriorElement, kOrientedExteriorElement);
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 500;
  Run(600);
  const double ua = 85.0 / (1.0 / 3.0 + 0.2 + 1.0 / 20.0);
  EXPECT_NEAR(Air() - 273.15f, 500.0 / ua, 0.01);
  // The room-side surfaces sit between air and outdoors in proportion.
  const RoomNetwork& n = state->room[1];
  const double surface = Air() - 500.0 / 85.0 / 3.0;
  EXPECT_NEAR(n.T[state->layout[1].chain[1].first], surface, 0.01);
  EXPECT_NEAR(n.T[state->layout[1].chain[5].first], surface, 0.01);
}

// Over a day of periodic weather a free-floating room stores nothing: what
// its gains put in leaves through the outer surfaces of its envelope.
TEST_F(BoxFixture, FreeFloatingRoomBalancesItsEnergyOverADay) {
  for (bool fixed : {true, false}) {
    Build(kExteriorElement, kOrientedExteriorElement);
    if (!fixed) ComputedCoefficients(run);
    for (int h = 1; h <= 24; ++h) {
      model->schedules[1][h].internalHeatGain = h >= 8 && h <= 18 ? 900 : 100;
    }
    const StepInputs in{run, *model, clock, outdoor, *solar};
    double gained = 0, lost = 0;
    for (int day = 1; day <= 12; ++day) {
      for (clock.hour = 1; clock.hour <= 24; ++clock.hour) {
        for (clock.subStep = 1; clock.subStep <= 6; ++clock.subStep) {
          const double t = clock.hour - 1 + clock.subStep / 6.0;
          outdoor.PreviousOutdoorTemperature = outdoor.OutdoorTemperature;
          outdoor.OutdoorTemperature = static_cast<float>(
              278.15 + 6.0 * std::sin(2 * 3.14159265 * t / 24));
          ResetControl(*model, *state);
          ASSERT_TRUE(SweepRooms(in, *state, &failure));
          if (day == 12) {
            gained += model->schedules[1][clock.hour].internalHeatGain;
            lost += OuterSurfaceLoss(1);
          }
          ShiftAirflows(*model, *state);
          ShiftRoomState(*model, 1, *state);
        }
      }
    }
    EXPECT_NEAR(lost, gained, 0.005 * gained) << fixed;
  }
}

// Shared elements agree when their node temperatures differ by at most
// 0.3 K between the two rooms.
TEST_F(BoxFixture, AgreementLimitIsThreeTenthsOfAKelvin) {
  BuildTwoRoomsSharingAWall();
  const ElementChain& here = state->layout[1].chain[2];
  const ElementChain& there = state->layout[2].chain[4];
  for (int i = 0; i <= here.last - here.first; ++i) {
    state->room[1].T[here.first + i] = 290.0f + i;
    state->room[2].T[there.last - i] = 290.0f + i;  // walked the other way
  }
  EXPECT_TRUE(RoomsAgree(*state));
  state->room[2].T[there.last - 2] += 0.3f;
  EXPECT_TRUE(RoomsAgree(*state));
  state->room[2].T[there.last - 2] += 0.01f;
  EXPECT_FALSE(RoomsAgree(*state));
}

// A room off in the hour before is held only at the last sub-step of the
// hour it comes on; one on in both hours at every sub-step.
TEST_F(BoxFixture, SetPointsStartAtTheLastSubStepAfterAnOffHour) {
  Build(kExteriorElement, kOrientedExteriorElement);
  Condition(1, 293.15f, 299.15f);
  for (int h = 1; h <= 24; ++h) {
    model->schedules[1][h].operationCode = h >= 5 ? 1 : 0;
  }
  const StepInputs in{run, *model, clock, outdoor, *solar};
  for (int hour : {5, 6}) {
    clock.hour = hour;
    for (clock.subStep = 1; clock.subStep <= 6; ++clock.subStep) {
      ResetControl(*model, *state);
      ASSERT_TRUE(SweepRooms(in, *state, &failure));
      const bool held = hour == 6 || clock.subStep == 6;
      EXPECT_EQ(state->room[1].controlCode, held ? 10 : 0)
          << hour << " " << clock.subStep;
      ShiftAirflows(*model, *state);
      ShiftRoomState(*model, 1, *state);
    }
  }
}

// A closed cavity between two solid layers passes heat by convection and
// radiation in parallel: its resistance is 1 / (2 K + 2 hr) with both
// coefficients held halved.
TEST_F(BoxFixture, ClosedCavityAddsItsResistance) {
  Build(kExteriorElement, kOrientedExteriorElement);
  Layer& cavity = CavityBetweenSolidLayers(model->constructions[1],
                                           kClosedCavity, 0.02f, 1);
  cavity.cellConductance = 1.0f;
  cavity.cavityRadiativeCoefficient = 2.0f;
  cavity.cellHeatCapacity = 0.01f;
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  EXPECT_EQ(state->layout[1].elementNodes, 6 * 10);
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 500;
  Run(800);
  const double ua = 85.0 / (1.0 / 3.0 + 0.2 + 1.0 / 6.0 + 0.2 + 1.0 / 20.0);
  EXPECT_NEAR(Air() - 273.15f, 500.0 / ua, 0.02);
}

// In the fixed-coefficient mode the temperature system is inverted once and
// the inverse reused until the air row comes or goes.
TEST_F(BoxFixture, FixedModeKeepsTheInverseWhileTheSystemStaysTheSame) {
  Build(kExteriorElement, kOrientedExteriorElement);
  Run(3);
  EXPECT_EQ(state->room[1].kept.size, 31);
  Condition(1, 293.15f, 299.15f);
  Run(600);
  EXPECT_EQ(state->room[1].controlCode, 10);
  EXPECT_EQ(state->room[1].kept.size, 30);
  // At steady state a fresh inversion gives the load of the kept inverse.
  const float held = state->room[1].sensibleLoad;
  Forget(state->room[1].kept);
  Run(1);
  EXPECT_NEAR(state->room[1].sensibleLoad, held, 1e-3 * held);
}

TEST_F(BoxFixture, ZeroCavityHeightStopsTheRun) {
  Build(kExteriorElement, kOrientedExteriorElement);
  WallConstruction& c = model->constructions[1];
  c.layerCount = 3;
  c.layers.resize(3);  // before a slot is copied beyond the table's end
  c.layers[3] = c.layers[1];
  c.layers[2] = Layer{};
  c.layers[2].layerType = kVentilatedCavity;
  c.layers[2].divisions = 2;
  c.layers[2].thickness = 0.02f;
  // Wall 1 is vertical but its corners give it no height.
  model->elements[1][1].corner[1] = {0, 0, 1};
  model->elements[1][1].corner[2] = {4, 0, 1};
  model->elements[1][2].corner[2] = {0, 5, 2.5f};
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  const StepInputs in{run, *model, clock, outdoor, *solar};
  EXPECT_FALSE(SweepRooms(in, *state, &failure));
  EXPECT_EQ(failure.stop, BalanceStop::kZeroCavityLength);
  EXPECT_EQ(failure.room, 1);
  EXPECT_EQ(failure.entry, 1);  // wall 1 is the room's first entry
}

// Sun absorbed in the panes of a window in an otherwise adiabatic room can
// only leave through the window's outer surface: at steady state that
// surface is warmer than outdoor air by the absorbed flux over h_o, which
// holds only when every layer's absorption is counted exactly once.
TEST_F(BoxFixture, SunAbsorbedInWindowLayersEntersOnce) {
  Build(kAdiabaticElement, kAdiabaticElement);
  TwoPaneWindow(model->constructions[2], run.TimeStep);
  WallConstruction& w = model->constructions[2];
  w.glazingLayerAbsorption[2] = PerLayer({0, 0.1f, 0, 0.05f});
  Place(1, kWindow, 1, 2);
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  EntrySolar& sun = solar->entry[1][1];
  sun.directSunlit = sun.directSunlitPrev = 200.0f;
  sun.diffuse = sun.diffusePrev = 100.0f;
  sun.directLayerFraction = PerLayer({0, 0.2f, 0, 0.1f});
  Run(3000);
  const double absorbed = 200.0 * (0.2 + 0.1) + 100.0 * (0.1 + 0.05);
  const RoomNetwork& n = state->room[1];
  const float outer = n.T[state->layout[1].chain[1].last];
  EXPECT_NEAR(outer - 273.15f, absorbed / 20.0, 0.01);
}

TEST_F(BoxFixture, NodeLayoutFollowsTheDivisions) {
  Build(kExteriorElement, kOrientedExteriorElement);
  const RoomLayout& layout = state->layout[1];
  // Four divisions give five nodes per element; the air comes last.
  EXPECT_EQ(layout.chain[1].first, 1);
  EXPECT_EQ(layout.chain[1].last, 5);
  EXPECT_EQ(layout.chain[6].last, 30);
  EXPECT_EQ(layout.elementNodes, 30);
  Run(1);
  EXPECT_EQ(state->room[1].airNode, 31);
}

TEST_F(BoxFixture, AdiabaticRoomKeepsItsTemperature) {
  Build(kAdiabaticElement, kAdiabaticElement);
  outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 300.0f;
  Run(50);
  // Single-precision solutions of absolute temperatures drift by some
  // 1e-4 K per step when nothing ties the room to a boundary.
  EXPECT_NEAR(Air(), 273.15f, 0.02);
  const RoomNetwork& n = state->room[1];
  for (int i = 1; i <= 30; ++i) EXPECT_NEAR(n.T[i], 273.15f, 0.02) << i;
}

// Outdoor air supplied at 3600 m3/h carries 0.5 * 1205.856 W/K on each half
// of the time step; with an adiabatic envelope the air follows it.
TEST_F(BoxFixture, VentilationBringsTheRoomToTheSupplyTemperature) {
  Build(kAdiabaticElement, kAdiabaticElement);
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  model->airflows[1].hourlyAirflow.fill(3600.0f);
  outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 283.15f;
  Run(1);
  EXPECT_NEAR(state->airflow[1].G, 602.928f, 1e-3);
  Run(2000);
  EXPECT_NEAR(Air(), 283.15f, 0.01);
}

// Held at 20 degC on a heating day, the room needs what the envelope loses
// less the internal gain.
TEST_F(BoxFixture, HeatingLoadBalancesTheEnvelopeLoss) {
  Build(kExteriorElement, kOrientedExteriorElement);
  Condition(1, 293.15f, 299.15f, 200);
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  model->airflows[1].hourlyAirflow.fill(100.0f);
  Run(600);
  const double ua = 85.0 / (1.0 / 3.0 + 0.2 + 1.0 / 20.0);
  const double ventilation = 1205.856 * 100.0 / 3600.0;
  EXPECT_EQ(state->room[1].controlCode, 10);
  EXPECT_FLOAT_EQ(Air(), 293.15f);
  EXPECT_NEAR(state->room[1].sensibleLoad, (ua + ventilation) * 20.0 - 200.0,
              0.5);
  model->airflowRecordCount = 0;
  Run(600);
  EXPECT_NEAR(state->room[1].sensibleLoad, ua * 20.0 - 200.0, 0.5);

  // On a cooling day the same room floats below its cooling set point.
  clock.OperationMode = 2;
  Run(1);
  EXPECT_EQ(state->room[1].controlCode, 0);
  EXPECT_EQ(state->room[1].sensibleLoad, 0.0f);
}

// On a day that both heats and cools the room heats below the heating set
// point, floats in the band and cools above the cooling set point.
TEST_F(BoxFixture, HeatingAndCoolingDayFollowsTheDeadBand) {
  Build(kExteriorElement, kOrientedExteriorElement);
  Condition(3, 293.15f, 299.15f);
  const double ua = 85.0 / (1.0 / 3.0 + 0.2 + 1.0 / 20.0);
  const struct {
    float outdoor;
    int code;
    double load;
  } cases[] = {{273.15f, 10, ua * 20.0},
               {296.15f, 0, 0.0},
               {308.15f, -10, -ua * 9.0}};
  for (const auto& c : cases) {
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = c.outdoor;
    Run(600);
    EXPECT_EQ(state->room[1].controlCode, c.code) << c.outdoor;
    EXPECT_NEAR(state->room[1].sensibleLoad, c.load, 0.5) << c.outdoor;
  }
  EXPECT_NEAR(Air(), 299.15f, 1e-3);
}

// Capacities beyond the range of single precision give no finite solution;
// the run stops with the room rather than writing NaN. Every node fails, so
// none is pointed at.
TEST_F(BoxFixture, NonFiniteSolutionStopsTheRun) {
  Build(kExteriorElement, kOrientedExteriorElement);
  model->constructions[1].layers[1].cellHeatCapacity = 3e38f;
  const StepInputs in{run, *model, clock, outdoor, *solar};
  EXPECT_FALSE(SweepRooms(in, *state, &failure));
  EXPECT_EQ(failure.stop, BalanceStop::kNotFinite);
  EXPECT_EQ(failure.room, 1);
  EXPECT_EQ(failure.quantity, SolvedQuantity::kTemperature);
  EXPECT_EQ(failure.node, NodeKind::kEvery);
}

// A solution that fails at some nodes is placed in the room: at the air
// when the air is among them (what the room's inputs act on first), else at
// the first of them, a surface of an element or a node inside it.
TEST_F(BoxFixture, FailedNodeIsPlacedInTheRoom) {
  Build(kExteriorElement, kOrientedExteriorElement);
  // Two layers of two cells: surface, inside layer 1, between the layers,
  // inside layer 2, back surface.
  WallConstruction& c = model->constructions[1];
  c.layerCount = 2;
  c.layers.resize(2);  // before a slot is copied beyond the table's end
  c.layers[1].divisions = 2;
  c.layers[2] = c.layers[1];
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  InitialiseRooms(*model, 273.15f, *state);
  Run(1);
  const RoomLayout& layout = state->layout[1];
  const int air = layout.elementNodes + 1;
  const ElementChain& wall = layout.chain[3];
  ASSERT_EQ(wall.last - wall.first, 4);
  const struct {
    std::vector<int> failed;
    NodeKind node;
    int entry, before, after;
  } cases[] = {
      {{air}, NodeKind::kAir, 0, 0, 0},
      {{wall.first, air}, NodeKind::kAir, 0, 0, 0},
      {{wall.first, wall.last}, NodeKind::kRoomSurface, 3, 0, 0},
      {{wall.last}, NodeKind::kBackSurface, 3, 0, 0},
      {{wall.first + 1}, NodeKind::kInside, 3, 1, 1},
      {{wall.first + 2}, NodeKind::kInside, 3, 1, 2},
      {{wall.first + 3}, NodeKind::kInside, 3, 2, 2},
  };
  const StepInputs in{run, *model, clock, outdoor, *solar};
  RoomNetwork& net = state->room[1];
  for (const auto& k : cases) {
    Assembly a{.in = in, .state = *state, .r = 1, .room = model->rooms[1],
               .layout = layout, .net = net, .air = air, .held = false,
               .level = 0, .airH = 0, .heldH = false, .failure = &failure};
    for (int i = 1; i <= air; ++i) state->heat.b[i] = 273.15f;
    for (int i : k.failed) state->heat.b[i] = std::nanf("");
    EXPECT_FALSE(
        SolutionIsFinite(a, state->heat, air, SolvedQuantity::kTemperature));
    EXPECT_EQ(failure.stop, BalanceStop::kNotFinite);
    EXPECT_EQ(failure.node, k.node) << k.failed[0];
    EXPECT_EQ(failure.entry, k.entry) << k.failed[0];
    EXPECT_EQ(failure.layerBefore, k.before) << k.failed[0];
    EXPECT_EQ(failure.layerAfter, k.after) << k.failed[0];
  }
}

// A moisture potential that fails where the heat balance has already gone
// astray carries the temperature it failed at, which points at the cause.
TEST_F(BoxFixture, MoistureFailureCarriesItsTemperature) {
  run.MoistureMode = 1;
  Build(kExteriorElement, kOrientedExteriorElement);
  clock.CouplingActive = true;
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 1e30f;
  const StepInputs in{run, *model, clock, outdoor, *solar};
  EXPECT_FALSE(SweepRooms(in, *state, &failure));
  EXPECT_EQ(failure.stop, BalanceStop::kNotFinite);
  EXPECT_EQ(failure.quantity, SolvedQuantity::kMoisturePotential);
  EXPECT_EQ(failure.node, NodeKind::kAir);
  EXPECT_GT(failure.temperature, 1e6f);
  EXPECT_EQ(failure.temperature, Air());
}

TEST_F(BoxFixture, RoomWithoutConstructionsCannotBeSolved) {
  Build(kExteriorElement, kOrientedExteriorElement);
  for (int j = 1; j <= 6; ++j) model->rooms[1].surfaces[j].construction = 0;
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err));
  const StepInputs in{run, *model, clock, outdoor, *solar};
  EXPECT_FALSE(SweepRooms(in, *state, &failure));
  EXPECT_EQ(failure.stop, BalanceStop::kNoSolution);
  EXPECT_EQ(failure.room, 1);
  EXPECT_EQ(failure.quantity, SolvedQuantity::kTemperature);
}

TEST_F(BoxFixture, MissingAdjoiningRoomStopsTheRun) {
  Build(kInteriorWall, kOrientedExteriorElement);
  const StepInputs in{run, *model, clock, outdoor, *solar};
  EXPECT_FALSE(SweepRooms(in, *state, &failure));
  EXPECT_EQ(failure.stop, BalanceStop::kMissingAdjoiningRoom);
  EXPECT_EQ(failure.room, 1);
  EXPECT_EQ(failure.entry, 1);
}

// A room of adiabatic elements held at 20 degC while 50 m3/h of outdoor air
// at 0 degC and 3 g/kg come in: the heating load is what that air needs to
// reach 20 degC, c rho Q dT at the supply's c rho.
TEST_F(BoxFixture, VentilationLoadIsTheHeatTheAirCarries) {
  VentilatedAdiabaticRoom(293.15f);
  Condition(1, 293.15f, 299.15f);
  Run(12);
  const double carried = outdoor.OutdoorHeatCapacity * 50.0 / 3600.0 * 20.0;
  EXPECT_NEAR(outdoor.OutdoorHeatCapacity, 1303.9, 1.0);
  EXPECT_EQ(state->room[1].controlCode, 10);
  EXPECT_NEAR(state->room[1].sensibleLoad, carried, 0.01 * carried);
}

// The same room free-floating with 200 W of gains settles where the air
// carries the gain away: To + gain / (c rho Q).
TEST_F(BoxFixture, FreeFloatingVentilatedRoomCarriesItsGainAway) {
  VentilatedAdiabaticRoom(273.15f);
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 200;
  Run(1500);
  const double rise = 200.0 / (outdoor.OutdoorHeatCapacity * 50.0 / 3600.0);
  EXPECT_NEAR(Air() - 273.15f, rise, 0.1);
}

// Air at the room's temperature brings no heat, however humid: outdoor air
// of 20 % or 95 % relative humidity at 15 degC into room 1, room 1's air on
// into room 2, both at 15 degC with adiabatic elements.
TEST_F(BoxFixture, AirAtTheRoomTemperatureBringsNoHeatWhateverItsHumidity) {
  for (float phi : {0.2f, 0.95f}) {
    Build(kAdiabaticElement, kAdiabaticElement, 2);
    ComputedCoefficients(run);
    const float T = 288.15f;
    OutdoorAir(outdoor, run, 15.0f,
               HumidityRatioFromRelative(phi, T, kStandardPressure) / 1000.0);
    InitialiseRooms(*model, T, *state);
    model->airflowRecordCount = 0;
    Supply(*model, 0, 1, 300.0f);
    Supply(*model, 1, 2, 300.0f);
    Run(24);
    EXPECT_NEAR(Air(1), T, 1e-3) << phi;
    EXPECT_NEAR(Air(2), T, 1e-3) << phi;
    EXPECT_NEAR(state->airflow[1].heat, 0.0, 0.05) << phi;
  }
}

// A strong airflow against a small air capacity with hour-long steps: ten
// times the air's capacity per step. After a step in the supply temperature
// the air approaches it without overshooting or swinging from hour to hour.
TEST_F(BoxFixture, StiffVentilatedAirApproachesAStepWithoutSwinging) {
  Build(kAdiabaticElement, kAdiabaticElement);
  // Heavy walls in one cell each, slow against the hour: only the air is
  // stiff here.
  ComputedHourSteps(0.2f, 1.5f, 2000.0f, 1);
  OutdoorAir(outdoor, run, 0.0f, 0.003);
  InitialiseRooms(*model, 273.15f, *state);
  const double capacity =
      MoistAirProperties(false, 273.15f, 0.7f, kStandardPressure).heatCapacity * 50.0 / 3600.0;
  Supply(*model, 0, 1, static_cast<float>(
      10.0 * capacity / (outdoor.OutdoorHeatCapacity / 3600.0)));
  clock.CouplingActive = true;  // sweeps settle the convection coefficients
  Run(2);
  OutdoorAir(outdoor, run, -10.0f, 0.001);
  outdoor.PreviousOutdoorTemperature = 273.15f;
  float before = Air();
  for (int hour = 0; hour < 48; ++hour) {
    Run(1);
    outdoor.PreviousOutdoorTemperature = outdoor.OutdoorTemperature;
    EXPECT_LE(Air(), before + 1e-4f) << hour;
    EXPECT_GE(Air(), outdoor.OutdoorTemperature - 1e-4f) << hour;
    before = Air();
  }
  // The walls still hold heat; the air sits between them and the supply,
  // nearer the supply.
  EXPECT_LT(Air(), 273.15f - 5.0f);
}

// Over days of periodic weather a ventilated room that floats by day and is
// held at night stores nothing: the loads and gains leave through the outer
// surfaces of its envelope and with its air. That closes only if each load
// is the heat the air needed, sub-step by sub-step; and a sub-step held on
// the heating side never cools, nor one on the cooling side heats, even the
// first one after the room floated. Heating only, and heating and cooling
// through a dead band on the same days.
TEST_F(BoxFixture, LoadsCloseTheEnergyBalanceOfAConditionedRoom) {
  for (int mode : {1, 3}) {
    Build(kExteriorElement, kOrientedExteriorElement);
    ComputedHourSteps(0.05f, 0.25f, 100.0f, 4);
    OutdoorAir(outdoor, run, 15.0f, 0.008);
    InitialiseRooms(*model, 291.15f, *state);
    model->airflowRecordCount = 0;
    Supply(*model, 0, 1, 100.0f);
    ListAirflowsInto(*model, *state);
    Condition(mode, 293.15f, 297.15f, 300.0f);
    const StepInputs in{run, *model, clock, outdoor, *solar};
    double loads = 0, loadMagnitude = 0, gains = 0, leaves = 0;
    int heated = 0, cooled = 0, starts = 0;
    for (int day = 1; day <= 20; ++day) {
      for (clock.hour = 1; clock.hour <= 24; ++clock.hour) {
        clock.subStep = 1;
        outdoor.PreviousOutdoorTemperature = outdoor.OutdoorTemperature;
        outdoor.OutdoorTemperature = static_cast<float>(
            288.15 + 12.0 * std::sin(2 * 3.14159265 * (clock.hour - 9) / 24));
        const bool floated = state->room[1].controlCode == 0;
        ResetControl(*model, *state);
        ASSERT_TRUE(SweepRooms(in, *state, &failure));
        const RoomNetwork& n = state->room[1];
        // The load has the sign of the side that holds the room.
        EXPECT_GE(n.sensibleLoad * static_cast<float>(n.controlCode), 0.0f)
            << mode << " " << clock.hour;
        if (day == 20) {
          loads += n.sensibleLoad;
          loadMagnitude += std::abs(n.sensibleLoad);
          heated += n.controlCode > 0;
          cooled += n.controlCode < 0;
          starts += floated && n.controlCode != 0;
          gains += 300.0;
          leaves += OuterSurfaceLoss(1) - state->airflow[1].heat;
        }
        ShiftAirflows(*model, *state);
        ShiftRoomState(*model, 1, *state);
      }
    }
    ASSERT_GT(heated, 0) << mode;
    ASSERT_GT(starts, 0) << mode;
    ASSERT_TRUE(mode != 3 || cooled > 0);
    EXPECT_NEAR(loads + gains, leaves, 0.001 * (loadMagnitude + gains)) << mode;
  }
}

// A free sweep may find the air just past a set point with the surface
// coefficients of the sweep before, while the held air, with its own, needs
// heat of the other sign (a cooled room in a sunlit hour, the floor's
// convection changing with its warmth). The first held sweep still has the
// free sweep's coefficients and asks for another; a second held sweep with
// a load of the other sign lets the room float, with no load, its air left
// to the next sweep. A room let go twice in a sub-step floats on.
TEST_F(BoxFixture, HoldWithALoadOfTheOtherSignFloats) {
  Build(kExteriorElement, kOrientedExteriorElement);
  const StepInputs in{run, *model, clock, outdoor, *solar};
  const struct {
    int mode, code, sweepsHeld, releases;
    float load;
    bool again;
    int codeAfter;
  } cases[] = {
      {2, -10, 2, 0, 22.0f, true, 0},     // cooled room that needs heat
      {2, -11, 2, 0, 22.0f, true, 0},     // and its humidity held
      {1, 10, 2, 0, -5.0f, true, 0},      // heated room that needs cooling
      {3, -10, 2, 1, 0.5f, true, 0},      // let go a second time
      {2, -10, 1, 0, 22.0f, true, -10},   // first held sweep: sweep again
      {2, -10, 2, 0, -300.0f, false, -10},  // a cooling load holds on
      {1, 10, 2, 0, 300.0f, false, 10},
  };
  for (const auto& c : cases) {
    Condition(c.mode, 293.15f, 299.15f);
    for (RoomSchedule& s : model->schedules[1]) s.coolingHumiditySetpoint = 1.0f;
    RoomNetwork& n = state->room[1];
    n.controlCode = c.code;
    n.sensibleLoad = c.load;
    n.moistureLoad = 0.1f;
    n.sweepsHeld = c.sweepsHeld;
    n.releases = c.releases;
    n.T[n.airNode] = c.code > 0 ? 293.15f : 299.15f;
    EXPECT_EQ(ApplySetPoints(in, 1, *state), c.again) << c.code << " " << c.load;
    EXPECT_EQ(n.controlCode, c.codeAfter) << c.code << " " << c.load;
    if (c.codeAfter == 0) {
      EXPECT_EQ(n.sensibleLoad, 0.0f);
      EXPECT_EQ(n.moistureLoad, 0.0f);
      EXPECT_EQ(n.releases, c.releases + 1);
    }
  }
  // Let go twice, the room floats even with its air past the set point.
  Condition(2, 293.15f, 299.15f);
  RoomNetwork& n = state->room[1];
  n.controlCode = 0;
  n.T[n.airNode] = 299.4f;
  n.releases = 2;
  EXPECT_FALSE(ApplySetPoints(in, 1, *state));
  EXPECT_EQ(n.controlCode, 0);
  n.releases = 1;
  EXPECT_TRUE(ApplySetPoints(in, 1, *state));
  EXPECT_EQ(n.controlCode, -10);
}

// An airflow that is on for six hours and off for six: when it stops, the
// half of its last sub-step is still due, and when it starts again it has no
// half from before. In a room whose elements store next to nothing, what the
// air and contents store is then the gains plus what the air brought, each
// sub-step's air counted as the mean of its two ends.
TEST_F(BoxFixture, AnAirflowThatStopsAndStartsCarriesItsHeatOnce) {
  Build(kAdiabaticElement, kAdiabaticElement);
  model->constructions[1] =
      SolidConstruction(0.05f, 0.25f, 0.1f, 1000.0f, 4, run.TimeStep);
  model->rooms[1].contentsHeatCapacity = 10000.0f;
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  InitialiseRooms(*model, 283.15f, *state);
  Supply(*model, 0, 1, 0.0f);
  for (int h = 1; h <= 24; ++h) {
    const bool on = ((h - 1) / 6) % 2 == 0;
    model->airflows[1].hourlyAirflow[h] = on ? 360.0f : 0.0f;
    model->schedules[1][h].internalHeatGain = on ? 0.0f : 200.0f;
  }
  ListAirflowsInto(*model, *state);
  const double capacity = (1205.856 + 10000.0) * 50.0 / run.TimeStep;  // W/K
  const double halfFlow = 0.5 * 1205.856 * 360.0 / 3600.0;              // W/K
  const StepInputs in{run, *model, clock, outdoor, *solar};
  const double start = Air();
  double brought = 0, gross = 0;
  double before = 0;  // the air's half of the sub-step before
  for (int day = 1; day <= 2; ++day) {
    for (clock.hour = 1; clock.hour <= 24; ++clock.hour) {
      for (clock.subStep = 1; clock.subStep <= 6; ++clock.subStep) {
        ResetControl(*model, *state);
        ASSERT_TRUE(SweepRooms(in, *state, &failure));
        const bool on = model->airflows[1].hourlyAirflow[clock.hour] != 0.0f;
        const double now = on ? halfFlow * (273.15 - Air()) : 0.0;
        const double gain = model->schedules[1][clock.hour].internalHeatGain;
        brought += now + before + gain;
        gross += std::abs(now + before) + gain;
        before = now;
        ShiftAirflows(*model, *state);
        ShiftRoomState(*model, 1, *state);
      }
    }
  }
  // The elements store a little too: 0.1 kg/m3 against the contents.
  EXPECT_NEAR(capacity * (Air() - start), brought, 0.003 * gross);
}

// With fixed coefficients the inverse is kept, but the hourly airflows sit
// on the air row's diagonal: when they step, the kept inverse belongs to
// another matrix. The kept-inverse path must solve what a fresh inversion
// solves.
TEST_F(BoxFixture, KeptInverseFollowsASteppingAirflow) {
  auto twin = std::make_unique<BalanceState>();
  Build(kExteriorElement, kOrientedExteriorElement);
  Supply(*model, 0, 1, 0.0f);
  for (int h = 1; h <= 24; ++h) {
    model->airflows[1].hourlyAirflow[h] = h % 3 == 0 ? 400.0f : 50.0f * h;
    model->schedules[1][h].internalHeatGain = 500;
  }
  ListAirflowsInto(*model, *state);
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *twin, &err)) << err;
  InitialiseRooms(*model, 273.15f, *twin);
  const StepInputs in{run, *model, clock, outdoor, *solar};
  for (clock.hour = 1; clock.hour <= 24; ++clock.hour) {
    for (clock.subStep = 1; clock.subStep <= 6; ++clock.subStep) {
      Forget(twin->room[1].kept);  // a fresh inversion every time
      for (BalanceState* st : {state.get(), twin.get()}) {
        ResetControl(*model, *st);
        ASSERT_TRUE(SweepRooms(in, *st, &failure));
        ShiftAirflows(*model, *st);
        ShiftRoomState(*model, 1, *st);
      }
      EXPECT_NEAR(Air(), twin->room[1].T[twin->room[1].airNode], 1e-4)
          << clock.hour << " " << clock.subStep;
    }
  }
}

// In a closed cavity whose faces are at one temperature the air still
// conducts: the conductance computed from the state never falls below that
// of still air across the gap, 0.022 / d.
TEST_F(BoxFixture, ComputedClosedCavityConductsAtLeastLikeStillAir) {
  Build(kAdiabaticElement, kAdiabaticElement);
  ComputedCoefficients(run);
  Layer& cavity = CavityBetweenSolidLayers(model->constructions[1],
                                           kClosedCavity, 0.02f, 1);
  cavity.cellConductance = 0.5f * 0.022f / 0.02f;
  cavity.faceEmissivity = {0, 0.9f, 0.9f};
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  InitialiseRooms(*model, 290.0f, *state);  // every face at one temperature
  Run(1);
  EXPECT_FLOAT_EQ(state->layers[1][2].cellConductance, 0.5f * 0.022f / 0.02f);
}

// A glazing-like gap of 12 mm whose faces are some 10 K apart hardly
// convects: its Rayleigh number, some thousands, lies where the air in a
// narrow cavity only conducts (a Nusselt number of about 1). At steady
// state, with coefficients computed from the state and no radiation across
// the gap, what crosses each wall's gap is what still air conducts.
TEST_F(BoxFixture, ANarrowClosedCavityPassesWhatStillAirConducts) {
  Build(kExteriorElement, kOrientedExteriorElement);
  ComputedCoefficients(run);
  const float d = 0.012f;
  Layer& cavity = CavityBetweenSolidLayers(model->constructions[1],
                                           kClosedCavity, d, 1);
  cavity.faceEmissivity = {0, 0.0f, 0.0f};
  cavity.cellHeatCapacity = 0.01f;
  std::string err;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 2000;
  Run(1500);
  const Layer& solid = model->constructions[1].layers[1];
  const float solidU = solid.conductivity / solid.thickness;
  for (int j = 1; j <= 4; ++j) {
    const ElementChain& chain = state->layout[1].chain[j];
    const float* T = &state->room[1].T[0];
    // Room-side solid layer: nodes first .. first + 4; the gap's faces are
    // first + 4 and first + 5.
    const float inner = T[chain.first + 4], outer = T[chain.first + 5];
    const float flux = solidU * (T[chain.first] - inner);
    const float meanT = (inner + outer) / 2;
    const double nu = AirKinematicViscosity(meanT);
    const double rayleigh = (inner - outer) * 9.81 * d * d * d /
                            (meanT * nu * nu) * 0.71;
    ASSERT_GT(inner - outer, 2.0f) << j;
    ASSERT_LT(rayleigh, 5000.0) << j;
    EXPECT_NEAR(flux / (inner - outer), kStillAirConductivity / d,
                0.03 * kStillAirConductivity / d)
        << "wall " << j << ", Ra " << rayleigh;
  }
}

// An element between two rooms convects on its back surface as the room
// beyond sees it: room 1's floor is room 2's ceiling, and the two copies of
// the slab use one coefficient on that surface.
TEST_F(BoxFixture, SharedSlabConvectsAsTheRoomBeyondSeesIt) {
  Build(kAdiabaticElement, kAdiabaticElement, 2);
  ComputedCoefficients(run);
  JoinRooms(kInteriorSlab, 5, 6);
  InitialiseRooms(*model, 288.15f, *state);
  clock.CouplingActive = true;
  for (int h = 1; h <= 24; ++h) model->schedules[2][h].internalHeatGain = 400;
  Run(300);
  ASSERT_TRUE(RoomsAgree(*state));
  // Room 2 below is warmer: its ceiling is warmer than its air, where
  // convection is weak; room 1's floor copy must see the same.
  const float below = state->room[2].surface[6].hHalf;
  const float seenFromAbove = state->room[1].surface[5].backHalf;
  EXPECT_NEAR(seenFromAbove, below, 0.05 * below);
}

// Long-wave exchange between room surfaces moves heat, it never makes any:
// weighted by area, what the room's surfaces receive sums to zero, even
// where the pair's absorption factors are not reciprocal (areas differ
// while the factors are alike, and the fixed coefficient leaves out the
// emitting surface's emissivity).
TEST_F(BoxFixture, LongWaveExchangeSumsToZeroOverTheRoom) {
  for (bool fixed : {true, false}) {
    Build(kExteriorElement, kOrientedExteriorElement);
    if (!fixed) ComputedCoefficients(run);
    auto& phi = model->radiation[1].ReciprocalViewFunction;
    for (int i = 1; i <= 6; ++i) {
      for (int j = 1; j <= 6; ++j) phi[i][j] = i == j ? 0.0f : 0.05f * (i + j % 3);
    }
    // An adiabatic low-emissivity wall stays warmer than the outer ones.
    RoomSurface& warm = model->rooms[1].surfaces[1];
    warm.emissivity = 0.1f;
    warm.classification = kAdiabaticElement;
    model->elements[kAdiabaticElement][warm.elementNumber].construction = 1;
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 800;
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 263.15f;
    outdoor.OutdoorHeatCapacity = 1300.0f;
    Run(30);
    const RoomNetwork& n = state->room[1];
    double net = 0, gross = 0;
    for (int j = 1; j <= 6; ++j) {
      const double flow = state->layout[1].chain[j].area * n.surface[j].netLongWave;
      net += flow;
      gross += std::abs(flow);
    }
    ASSERT_GT(gross, 10.0) << fixed;
    EXPECT_NEAR(net, 0.0, 1e-4 * gross) << fixed;
  }
}

// A flat roof faces up outdoors (tilt 0) and down into the room (180): its
// outer surface convects as a roof, by the tilt of its outward normal.
TEST_F(BoxFixture, ExteriorConvectionTakesTheOutwardTilt) {
  Build(kExteriorElement, kOrientedExteriorElement);
  ComputedCoefficients(run);
  RoomSurface& roof = model->rooms[1].surfaces[6];
  roof.tilt = 180 * kRadiansPerDegree;
  model->elements[roof.classification][roof.elementNumber].tilt = 0;
  outdoor.WindSpeed = 4.0f;
  outdoor.WindDirectionCode = 8;  // blowing from the north onto a south roof
  Run(1);
  const double asRoof = (7.5 + 2 * (0.3 + 0.05 * 4.0)) / 0.8598;
  EXPECT_NEAR(state->room[1].surface[6].backHalf, asRoof / 2, 1e-4);
}

// Two rooms share a wall: heat given to one room reaches the other through
// it, the two copies of the wall agree, and at steady state all the gain
// leaves through the envelope.
TEST_F(BoxFixture, SharedWallAgreesAndConservesHeat) {
  for (bool fixed : {true, false}) {
    BuildTwoRoomsSharingAWall();
    if (!fixed) ComputedCoefficients(run);
    ASSERT_EQ(state->shared.size(), 2u);
    for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 800;
    clock.CouplingActive = true;
    Run(800);
    EXPECT_TRUE(RoomsAgree(*state)) << fixed;
    EXPECT_GT(Air(1), Air(2)) << fixed;
    EXPECT_GT(Air(2), 273.15f + 0.5f) << fixed;
    // At steady state all the gain leaves through the outer surfaces.
    EXPECT_NEAR(OuterSurfaceLoss(1) + OuterSurfaceLoss(2), 800.0, 8.0) << fixed;
  }
}

}  // namespace
}  // namespace hamsim

namespace hamsim {
namespace {

// Water vapour per m3 of room air at T (K) and relative humidity phi, g/m3,
// as dry-air density times humidity ratio.
double VapourDensity(float T, float phi) {
  const double pv = phi * SaturationVapourPressure(T);
  return DryAirDensity(T, 760.0f) * 0.622 * pv / (760.0 - pv) * 1000.0;
}

struct MoistureFixture : BoxFixture {
  std::string err;
  float RoomPhi(int r = 1) {
    const RoomNetwork& n = state->room[r];
    return n.phi[n.airMoistureNode];
  }

  // An adiabatic box at 20 degC whose moisture balance runs from the start.
  void BuildWarmAdiabatic(int moistureMode) {
    run.MoistureMode = moistureMode;
    Build(kAdiabaticElement, kAdiabaticElement);
    StartWarmAndDry();
  }

  // Every node and the outdoor air at 20 degC, the outdoor air at 40 %, and
  // the moisture balance running from the first step.
  void StartWarmAndDry() {
    InitialiseRooms(*model, 293.15f, *state);
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 293.15f;
    outdoor.OutdoorRelativeHumidity = 0.4f;
    outdoor.OutdoorHumidityRatio =
        HumidityRatioFromRelative(0.4, 293.15f, kStandardPressure) / 1000.0;
    outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
        WaterChemicalPotential(293.15f, 0.4f);
    clock.CouplingActive = true;
  }

  // Every element of room 1 with the full moisture model.
  void SwitchFullMoistureModel() {
    for (int face = 1; face <= 6; ++face) {
      const RoomSurface& s = model->rooms[1].surfaces[face];
      model->elements[s.classification][s.elementNumber].moistureSwitch = 1;
    }
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  }
};

// Moisture released into a closed room stays in its air: the vapour
// density rises by the generated mass over the room volume.
TEST_F(MoistureFixture, GeneratedMoistureStaysInTheAir) {
  BuildWarmAdiabatic(1);
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].moistureGeneration = 0.01f;
  const double before = VapourDensity(293.15f, 0.7f);
  Run(10);  // 6000 s
  EXPECT_EQ(state->room[1].airMoistureNode, 1);
  const double after = VapourDensity(Air(), RoomPhi());
  EXPECT_NEAR(after - before, 0.01 * 6000 / 50.0, 0.03);
}

// Outdoor air supplied to the room brings the room to the outdoor vapour
// content; the elements follow the room air only with the full model.
TEST_F(MoistureFixture, VentilationBringsOutdoorHumidity) {
  BuildWarmAdiabatic(1);
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  model->airflows[1].hourlyAirflow.fill(100.0f);
  Run(300);
  EXPECT_NEAR(RoomPhi(), 0.4f, 0.005);
  // With a steady generation the room holds W / (rho_v' Q) more.
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].moistureGeneration = 0.01f;
  Run(600);
  const double excess = VapourDensity(Air(), RoomPhi()) -
                        VapourDensity(293.15f, 0.4f);
  EXPECT_NEAR(excess, 0.01 * 3600 / 100.0, 0.02);
}

// Ten air changes an hour with hour-long steps: the room settles at the
// outdoor humidity ratio without swinging or collapsing.
TEST_F(MoistureFixture, StrongVentilationWithLongStepsIsStable) {
  BuildWarmAdiabatic(1);
  run.TimeStep = 3600;
  run.StepsPerHour = 1;
  ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  model->airflows[1].hourlyAirflow.fill(500.0f);  // 10 per hour in 50 m3
  for (int step = 0; step < 48; ++step) {
    Run(1);
    ASSERT_GT(RoomPhi(), 0.35f) << step;
    ASSERT_LT(RoomPhi(), 0.75f) << step;
  }
  EXPECT_NEAR(RoomPhi(), 0.4f, 0.002);
}

// A room heated to 20 degC and ventilated with polar air of 0.025 g/kg at
// -45 degC takes the air's humidity ratio (some 0.15 % relative humidity)
// and keeps it (in a fortnight: the air's moisture capacity, taken at 20 %,
// makes it slow). Its first sweep of every sub-step floats far below the set
// point before the next holds it; were the air's line as steep as that of
// air at 20 % (where the air's capacity is taken), the sweeps would not
// undo that, and the room would dry on without end.
TEST_F(MoistureFixture, HeatedRoomOnPolarAirTakesItsHumidityRatio) {
  run.MoistureMode = 1;
  Build(kExteriorElement, kOrientedExteriorElement);
  InitialiseRooms(*model, 293.15f, *state);
  const float T = 228.15f;
  const double x = 0.000025;
  outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = T;
  outdoor.OutdoorHumidityRatio = x;
  outdoor.OutdoorRelativeHumidity =
      RelativeHumidityFromRatio(x, T, kStandardPressure);
  outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
      WaterChemicalPotential(T, outdoor.OutdoorRelativeHumidity);
  Condition(1, 293.15f, 299.15f);
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  model->airflows[1].hourlyAirflow.fill(100.0f);
  for (int day = 1; day <= 20; ++day) {
    Run(144);
    ASSERT_EQ(Air(), 293.15f);
    const RoomNetwork& n = state->room[1];
    const double room = n.x[n.airMoistureNode] / 1000.0;
    EXPECT_GT(room, 0.999 * x) << day;  // never drier than what comes in
    if (day >= 15) {
      EXPECT_NEAR(room, x, 0.001 * x) << day;
    }
  }
}

// The full moisture model on the extremes of the Earth's climates beyond
// what the weather file holds: outdoor air at +55 degC with a dew point of
// 30 degC, and at -60 degC saturated over ice. Ten days of a ventilated
// room held between 20 and 26 degC (and 30 and 60 %) stay finite, and its
// air within saturation.
TEST_F(MoistureFixture, FullMoistureModelOnTheExtremesOfClimate) {
  const struct {
    float T, dewPoint;  // K
    int mode;           // the day's conditioning
  } cases[] = {{328.15f, 303.15f, kCoolingDay}, {213.15f, 213.15f, kHeatingDay}};
  for (const auto& c : cases) {
    run.MoistureMode = 2;
    Build(kExteriorElement, kOrientedExteriorElement);
    WallConstruction& wall = model->constructions[1];
    wall.layers[1].cellMoistureConductance = 4e-3f;
    wall.layers[1].cellMoistureCapacity = 1e-3f;
    wall.surfaceMoistureCoefficient = {0, 1.5e-5f, 1.5e-5f};
    SwitchFullMoistureModel();
    InitialiseRooms(*model, 293.15f, *state);
    const double x =
        HumidityRatioFromRelative(1.0, c.dewPoint, kStandardPressure) / 1000.0;
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = c.T;
    outdoor.OutdoorHumidityRatio = x;
    outdoor.OutdoorRelativeHumidity =
        RelativeHumidityFromRatio(x, c.T, kStandardPressure);
    outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
        WaterChemicalPotential(c.T, outdoor.OutdoorRelativeHumidity);
    Condition(c.mode, 293.15f, 299.15f);
    model->airflowRecordCount = 1;
    model->airflows[1].toRoom = 1;
    model->airflows[1].hourlyAirflow.fill(50.0f);
    auto& hours = model->schedules[1];
    for (int h = 1; h <= 24; ++h) hours[h].moistureGeneration = 0.02f;
    for (int h = 1; h <= 24; ++h) hours[h].heatingHumiditySetpoint = 0.3f;
    for (int h = 1; h <= 24; ++h) hours[h].coolingHumiditySetpoint = 0.6f;
    Run(1440);
    const RoomNetwork& n = state->room[1];
    EXPECT_EQ(Air(), c.mode == kCoolingDay ? 299.15f : 293.15f) << c.T;
    EXPECT_GT(RoomPhi(), 0.0f) << c.T;
    EXPECT_LT(RoomPhi(), 1.0f) << c.T;
    for (int h = 1; h <= state->layout[1].moistureNodes; ++h) {
      EXPECT_TRUE(std::isfinite(n.mu[h]) && n.phi[h] > 0) << c.T << " " << h;
    }
  }
}

// Air at another temperature but the same humidity ratio brings no moisture:
// a room kept warm by its gains reaches the outdoor humidity ratio.
TEST_F(MoistureFixture, EqualHumidityRatiosExchangeNothing) {
  BuildWarmAdiabatic(1);
  outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 278.15f;
  outdoor.OutdoorRelativeHumidity = 0.8f;
  outdoor.OutdoorHumidityRatio =
      HumidityRatioFromRelative(0.8, 278.15f, kStandardPressure) / 1000.0;
  outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
      WaterChemicalPotential(278.15f, 0.8f);
  outdoor.OutdoorHeatCapacity =
      MoistAirProperties(true, 278.15f, 0.8f, kStandardPressure).heatCapacity;
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  model->airflows[1].hourlyAirflow.fill(50.0f);
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 250;
  Run(2000);
  EXPECT_GT(Air(), 288.0f);  // well above the outdoor air
  const RoomNetwork& n = state->room[1];
  EXPECT_NEAR(n.x[n.airMoistureNode] / 1000.0, outdoor.OutdoorHumidityRatio,
              2e-5);
}

// Held at a humidity set point, the room needs the moisture that the
// ventilation air lacks.
TEST_F(MoistureFixture, HumidificationLoadMakesUpTheVentilationAir) {
  BuildWarmAdiabatic(1);
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  model->airflows[1].hourlyAirflow.fill(100.0f);
  clock.OperationMode = 1;
  for (int h = 1; h <= 24; ++h) {
    RoomSchedule& s = model->schedules[1][h];
    s.operationCode = 1;
    s.heatingSetpoint = 293.2f;
    s.heatingHumiditySetpoint = 0.5f;
  }
  Run(300);
  EXPECT_EQ(state->room[1].controlCode, 11);
  EXPECT_FLOAT_EQ(RoomPhi(), 0.5f);
  // The held state's vapour pressure and humidity ratio follow it.
  const RoomNetwork& n = state->room[1];
  const int h = n.airMoistureNode;
  EXPECT_FLOAT_EQ(n.pv[h], 0.5f * SaturationVapourPressure(293.2f));
  EXPECT_NEAR(n.x[h], HumidityRatioFromRelative(0.5, 293.2f, kStandardPressure), 1e-9);
  const double lacking = 100.0 / 3600.0 *
                         (VapourDensity(293.2f, 0.5f) -
                          VapourDensity(293.15f, 0.4f));
  EXPECT_NEAR(state->room[1].moistureLoad, lacking, 0.03 * lacking);
  // The heat that keeps the air 0.05 K above the supply.
  EXPECT_NEAR(state->room[1].sensibleLoad,
              100.0 / 3600.0 * 1205.856 * 0.05, 0.2);
}

// Steady vapour flow through the envelope, all but isothermal: a room held at
// 60 % while outdoor air has 40 % loses, per m2, the potential difference
// over the surface and layer resistances in series. The room is held half a
// kelvin above the outdoor air, so that its heating load stays clear of the
// heat of the vapour it takes up and the room stays held.
TEST_F(MoistureFixture, SteadyVapourFlowThroughTheEnvelope) {
  run.MoistureMode = 2;
  Build(kExteriorElement, kOrientedExteriorElement);
  WallConstruction& c = model->constructions[1];
  Layer& l = c.layers[1];
  const float Km = 4e-3f;  // half-cell moisture conductance
  l.cellMoistureConductance = Km;
  l.cellMoistureCapacity = 1e-3f;
  // Surface finishes keep the flux, and so the latent heat that would warm
  // the surfaces, small: the flow stays all but isothermal.
  const float finish = 1.5e-5f;
  c.surfaceMoistureCoefficient = {0, finish, finish};
  SwitchFullMoistureModel();
  StartWarmAndDry();
  const float held = 293.65f;
  Condition(1, held, 299.15f);
  for (int h = 1; h <= 24; ++h) {
    model->schedules[1][h].heatingHumiditySetpoint = 0.6f;
  }
  Run(2000);
  ASSERT_EQ(state->room[1].controlCode, 11);
  const double resistance = 1.0 / MoistureTransferCoefficient(3.0f) +
                            2.0 / finish + 4 / (2.0 * Km) +
                            1.0 / MoistureTransferCoefficient(20.0f);
  const double dmu = WaterChemicalPotential(held, 0.6f) -
                     WaterChemicalPotential(293.15f, 0.4f);
  EXPECT_NEAR(state->room[1].moistureLoad, 85.0 * dmu / resistance,
              0.01 * 85.0 * dmu / resistance);
}

// Permeable walls with the full model: at equal temperature the room air
// and every wall node settle at the outdoor humidity.
TEST_F(MoistureFixture, PermeableEnvelopeSettlesAtOutdoorHumidity) {
  run.MoistureMode = 2;
  Build(kExteriorElement, kOrientedExteriorElement);
  Layer& l = model->constructions[1].layers[1];
  const float dx = l.thickness / l.divisions;
  l.cellMoistureConductance = 2e-3f / (2 * dx);
  l.cellMoistureCapacity = 1000 * dx * 2e-5f / (2 * run.TimeStep);
  SwitchFullMoistureModel();
  StartWarmAndDry();
  Run(1);
  EXPECT_EQ(state->layout[1].moistureNodes, 30);
  EXPECT_EQ(state->room[1].airMoistureNode, 31);
  Run(3000);
  EXPECT_NEAR(RoomPhi(), 0.4f, 0.01);
  const RoomNetwork& n = state->room[1];
  for (int h = 1; h <= 30; ++h) EXPECT_NEAR(n.phi[h], 0.4f, 0.01) << h;
  // No evaporation is left at the surfaces, so no latent heat either.
  EXPECT_NEAR(Air(), 293.15f, 0.05);
}

// Two rooms, computed coefficients and hour-long steps, share a permeable
// wall of the full moisture model: room 1 is warm and humid, room 2 is kept
// cool and dry by outdoor air, so the wall takes up moisture on one side and
// gives it off on the other.
struct MoistWallBetweenRooms : MoistureFixture {
  void SetUp() override {
    run.MoistureMode = 2;
    Build(kAdiabaticElement, kAdiabaticElement, 2);
    JoinRooms(kInteriorWall, 2, 4);
    ComputedCoefficients(run);
    run.TimeStep = 3600;
    run.StepsPerHour = 1;
    model->constructions[1] =
        SolidConstruction(0.05f, 0.22f, 700.0f, 1130.0f, 2, run.TimeStep);
    Layer& l = model->constructions[1].layers[1];
    const float dx = l.thickness / l.divisions;
    l.cellMoistureConductance = 2e-3f / (2 * dx);
    l.cellMoistureCapacity = 1000 * dx * 2e-4f / (2 * run.TimeStep);
    model->elements[kInteriorWall][1].moistureSwitch = 1;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    StartWarmAndDry();
    OutdoorAir(outdoor, run, 5.0f, 0.002);
    outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
        WaterChemicalPotential(outdoor.OutdoorTemperature,
                               outdoor.OutdoorRelativeHumidity);
    Supply(*model, 0, 2, 100.0f);
    for (int h = 1; h <= 24; ++h) {
      model->schedules[1][h].internalHeatGain = 300;
      model->schedules[1][h].moistureGeneration = 0.05f;
    }
  }

  // Room r's copy of the shared wall, node i counted from room 1's side.
  float WallNode(int r, int i) {
    const ElementChain& c = state->layout[r].chain[r == 1 ? 2 : 4];
    return state->room[r].T[r == 1 ? c.first + i : c.last - i];
  }
};

// Each room holds its own copy of the wall; both must take the latent heat
// of what evaporates at either face, or the two copies settle kelvins apart
// however many sweeps are made.
TEST_F(MoistWallBetweenRooms, BothCopiesOfTheWallAgree) {
  Run(48);
  // Vapour moves through the wall from room 1 to room 2.
  const RoomNetwork& one = state->room[1];
  const RoomNetwork& two = state->room[2];
  ASSERT_GT(one.x[one.airMoistureNode], two.x[two.airMoistureNode] + 2.0);
  const int nodes = state->layout[1].chain[2].last - state->layout[1].chain[2].first;
  for (int i = 0; i <= nodes; ++i) {
    EXPECT_NEAR(WallNode(1, i), WallNode(2, i), 0.1f) << "node " << i;
  }
  EXPECT_TRUE(RoomsAgree(*state));
}

// Within a sub-step the sweeps settle: evaporation cools a surface in the
// sweep that follows the one that warmed it, and unless the latent heat
// follows the surface's temperature the surface swings from sweep to sweep.
TEST_F(MoistWallBetweenRooms, SweepsOfAMoistWallSettle) {
  Run(24);
  const StepInputs in{run, *model, clock, outdoor, *solar};
  ResetControl(*model, *state);
  float previous = 0, change = 0;
  for (int sweep = 1; sweep <= 6; ++sweep) {
    for (int r = 1; r <= 2; ++r) {
      ASSERT_TRUE(AssembleAndSolveRoom(in, r, *state, &failure));
    }
    state->laterSweep = true;
    if (sweep > 1) change = std::abs(WallNode(1, 0) - previous);
    previous = WallNode(1, 0);
  }
  state->laterSweep = false;
  EXPECT_LT(change, 0.005f);
}

// The three solvers solve the same rooms alike: from one state, one
// sub-step with each, every temperature and moisture potential. Against
// the long-double solve, the structured one (double precision) agrees to
// 1e-6 of each value's size and the dense one (single precision) to 4e-5
// (it reaches 3e-5 in the moisture potentials behind the retarder, where
// the latent heat ties the surface temperatures to them); the rooms put
// each part of the structure to work.
struct SolverCase {
  const char* name;
  void (*build)(MoistureFixture& f);
  bool held = false;      // the air is held at a set point
  int moistureLevel = 0;  // of the room's moisture balance
};

void PrintTo(const SolverCase& c, std::ostream* os) { *os << c.name; }

class SolverAgreementTest : public MoistureFixture,
                            public ::testing::WithParamInterface<SolverCase> {
 protected:
  // Room 1 one sub-step on from a copy of the state, solved by `solver`.
  std::unique_ptr<BalanceState> StepWith(RoomSolver solver) {
    auto copy = std::make_unique<BalanceState>(*state);
    std::swap(state, copy);
    run.Solver = solver;
    Run(1);
    run.Solver = RoomSolver::kStructured;
    std::swap(state, copy);
    return copy;
  }

  void ExpectClose(const RoomNetwork& a, const RoomNetwork& b, int level,
                   double share) {
    ASSERT_EQ(a.controlCode, b.controlCode);
    for (int i = 1; i <= a.airNode; ++i) {
      EXPECT_NEAR(a.T[i], b.T[i], share * a.T[i]) << "node " << i;
    }
    if (level == 0) return;
    for (int h = 1; h <= a.airMoistureNode; ++h) {
      EXPECT_NEAR(a.muR[h], b.muR[h], share * (std::abs(a.muR[h]) + 1.0f))
          << "moisture node " << h;
    }
  }
};

TEST_P(SolverAgreementTest, StructuredAndDenseSolveTheSameSystemsAlike) {
  GetParam().build(*this);
  for (int h = 1; h <= 24; ++h) model->schedules[1][h].internalHeatGain = 400;
  Run(6);
  for (int step = 0; step < 3; ++step) {
    auto structured = StepWith(RoomSolver::kStructured);
    const auto dense = StepWith(RoomSolver::kDense);
    const auto exact = StepWith(RoomSolver::kLongDouble);
    // Every chain eliminated, none solved as part of a whole.
    EXPECT_FALSE(structured->heat.solvedWhole);
    EXPECT_FALSE(structured->moisture.solvedWhole);
    const RoomNetwork& s = structured->room[1];
    ASSERT_EQ(s.controlCode != kFreeFloating, GetParam().held);
    const int level = state->layout[1].moistureLevel;
    ASSERT_EQ(level, GetParam().moistureLevel);
    {
      SCOPED_TRACE("structured");
      ExpectClose(s, exact->room[1], level, 1e-6);
    }
    {
      SCOPED_TRACE("dense");
      ExpectClose(dense->room[1], exact->room[1], level, 4e-5);
    }
    state = std::move(structured);
  }
}

// A 20 mm closed cavity in two cells between the solid layers: its faces
// couple two places apart within the chain.
void CavityInTwoCells(MoistureFixture& f) {
  f.Build(kExteriorElement, kOrientedExteriorElement);
  Layer& cavity = CavityBetweenSolidLayers(f.model->constructions[1],
                                           kClosedCavity, 0.02f, 2);
  cavity.cellConductance = 1.0f;
  cavity.cavityRadiativeCoefficient = 2.0f;
  cavity.cellHeatCapacity = 0.01f;
  ASSERT_TRUE(PrepareBalance(*f.model, f.run, *f.state, &f.err)) << f.err;
}

// Walls whose moisture nodes split at a vapour retarder between two
// layers, with the full moisture model.
void MoistureAtARetarder(MoistureFixture& f) {
  f.run.MoistureMode = 2;
  f.Build(kExteriorElement, kOrientedExteriorElement);
  WallConstruction& c = f.model->constructions[1];
  c.layerCount = 3;
  c.layers.resize(3);  // before a slot is copied beyond the table's end
  c.layers[3] = c.layers[1];
  c.layers[2] = Layer{};
  c.layers[2].layerType = kThinLayer8;
  c.layers[2].cellMoistureConductance = 2e-5f;
  for (int k : {1, 3}) {
    c.layers[k].cellMoistureConductance = 4e-3f;
    c.layers[k].cellMoistureCapacity = 1e-3f;
  }
  c.surfaceMoistureCoefficient = {0, 1e-4f, 1e-4f};
  f.SwitchFullMoistureModel();
  f.StartWarmAndDry();
  for (int h = 1; h <= 24; ++h) f.model->schedules[1][h].moistureGeneration = 0.01f;
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, SolverAgreementTest,
    ::testing::Values(
        SolverCase{"OneSolidLayer",
                   [](MoistureFixture& f) {
                     f.Build(kExteriorElement, kOrientedExteriorElement);
                   }},
        SolverCase{"ClosedCavity", CavityInTwoCells},
        SolverCase{"Window",
                   [](MoistureFixture& f) {
                     f.Build(kExteriorElement, kOrientedExteriorElement);
                     TwoPaneWindow(f.model->constructions[2], f.run.TimeStep);
                     f.Place(1, kWindow, 1, 2);
                     ASSERT_TRUE(PrepareBalance(*f.model, f.run, *f.state, &f.err));
                   }},
        SolverCase{"HeldAir",
                   [](MoistureFixture& f) {
                     f.Build(kExteriorElement, kOrientedExteriorElement);
                     f.Condition(1, 293.15f, 299.15f);
                   },
                   true},
        SolverCase{"MoistureAtARetarder", MoistureAtARetarder, false, 2}),
    [](const ::testing::TestParamInfo<SolverCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace hamsim

namespace hamsim {
namespace {

// Each room sees the airflows into it in file order, and a room without any
// an empty list, also when the list is made again after a change.
TEST(AirflowsInto, ListsEachRoomsAirflowsInFileOrder) {
  auto model = std::make_unique<BuildingModel>();
  auto state = std::make_unique<BalanceState>();
  model->roomCount = 3;
  for (const int to : {2, 1, 2, 3, 2}) {
    model->airflows[++model->airflowRecordCount].toRoom = to;
  }
  ListAirflowsInto(*model, *state);
  const auto listed = [&](int r) {
    const std::span<const int> s = AirflowsInto(*state, r);
    return std::vector<int>(s.begin(), s.end());
  };
  EXPECT_EQ(listed(1), std::vector<int>({2}));
  EXPECT_EQ(listed(2), std::vector<int>({1, 3, 5}));
  EXPECT_EQ(listed(3), std::vector<int>({4}));

  model->airflowRecordCount = 2;
  ListAirflowsInto(*model, *state);
  EXPECT_EQ(listed(1), std::vector<int>({2}));
  EXPECT_EQ(listed(2), std::vector<int>({1}));
  EXPECT_TRUE(listed(3).empty());
}

}  // namespace
}  // namespace hamsim
