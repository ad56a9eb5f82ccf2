#pragma once
// What the balance tests build their rooms from: the state a run of rooms
// needs and steps it forward, a construction of one solid layer, a
// two-pane window, and a cavity between two solid layers.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "physics/psychrometrics.h"
#include "balance/room_balance.h"
#include "common/units.h"

namespace hamsim {

// A single-layer construction with its half-cell coefficients.
inline WallConstruction SolidConstruction(float thickness, float conductivity,
                                          float density, float specificHeat,
                                          int divisions, float timeStep) {
  WallConstruction c;
  c.layerCount = 1;
  c.emissivity = {0, 0.9f, 0.9f};
  Layer& l = c.layers[1];
  l.layerType = kOrdinaryLayer;
  l.divisions = divisions;
  l.thickness = thickness;
  l.conductivity = conductivity;
  const float dx = thickness / divisions;
  l.cellHeatCapacity = density * specificHeat * dx / (2 * timeStep);
  l.cellConductance = conductivity / (2 * dx);
  return c;
}

// Panes of 2 and 3 divisions around an air gap: the window's layers spread
// over half cells at their faces and whole cells inside.
inline void TwoPaneWindow(WallConstruction& w, float timeStep) {
  w.kind = kGlazingKind;
  w.layerCount = 3;
  w.emissivity = {0, 0.84f, 0.84f};
  const struct {
    int type, divisions;
    float thickness, conductivity;
  } layers[] = {{kGlassPane, 2, 0.006f, 1.0f},
                {kAirLayer, 1, 0.012f, 0.05f},
                {kGlassPane, 3, 0.006f, 1.0f}};
  for (int k = 1; k <= 3; ++k) {
    Layer& l = w.layers[k];
    l.layerType = layers[k - 1].type;
    l.divisions = layers[k - 1].divisions;
    l.thickness = layers[k - 1].thickness;
    const float dx = layers[k - 1].thickness / l.divisions;
    l.cellHeatCapacity = 2e6f * dx / (2 * timeStep);
    l.cellConductance = layers[k - 1].conductivity / (2 * dx);
  }
}

// Construction `c`'s solid layer on both sides of a cavity of `type`,
// `thickness` m in `divisions` cells, returned for its own values.
inline Layer& CavityBetweenSolidLayers(WallConstruction& c, int type,
                                       float thickness, int divisions) {
  c.layerCount = 3;
  c.layers.resize(3);  // before a slot is copied beyond the table's end
  c.layers[3] = c.layers[1];
  Layer& cavity = c.layers[2];
  cavity = Layer{};
  cavity.layerType = type;
  cavity.divisions = divisions;
  cavity.thickness = thickness;
  return cavity;
}

// Surface coefficients and air properties computed from the state, as
// users run the program; the outdoor air at `celsius` with `ratio` kg/kg.
inline void ComputedCoefficients(RunParameters& run) {
  run.FixedCoefficientFlag = false;
  run.InsideConvectiveCoefficient = 0;
  run.OutsideConvectiveCoefficient = 0;
  run.InsideRadiativeCoefficient = 0;
}

inline void OutdoorAir(OutdoorState& o, const RunParameters& run, float celsius,
                double ratio) {
  o.OutdoorTemperature = o.PreviousOutdoorTemperature = 273.15f + celsius;
  o.OutdoorHumidityRatio = ratio;
  o.OutdoorRelativeHumidity = RelativeHumidityFromRatio(
      ratio, o.OutdoorTemperature, run.SitePressure);
  o.OutdoorHeatCapacity = MoistAirProperties(run.FixedCoefficientFlag,
                                             o.OutdoorTemperature,
                                             o.OutdoorRelativeHumidity,
                                             run.SitePressure)
                              .heatCapacity;
}

// Outdoor air supplied at `flow` m3/h to room `to` from room `from` (0 for
// outdoors), all day.
inline void Supply(BuildingModel& model, int from, int to, float flow) {
  const int k = ++model.airflowRecordCount;
  model.airflows[k].fromRoom = from;
  model.airflows[k].toRoom = to;
  model.airflows[k].hourlyAirflow.fill(flow);
}

// The tables and state of a run of rooms, and its sub-steps.
struct BalanceTestRoom {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::unique_ptr<BalanceState> state = std::make_unique<BalanceState>();
  RunParameters run;
  Clock clock;
  OutdoorState outdoor;
  std::unique_ptr<SolarState> solar = std::make_unique<SolarState>();
  BalanceFailure failure;

