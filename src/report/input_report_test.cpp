/*
 * Checks the input report against values worked by hand. It covers the transmittance and areal
 * heat capacity of a one-layer slab under fixed and computed surface coefficients and with a
 * closed cavity, and the figures of a small model in both the report text and its CSV. It also
 * covers how constructions, rooms and entries are named, the lines on the input, weather, site and
 * run, and the line of model options that follows the run line. Slab, FixedCoefficients and
 * OneRoom build the inputs, and each test writes to string streams and looks for exact substrings
 * or whole outputs.
 */
#include "report/input_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/units.h"
#include "physics/surface_coefficients.h"

namespace hamsim {
namespace {

// 200 mm of concrete-like solid in 4 cells, its half-cell conductances as
// the set-up prepares them.
WallConstruction Slab() {
  // Layers are indexed from 1 here, slot 1 being the only layer for a layerCount of 1.
  WallConstruction c;
  c.layerCount = 1;
  c.emissivity = {0, 0.9f, 0.9f};
  Layer& l = c.layers[1];
  l.layerType = kOrdinaryLayer;
  l.divisions = 4;
  l.thickness = 0.2f;
  l.conductivity = 1.0f;
  // With these capacity factors the areal heat capacity is 2000 x 1000 x 0.2 m / 1000 = 400 kJ/(m2
  // K), the figure the CSV test also expects.
  l.capacityFactorA = 2000.0f;
  l.capacityFactorB = 1000.0f;
  l.cellConductance = 1.0f / (2 * 0.05f);
  return c;
}

// Fixed coefficients make the inside coefficient 3 + 5 = 8 W/(m2 K) and the outside 20, so the
// slab's U is 1 / (1/8 + 0.2 + 1/20) = 1 / 0.375 = 2.667 W/(m2 K).
RunParameters FixedCoefficients() {
  RunParameters run;
  run.FixedCoefficientFlag = true;
  run.InsideConvectiveCoefficient = 3.0f;
  run.InsideRadiativeCoefficient = 5.0f;
  run.OutsideConvectiveCoefficient = 20.0f;
  return run;
}

TEST(InputReportTest, TransmittanceWithFixedCoefficientsIsTheHandValue) {
  const RunParameters run = FixedCoefficients();
  SurfaceCoefficients used;
  const double u = ThermalTransmittance(run, Slab(), &used);
  EXPECT_NEAR(u, 1.0 / (1.0 / 8.0 + 0.2 + 1.0 / 20.0), 1e-6);
  // The inside coefficient reported back is the sum of its convective and radiative parts.
  EXPECT_FLOAT_EQ(used.inside, 8.0f);
  EXPECT_FLOAT_EQ(used.outside, 20.0f);
  EXPECT_NEAR(ArealHeatCapacity(Slab()), 2000.0 * 1000.0 * 0.2 / 1000.0, 1e-3);
}

// With computed coefficients the inside coefficient is the one at the
// surface temperature the flow itself sets: 20 degC less U dT / h_i.
TEST(InputReportTest, ComputedInsideCoefficientBelongsToItsSurfaceTemperature) {
  // Default parameters leave the surface coefficients to be computed from temperatures rather than
  // fixed.
  RunParameters run;
  SurfaceCoefficients used;
  const double u = ThermalTransmittance(run, Slab(), &used);
  const float air = 293.15f;
  // The flux U times the 20 K difference drops by q / h_i across the inside film, which gives the
  // surface temperature at which the reported coefficient is evaluated again here.
  const float surface = static_cast<float>(air - u * 20.0 / used.inside);
  // Emissivity 0.9 is the slab's own, and both parts are taken at that surface temperature against
  // 20 degC air.
  const float h = InteriorConvection(run, 1, surface, air) +
                  InteriorRadiativeCoefficient(run, 0.9f, surface, air);
  EXPECT_NEAR(used.inside, h, 1e-3);
  // The computed coefficients must still combine in series with the slab's 0.2 m2 K/W exactly as
  // in the fixed case.
  EXPECT_NEAR(u, 1.0 / (1.0 / used.inside + 0.2 + 1.0 / used.outside), 1e-9);
}

// A closed cavity between two layers: its convection and radiation, held
// halved, pass heat in parallel.
TEST(InputReportTest, ClosedCavityResistanceIsItsTwoPathsInParallel) {
  const RunParameters run = FixedCoefficients();
  WallConstruction c = Slab();
  // Three layers: slab, cavity, slab, the outer slab a copy of the first.
  c.layerCount = 3;
  c.layers.resize(3);  // before a slot is copied beyond the table's end
  c.layers[3] = c.layers[1];
  Layer& cavity = c.layers[2];
  cavity = Layer{};
  cavity.layerType = kClosedCavity;
  cavity.divisions = 1;
  cavity.thickness = 0.02f;
  // With the cavity's values held halved, convection 1 and radiation 2 stand for 2 and 4 W/(m2 K)
  // in parallel, a conductance of 6, which is the 1/6 m2 K/W between the two 0.2 slab resistances
  // in the expected sum.
  cavity.cellConductance = 1.0f;
  cavity.cavityRadiativeCoefficient = 2.0f;
  SurfaceCoefficients used;
  EXPECT_NEAR(ThermalTransmittance(run, c, &used),
              1.0 / (1.0 / 8.0 + 0.2 + 1.0 / 6.0 + 0.2 + 1.0 / 20.0), 1e-6);
}

// One room of 100 m3 with 9 m2 of exterior wall, 3 m2 of window and a 40 m2
// adiabatic floor, all of the slab, and 50 m3/h of outdoor air.
std::unique_ptr<BuildingModel> OneRoom() {
  // U A follows from the slab's 2.667 over the 12 m2 of wall and window, 32.0 W/K; the adiabatic
  // entry adds nothing to it, yet its 40 m2 on face 5 is the floor area.
  auto model = std::make_unique<BuildingModel>();
  model->constructions[1] = Slab();
  model->roomCount = 1;
  Room& room = model->rooms[1];
  room.volume = 100.0f;
  room.elementCount = 3;
  const struct { int face, cls; float area; } entries[] = {
      {1, kExteriorElement, 9.0f}, {1, kWindow, 3.0f}, {5, kAdiabaticElement, 40.0f}};
  for (int j = 1; j <= 3; ++j) {
    RoomSurface& s = room.surfaces[j];
    s.face = entries[j - 1].face;
    s.classification = entries[j - 1].cls;
    s.elementNumber = 1;
    s.area = entries[j - 1].area;
    s.construction = 1;
  }
  model->airflowRecordCount = 1;
  model->airflows[1].toRoom = 1;
  // 50 m3/h every hour into the 100 m3 room is 0.50 air changes an hour; no record brings air from
  // another room, hence 0.00.
  model->airflows[1].hourlyAirflow.fill(50.0f);
  return model;
}

TEST(InputReportTest, RoomsShowAreasRatiosAndAirChanges) {
  auto model = OneRoom();
  RunParameters run;
  std::ostringstream out;
  WriteInputReport(run, *model, InputSource{}, out);
  const std::string text = out.str();
  // The window-to-wall ratio is 3 / (9 + 3) = 0.25.
  EXPECT_NE(text.find("floor 40.0 m2, window-to-wall ratio 0.25"), std::string::npos) << text;
  EXPECT_NE(text.find("outdoor air 0.50 and air from other rooms 0.00 changes"),
            std::string::npos) << text;
}

// The figures of the report, as CSV: the same texts, and the building's
// the sums over its rooms.
TEST(InputReportTest, FiguresFileHoldsTheReportsFigures) {
  auto model = OneRoom();
  // A second room copies the first except that its window, entry 2, shrinks to 1 m2; the one
  // airflow still goes only to room 1, so room 2 shows 0.00 outdoor air.
  model->roomCount = 2;
  model->rooms.resize(2);
  model->rooms[2] = model->rooms[1];
  model->rooms[2].surfaces[2].area = 1.0f;  // a smaller window
  const RunParameters run = FixedCoefficients();
  InputSource source;
  // A room name beginning with '=' appears in the report as given but in the CSV with a leading
  // apostrophe.
  source.names.rooms = {"office", "=store"};
  source.names.constructions[1] = "slab";
  std::ostringstream text, figures;
  WriteInputReport(run, *model, source, text);
  // Room 2: 1 / (9 + 1) = 0.10 and 2.667 x 10 = 26.7 W/K. The building sums its rooms: 200 m3, 80
  // m2, 4 / (18 + 4) = 0.18, 32.0 + 26.7 = 58.7 W/K, and 50 m3/h over 200 m3 = 0.25 changes.
  WriteInputFigures(run, *model, source, figures);
  // U = 1 / (1/8 + 0.2 + 1/20) W/(m2 K); U A of the walls and windows.
  EXPECT_EQ(figures.str(),
            "item,number,name,u_value_W_per_m2K,heat_capacity_kJ_per_m2K,"
            "volume_m3,floor_area_m2,exterior_wall_area_m2,window_area_m2,"
            "window_to_wall_ratio,ua_W_per_K,outdoor_air_changes_per_h,"
            "other_room_air_changes_per_h\n"
            "construction,1,slab,2.667,400.0,,,,,,,,\n"
            "room,1,office,,,100.0,40.0,9.00,3.00,0.25,32.0,0.50,0.00\n"
            "room,2,'=store,,,100.0,40.0,9.00,1.00,0.10,26.7,0.00,0.00\n"
            "building,0,building,,,200.0,80.0,18.00,4.00,0.18,58.7,0.25,0.00\n");
  // Room 2's line is matched only up to its outdoor air figure, and the building's line is
  // expected after an empty line.
  for (const char* line :
       {"construction 1 \"slab\": U 2.667 W/(m2 K)",
        "heat capacity 400.0 kJ/(m2 K)",
        "room 1 \"office\": volume 100.0 m3, floor 40.0 m2, window-to-wall "
        "ratio 0.25 (windows 3.00 m2, exterior walls 9.00 m2), sum of U A to "
        "outdoors 32.0 W/K, outdoor air 0.50 and air from other rooms 0.00",
        "room 2 \"=store\": volume 100.0 m3, floor 40.0 m2, window-to-wall "
        "ratio 0.10 (windows 1.00 m2, exterior walls 9.00 m2), sum of U A to "
        "outdoors 26.7 W/K, outdoor air 0.00",
        "\nbuilding: volume 200.0 m3, floor 80.0 m2, window-to-wall ratio "
        "0.18 (windows 4.00 m2, exterior walls 18.00 m2), sum of U A to "
        "outdoors 58.7 W/K, outdoor air 0.25 and air from other rooms 0.00 "
        "changes an hour (daily means)\n"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n"
                                                        << text.str();
  }
}

// Constructions, rooms and elements by number and by the input's name,
// where it gives one.
TEST(InputReportTest, ThingsAreNamedAsTheInputNamesThem) {
  auto model = OneRoom();
  // A second, unnamed construction goes to the floor entry, so the report gives it by number
  // alone.
  model->constructions[2] = Slab();
  model->rooms[1].surfaces[3].construction = 2;
  InputSource source;
  source.names.rooms = {"office"};
  source.names.constructions[1] = "slab";
  // Element names are keyed by classification and element number, so the wall and the window, both
  // element 1, take different names.
  source.names.elements[{kExteriorElement, 1}] = "front";
  source.names.elements[{kWindow, 1}] = "front window";
  std::ostringstream out;
  WriteInputReport(FixedCoefficients(), *model, source, out);
  const std::string text = out.str();
  // The adiabatic entry's line gives no orientation, while the wall and window on face 1 face S at
  // tilt 0 deg.
  for (const char* line :
       {"\nconstruction 1 \"slab\": U ", "\nconstruction 2: U ",
        "\nroom 1 \"office\": volume ",
        "\n  entry 1: exterior wall 1 \"front\" on face 1, 9.00 m2, facing S "
        "at tilt 0 deg, construction 1 \"slab\"\n",
        "\n  entry 2: window 1 \"front window\" on face 1, 3.00 m2, facing S "
        "at tilt 0 deg, construction 1 \"slab\"\n",
        "\n  entry 3: adiabatic element 1 on face 5, 40.00 m2, construction "
        "2\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// The input, its weather and the site: an EPW file says where it was
// measured; the program's own weather format stands for the site.
TEST(InputReportTest, InputLinesNameTheInputTheWeatherAndTheSite) {
  RunParameters run;
  // The start, the length of 396 days and the 31 days without results all appear together on the
  // run line.
  std::tie(run.Year, run.StartMonth, run.StartDay, run.RunDays,
           run.WarmUpDays) = std::tuple(2023, 12, 1, 396, 31);
  run.TimeStep = 3600;
  run.StepsPerHour = 1;
  // Latitude is held in radians and reported in degrees, while longitudes and clock meridians are
  // degrees east, negative for west.
  run.Latitude = 39.74f * kRadiansPerDegree;
  InputSource epw;
  epw.path = "examples/starter.toml";
  epw.weather = "weather/denver.epw";
  epw.weatherIsEpw = true;
  epw.epw = {"DENVER INTL AP, CO, USA", 39.83, -104.65, -7, 83.5f};
  epw.longitude = -105.18;
  // A clock meridian of -105 deg is reported as UTC-7 (-105 / 15); the folder case keeps the
  // default 135, which becomes UTC+9.
  epw.clockMeridian = -105;
  InputSource folder;
  folder.caseFolder = true;
  folder.path = "/home/me/house";
  // A weather file in the program's own format names no place, so its weather line carries no
  // location.
  folder.weather = "../weather/tokyo.dat";
  folder.longitude = 140.42;
  // Each case also sets the site pressure: 83.5 kPa is printed as a number, while 0 gives the
  // standard atmosphere's wording.
  const struct {
    const InputSource* source;
    float pressure;
    std::vector<std::string> lines;
  } cases[] = {
      {&epw, 83.5f,
       {"building file: examples/starter.toml",
        "weather: weather/denver.epw, an EPW file of DENVER INTL AP, CO, USA "
        "at latitude 39.83 deg N, longitude 104.65 deg W, clock UTC-7",
        "site: latitude 39.74 deg N, longitude 105.18 deg W, the weather's "
        "clock UTC-7, pressure 83.5 kPa, building axis 0 deg from south "
        "toward west",
        "run: 396 days from 12/1 of 2023, the first 31 without results; time "
        "step 3600 s (1 a hour)"}},
      {&folder, 0,
       {"case folder: /home/me/house",
        "weather: ../weather/tokyo.dat (the program's format, which names no "
        "place; taken as the site's)",
        "site: latitude 39.74 deg N, longitude 140.42 deg E, the weather's "
        "clock UTC+9, pressure of the standard atmosphere, building axis 0 "
        "deg from south toward west",
        "run: 396 days from 12/1 of 2023, the first 31 without results; time "
        "step 3600 s (1 a hour)"}},
  };
  for (const auto& c : cases) {
    run.SitePressureKPa = c.pressure;
    EXPECT_EQ(InputLines(run, *c.source), c.lines);
  }
}

}  // namespace
}  // namespace hamsim

namespace hamsim {
namespace {

// The run's part states the model options of the control file's line 32.
TEST(InputReportTest, RunPartStatesTheModelOptions) {
  // An empty model is enough, as only the run part is inspected.
  auto model = std::make_unique<BuildingModel>();
  const struct {
    int longWave, sky, radiant;
    const char* line;
  } cases[] = {
      {0, 0, 0,
       "  outside long wave: fixed flux from the nocturnal radiation and the "
       "ground; sky: isotropic; internal gains 0 % radiant, 100 % to the "
       "air\n"},
      {1, 1, 40,
       "  outside long wave: exchanged with the sky and the ground at their "
       "temperatures; sky: anisotropic; internal gains 40 % radiant, 60 % to "
       "the air\n"},
  };
  for (const auto& c : cases) {
    RunParameters run;
    run.OutsideLongWaveModel = c.longWave;
    run.SkyModel = c.sky;
    // 40 % radiant leaves 60 % to the air, and 0 leaves 100 %.
    run.RadiantGainPercent = c.radiant;
    std::ostringstream out;
    WriteInputReport(run, *model, InputSource{}, out);
    const std::string text = out.str();
    const auto runPart = text.find("run: ");
    ASSERT_NE(runPart, std::string::npos) << text;
    // The options line must start right after the newline that ends the run line, not merely
    // appear somewhere in the text.
    EXPECT_EQ(text.find(c.line), text.find('\n', runPart) + 1) << text;
  }
}

}  // namespace
}  // namespace hamsim
