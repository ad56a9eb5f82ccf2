// Whole years of a one-room building with the full moisture model on the
// coldest and the hottest climates the weather file can hold: polar air
// between -55 and -35 degC two degrees above its frost point (whose
// humidity ratio, below 0.05 g/kg, the file keeps as 0), and desert air up
// to 49.9 degC with a dew point of 30 degC. The room is heated, cooled,
// humidified and dehumidified; every record must be finite and physical.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "case_files.h"
#include "common/test_files.h"
#include "common/units.h"
#include "model/calendar.h"
#include "physics/psychrometrics.h"
#include "weather/epw_test_file.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

// One hour of the year: air temperature and dew point, degC.
struct Air {
  double temperature;
  double dewPoint;
};

// A year of weather in the program's own format: every value at hour h of
// day d from `at`, the sun up from 7 to 17 h, a light south wind.
std::string WeatherYear(const std::function<Air(int day, int hour)>& at) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  std::string text;
  char field[32];
  int day = 0;
  for (int month = 1; month <= 12; ++month) {
    for (int date = 1; date <= kDays[month - 1]; ++date, ++day) {
      std::string lines[8];
      for (int h = 1; h <= 24; ++h) {
        const Air air = at(day, h);
        const bool sun = h >= 7 && h <= 17;
        const double x = HumidityRatioFromRelative(
            1.0, static_cast<float>(air.dewPoint + kZeroCelsius),
            kStandardPressure);
        const int values[8] = {0,
                               static_cast<int>(std::lround(10 * air.temperature)) + 500,
                               static_cast<int>(std::lround(10 * x)),
                               sun ? 400 : 0,
                               sun ? 80 : 0,
                               60,
                               8,
                               30};
        for (int e = 1; e <= 7; ++e) {
          std::snprintf(field, sizeof field, "%3d", values[e]);
          lines[e] += field;
        }
      }
      std::snprintf(field, sizeof field, "  %2d%2d%d", month, date,
                    day % 7 + 1);
      lines[7] += field;
      for (int e = 1; e <= 7; ++e) text += lines[e] + "\n";
    }
  }
  return text;
}

double Wave(double low, double high, double phase) {
  return low + (high - low) * 0.5 * (1 - std::cos(2 * std::numbers::pi * phase));
}

// A room of 4 x 5 x 2.5 m, its roof (and its walls, added by Building())
// of gypsum, glass wool, a ventilated cavity and fibre cement with moisture
// inside, a double-glazed window, an adiabatic floor; heated to 20 and cooled to 26 degC, humidified to 30 %
// and dried to 60 %, 200 W and 80 g/h of moisture, 25 m3/h of outdoor air.
constexpr const char* kBuilding = R"([run]
year = 2023
start_month = 12
start_day = 1
days = 396
warm_up_days = 31
time_step_s = 3600
moisture_model = "room air and elements"

[site]
latitude_deg = 60
longitude_deg = 135
time_zone_h = 9

[weather]
file = "weather.dat"

[materials.gypsum]
conductivity_W_per_mK = 0.22
density_kg_per_m3 = 700
specific_heat_J_per_kgK = 1130
vapour_permeability_kg_per_msPa = 2.5e-11
moisture_capacity_kg_per_m3_per_kJ_per_kg = 0.03

[materials.glass_wool]
conductivity_W_per_mK = 0.038
density_kg_per_m3 = 24
specific_heat_J_per_kgK = 840
vapour_permeability_kg_per_msPa = 1.7e-10
moisture_capacity_kg_per_m3_per_kJ_per_kg = 0.001

[materials.air]
conductivity_W_per_mK = 0
density_kg_per_m3 = 1.2
specific_heat_J_per_kgK = 1005
vapour_permeability_kg_per_msPa = 1.9e-10

[materials.fibre_cement]
conductivity_W_per_mK = 0.35
density_kg_per_m3 = 1300
specific_heat_J_per_kgK = 1000
vapour_permeability_kg_per_msPa = 1e-11
moisture_capacity_kg_per_m3_per_kJ_per_kg = 0.1

[materials.glass]
conductivity_W_per_mK = 1.06
density_kg_per_m3 = 2500
specific_heat_J_per_kgK = 840