  // `steps` sub-steps at the clock as it stands, with the airflows the
  // model holds now.
  void Run(int steps) {
    ListAirflowsInto(*model, *state);
    const StepInputs in{run, *model, clock, outdoor, *solar};
    for (int i = 0; i < steps; ++i) {
      ResetControl(*model, *state);
      ASSERT_TRUE(SweepRooms(in, *state, &failure))
          << "room " << failure.room << " stopped: "
          << static_cast<int>(failure.stop) << " of "
          << static_cast<int>(failure.quantity) << " at node kind "
          << static_cast<int>(failure.node);
      ShiftAirflows(*model, *state);
      for (int r = 1; r <= model->roomCount; ++r) {
        ShiftRoomState(*model, r, *state);
      }
    }
  }

  // Ten-minute steps with fixed coefficients (3 W/(m2 K) convection and
  // 5 long-wave inside, 20 outside), and construction 1 a 50 mm solid layer
  // (0.25 W/(m K), 100 kJ/(m3 K)) in four cells.
  void FixedCoefficientsAndOneSolidLayer() {
    run.TimeStep = 600;
    run.StepsPerHour = 6;
    run.InsideConvectiveCoefficient = 3.0f;
    run.OutsideConvectiveCoefficient = 20.0f;
    run.InsideRadiativeCoefficient = 5.0f;
    run.FixedCoefficientFlag = true;
    run.GroundEmissivity = 1.0f;
    model->constructions[1] =
        SolidConstruction(0.05f, 0.25f, 100.0f, 1000.0f, 4, run.TimeStep);
  }

  // Rooms 1 to `rooms`, each a box of 4 x 5 x 2.5 m (50 m3) bounded by six
  // elements of construction 1: walls of classification `wallClass` on
  // faces 1-4, floor and ceiling of `slabClass`, emissivity 0.9 inside.
  // Room r's elements are numbered 6 (r - 1) + face.
  void BuildBoxes(int wallClass, int slabClass, int rooms) {
    model->roomCount = rooms;
    const float areas[7] = {0, 10, 12.5f, 10, 12.5f, 20, 20};
    for (int r = 1; r <= rooms; ++r) {
      Room& room = model->rooms[r];
      room.volume = 50;
      room.elementCount = 6;
      for (int face = 1; face <= 6; ++face) {
        RoomSurface& s = room.surfaces[face];
        s.face = face;
        s.classification = face <= 4 ? wallClass : slabClass;
        s.elementNumber = 6 * (r - 1) + face;
        s.construction = 1;
        s.area = areas[face];
        s.tilt = face <= 4 ? 90 * kRadiansPerDegree : 0;
        s.emissivity = 0.9f;
        BuildingElement& e = model->elements[s.classification][s.elementNumber];
        e.construction = 1;
        e.area = s.area;
        e.tilt = s.tilt;
      }
    }
  }

  // Room 1 conditioned all day on days of `mode` between the set points.
  void Condition(int mode, float heating, float cooling, float gain = 0) {
    clock.CouplingActive = true;
    clock.OperationMode = mode;
    for (int h = 1; h <= 24; ++h) {
      RoomSchedule& s = model->schedules[1][h];
      s.operationCode = 1;
      s.heatingSetpoint = heating;
      s.coolingSetpoint = cooling;
      s.internalHeatGain = gain;
    }
  }

  // Entry `face` of room 1 made element `number` of classification `cls`
  // with construction `k`; its element record follows the entry.
  BuildingElement& Place(int face, int cls, int number, int k) {
    RoomSurface& entry = model->rooms[1].surfaces[face];
    entry.classification = cls;
    entry.elementNumber = number;
    entry.construction = k;
    BuildingElement& e = model->elements[cls][number];
    e.construction = k;
    e.area = entry.area;
    e.tilt = entry.tilt;
    return e;
  }
};

}  // namespace hamsim
