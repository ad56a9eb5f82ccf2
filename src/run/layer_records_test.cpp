#include "run/layer_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_files.h"
#include "report/layer_record_file.h"
#include "report/report.h"
#include "run/memory_run.h"
#include "run/program.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One room of 3 x 3 x 2.5 m under the Tokyo weather, bounded by adiabatic
// elements and by `test_wall` toward the north: 20 mm of board in two
// cells, a film, 30 mm of board in one, sealed on its outer side, so that
// its moisture comes and goes through the room-side surface alone. The
// room's air gets 100 g/h of vapour and 10 m3/h of outdoor air.
// `edit` pairs change the text.
std::string BoxBuilding(
    const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  std::string text = R"([run]
year = 2023
start_month = 1
start_day = 1
days = 10
warm_up_days = 1
time_step_s = 3600
moisture_model = "room air and elements"

[site]
latitude_deg = 36.18
longitude_deg = 140.42
time_zone_h = 9

[weather]
file = "WEATHER"

[output]
result_file = "result.txt"
layer_profiles = ["test_wall"]

[materials.board]
conductivity_W_per_mK = 0.2
density_kg_per_m3 = 700
specific_heat_J_per_kgK = 1000
vapour_permeability_kg_per_msPa = 2e-11
moisture_capacity_kg_per_m3_per_kJ_per_kg = 0.2

[materials.foil]
conductivity_W_per_mK = 0.3
density_kg_per_m3 = 900
specific_heat_J_per_kgK = 2000
vapour_permeability_kg_per_msPa = 1e-11

[materials.insulation]
conductivity_W_per_mK = 0.04
density_kg_per_m3 = 30
specific_heat_J_per_kgK = 1000

[constructions.test]
side_1 = { solar_absorptance = 0.5, emissivity = 0.9 }
side_2 = { solar_absorptance = 0.5, emissivity = 0.9, finish_permeance_kg_per_m2sPa = 1 }
layers = [
  { material = "board", thickness_m = 0.02, divisions = 2 },
  { type = "film", material = "foil", thickness_m = 2e-4, divisions = 0 },
  { material = "board", thickness_m = 0.03, divisions = 1 },
]

[constructions.plain]
side_1 = { solar_absorptance = 0.5, emissivity = 0.9 }
side_2 = { solar_absorptance = 0.5, emissivity = 0.9 }
layers = [ { material = "insulation", thickness_m = 0.1, divisions = 1 } ]

[rooms.box]
corners_m = [[0, 0, 0], [3, 3, 2.5]]
volume_m3 = 22.5

[rooms.box.schedule]
conditioned = false
heating_setpoint_C = 20
cooling_setpoint_C = 26
internal_gain_W = 200
heating_humidity_percent = 40
cooling_humidity_percent = 60
moisture_generation_g_per_h = 100

[elements.test_wall]
type = "exterior wall"
construction = "test"
rooms = { box = "north" }
corners_m = [[0, 3, 0], [3, 3, 2.5]]
tilt_deg = 90
area_m2 = 7.5
moisture_inside = true

)" + AdiabaticBoxFaces("box", "plain", 3, 3, 2.5, {"north"}) + R"(
[airflows.supply]
to = "box"
from = "outdoors"
flow_m3_per_h = 10

[calendar]
months = ["off", "off", "off", "off", "off", "off", "off", "off", "off", "off", "off", "off"]
operating_weekdays = []
)";
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("WEATHER", (fs::path(HAMSIM_SOURCE_DIR) / "examples" / "weather" /
                      "tokyo.dat").string());
  for (const auto& [from, to] : edits) replace(from, to);
  return text;
}

// What flows into the wall through its room-side surface over each
// sub-step, by the terms of the surface node's own row: half of the
// coefficient times the potential difference now, and half of that of the
// sub-step before (Crank-Nicolson), g/(s m2).
struct SurfaceFlows {
  const LayerRecords* layers = nullptr;
  double halfBefore = 0;  // a (mu_air - mu_s) / 2 of the record before
  double flowedIn = 0;    // kg/m2 from the first record on
  double takenAtFirst = 0;
  double takenAtLast = 0;
  double timeStep = 0;
};