[constructions.wall]
side_1 = { solar_absorptance = 0.4, emissivity = 0.9 }
side_2 = { solar_absorptance = 0.6, emissivity = 0.9 }
layers = [
  { material = "gypsum", thickness_m = 0.0125 },
  { material = "glass_wool", thickness_m = 0.2, divisions = 3 },
  { type = "ventilated cavity", material = "air", thickness_m = 0.02, air_velocity_m_per_s = 0.2 },
  { material = "fibre_cement", thickness_m = 0.012 },
]

[constructions.double_glazing]
kind = "glazing"
side_1 = { emissivity = 0.84, finish_permeance_kg_per_m2sPa = 1 }
side_2 = { emissivity = 0.84, finish_permeance_kg_per_m2sPa = 1 }
layers = [
  { type = "glass", material = "glass", thickness_m = 0.003, face_emissivity = [0.84, 0.84] },
  { type = "closed cavity", material = "air", thickness_m = 0.012 },
  { type = "glass", material = "glass", thickness_m = 0.003, face_emissivity = [0.84, 0.84] },
]

[rooms.room]
corners_m = [[0, 0, 0], [4, 5, 2.5]]
contents_moisture_factor = 6

[rooms.room.schedule]
conditioned = true
heating_setpoint_C = 20
cooling_setpoint_C = 26
heating_humidity_percent = 30
cooling_humidity_percent = 60
internal_gain_W = 200
moisture_generation_g_per_h = 80

[elements.window]
type = "window"
construction = "double_glazing"
rooms = { room = "south" }
corners_m = [[1, 0, 0.8], [3, 0, 2]]

[elements.roof]
type = "roof or exterior floor"
construction = "wall"
rooms = { room = "ceiling" }
plan_corners_m = [[0, 0], [4, 5]]
tilt_deg = 0
moisture_inside = true

[elements.floor]
type = "adiabatic"
construction = "wall"
rooms = { room = "floor" }
corners_m = [[0, 0, 0], [4, 5, 0]]
tilt_deg = 180

[airflows.infiltration]
to = "room"
from = "outdoors"
flow_m3_per_h = 25

[calendar]
months = ["heating and cooling", "heating and cooling", "heating and cooling",
          "heating and cooling", "heating and cooling", "heating and cooling",
          "heating and cooling", "heating and cooling", "heating and cooling",
          "heating and cooling", "heating and cooling", "heating and cooling"]
)";

struct Year {
  int status = -1;
  std::string errors;
  std::vector<std::vector<std::string>> rooms;  // rooms-hourly.csv rows
};

// The building with its four walls, each of the wall construction with
// moisture inside; the south one holds the window.
std::string Building() {
  const struct {
    const char* face;
    const char* corners;
  } walls[] = {{"south", "[[0, 0, 0], [4, 0, 2.5]]"},
               {"west", "[[0, 0, 0], [0, 5, 2.5]]"},
               {"north", "[[0, 5, 0], [4, 5, 2.5]]"},
               {"east", "[[4, 0, 0], [4, 5, 2.5]]"}};
  std::string text = kBuilding;
  for (const auto& w : walls) {
    text += std::string("\n[elements.") + w.face +
            "]\ntype = \"exterior wall\"\nconstruction = \"wall\"\n"
            "rooms = { room = \"" + w.face + "\" }\ncorners_m = " + w.corners +
            "\nmoisture_inside = true\n" +
            (w.face == std::string("south") ? "openings = [\"window\"]\n" : "");
  }
  return text;
}

// `text` with `from` replaced by `to`.
std::string Changed(std::string text, const std::string& from,
                    const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

Year RunYear(const std::string& weather,
             const std::string& building = Building(),
             const std::string& weatherFile = "weather.dat") {
  TempDir dir;
  std::ofstream(dir.path / weatherFile, std::ios::binary) << weather;
  std::ofstream(dir.path / "b.toml", std::ios::binary) << building;
  const std::string command = "cd '" + dir.path.string() + "' && '" +
                              HAMSIM_BINARY +
                              "' run b.toml --quiet 2> stderr.txt";
  const int raw = std::system(command.c_str());
  Year year;
  year.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  year.errors = Slurp(dir.path / "stderr.txt");
  std::istringstream rows(Slurp(dir.path / "b" / "rooms-hourly.csv"));
  std::string line;
  std::getline(rows, line);  // the header
  while (std::getline(rows, line)) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    year.rooms.push_back(cells);
  }
  return year;
}

