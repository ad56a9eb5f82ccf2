// Sun absorbed in the layers of a window enters the heat balance once, with
// surface coefficients computed from the state: whatever the layers absorb,
// from outdoors or from the room side, leaves an otherwise adiabatic room
// through the window's outer surface at steady state.

#include <gtest/gtest.h>

#include <initializer_list>

#include "balance/computed_box_test.h"
#include "physics/surface_coefficients.h"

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

struct WindowSunCase {
  const char* name;
  float direct, diffuse;  // W/m2 on the outer side
  float roomSide;         // W/m2 absorbed by the window from the room's sun
};

void PrintTo(const WindowSunCase& c, std::ostream* os) { *os << c.name; }

class WindowLayerSunTest : public ComputedBox,
                           public ::testing::WithParamInterface<WindowSunCase> {};

// Two panes of 2 and 3 divisions around an air gap: layers spread over
// half cells at their faces and whole cells inside.
TEST_P(WindowLayerSunTest, WhatTheLayersAbsorbLeavesThroughTheOuterSurface) {
  const WindowSunCase& c = GetParam();
  run.MoistureMode = 0;
  Outdoors(273.15f, 0.5f);
  TwoPaneWindow(model->constructions[2], run.TimeStep);
  WallConstruction& w = model->constructions[2];
  // Shares of the sun arriving on the room side (1) and outdoors (2).
  w.glazingLayerAbsorption[1] = PerLayer({0, 0.06f, 0, 0.09f});
  w.glazingLayerAbsorption[2] = PerLayer({0, 0.1f, 0, 0.05f});
  model->rooms[1].surfaces[1].solarAbsorptance = 0.15f;
  const BuildingElement& e = Place(1, kWindow, 1, 2);
  EntrySolar& sun = solar->entry[1][1];
  sun.directSunlit = sun.directSunlitPrev = c.direct;
  sun.diffuse = sun.diffusePrev = c.diffuse;
  sun.directLayerFraction = PerLayer({0, 0.2f, 0, 0.1f});
  sun.AbsorbedSolarFlux = sun.AbsorbedSolarFluxPrev = c.roomSide / 4;
  sun.AbsorbedDiffuseFlux = sun.AbsorbedDiffuseFluxPrev = c.roomSide / 4;
  Start(273.15f);
  Run(3000);
  const double absorbed =
      c.direct * (0.2 + 0.1) + c.diffuse * (0.1 + 0.05) + c.roomSide;
  const double ho = ExteriorConvection(run, outdoor.WindSpeed,
                                       outdoor.WindDirectionCode, e.tilt,
                                       e.azimuth);
  const float outer = Net().T[state->layout[1].chain[1].last];
  EXPECT_NEAR(outer - outdoor.OutdoorTemperature, absorbed / ho, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Sun, WindowLayerSunTest,
    ::testing::Values(WindowSunCase{"FromOutdoors", 200, 100, 0},
                      WindowSunCase{"FromTheRoomSide", 0, 0, 80},
                      WindowSunCase{"FromBothSides", 200, 100, 80}),
    [](const ::testing::TestParamInfo<WindowSunCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace hamsim