void TakeFlows(void* context, const Simulation& sim, long index) {
  SurfaceFlows& f = *static_cast<SurfaceFlows*>(context);
  const LayerElement& wall = f.layers->elements[0];
  const RoomNetwork& net = sim.balance.room[wall.room];
  const ElementChain& chain = sim.balance.layout[wall.room].chain[wall.entry];
  const double half =
      static_cast<double>(net.surface[wall.entry].aHalf) *
      (static_cast<double>(net.mu[net.airMoistureNode]) -
       net.mu[chain.firstMoisture]);
  if (index == 0) {
    f.takenAtFirst = MoistureTaken(wall);
  } else {
    f.flowedIn += (half + f.halfBefore) * f.timeStep / 1000.0;
  }
  f.takenAtLast = MoistureTaken(wall);
  f.halfBefore = half;
}

TEST(LayerRecordsTest, MoistureTakenUpIsWhatFlowedInThroughTheFaces) {
  TempDir dir;
  std::ostringstream console;
  std::string err;
  auto s = std::make_unique<StartedRun>();
  ASSERT_TRUE(StartBuildingTextRun(*s, BoxBuilding(), "box.toml", "",
                                   (dir.path / "box").string(), console,
                                   console, &err))
      << err << console.str();
  LayerRecords layers;
  SetUpLayerRecords(*s->model, s->run, s->sim->balance,
                    s->source.names.elements, s->source.layerProfiles, layers);
  ASSERT_EQ(layers.elements.size(), 1u);
  ASSERT_EQ(layers.elements[0].nodes.size(), 5u);  // the film splits a node
  s->sim->layerRecords = &layers;
  SurfaceFlows flows;
  flows.layers = &layers;
  flows.timeStep = s->run.TimeStep;
  KeptRecords kept;
  KeepRecords(*s, kept, {TakeFlows, &flows});
  ASSERT_TRUE(RunInMemory(*s, console, &err)) << err << console.str();
  // The room's vapour wets the wall: some tenths of a kilogram a square
  // metre in nine days.
  const double taken = flows.takenAtLast - flows.takenAtFirst;
  EXPECT_GT(taken, 0.1);
  EXPECT_NEAR(taken, flows.flowedIn, 0.005 * std::abs(taken));
}

TEST(LayerRecordsTest, FileHoldsEveryNodeFromSideOneWithItsPlace) {
  TempDir dir;
  const std::string building = dir.Write("box.toml", BoxBuilding({{"days = 10", "days = 2"}}));
  std::ostringstream console;
  RunOptions options;
  options.progress.style = Progress::kNone;
  options.writeReports = true;
  ASSERT_EQ(RunBuildingFile(building, (dir.path / "box").string(), console,
                            console, options),
            0)
      << console.str();
  std::istringstream file(FileText(dir.path / "box" / kLayerRecordsFile));
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line,
            "record,month,day,hour,step,element,node,position_m,thickness_m,"
            "temperature_C,relative_humidity_pct,moisture_change_kg_per_m3");
  // Board of two 10 mm cells, the film's two sides at 20 mm (each half
  // holding the board beside it), one 30 mm cell.
  const struct {
    const char* start;
  } rows[] = {{"2,1,2,1,1,test_wall,1,0.0000,0.0050,"},
              {"2,1,2,1,1,test_wall,2,0.0100,0.0100,"},
              {"2,1,2,1,1,test_wall,3,0.0200,0.0050,"},
              {"2,1,2,1,1,test_wall,4,0.0200,0.0150,"},
              {"2,1,2,1,1,test_wall,5,0.0500,0.0150,"}};
  for (const auto& row : rows) {
    ASSERT_TRUE(std::getline(file, line));
    EXPECT_EQ(line.rfind(row.start, 0), 0u) << line;
    // Temperature, humidity and moisture change: three numbers.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 11) << line;
    EXPECT_EQ(line.find(",,"), std::string::npos) << line;
  }
  long rowsAfter = 0;
  while (std::getline(file, line)) ++rowsAfter;
  EXPECT_EQ(rowsAfter, (24 - 1) * 5);  // one output day, 5 nodes an hour
  // Without moisture inside the wall, only its temperatures.
  TempDir dry;
  const std::string dryBuilding = dry.Write(
      "box.toml", BoxBuilding({{"days = 10", "days = 2"},
                               {"moisture_inside = true", ""}}));
  ASSERT_EQ(RunBuildingFile(dryBuilding, (dry.path / "box").string(), console,
                            console, options),
            0)
      << console.str();
  std::istringstream dryFile(FileText(dry.path / "box" / kLayerRecordsFile));
  std::getline(dryFile, line);
  ASSERT_TRUE(std::getline(dryFile, line));
  EXPECT_EQ(line.rfind("2,1,2,1,1,test_wall,1,0.0000,0.0050,", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - 2), ",,") << line;
}

