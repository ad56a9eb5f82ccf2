// Whole runs of building files: the example house as a building file and as
// column files gives the same results to the last digit, both ways of
// converting keep them, the starter runs and converts back to the same
// tables, an EPW file read directly gives what its epw2weather conversion
// gives, and a faulty building file stops with one line and leaves the
// earlier result as it was.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "case_files.h"
#include "common/test_files.h"
#include "input/building_file.h"
#include "convert/column_writer.h"
#include "run/start_up.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(HAMSIM_SOURCE_DIR) / "examples";

// `program` (another of the build's tools) with `arguments` in `folder`.
Ran RunProgram(const fs::path& folder, const std::string& program,
               const std::string& arguments) {
  return RunIn(folder, "'" + program + "' " + arguments);
}

// `text` with every `from` replaced by `to`; at least one must be there.
std::string Replaced(std::string text, const std::string& from,
                     const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  while (at != std::string::npos) {
    text.replace(at, from.size(), to);
    at = text.find(from, at + to.size());
  }
  return text;
}

// A control file with another run length (line 14, columns 21-30).
std::string WithRunDays(const std::string& control, int days) {
  std::istringstream in(control);
  std::string line, out;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n == 14) {
      char field[16];
      std::snprintf(field, sizeof field, "%10d", days);
      line.replace(20, 10, field);
    }
    out += line + "\n";
  }
  return out;
}

// The example house, 14 warm-up days and 3 days of results, on the test
// weather: column files to a building file, back to column files, and the
// building file run itself all give the result file of the original.
TEST(BuildingFileRunTest, ExampleFolderToBuildingFileAndBackKeepsTheResults) {
  TempDir dir;
  fs::copy(kCases / "example_three_days", dir.path / "case",
           fs::copy_options::recursive);
  fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
  const Ran original = Hamsim(dir.path / "case", "run --quiet");
  ASSERT_EQ(original.status, 0) << original.errors;
  const std::string expected = Slurp(dir.path / "case" / "result.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, Slurp(kCases / "example_three_days" / "expected_result.txt"));

  const Ran toToml = Hamsim(dir.path, "convert case house.toml");
  ASSERT_EQ(toToml.status, 0) << toToml.errors;
  const std::string toml = Slurp(dir.path / "house.toml");
  EXPECT_NE(toml.find("file = \"data/tokyo.dat\""), std::string::npos);
  // Rooms and elements are named after their labels: "bedroom 2", the
  // 13th exterior wall "bed2 north", and the second "LDK west" (a window)
  // made unique.
  EXPECT_NE(toml.find("[rooms.bedroom_2]"), std::string::npos);
  EXPECT_NE(toml.find("[elements.bed2_north]"), std::string::npos);
  EXPECT_NE(toml.find("[elements.ldk_west]\ntype = \"exterior wall\""),
            std::string::npos);
  EXPECT_NE(toml.find("[elements.ldk_west_2]\ntype = \"window\""),
            std::string::npos);
  EXPECT_EQ(toml.find("[comfort]"), std::string::npos);  // the default occupant

  const Ran back = Hamsim(dir.path, "convert house.toml again");
  ASSERT_EQ(back.status, 0) << back.errors;
  EXPECT_EQ(back.errors, "");  // every value fits its columns exactly
  const Ran again = Hamsim(dir.path / "again", "run --quiet");
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(Slurp(dir.path / "again" / "result.txt"), expected);

  const Ran direct = Hamsim(dir.path, "run house.toml --quiet");
  ASSERT_EQ(direct.status, 0) << direct.errors;
  EXPECT_EQ(Slurp(dir.path / "house" / "result.txt"), expected);
  EXPECT_TRUE(fs::exists(dir.path / "house" / "input-report.txt"));
}

// Where the `n`th comma-separated field (from 0) of `row` begins.
std::size_t Nth(const std::string& row, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) at = row.find(',', at) + 1;
  return at;
}

// The shipped examples/house.toml without the changes marked "moisture
// safety example", with its names and comments, is the example's column
// files: 14 warm-up days and 3 days of results agree. (Unused, the
// uninsulated wall's construction changes nothing.)
std::string HouseFileOfTheFolder() {
  std::string text = Slurp(kExamples / "house.toml");
  const std::string marked = "moisture_inside = true   # moisture safety example\n";
  for (std::size_t at; (at = text.find(marked)) != std::string::npos;) {
    text.erase(at, marked.size());
  }
  text = Replaced(text, "\"uninsulated_wall\"   # moisture safety example",
                  "\"exterior_wall\"");
  return Replaced(text,
                  "flow_m3_per_h = 25   # a weak fan: moisture safety example "
                  "(110 in examples/house)",
                  "flow_m3_per_h = 110");
}

