#pragma once
// A box room for balance tests whose air properties and surface
// coefficients are computed from the state, as in a run without fixed
// coefficients.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "balance/balance_test_room.h"
#include "physics/psychrometrics.h"
#include "balance/room_balance.h"
#include "common/units.h"

namespace hamsim {

inline constexpr float kT20 = 293.15f;

// A box room of 50 m3 with six adiabatic elements of one light construction,
// the coefficients computed, the moisture balance running from the start.
struct ComputedBox : ::testing::Test, BalanceTestRoom {
  using BalanceTestRoom::Run;  // not the test's own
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
    BuildBoxes(kAdiabaticElement, kAdiabaticElement, 1);
    clock.hour = 1;
    clock.subStep = 1;
    clock.CouplingActive = true;
  }

  // Outdoor air at T and relative humidity phi, steady.
  void Outdoors(float T, float phi) {
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = T;
    outdoor.OutdoorRelativeHumidity = phi;
    outdoor.OutdoorHumidityRatio = HumidityRatioFromRelative(phi, T, kStandardPressure) / 1000.0;
    outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
        WaterChemicalPotential(T, phi);
    outdoor.OutdoorHeatCapacity = MoistAirProperties(false, T, phi, kStandardPressure)
                                      .heatCapacity;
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

  const RoomNetwork& Net(int r = 1) const { return state->room[r]; }
  float Air(int r = 1) const { return Net(r).T[Net(r).airNode]; }
  // Humidity ratio of the room air, kg/kg.
  double AirRatio(int r = 1) const {
    return Net(r).x[Net(r).airMoistureNode] / 1000.0;
  }
};

}  // namespace hamsim