// A hygroscopic wall of 150 mm board, sealed outside, that starts at the
// 70 % humidity every run starts from, in a room held at 40 to 60 %: it
// dries into the room over the years (by about 2.3, 0.4 and 0.2 kg/m2),
// less each year.
TEST(LayerRecordsTest, WallThatDriesHoldsLessEachYear) {
  TempDir dir;
  const std::string building = dir.Write(
      "box.toml",
      BoxBuilding({{"days = 10", "days = 1095"},
                   {"warm_up_days = 1", "warm_up_days = 0"},
                   {"vapour_permeability_kg_per_msPa = 2e-11",
                    "vapour_permeability_kg_per_msPa = 1e-11"},
                   {"thickness_m = 0.02, divisions = 2",
                    "thickness_m = 0.15, divisions = 5"},
                   {"moisture_capacity_kg_per_m3_per_kJ_per_kg = 0.2",
                    "moisture_capacity_kg_per_m3_per_kJ_per_kg = 0.5"},
                   {"conditioned = false", "conditioned = true"},
                   {"moisture_generation_g_per_h = 100",
                    "moisture_generation_g_per_h = 0"},
                   {"months = [\"off\", \"off\", \"off\", \"off\", \"off\", "
                    "\"off\", \"off\", \"off\", \"off\", \"off\", \"off\", "
                    "\"off\"]",
                    "months = [\"heating\", \"heating\", \"heating\", "
                    "\"heating and cooling\", \"heating and cooling\", "
                    "\"cooling\", \"cooling\", \"cooling\", \"cooling\", "
                    "\"heating and cooling\", \"heating\", \"heating\"]"},
                   {"operating_weekdays = []",
                    "operating_weekdays = [\"Sunday\", \"Monday\", "
                    "\"Tuesday\", \"Wednesday\", \"Thursday\", \"Friday\", "
                    "\"Saturday\"]"}}));
  std::ostringstream console;
  RunOptions options;
  options.progress.style = Progress::kNone;
  options.writeReports = true;
  ASSERT_EQ(RunBuildingFile(building, (dir.path / "box").string(), console,
                            console, options),
            0)
      << console.str();
  std::vector<LayerProfile> profiles;
  std::string err;
  ASSERT_TRUE(TallyLayerRecords((dir.path / "box" / kLayerRecordsFile).string(),
                                1, 1, &profiles, &err))
      << err;
  ASSERT_EQ(profiles.size(), 1u);
  const std::vector<LayerYear>& years = profiles[0].years;
  ASSERT_EQ(years.size(), 3u);
  double dried = 1e9;
  for (std::size_t y = 0; y < years.size(); ++y) {
    SCOPED_TRACE(y + 1);
    EXPECT_DOUBLE_EQ(years[y].days, 365.0);
    if (y > 0) {
      EXPECT_DOUBLE_EQ(years[y].start, years[y - 1].end);
    }
    const double change = years[y].end - years[y].start;
    EXPECT_LT(change, 0.0);             // it dries every year
    EXPECT_LT(-change, dried);          // and less than the year before
    dried = -change;
  }
  EXPECT_EQ(years[0].start, 0.0);
  const std::string summary = FileText(dir.path / "box" / kSummaryTextFile);
  EXPECT_NE(summary.find("Moisture in the layers"), std::string::npos);
  EXPECT_NE(summary.find("  test_wall                        3   365.0"),
            std::string::npos)
      << summary;
}