TEST(BuildingFileRunTest, ShippedHouseFileIsTheExampleFolder) {
  TempDir dir;
  fs::copy(kExamples / "house", dir.path / "house", fs::copy_options::recursive);
  fs::copy(kExamples / "weather", dir.path / "weather", fs::copy_options::recursive);
  const fs::path control = dir.path / "house" / "t.dat";
  dir.Write("house/t.dat", WithRunDays(Slurp(control), 17));
  dir.Write("house.toml",
            Replaced(HouseFileOfTheFolder(), "days = 379\n", "days = 17\n"));
  const Ran columns = Hamsim(dir.path / "house", "run --quiet");
  ASSERT_EQ(columns.status, 0) << columns.errors;
  const std::string expected = Slurp(dir.path / "house" / "output" / "result.txt");
  fs::remove(dir.path / "house" / "output" / "result.txt");

  const Ran toml = Hamsim(dir.path, "run house.toml --quiet --output from_toml");
  ASSERT_EQ(toml.status, 0) << toml.errors;
  EXPECT_EQ(Slurp(dir.path / "from_toml" / "output" / "result.txt"), expected);

  // The elements' records under the file's names: the surfaces of elements
  // with moisture inside take their own node's humidity, the others the
  // room air's; every row has its humidity.
  std::istringstream rows(
      Slurp(dir.path / "from_toml" / "output" / "elements-hourly.csv"));
  std::string row;
  std::getline(rows, row);
  std::map<std::string, std::string> fromRoomAir;
  while (std::getline(rows, row)) {
    const std::size_t element = Nth(row, 5), room = Nth(row, 6);
    fromRoomAir[row.substr(element, room - element - 1)] = row.substr(row.rfind(',') + 1);
    EXPECT_NE(row.substr(Nth(row, 8), 1), ",") << row;
  }
  EXPECT_EQ(fromRoomAir["bath_north_wall"], "0");
  EXPECT_EQ(fromRoomAir["LDK_ground_floor"], "0");
  EXPECT_EQ(fromRoomAir["LDK_south_wall"], "1");
  EXPECT_EQ(fromRoomAir["bath_window"], "1");
}

// A copy of the starter beside its EPW weather, run for `days` days.
struct Starter {
  TempDir dir;
  explicit Starter(int days = 33) {
    fs::create_directories(dir.path / "weather");
    fs::copy(kExamples / "weather" / "725650TYCST.epw", dir.path / "weather");
    Write(Replaced(Slurp(kExamples / "starter.toml"), "days = 396",
                   "days = " + std::to_string(days)));
  }
  void Write(const std::string& text) const { dir.Write("starter.toml", text); }
  std::string Text() const { return Slurp(dir.path / "starter.toml"); }
};

// `hamsim convert` of the starter as it stands into a case folder, which is
// refused with nothing written; the message is the caller's to check.
Ran ConvertRefused(const Starter& s, const std::string& label = "") {
  const Ran ran = Hamsim(s.dir.path, "convert starter.toml case");
  EXPECT_EQ(ran.status, 1) << label;
  EXPECT_FALSE(fs::exists(s.dir.path / "case")) << label;
  return ran;
}

TEST(BuildingFileRunTest, StarterRunsIntoAFolderNamedAfterIt) {
  Starter s;
  const Ran ran = Hamsim(s.dir.path, "run starter.toml");
  ASSERT_EQ(ran.status, 0) << ran.errors;
  // The closing line names the output folder and the loads in kWh, heat
  // removed counted positive, as the summaries count them.
  const std::regex closing(
      "hamsim: results in " + (s.dir.path / "starter").string() +
      " \\(result file result.txt\\); period loads of all rooms: sensible "
      "heating ([0-9.]+) kWh, sensible cooling ([0-9.]+) kWh, latent heating "
      "0.0 kWh, latent cooling 0.0 kWh\n");
  std::smatch said;
  ASSERT_TRUE(std::regex_match(ran.errors, said, closing)) << ran.errors;
  const std::string summary = Slurp(s.dir.path / "starter" / "summary.csv");
  const std::size_t building = summary.find("\nall,0,building,");
  ASSERT_NE(building, std::string::npos);
  std::vector<std::string> cells;
  std::istringstream row(summary.substr(building + 1));
  for (std::string cell; cells.size() < 7 && std::getline(row, cell, ',');) {
    cells.push_back(cell);
  }
  EXPECT_NEAR(std::stod(said[1]), std::stod(cells[4]), 0.051);  // heating_kWh
  EXPECT_NEAR(std::stod(said[2]), std::stod(cells[6]), 0.051);  // cooling_kWh
  const std::string result = Slurp(s.dir.path / "starter" / "result.txt");
  EXPECT_NE(result.find("heating & cooling load of period"), std::string::npos);
  // The summaries name the rooms as the building file does.
  EXPECT_NE(Slurp(s.dir.path / "starter" / "rooms-hourly.csv").find(",living,"),
            std::string::npos);

  const Ran check = Hamsim(s.dir.path, "check starter.toml");
  EXPECT_EQ(check.status, 0) << check.errors;
  EXPECT_NE(check.out.find("window-to-wall ratio 0.16"), std::string::npos);
}