// Every record of the year written, its air between the set points once
// the room is held and its relative humidity a finite share of saturation.
void ExpectAPhysicalYear(const Year& year) {
  ASSERT_EQ(year.status, 0) << year.errors;
  ASSERT_GE(year.rooms.size(), 365u * 24u) << year.errors;
  for (const auto& row : year.rooms) {
    const double T = std::stod(row[7]);
    const double rh = std::stod(row[8]);
    ASSERT_TRUE(std::isfinite(T) && std::isfinite(rh)) << row[1] << "/" << row[2];
    EXPECT_GT(T, 19.0) << row[1] << "/" << row[2] << " " << row[3];
    EXPECT_LT(T, 27.0) << row[1] << "/" << row[2] << " " << row[3];
    EXPECT_GT(rh, 0.0) << row[1] << "/" << row[2] << " " << row[3];
    EXPECT_LT(rh, 100.0) << row[1] << "/" << row[2] << " " << row[3];
  }
}

TEST(ExtremeClimateTest, PolarYearRunsWithMoisture) {
  const std::string weather = WeatherYear([](int day, int hour) {
    const double t = Wave(-55, -38, day / 365.0 + 0.5) +
                     Wave(0, 3, (hour - 3) / 24.0);
    return Air{t, t - 2};
  });
  // Most of the year's humidity ratios are kept as 0.
  int zeros = 0;
  std::istringstream lines(weather);
  std::string line;
  for (int k = 0; std::getline(lines, line); ++k) {
    if (k % 7 != 1) continue;
    for (int h = 0; h < 24; ++h) zeros += line.substr(3 * h, 3) == "  0";
  }
  EXPECT_GT(zeros, 365 * 24 / 2);
  ExpectAPhysicalYear(RunYear(weather));
  // Without moisture of its own the heated room takes the polar air's
  // humidity (a few tenths of a percent; its walls still give off the
  // moisture they started with) and holds it all year.
  const Year dry = RunYear(
      weather, Changed(Changed(Building(), "heating_humidity_percent = 30",
                               "heating_humidity_percent = 0"),
                       "moisture_generation_g_per_h = 80",
                       "moisture_generation_g_per_h = 0"));
  ExpectAPhysicalYear(dry);
  EXPECT_LT(std::stod(dry.rooms.back()[8]), 5.0);
}

// Hotter than the weather file can hold: an EPW file, read as the run
// starts, with air up to 55 degC and a dew point of 30 degC.
TEST(ExtremeClimateTest, DesertYearAt55DegreesRunsFromAnEpwFile) {
  epw_test::SyntheticEpw epw;
  epw.hourOf = [](int month, int day, int hour) {
    epw_test::Hour h;
    const int dayOfYear = DaysBefore365(month) + day - 1;
    h.dryBulb = std::round(10 * (Wave(36, 51, dayOfYear / 365.0) +
                                 Wave(0, 4, (hour - 3) / 24.0))) / 10;
    h.dewPoint = 30;
    h.directNormal = hour >= 7 && hour <= 17 ? 600 : 0;
    h.diffuse = hour >= 7 && hour <= 17 ? 100 : 0;
    return h;
  };
  const std::string text = epw.Text();
  EXPECT_NE(text.find(",55,30,"), std::string::npos);  // the hottest hours
  const Year year = RunYear(
      text, Changed(Building(), "file = \"weather.dat\"",
                    "file = \"weather.epw\""),
      "weather.epw");
  ExpectAPhysicalYear(year);
}

TEST(ExtremeClimateTest, DesertYearRunsWithMoisture) {
  ExpectAPhysicalYear(RunYear(WeatherYear([](int day, int hour) {
    return Air{Wave(34, 47, day / 365.0) + Wave(0, 2.9, (hour - 3) / 24.0),
               30};
  })));
}

}  // namespace
}  // namespace hamsim