// The cells of a CSV row without quotes.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = row.find(',', begin);
    cells.push_back(row.substr(begin, end - begin));
    if (end == std::string::npos) return cells;
    begin = end + 1;
  }
}

// A slab between two storeys that the lower room lists first, as its
// ceiling: its chain there runs from side 2 up to side 1, and its rows are
// turned to run from side 1, the upper room's floor. Its last node is the
// ceiling the lower room sees, its first the floor the upper room sees.
TEST(LayerRecordsTest, SlabSeenFromBelowRunsFromItsSideOne) {
  TempDir dir;
  std::string text =
      FileText(fs::path(HAMSIM_SOURCE_DIR) / "examples" / "house.toml");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("days = 379", "days = 16");
  replace("\"weather/tokyo.dat\"",
          "\"" + (fs::path(HAMSIM_SOURCE_DIR) / "examples" / "weather" /
                  "tokyo.dat").string() + "\"");
  replace("layer_profiles = [\"bath_north_wall\", \"bath_east_wall\"]",
          "layer_profiles = [\"LDK_bedroom_1_floor\"]");
  const std::string building = dir.Write("house.toml", text);
  std::ostringstream console;
  RunOptions options;
  options.progress.style = Progress::kNone;
  options.writeReports = true;
  ASSERT_EQ(RunBuildingFile(building, (dir.path / "house").string(), console,
                            console, options),
            0)
      << console.str();
  const fs::path output = dir.path / "house" / "output";
  // The surfaces' temperatures by record and room.
  std::map<std::pair<std::string, std::string>, std::string> surface;
  std::istringstream elements(FileText(output / kElementRecordsFile));
  std::string row;
  std::getline(elements, row);
  while (std::getline(elements, row)) {
    const std::vector<std::string> c = Cells(row);
    if (c[5] == "LDK_bedroom_1_floor") surface[{c[0], c[6]}] = c[7];
  }
  std::istringstream layers(FileText(output / kLayerRecordsFile));
  std::getline(layers, row);
  long records = 0;
  std::vector<std::vector<std::string>> nodes;
  const auto check = [&]() {
    ASSERT_EQ(nodes.size(), 5u);  // flooring, plywood, cavity, gypsum
    const std::string& record = nodes[0][0];
    EXPECT_EQ(nodes[0][7], "0.0000");
    EXPECT_EQ(nodes[4][7], "0.2955");  // 12 + 24 + 250 + 9.5 mm
    // The upper room solves the slab in a chain of its own, which agrees
    // with the lower room's to some tenths of a kelvin.
    EXPECT_NEAR(std::stod(nodes[0][9]),
                std::stod(surface[{record, "bedroom_1"}]), 0.3)
        << record;
    // The same node: the same value, to the rounding of the two files.
    EXPECT_NEAR(std::stod(nodes[4][9]), std::stod(surface[{record, "LDK"}]),
                0.0101)
        << record;
    ++records;
    nodes.clear();
  };
  while (std::getline(layers, row)) {
    std::vector<std::string> c = Cells(row);
    if (!nodes.empty() && c[0] != nodes[0][0]) check();
    nodes.push_back(c);
  }
  check();
  EXPECT_EQ(records, 2 * 24);
}

}  // namespace
}  // namespace hamsim