// The starter with its south wall holding `count` windows of 0.25 x 1.5 m
// side by side, 0.4 m apart, in place of its two.
std::string StarterWithWindows(const std::string& starter, int count) {
  const std::size_t from = starter.find("[elements.window_west]");
  const std::size_t to = starter.find("[elements.west_wall]");
  std::string list, windows;
  for (int k = 1; k <= count; ++k) {
    const double x = 0.1 + 0.4 * (k - 1);
    const std::string name = "window_" + std::to_string(k);
    list += (k > 1 ? ", \"" : "\"") + name + "\"";
    windows += "[elements." + name + "]\ntype = \"window\"\n"
               "construction = \"double_glazing\"\n"
               "rooms = { living = \"south\" }\ncorners_m = [[" +
               std::to_string(x) + ", 0, 0.5], [" + std::to_string(x + 0.25) +
               ", 0, 2.0]]\n\n";
  }
  return Replaced(starter.substr(0, from), "[\"window_west\", \"window_east\"]",
                  "[" + list + "]") +
         windows + starter.substr(to);
}

// A wall holds as many windows as the building file lists: twenty on the
// starter's south wall check and run, and take their 7.5 m2 off its
// 21.6 m2 (the other walls' 54 m2 whole). A case folder's element file has
// eleven fields for them: convert refuses the wall by its key path.
TEST(BuildingFileRunTest, AWallHoldsTwentyWindows) {
  Starter s;
  const std::string starter = s.Text();
  s.Write(StarterWithWindows(starter, 20));
  const Ran check = Hamsim(s.dir.path, "check starter.toml");
  ASSERT_EQ(check.status, 0) << check.errors;
  EXPECT_NE(check.out.find("window-to-wall ratio 0.10 (windows 7.50 m2, "
                           "exterior walls 68.10 m2)"),
            std::string::npos)
      << check.out;
  const Ran ran = Hamsim(s.dir.path, "run starter.toml --quiet");
  ASSERT_EQ(ran.status, 0) << ran.errors;
  EXPECT_NE(Slurp(s.dir.path / "starter" / "result.txt")
                .find("heating & cooling load of period"),
            std::string::npos);

  EXPECT_EQ(ConvertRefused(s).errors,
            "hamsim: starter.toml: elements.south_wall.openings: 20 openings, and the column "
                "files of a case folder hold at most 11 (the element file's "
                "openings line holds 11 fields of 4 columns); run the "
                "building file itself\n");

  s.Write(StarterWithWindows(starter, 11));
  EXPECT_EQ(Hamsim(s.dir.path, "convert starter.toml case").status, 0);
}

