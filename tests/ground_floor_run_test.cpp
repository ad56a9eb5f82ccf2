// A room on a ground floor, held at 20 degC over ground whose weather stays
// at 0 degC, with fixed surface coefficients: after the soil has settled,
// the heat the room needs is the slab's steady loss, the temperature
// difference over the resistances in series (room-side film, slab, soil,
// the soil's far side), which is ISO 13370's U of the slab.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "common/test_files.h"
#include "convert/case_convert.h"
#include "physics/ground_temperature.h"
#include "run/memory_run.h"
#include "weather/weather_test_file.h"

namespace hamsim {
namespace {

// Air at 0 degC all year, no sun, no sky loss, no wind.
int StillColdWeather(int, int, int element) {
  return element == 1 ? 500 : element == 2 ? 30 : 0;
}

// A 6 x 4 m room with adiabatic walls and ceiling on a ground floor of a
// 0.1 m concrete slab over 0.05 m of insulation. The slab's room side emits
// no long-wave radiation, so that its room-side film is the convective
// coefficient alone.
std::string Building(const std::string& weather, const std::string& ground) {
  return R"([run]
year = 2023
start_month = 1
start_day = 1
days = 1460
warm_up_days = 1430
time_step_s = 3600
inside_convection_W_per_m2K = 5.882353
outside_convection_W_per_m2K = 10

[site]
latitude_deg = 35
longitude_deg = 139
time_zone_h = 9

[weather]
file = ")" + weather + R"("

[materials.concrete]
conductivity_W_per_mK = 1.13
density_kg_per_m3 = 1400
specific_heat_J_per_kgK = 1000

[materials.eps]
conductivity_W_per_mK = 0.035
density_kg_per_m3 = 20
specific_heat_J_per_kgK = 1400

[constructions.slab]
side_1 = { solar_absorptance = 0.6, emissivity = 0 }
side_2 = { solar_absorptance = 0, emissivity = 0.9 }
layers = [
  { material = "concrete", thickness_m = 0.1, divisions = 2 },
  { material = "eps", thickness_m = 0.05 },
]

[constructions.partition]
side_1 = { solar_absorptance = 0.6, emissivity = 0.9 }
side_2 = { solar_absorptance = 0.6, emissivity = 0.9 }
layers = [{ material = "eps", thickness_m = 0.05 }]

[rooms.room]
corners_m = [[0, 0, 0], [6, 4, 2.5]]

[rooms.room.schedule]
conditioned = true
heating_setpoint_C = 20
cooling_setpoint_C = 27

[calendar]
months = ["heating and cooling", "heating and cooling", "heating and cooling",
          "heating and cooling", "heating and cooling", "heating and cooling",
          "heating and cooling", "heating and cooling", "heating and cooling",
          "heating and cooling", "heating and cooling", "heating and cooling"]

[elements.floor]
type = "ground floor"
construction = "slab"
rooms = { room = "floor" }
plan_corners_m = [[0, 0], [6, 4]]
)" + ground + R"(

)" + AdiabaticBoxFaces("room", "partition", 6, 4, 2.5, {"floor"});
}

TEST(GroundFloorRunTest, SteadyLossIsTheSlabAndSoilInSeries) {
  struct Case {
    const char* keys;
    double perimeter, wall, lambda, soil;  // m, m, W/(m K), m
  };
  const Case cases[] = {
      {"", 20.0, 0.3, 2.0, 1.0},  // the defaults: all four edges exposed
      {"exposed_perimeter_m = 6\nwall_thickness_m = 0.2\n"
       "soil_thickness_m = 2\nsoil_conductivity_W_per_mK = 1.5",
       6.0, 0.2, 1.5, 2.0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string weather =
        dir.Write("cold.dat", WeatherFileText(StillColdWeather));
    auto s = std::make_unique<StartedRun>();
    std::ostringstream console;
    std::string err;
    ASSERT_TRUE(StartBuildingTextRun(*s, Building(weather, c.keys), "g.toml",
                                     "", (dir.path / "out").string(), console,
                                     console, &err))
        << err << console.str();
    KeptRecords kept;
    KeepRecords(*s, kept, {});
    ASSERT_TRUE(RunInMemory(*s, console, &err)) << err;
    const SummaryFigures f = SummaryOfKept(*s, kept).figures[0][0];

    // The hand value: 20 K over the resistances in series, per m2.
    const double slab = 0.1 / 1.13 + 0.05 / 0.035;
    const double b = 24.0 / (0.5 * c.perimeter);
    const double u = SlabOnGroundU(
        c.lambda, b, c.wall + c.lambda * (0.17 + slab + 0.04));
    const double soilResistance = 1 / u - 0.17 - slab - 0.04;
    const double hand = 20.0 / (1 / 5.882353 + slab + soilResistance + 0.04);
    EXPECT_NEAR(hand, u * 20.0, 1e-6);
    const double watts = f.heating * 1000.0 / f.hours;
    // Within 0.5 %: the soil's slowest changes, hundredths of a kelvin over
    // years, fall below the single precision of node temperatures near
    // 290 K, so its profile settles a little short of the exact one.
    EXPECT_NEAR(watts / 24.0, hand, 0.005 * hand)
        << c.keys << ": U " << u << ", loss per m2 " << watts / 24.0;
    EXPECT_NEAR(f.cooling, 0.0, 1e-9);
    std::printf("ground floor B' %.2f m: U %.4f W/(m2 K), hand %.4f W/m2, "
                "run %.4f W/m2\n", b, u, hand, watts / 24.0);
  }
}

std::string Replaced(std::string text, const std::string& from,
                     const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Air that follows 10 degC + 12 K cos(2 pi (t - 200.5) / 365), t in days
// from the start of 1 January, each day at its mean.
int YearWave(int dayOfYear, int, int element) {
  if (element != 1) return 0;
  const double daily =
      10.0 + 12.0 * std::cos(2 * std::numbers::pi * (dayOfYear - 0.5 - 200.5) / 365);
  return static_cast<int>(std::lround(daily * 10.0)) + 500;
}

// A room that exchanges heat only with a ground floor on 2 cm of soil and
// that holds little heat follows the ground's temperature at that depth:
// its mean over the half year about the wave's peak (days 110 to 291) is
// the closed form's, which a date or phase taken wrongly would miss.
TEST(GroundFloorRunTest, AnUnheatedRoomOnShallowSoilFollowsTheGroundsWave) {
  TempDir dir;
  const std::string weather = dir.Write("wave.dat", WeatherFileText(YearWave));
  std::string text = Building(weather, "soil_thickness_m = 0.02");
  text = Replaced(text, "days = 1460\nwarm_up_days = 1430",
                  "days = 656\nwarm_up_days = 474");
  text = Replaced(text, "conditioned = true", "conditioned = false");
  auto s = std::make_unique<StartedRun>();
  std::ostringstream console;
  std::string err;
  ASSERT_TRUE(StartBuildingTextRun(*s, text, "g.toml", "",
                                   (dir.path / "out").string(), console,
                                   console, &err))
      << err << console.str();
  KeptRecords kept;
  KeepRecords(*s, kept, {});
  ASSERT_TRUE(RunInMemory(*s, console, &err)) << err;
  const SummaryFigures f = SummaryOfKept(*s, kept).figures[0][0];

  const AnnualWave wave{10.0, 12.0, 200.5};
  const double alpha = 2.0 / 2.0e6;
  double sum = 0;
  int n = 0;
  for (int day = 109; day < 291; ++day) {
    for (int h = 1; h <= 24; ++h, ++n) {
      sum += GroundTemperature(wave, 0.02, alpha, day + h / 24.0);
    }
  }
  const double expected = sum / n;  // 17.6 degC
  std::printf("half-year mean air: closed form %.3f degC, run %.3f degC; "
              "lowest %.2f, highest %.2f degC\n",
              expected, f.meanAir, f.minAir, f.maxAir);
  EXPECT_NEAR(f.meanAir, expected, 0.1);
  EXPECT_NEAR(f.maxAir, 10.0 + 12.0 * std::exp(-0.02 / DampingDepth(alpha)),
              0.15);
}

// What a ground floor cannot be: each refused with one line at its key.
TEST(GroundFloorRunTest, RefusalsNameTheKeyAndWhatIsAllowed) {
  TempDir dir;
  const std::string weather =
      dir.Write("cold.dat", WeatherFileText(StillColdWeather));
  const std::string good = Building(weather, "");
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {Replaced(good, "rooms = { room = \"floor\" }",
                "rooms = { room = \"ceiling\" }"),
       "elements.floor.rooms.room = \"ceiling\": a ground floor bounds one room, "
       "on its \"floor\" face"},
      {Building(weather, "soil_thickness_m = 0"),
       "elements.floor.soil_thickness_m = 0: the soil's thickness must be "
       "above 0 and at most 10"},
      {Building(weather, "tilt_deg = 180"), "elements.floor.tilt_deg: unknown key"},
      {Replaced(good, "{ material = \"eps\", thickness_m = 0.05 },\n]",
                "{ type = \"closed cavity\", material = \"eps\", "
                "thickness_m = 0.05 },\n  { material = \"eps\", thickness_m = "
                "0.05 },\n]"),
       "elements.floor.construction = \"slab\": a ground floor's construction "
       "is opaque and holds no closed or ventilated cavity"},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<StartedRun>();
    std::ostringstream console;
    std::string err;
    EXPECT_FALSE(StartBuildingTextRun(*s, c.text, "g.toml", "",
                                      (dir.path / "out").string(), console,
                                      console, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // A case folder has no place for it.
  const std::string file = dir.Write("g.toml", good);
  std::ostringstream out, errors;
  EXPECT_EQ(ConvertCase(file, (dir.path / "case").string(), false, out, errors),
            1);
  EXPECT_NE(errors.str().find("elements.floor.plan_corners_m: a ground floor: "
                              "the column files of a case folder have no "
                              "place for its soil"),
            std::string::npos)
      << errors.str();
  EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1);
}

}  // namespace
}  // namespace hamsim