// A construction holds as many layers as it lists: the starter's walls with
// their fibreglass in twelve layers (fourteen in all) check to the U of the
// fibreglass in one and run. A case folder's wall file has twelve fields
// for them: convert refuses the construction by its key path.
TEST(BuildingFileRunTest, AConstructionHoldsFourteenLayers) {
  Starter s;
  const std::string one =
      "  { material = \"fibreglass\", thickness_m = 0.066, divisions = 2 },\n";
  std::string twelve;
  for (int k = 0; k < 12; ++k) {
    twelve += "  { material = \"fibreglass\", thickness_m = 0.0055 },\n";
  }
  s.Write(Replaced(s.Text(), one, twelve));
  const Ran check = Hamsim(s.dir.path, "check starter.toml");
  ASSERT_EQ(check.status, 0) << check.errors;
  EXPECT_NE(check.out.find("construction 1 \"wall\": U 0.482 W/(m2 K)"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("  layer 14: solid, 9 mm"), std::string::npos);
  const Ran ran = Hamsim(s.dir.path, "run starter.toml --quiet");
  ASSERT_EQ(ran.status, 0) << ran.errors;

  EXPECT_EQ(ConvertRefused(s).errors,
            "hamsim: starter.toml: constructions.wall.layers: 14 layers, and "
            "the column files of a case folder hold at most 12 (the wall "
            "file's layer lines hold 12 fields of 10 columns); run the "
            "building file itself\n");
}

// The input report and the page name the building file, its weather (an EPW
// file, with the place it names) and the site; the input report names the
// constructions, rooms and elements as the file does.
TEST(BuildingFileRunTest, StarterReportsNameItsFileWeatherSiteAndThings) {
  Starter s;
  ASSERT_EQ(Hamsim(s.dir.path, "run starter.toml --quiet").status, 0);
  const std::string report = Slurp(s.dir.path / "starter" / "input-report.txt");
  EXPECT_EQ(Hamsim(s.dir.path, "check starter.toml").out.rfind(report, 0), 0u);
  const std::string page = Slurp(s.dir.path / "starter" / "report.html");
  for (const char* line :
       {"building file: starter.toml",
        "weather: weather/725650TYCST.epw, an EPW file of DENVER INTL AP, CO, "
        "USA at latitude 39.83 deg N, longitude 104.65 deg W, clock UTC-7",
        "pressure 83.5 kPa, building axis 0 deg from south toward west",
        "run: 33 days from 12/1 of 2023, the first 31 without results"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line;
    EXPECT_NE(page.find(line), std::string::npos) << line;
  }
  for (const char* named :
       {"\nconstruction 1 \"wall\": U ",
        "\nconstruction 4 \"double_glazing\" (glazing): U ",
        "\nroom 1 \"living\": volume 129.6 m3",
        "\n  entry 2: window 1 \"window_west\" on face 1, 6.00 m2, facing S "
        "at tilt 90 deg, construction 4 \"double_glazing\"\n"}) {
    EXPECT_NE(report.find(named), std::string::npos) << named;
  }
}

// A case's labels name the rooms and elements of its building file: letters
// and digits, blanks and punctuation made "_", a name taken (or
// "outdoors", the outdoor air's) made unique, numbers where no letter or
// digit is left. It runs to the case's results.
TEST(BuildingFileRunTest, CaseLabelsBecomeValidUniqueNames) {
  TempDir dir;
  fs::copy(kCases / "two_rooms_heating", dir.path / "case",
           fs::copy_options::recursive);
  fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
  const struct {
    const char* label;  // of the case (13 columns)
    const char* shown;  // in the case's input report
    const char* name;   // in the building file
  } labels[] = {
      {"room 1       ", "room 1 \"Living room\"", "living_room"},
      {"room 2       ", "room 2 \"outdoors\"", "outdoors_2"},
      {"south 1      ", "exterior wall 1 \"N\xC2\xB0" "1 (S) wall\"", "n_1_s_wall"},
      {"north 1      ", "exterior wall 2 \"north 1\"", "north_1"},
      {"west 1       ", "exterior wall 3 \"south 2\"", "south_2"},
      {"south 2      ", "exterior wall 4 \"south 2\"", "south_2_2"},
      {"window 1     ", "window 1 on face", "window_1"},
      {"window 2     ", "window 2 \"\xE5\xB1\x85\xE9\x96\x93\"", "window_2"},
  };
  const char* relabelled[] = {"Living room  ", "outdoors     ",
                              ("N\xC2\xB0" "1 (S) wall"), "north\t1     ",
                              "south 2      ", "south 2      ",
                              "             ", "\xE5\xB1\x85\xE9\x96\x93       "};
  std::string elements = Slurp(dir.path / "case" / "element.dat");
  for (std::size_t k = 0; k < std::size(labels); ++k) {
    const std::size_t at = elements.find(std::string("\n") + labels[k].label);
    ASSERT_NE(at, std::string::npos) << labels[k].label;
    elements.replace(at + 1, 13, relabelled[k]);
  }
  dir.Write("case/element.dat", elements);

  ASSERT_EQ(Hamsim(dir.path / "case", "run --quiet").status, 0);
  const std::string report = Slurp(dir.path / "case" / "input-report.txt");
  for (const auto& l : labels) {
    EXPECT_NE(report.find(l.shown), std::string::npos) << l.shown << report;
  }
  const Ran converted = Hamsim(dir.path, "convert case b.toml");
  ASSERT_EQ(converted.status, 0) << converted.errors;
  const std::string toml = Slurp(dir.path / "b.toml");
  for (const auto& l : labels) {
    const bool room = std::string(l.shown).rfind("room", 0) == 0;
    EXPECT_NE(toml.find(std::string(room ? "\n[rooms." : "\n[elements.") +
                        l.name + "]\n"),
              std::string::npos)
        << l.name;
  }
  EXPECT_NE(toml.find("\nto = \"living_room\"\nfrom = \"outdoors\"\n"),
            std::string::npos);
  EXPECT_TRUE(std::none_of(toml.begin(), toml.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\n';
  }));
  // The building file runs to the case's results, naming as it names.
  ASSERT_EQ(Hamsim(dir.path, "run b.toml --quiet").status, 0);
  EXPECT_EQ(Slurp(dir.path / "b" / "result.txt"),
            Slurp(dir.path / "case" / "result.txt"));
  EXPECT_NE(Slurp(dir.path / "b" / "input-report.txt")
                .find("\nroom 2 \"outdoors_2\": volume "),
            std::string::npos);
}

// The tables a building file fills, as the column files that would fill
// them: equal texts are equal tables.
std::string TablesOf(const fs::path& file) {
  auto run = std::make_unique<RunParameters>();
  auto model = std::make_unique<BuildingModel>();
  BuildingFileSettings settings;
  FieldPlaces places;
  std::string err;
  EXPECT_TRUE(ReadBuildingFile(file.string(), *run, *model, settings, places,
                               &err))
      << err;
  auto weather = std::make_unique<EpwConversion>();
  WeatherSite site;
  if (settings.weatherIsEpw) {
    EXPECT_TRUE(ConvertEpwWeather(settings.weatherPath, *weather, &site, &err));
  }
  EXPECT_TRUE(FinishSite(settings, settings.weatherIsEpw ? &site : nullptr,
                         *run, places, &err))
      << err;
  run->ResultFile = run->WeatherFile = run->WallFile = "";
  run->ElementFile = run->RoomFile = run->AirflowFile = run->ScheduleFile = "";
  ColumnFiles files;
  std::vector<std::string> lossy;
  WriteColumnFiles(*run, *model, BuildingNames{}, &files, &lossy);
  EXPECT_TRUE(lossy.empty());
  return files.control + files.wall + files.element + files.room +
         files.airflow + files.schedule;
}

TEST(BuildingFileRunTest, StarterToFolderAndBackFillsTheSameTables) {
  Starter s;
  ASSERT_EQ(Hamsim(s.dir.path, "convert starter.toml case").status, 0);
  EXPECT_TRUE(fs::exists(s.dir.path / "case" / "weather.dat"));
  const Ran back = Hamsim(s.dir.path, "convert case again.toml");
  ASSERT_EQ(back.status, 0) << back.errors;
  EXPECT_EQ(TablesOf(s.dir.path / "again.toml"),
            TablesOf(s.dir.path / "starter.toml"));
  // And the folder runs as the building file does.
  ASSERT_EQ(Hamsim(s.dir.path / "case", "run --quiet").status, 0);
  ASSERT_EQ(Hamsim(s.dir.path, "run starter.toml --quiet").status, 0);
  EXPECT_EQ(Slurp(s.dir.path / "case" / "result.txt"),
            Slurp(s.dir.path / "starter" / "result.txt"));
}

// The EPW file named in the building file, and the weather file that
// epw2weather writes from it with the site values it prints, run alike.
TEST(BuildingFileRunTest, EpwReadDirectlyIsTheEpw2weatherConversion) {
  Starter s;
  const Ran converted =
      RunProgram(s.dir.path, HAMSIM_EPW2WEATHER, "weather/725650TYCST.epw denver.dat");
  ASSERT_EQ(converted.status, 0) << converted.errors;
  std::smatch m;
  const std::string printed = converted.out;
  ASSERT_TRUE(std::regex_search(
      printed, m,
      std::regex("Latitude +(\\S+)\\n.*Longitude +(\\S+) .*\\n.*Pressure +(\\S+)")));
  ASSERT_EQ(Hamsim(s.dir.path, "run starter.toml --quiet").status, 0);
  const std::string direct = Slurp(s.dir.path / "starter" / "result.txt");

  std::string text = Replaced(s.Text(), "file = \"weather/725650TYCST.epw\"",
                              "file = \"denver.dat\"");
  text = Replaced(text, "building_azimuth_deg = 0",
                  "latitude_deg = " + m[1].str() + "\nlongitude_deg = " +
                      m[2].str() + "\ntime_zone_h = 9\npressure_kPa = " +
                      m[3].str() + "\nbuilding_azimuth_deg = 0");
  s.Write(text);
  const Ran ran = Hamsim(s.dir.path, "run starter.toml --quiet");
  ASSERT_EQ(ran.status, 0) << ran.errors;
  EXPECT_EQ(Slurp(s.dir.path / "starter" / "result.txt"), direct);
}

// "line:column" of the first `needle` in `text`.
std::string Where(const std::string& text, const std::string& needle) {
  const std::size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  const std::size_t lineStart = text.rfind('\n', at);
  const long line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
  const std::size_t column =
      at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
  return std::to_string(line) + ":" + std::to_string(column);
}

TEST(BuildingFileRunTest, AFaultyFileStopsWithOneLineAndKeepsTheEarlierResult) {
  Starter s;
  ASSERT_EQ(Hamsim(s.dir.path, "run starter.toml --quiet").status, 0);
  const std::string earlier = Slurp(s.dir.path / "starter" / "result.txt");
  const std::string good = s.Text();
  const struct {
    const char* from;
    const char* to;
    const char* at;  // where the message places the fault
    const char* message;
  } cases[] = {
      {"thickness_m = 0.066", "thickness_m = -0.066", "-0.066",
       "constructions.wall.layers[1].thickness_m: -0.066 m; a layer's "
       "thickness must be above 0 and at most 10 m"},
      {"heating_setpoint_C = 20", "heating_setpoint = 20", "heating_setpoint =",
       "rooms.living.schedule.heating_setpoint: unknown key; did you mean "
       "\"heating_setpoint_C\"?"},
      {"start_month = 12", "start_month = 13", "13",
       "run.start_month: a month must be 1 to 12, found 13"},
      {"[[0.5, 0, 0.2], [3.5, 0, 2.2]]", "[[11, 0, 0.2], [14, 0, 2.2]]",
       "[[11",
       "elements.window_west.corners_m: x 11 to 14 m, y 0 m, z 0.2 to 2.2 m "
       "reaches outside its host \"south_wall\", x 0 to 8 m, y 0 m, z 0 to "
       "2.7 m; an opening lies within its host element (to 1 cm)"},
      {"725650TYCST.epw", "missing.epw", nullptr,
       "weather/missing.epw: cannot open the file for reading"},
      // The room's node limit, named by the room's key and an element.
      {"thickness_m = 0.066, divisions = 2",
       "thickness_m = 0.066, divisions = 200", nullptr,
       "starter.toml: rooms.living: the room's elements need 831 nodes, and "
       "a room holds at most 499 (the air's aside); they run out at element "
       "\"north_wall\"; use fewer layer divisions in the constructions of "
       "its elements\n"},
  };
  for (const auto& c : cases) {
    const std::string text = Replaced(good, c.from, c.to);
    s.Write(text);
    const Ran ran = Hamsim(s.dir.path, "run starter.toml --quiet");
    EXPECT_EQ(ran.status, 1) << c.to;
    if (c.at != nullptr) {
      EXPECT_EQ(ran.errors, "hamsim: starter.toml:" +
                                Where(text, c.at) + ": " + c.message + "\n");
    } else {
      EXPECT_NE(ran.errors.find(c.message), std::string::npos) << ran.errors;
    }
    EXPECT_EQ(Slurp(s.dir.path / "starter" / "result.txt"), earlier) << c.to;
    EXPECT_EQ(Hamsim(s.dir.path, "check starter.toml").status, 1) << c.to;
  }
}

// The column files have no place for the occupant of [comfort]: a building
// file whose occupant is not the default one does not become a case folder
// (one line at the first value that differs, nothing written); one that
// only repeats the defaults does.
TEST(BuildingFileRunTest, ConvertRefusesAnOccupantTheColumnsCannotHold) {
  Starter s;
  const std::string good = s.Text();
  const char* kRefusal =
      ": the column files of a case folder cannot hold the occupant of "
      "[comfort] (a case folder's comfort is always that of the default "
      "occupant); run the building file itself, or leave [comfort] out to "
      "convert it\n";
  // Each case's value the refusal points at is the last of its keys.
  const struct {
    const char* keys;
    const char* path;
  } cases[] = {
      {"metabolic_rate_W_per_m2 = 70", "comfort.metabolic_rate_W_per_m2"},
      {"metabolic_rate_W_per_m2 = 58.2\nexternal_work_W_per_m2 = 3",
       "comfort.external_work_W_per_m2"},
      {"air_speed_m_per_s = 0.2", "comfort.air_speed_m_per_s"},
      {"clothing_clo = [1.1, 1.1, 1.1, 0.8, 0.8, 0.5, 0.5, 0.5, 0.5, 0.8, 0.8, "
       "1.2]",
       "comfort.clothing_clo[11]"},
  };
  for (const auto& c : cases) {
    const std::string keys = c.keys;
    const std::string text = Replaced(
        good, "[weather]", "[comfort]\n" + keys + "\n\n[weather]");
    s.Write(text);
    const Ran ran = ConvertRefused(s, keys);
    const std::string value =
        keys.substr(keys.find_last_of(" ,[") + 1) + "\n\n[weather]";
    EXPECT_EQ(ran.errors, "hamsim: starter.toml:" + Where(text, value) + ": " +
                              c.path + kRefusal)
        << keys;
  }
  s.Write(Replaced(good, "[weather]",
                   "[comfort]\nmetabolic_rate_W_per_m2 = 58.2\n"
                   "air_speed_m_per_s = 0.1\n\n[weather]"));
  const Ran ran = Hamsim(s.dir.path, "convert starter.toml case");
  EXPECT_EQ(ran.status, 0) << ran.errors;
}

// Nor a mould finish other than the default one, which every surface of a
// case folder takes.
TEST(BuildingFileRunTest, ConvertRefusesAMouldFinishTheColumnsCannotHold) {
  Starter s;
  const std::string good = s.Text();
  const std::string side =
      "side_1 = { solar_absorptance = 0.6, emissivity = 0.9 }   # the room's";
  for (const char* finish : {"mould_class = \"resistant\"",
                             "mould_decline = 0.25"}) {
    const std::string text = Replaced(
        good, side,
        std::string("side_1 = { solar_absorptance = 0.6, emissivity = 0.9, ") +
            finish + " }   # the room's");
    s.Write(text);
    const Ran ran = ConvertRefused(s, finish);
    EXPECT_NE(ran.errors.find("cannot hold a mould finish"), std::string::npos)
        << ran.errors;
    EXPECT_NE(ran.errors.find("constructions.wall.side_1.mould_"),
              std::string::npos)
        << ran.errors;
  }
  // The defaults said aloud convert.
  s.Write(Replaced(good, side,
                   "side_1 = { solar_absorptance = 0.6, emissivity = 0.9, "
                   "mould_class = \"sensitive\", mould_decline = 0.5 }   # the "
                   "room's"));
  const Ran ran = Hamsim(s.dir.path, "convert starter.toml case");
  EXPECT_EQ(ran.status, 0) << ran.errors;
}

// Nor schedules by day type or month, nor holidays: a case folder repeats
// one day's schedules and airflows and knows weekdays only.
TEST(BuildingFileRunTest, ConvertRefusesDayTypesAndHolidays) {
  Starter s;
  const std::string good = s.Text();
  const char* kWhy =
      ": the column files of a case folder repeat one day's schedule on "
      "every day and know no holidays; run the building file itself\n";
  const std::string gain = "internal_gain_W = 200 ";
  const std::string flow = "flow_m3_per_h = 64.8 ";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {Replaced(good, gain, "internal_gain_W = { weekday = 200, sunday = 0 } "),
       "hamsim: starter.toml: room 1 \"living\": a schedule by day type or "
       "month"},
      {Replaced(good, flow,
                "flow_m3_per_h = [{ months = [1, 2, 3, 4, 5, 6], weekday = 60 "
                "}, { months = [7, 8, 9, 10, 11, 12], weekday = 70 }] "),
       "hamsim: starter.toml:168:59: airflows.infiltration.flow_m3_per_h[0]."
       "weekday: an airflow by day type or month"},
      {Replaced(good, "[calendar]", "[calendar]\nholidays = [\"01-02\"]"),
       "hamsim: starter.toml: calendar.holidays: holidays"},
  };
  for (const auto& c : cases) {
    s.Write(c.text);
    EXPECT_EQ(ConvertRefused(s, c.message).errors, c.message + kWhy);
  }
}

// The column files' devices are overhangs: a building with side fins (the
// validation case 630) does not become a case folder; one line names the
// first fin and nothing is written.
TEST(BuildingFileRunTest, ConvertRefusesSideFins) {
  TempDir dir;
  fs::copy_file(fs::path(HAMSIM_SOURCE_DIR) / "validation" / "ashrae140" /
                    "630" / "case.toml",
                dir.path / "case.toml");
  const Ran ran = Hamsim(dir.path, "convert case.toml case");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors,
            "hamsim: case.toml:116:1: fins.fin_left: the column files of a "
            "case folder hold overhangs only, no side fins; run the building "
            "file itself, or leave [fins] out to convert it\n");
  EXPECT_FALSE(fs::exists(dir.path / "case"));
}

// Annual heating and cooling (kWh) of the first room, from summary.csv.
std::pair<double, double> AnnualLoads(const fs::path& summaryCsv) {
  std::istringstream in(Slurp(summaryCsv));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("all,1,", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    return {std::stod(cells.at(4)), std::stod(cells.at(6))};
  }
  ADD_FAILURE() << "no year row in " << summaryCsv;
  return {0.0, 0.0};
}

// Case 630 for a year three ways: fins a millimetre deep shade and hide next
// to nothing, so the loads are those of the overhangs alone; fins a metre
// deep take sun off the east and west windows, less cooling and more
// heating.
TEST(BuildingFileRunTest, FinsShadeInProportionToTheirDepth) {
  TempDir dir;
  const fs::path cases =
      fs::path(HAMSIM_SOURCE_DIR) / "validation" / "ashrae140";
  fs::create_directories(dir.path / "weather");
  fs::copy(cases / "weather" / "tmy3.dat", dir.path / "weather");
  const std::string fins = Slurp(cases / "630" / "case.toml");
  const std::string thin =
      Replaced(fins, "depth_m = 1\ndistance_m", "depth_m = 0.001\ndistance_m");
  const std::string none =
      Replaced(fins, "fins = [\"fin_left\", \"fin_right\"]\n", "");
  std::map<std::string, std::pair<double, double>> loads;
  for (const auto& [name, text] :
       {std::pair{"fins", fins}, std::pair{"thin", thin}, std::pair{"none", none}}) {
    fs::create_directories(dir.path / name);
    dir.Write(std::string(name) + "/case.toml", text);
    const Ran ran = Hamsim(dir.path / name, "run case.toml --quiet --output .");
    ASSERT_EQ(ran.status, 0) << name << ": " << ran.errors;
    loads[name] = AnnualLoads(dir.path / name / "summary.csv");
  }
  EXPECT_NEAR(loads["thin"].first, loads["none"].first, 0.002 * loads["none"].first);
  EXPECT_NEAR(loads["thin"].second, loads["none"].second, 0.002 * loads["none"].second);
  EXPECT_LT(loads["fins"].second, 0.9 * loads["none"].second);
  EXPECT_GT(loads["fins"].first, loads["none"].first);
}

// Fins are laid out along the wall face the element lies on: an element
// said to lie on a face whose plane it is not in stops the check at its
// room's face key, with or without an overhang.
TEST(BuildingFileRunTest, FinsBesideAnElementOffItsFaceStopTheCheck) {
  TempDir dir;
  const fs::path cases =
      fs::path(HAMSIM_SOURCE_DIR) / "validation" / "ashrae140";
  fs::create_directories(dir.path / "weather");
  fs::create_directories(dir.path / "630");
  fs::copy(cases / "weather" / "tmy3.dat", dir.path / "weather");
  std::string text = Slurp(cases / "630" / "case.toml");
  text = Replaced(text, "rooms = { zone = \"east\" }",
                  "rooms = { zone = \"south\" }");
  text = Replaced(text, "overhang = \"over_e\"\n", "");
  dir.Write("630/case.toml", text);
  const Ran ran = Hamsim(dir.path / "630", "check case.toml");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors,
            "hamsim: case.toml:" + Where(text, "\"south\" }\ncorners_m = [[8, 1.5") +
                ": elements.window_e.rooms.zone: window 2: element beside "
                "side fins does not lie in the plane of a wall face 1 to 4\n");
}

TEST(BuildingFileRunTest, ConvertNeedsAFolderAndABuildingFile) {
  TempDir dir;
  fs::copy(kCases / "two_rooms_heating", dir.path / "case",
           fs::copy_options::recursive);
  for (const char* arguments :
       {"convert case other", "convert a.toml b.toml", "convert case"}) {
    const Ran ran = Hamsim(dir.path, arguments);
    EXPECT_EQ(ran.status, 2) << arguments;
    EXPECT_NE(ran.errors, "") << arguments;
  }
  EXPECT_EQ(Hamsim(dir.path, "run case --output elsewhere").status, 2);
}

}  // namespace
}  // namespace hamsim
