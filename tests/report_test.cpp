// What `hamsim run` leaves for people to read beside the result file, on the
// example house over three days with computed coefficients: the rooms'
// records (comfort and the heat balance of the air), the summaries and the
// report page; `hamsim report` writing them again; the run without
// arguments and `--no-report` writing none of them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "case_files.h"
#include "comfort/comfort.h"
#include "common/test_files.h"
#include "report/report_page.h"
#include "report/room_record_file.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

int Hamsim(const fs::path& folder, const std::string& arguments) {
  const std::string command = "cd '" + folder.string() + "' && '" +
                              HAMSIM_BINARY + "' " + arguments +
                              " > ../stdout.txt 2> ../stderr.txt";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

// A CSV file as rows of named fields (no quoted fields in these files).
std::vector<std::map<std::string, std::string>> ReadCsv(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = Split(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Split(line);
    EXPECT_EQ(fields.size(), header.size()) << line;
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) {
      row[header[i]] = fields[i];
    }
    rows.push_back(row);
  }
  return rows;
}

double Value(const std::map<std::string, std::string>& row,
             const std::string& column) {
  const auto it = row.find(column);
  EXPECT_NE(it, row.end()) << column;
  return it == row.end() ? NAN : std::stod(it->second);
}

// The example over three days, run once with `hamsim run` for every test.
class ExampleReportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    work = dir->path / "case";
    fs::copy(kCases / "example_three_days", work, fs::copy_options::recursive);
    fs::copy(kCases / "data", dir->path / "data", fs::copy_options::recursive);
    status = Hamsim(work, "run --quiet");
  }
  static void TearDownTestSuite() { delete dir; }
  void SetUp() override {
    ASSERT_EQ(status, 0) << Slurp(dir->path / "stderr.txt");
  }

  static TempDir* dir;
  static fs::path work;
  static int status;
  static constexpr int kRooms = 5;
};

TempDir* ExampleReportTest::dir = nullptr;
fs::path ExampleReportTest::work;
int ExampleReportTest::status = -1;

TEST_F(ExampleReportTest, TheResultFileIsAsWithoutTheReports) {
  EXPECT_EQ(Slurp(work / "result.txt"),
            Slurp(kCases / "example_three_days" / "expected_result.txt"));
  for (const char* name : {"rooms-hourly.csv", "elements-hourly.csv",
                           "summary.csv", "moisture-summary.csv",
                           "summary.txt", "report.html"}) {
    EXPECT_TRUE(fs::exists(work / name)) << name;
  }
}

// The elements' records: every room-side surface in every record of the
// output period, as many as the rooms' records have records; `hamsim
// report` makes the moisture summary again, identical.
TEST_F(ExampleReportTest, ElementRecordsCoverEverySurfaceOfEveryRecord) {
  const auto rows = ReadCsv(work / "elements-hourly.csv");
  const auto rooms = ReadCsv(work / "rooms-hourly.csv");
  ASSERT_FALSE(rows.empty());
  const std::size_t records = rooms.size() / kRooms;
  ASSERT_EQ(rows.size() % records, 0u);
  const std::size_t sides = rows.size() / records;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(Value(rows[k], "record"), Value(rooms[k / sides * kRooms], "record"));
    const double rh = Value(rows[k], "surface_relative_humidity_pct");
    EXPECT_GT(rh, 0.0);
    EXPECT_GE(Value(rows[k], "mould_index"), 0.0);
  }
  const std::string summary = Slurp(work / "moisture-summary.csv");
  const std::string text = Slurp(work / "summary.txt");
  fs::remove(work / "moisture-summary.csv");
  ASSERT_EQ(Hamsim(work, "report"), 0);
  EXPECT_EQ(Slurp(work / "moisture-summary.csv"), summary);
  EXPECT_EQ(Slurp(work / "summary.txt"), text);
  const std::string page = Slurp(work / "report.html");
  EXPECT_NE(page.find("<h2>Moisture safety</h2>"), std::string::npos);
  EXPECT_NE(page.find("<figure id=\"mould-index\">"), std::string::npos);
}

// Per room and record, what the air gained by convection, air streams and
// gains, plus the sensible load, is the change of its stored heat: within
// the rounding of the values written to 0.01 W, for held rooms (the load is
// the row's residual) and free-floating ones (the row is solved).
TEST_F(ExampleReportTest, TheHeatBalanceOfEveryRoomCloses) {
  const auto rows = ReadCsv(work / "rooms-hourly.csv");
  ASSERT_EQ(rows.size(), 72u * kRooms);
  int held = 0, largeTerms = 0;
  for (const auto& row : rows) {
    double sum = 0, largest = 0;
    for (const char* term :
         {"convection_exterior_walls_W", "convection_roof_W",
          "convection_floor_W", "convection_windows_W",
          "convection_interior_W", "outdoor_air_W", "other_room_air_W",
          "internal_gain_to_air_W", "sensible_load_W"}) {
      sum += Value(row, term);
      largest = std::max(largest, std::abs(Value(row, term)));
    }
    sum -= Value(row, "stored_heat_change_W");
    // Eleven values rounded to 0.01 W, and for free-floating air the row
    // solved in single precision: its temperature to some 3e-5 K against
    // conductances of a few hundred W/K, a part in 1e4 of its largest terms.
    EXPECT_NEAR(sum, 0.0, 0.06 + 1e-4 * largest)
        << "record " << row.at("record") << ", room " << row.at("room");
    if (Value(row, "sensible_load_W") != 0) ++held;
    if (largest > 300) ++largeTerms;
  }
  // Both kinds of room, and terms far above the tolerance.
  EXPECT_GT(held, 50);
  EXPECT_LT(held, static_cast<int>(rows.size()) - 100);
  EXPECT_GT(largeTerms, 50);
}

// The heat balance on the page shows heating and cooling apart: the
// summaries' energy, room by room and for the building.
TEST_F(ExampleReportTest, BalanceBarsHoldTheSummarysHeatingAndCooling) {
  RoomRecordTable table;
  std::string err;
  ASSERT_TRUE(ReadRoomRecords((work / "rooms-hourly.csv").string(), kRooms, 2,
                              &table, &err))
      << err;
  int seen = 0;
  for (const auto& row : ReadCsv(work / "summary.csv")) {
    if (row.at("period") != "all") continue;
    const int r = std::stoi(row.at("room_number"));
    const RoomAirBalance b = SumAirBalance(table, r, 1);
    EXPECT_NEAR(b.heating, Value(row, "heating_kWh"), 0.006) << r;
    EXPECT_NEAR(-b.cooling, Value(row, "cooling_kWh"), 0.006) << r;
    EXPECT_NEAR(b.heating + b.cooling, b.sensibleLoad, 1e-9) << r;
    ++seen;
  }
  EXPECT_EQ(seen, kRooms + 1);
  const std::string page = Slurp(work / "report.html");
  EXPECT_NE(page.find("building, heating: "), std::string::npos);
  EXPECT_NE(page.find("LDK, heating: "), std::string::npos);
}

// The comfort columns of `roomsHourly` are the comfort functions, for
// `occupant`, of each record's air, humidity, mean radiant temperature and
// month; returns the records checked (those with comfort). Without the
// moisture model the humidity is not computed and comfort takes the air at
// 70 %, as the room's air properties do.
int ExpectComfortOfTheRecords(const fs::path& roomsHourly,
                              const Occupant& occupant) {
  const auto rows = ReadCsv(roomsHourly);
  int checked = 0;
  for (const auto& row : rows) {
    if (row.at("pmv").empty()) continue;
    const double air = Value(row, "air_temperature_C");
    const double radiant = Value(row, "mean_radiant_temperature_C");
    const double humidity = row.at("relative_humidity_pct").empty()
                                ? 70.0
                                : Value(row, "relative_humidity_pct");
    RoomComfort comfort;
    EvaluateComfort(occupant, static_cast<float>(air + 273.15),
                    static_cast<float>(radiant + 273.15),
                    static_cast<float>(humidity / 100),
                    static_cast<int>(Value(row, "month")), comfort);
    // The inputs are read back rounded to 0.01.
    EXPECT_NEAR(Value(row, "pmv"), comfort.predictedMeanVote, 0.01)
        << "record " << row.at("record");
    EXPECT_NEAR(Value(row, "ppd_pct"),
                PredictedPercentDissatisfied(
                    static_cast<float>(Value(row, "pmv"))),
                0.05);
    EXPECT_NEAR(Value(row, "operative_temperature_C"), (air + radiant) / 2,
                0.011);
    ++checked;
  }
  return checked;
}

TEST_F(ExampleReportTest, ComfortColumnsAreTheComfortOfTheRecord) {
  // All records are from day 15 on.
  EXPECT_EQ(ExpectComfortOfTheRecords(work / "rooms-hourly.csv", Occupant{}),
            72 * kRooms);
}

// The summary recomputed here from the result file's own records of the
// output period: three days of 24 hours, after the warm-up's last record.
TEST_F(ExampleReportTest, SummaryIsWhatTheResultRecordsGive) {
  std::ifstream result(work / "result.txt");
  std::string line;
  ASSERT_TRUE(std::getline(result, line));
  EXPECT_EQ(line.substr(0, 9), " 12 31 24");  // the warm-up's last record
  struct Totals {
    double heating = 0, latentHeating = 0, latentCooling = 0, peak = 0;
    std::string peakAt;
    double airSum = 0, airMin = 1e9, airMax = -1e9;
    int records = 0;
  };
  std::vector<Totals> room(kRooms + 1);
  std::map<std::string, double> buildingHour;  // heating by hour, W
  std::vector<std::string> order;
  while (std::getline(result, line) && !line.empty()) {
    char at[8];
    std::snprintf(at, sizeof at, "%02d-%02d",
                  std::stoi(line.substr(0, 3)), std::stoi(line.substr(3, 3)));
    const std::string when =
        std::string(at) + "," + std::to_string(std::stoi(line.substr(6, 3)));
    if (buildingHour.find(when) == buildingHour.end()) order.push_back(when);
    for (int r = 1; r <= kRooms; ++r) {
      const auto value = [&](int group) {
        return std::stod(line.substr(28 + 10 * (group * kRooms + r - 1), 10));
      };
      const double air = value(0), sensible = value(3), latent = value(4);
      Totals& t = room[r];
      if (sensible > 0) t.heating += sensible / 1000;
      if (latent > 0) t.latentHeating += latent / 1000;
      if (latent < 0) t.latentCooling -= latent / 1000;
      if (sensible / 1000 > t.peak) {
        t.peak = sensible / 1000;
        t.peakAt = when;
      }
      t.airSum += air;
      t.airMin = std::min(t.airMin, air);
      t.airMax = std::max(t.airMax, air);
      ++t.records;
      buildingHour[when] += std::max(sensible, 0.0);
    }
  }
  std::string buildingPeakAt;
  double buildingPeak = 0;
  for (const std::string& when : order) {
    if (buildingHour[when] / 1000 > buildingPeak) {
      buildingPeak = buildingHour[when] / 1000;
      buildingPeakAt = when;
    }
  }

  const auto rows = ReadCsv(work / "summary.csv");
  double buildingHeating = 0;
  int seen = 0;
  for (const auto& row : rows) {
    if (row.at("period") != "all") continue;
    const int r = std::stoi(row.at("room_number"));
    const std::string at =
        row.at("peak_heating_date") + "," + row.at("peak_heating_hour");
    if (r == 0) {
      EXPECT_EQ(row.at("room"), "building");
      EXPECT_NEAR(Value(row, "heating_kWh"), buildingHeating, 0.011);
      EXPECT_NEAR(Value(row, "peak_heating_kW"), buildingPeak, 0.0011);
      EXPECT_EQ(at, buildingPeakAt);
      EXPECT_NEAR(Value(row, "floor_area_m2"), 96.0, 1e-9);
      ++seen;
      continue;
    }
    const Totals& t = room[r];
    EXPECT_NEAR(Value(row, "heating_kWh"), t.heating, 0.011) << r;
    EXPECT_NEAR(Value(row, "latent_heating_kWh"), t.latentHeating, 0.011) << r;
    EXPECT_NEAR(Value(row, "latent_cooling_kWh"), t.latentCooling, 0.011) << r;
    EXPECT_NEAR(Value(row, "peak_heating_kW"), t.peak, 0.0011) << r;
    if (t.peak > 0) {
      EXPECT_EQ(at, t.peakAt) << r;
    }
    EXPECT_NEAR(Value(row, "mean_air_temperature_C"), t.airSum / t.records,
                0.011) << r;
    EXPECT_NEAR(Value(row, "min_air_temperature_C"), t.airMin, 1e-9) << r;
    EXPECT_NEAR(Value(row, "max_air_temperature_C"), t.airMax, 1e-9) << r;
    EXPECT_NEAR(Value(row, "hours"), t.records, 1e-9) << r;
    buildingHeating += Value(row, "heating_kWh");
    ++seen;
  }
  EXPECT_EQ(seen, kRooms + 1);
  EXPECT_EQ(room[1].records, 72);
  // The heating of the LDK is the result file's period total, in kWh (its
  // load in the warm-up's last record, which the total counts, is 0).
  bool period = false;
  while (std::getline(result, line)) {
    if (line.find("heating & cooling load of period") == std::string::npos) {
      continue;
    }
    ASSERT_TRUE(std::getline(result, line));
    EXPECT_NEAR(room[1].heating * 3.6, std::stod(line.substr(34, 13)), 0.01);
    period = true;
  }
  EXPECT_TRUE(period);
}

TEST_F(ExampleReportTest, ThePageHoldsEveryPlotAndFetchesNothing) {
  const std::string page = Slurp(work / "report.html");
  for (const char* id : {"monthly-loads", "heat-balance", "temperature-duration",
                         "humidity-duration", "carpet", "comfort-hours"}) {
    const std::size_t at = page.find(std::string("<figure id=\"") + id);
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_EQ(page.find("<svg", at), page.find('\n', at) + 1) << id;
  }
  EXPECT_EQ(page.find("http://", 0), page.find("http://www.w3.org/2000/svg"));
  EXPECT_EQ(page.find("https://"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("nan"), std::string::npos);
}

// `hamsim report` writes the same files again from the result file and the
// rooms' records, and refuses rooms' records of another run.
// The input report and the page tell which case ran on which weather at
// which site, and the input report names what the element file labels.
TEST_F(ExampleReportTest, InputReportAndPageNameTheCaseWeatherAndSite) {
  const std::string report = Slurp(work / "input-report.txt");
  const std::string page = Slurp(work / "report.html");
  const std::string lines[] = {
      "case folder: " + fs::canonical(work).string(),
      "weather: ../data/tokyo.dat (the program's format, which names no "
      "place; taken as the site's)",
      "site: latitude 36.18 deg N, longitude 140.42 deg E, the weather's "
      "clock UTC+9, pressure of the standard atmosphere, building axis 0 deg "
      "from south toward west",
      "run: 17 days from 12/18 of 2023, the first 14 without results; time "
      "step 3600 s (1 a hour)"};
  for (const std::string& line : lines) {
    EXPECT_NE(report.find("\n" + line + "\n"), std::string::npos) << line;
  }
  // On the page as HTML text, under the title.
  std::string shown = "<h1>hamsim report</h1>\n<p>";
  for (const std::string& line : lines) {
    shown += (&line == lines ? "" : "<br>\n") +
             std::regex_replace(line, std::regex("'"), "&#39;");
  }
  EXPECT_NE(page.find(shown + "</p>"), std::string::npos) << shown;
  // The labels of the element file; the wall file labels nothing.
  for (const char* named :
       {"\nroom 4 \"bedroom 1\": volume 57.6 m3",
        "\n  entry 2: window 1 \"LDK patio\" on face 1, 5.20 m2, facing S at "
        "tilt 90 deg, construction 6\n",
        "\n  entry 7: interior wall 1 \"LDK|hall\" on face 4"}) {
    EXPECT_NE(report.find(named), std::string::npos) << named;
  }
  EXPECT_NE(page.find("<td>bedroom 1</td>"), std::string::npos);
}

TEST_F(ExampleReportTest, ReportWritesTheSameFilesAgain) {
  const fs::path again = dir->path / "again";
  fs::copy(work, again, fs::copy_options::recursive);
  for (const char* name : {"summary.csv", "summary.txt", "report.html"}) {
    fs::remove(again / name);
  }
  ASSERT_EQ(Hamsim(again, "report"), 0) << Slurp(dir->path / "stderr.txt");
  for (const char* name : {"summary.csv", "summary.txt", "report.html"}) {
    // The page names its case folder, this copy.
    std::string made = Slurp(again / name);
    const std::string folder = fs::canonical(again).string();
    const std::size_t at = made.find("case folder: " + folder + "<br>");
    if (std::string(name) == "report.html") {
      ASSERT_NE(at, std::string::npos) << made;
      made.replace(at + 13, folder.size(), fs::canonical(work).string());
    }
    EXPECT_EQ(made, Slurp(work / name)) << name;
  }

  // A result file of another run (here one day shorter) does not go with
  // these rooms' records.
  std::string shorter = Slurp(work / "result.txt");
  shorter.erase(0, shorter.find('\n') + 1);
  std::ofstream(again / "result.txt", std::ios::binary) << shorter;
  EXPECT_EQ(Hamsim(again, "report"), 1);
  EXPECT_NE(Slurp(dir->path / "stderr.txt").find("rooms-hourly.csv"),
            std::string::npos);

  fs::remove(again / "rooms-hourly.csv");
  EXPECT_EQ(Hamsim(again, "report"), 1);
  EXPECT_NE(Slurp(dir->path / "stderr.txt").find("hamsim run writes them"),
            std::string::npos);
}

// The lines of a file, each without its line end.
std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
}

// The reports read the three record files together, a record at a time;
// a fault is still named as a reader of each whole file in turn meets it
// first: the result file's, then the rooms' records', then the two not
// of one run, then the elements' records'.
TEST_F(ExampleReportTest, FaultsOfTheRecordsAreNamedInFileOrder) {
  const std::vector<std::string> rooms = Lines(work / "rooms-hourly.csv");
  const std::vector<std::string> results = Lines(work / "result.txt");
  const std::vector<std::string> elements = Lines(work / "elements-hourly.csv");
  const long records = static_cast<long>(rooms.size() - 1) / kRooms;
  // The result file's last record: the line before the first empty one.
  std::size_t lastResult = 0;
  while (lastResult + 1 < results.size() && !results[lastResult + 1].empty()) {
    ++lastResult;
  }
  // Record 3 of the rooms' records (the second line of its third room)
  // with another air temperature.
  std::vector<std::string> otherAir = rooms;
  std::string& row = otherAir[1 + 2 * kRooms + 2];
  const std::size_t air = [&] {
    std::size_t at = 0;
    for (int comma = 0; comma < 7; ++comma) at = row.find(',', at) + 1;
    return at;
  }();
  row.replace(air, row.find(',', air) - air, "99.00");
  std::vector<std::string> recordShort(rooms.begin(), rooms.end() - kRooms);
  std::vector<std::string> brokenResult = results;
  brokenResult[lastResult].pop_back();
  std::vector<std::string> sideShort(elements.begin(), elements.end() - 1);

  const struct {
    const char* what;
    std::vector<std::string> rooms, results, elements;
    std::string message;
  } cases[] = {
      {"a record short", recordShort, results, elements,
       "rooms-hourly.csv: " + std::to_string(records - 1) +
           " records, the result file " + std::to_string(records) +
           ": not the records of this result"},
      {"another air temperature", otherAir, results, elements,
       "rooms-hourly.csv: record 3, room 3: not the air temperature of the "
       "result file"},
      {"the result file's fault first", otherAir, brokenResult, elements,
       "result.txt, line " + std::to_string(lastResult + 1) +
           ": not a result record of 5 rooms"},
      {"the rooms' fault before the elements'", recordShort, results,
       sideShort, "rooms-hourly.csv: " + std::to_string(records - 1) +
                      " records, the result file"},
      {"an element side short", rooms, results, sideShort,
       "elements-hourly.csv: the last record lacks element sides"},
  };
  for (const auto& c : cases) {
    const fs::path again = dir->path / "faults";
    fs::remove_all(again);
    fs::copy(work, again, fs::copy_options::recursive);
    WriteLines(again / "rooms-hourly.csv", c.rooms);
    WriteLines(again / "result.txt", c.results);
    WriteLines(again / "elements-hourly.csv", c.elements);
    EXPECT_EQ(Hamsim(again, "report"), 1) << c.what;
    EXPECT_NE(Slurp(dir->path / "stderr.txt").find(c.message),
              std::string::npos)
        << c.what << ": " << Slurp(dir->path / "stderr.txt");
  }
}

// The starter with an occupant of its own in [comfort], over the turn of
// the year: the rooms' records give that occupant's comfort (not the
// default occupant's), and the input report and the page say who it is.
TEST(ReportFilesTest, TheOccupantOfTheBuildingFileIsTheOneOfTheRecords) {
  TempDir dir;
  const fs::path work = dir.path / "work";
  const fs::path examples = fs::path(HAMSIM_SOURCE_DIR) / "examples";
  fs::create_directories(work / "weather");
  fs::copy(examples / "weather" / "725650TYCST.epw", work / "weather");
  std::string text = Slurp(examples / "starter.toml");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"start_day = 1\n", "start_day = 30\n"},
        {"days = 396", "days = 4"},
        {"warm_up_days = 31", "warm_up_days = 1"},
        {"[weather]",
         "[comfort]\nmetabolic_rate_W_per_m2 = 52\nexternal_work_W_per_m2 = 5\n"
         "air_speed_m_per_s = 0.3\nclothing_clo = [0.9, 1.1, 1.1, 0.8, 0.8, "
         "0.5, 0.5, 0.5, 0.5, 0.8, 0.8, 0.6]\n\n[weather]"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::ofstream(work / "starter.toml", std::ios::binary) << text;
  ASSERT_EQ(Hamsim(work, "run starter.toml --quiet"), 0)
      << Slurp(dir.path / "stderr.txt");

  Occupant occupant;
  occupant.metabolicRate = 52.0f;
  occupant.externalWork = 5.0f;
  occupant.airSpeed = 0.3f;
  occupant.clothing[1] = 0.9f;
  occupant.clothing[12] = 0.6f;
  const fs::path out = work / "starter";
  EXPECT_EQ(ExpectComfortOfTheRecords(out / "rooms-hourly.csv", occupant),
            3 * 24);
  // Each key makes the occupant cooler: the default occupant would have
  // voted otherwise in every record, in both months.
  std::map<int, int> differing;
  for (const auto& row : ReadCsv(out / "rooms-hourly.csv")) {
    if (row.at("pmv").empty()) continue;
    RoomComfort standard;
    EvaluateComfort(
        Occupant{},
        static_cast<float>(Value(row, "air_temperature_C") + 273.15),
        static_cast<float>(Value(row, "mean_radiant_temperature_C") + 273.15),
        static_cast<float>(row.at("relative_humidity_pct").empty()
                               ? 0.7
                               : Value(row, "relative_humidity_pct") / 100),
        static_cast<int>(Value(row, "month")), standard);
    if (std::abs(Value(row, "pmv") - standard.predictedMeanVote) > 0.1) {
      ++differing[static_cast<int>(Value(row, "month"))];
    }
  }
  EXPECT_EQ(differing[12], 24);
  EXPECT_EQ(differing[1], 2 * 24);

  const std::string words = OccupantWords(occupant);
  EXPECT_NE(Slurp(out / "input-report.txt")
                .find("\n  comfort (PMV, PPD) of an occupant with " + words +
                      "\n"),
            std::string::npos);
  EXPECT_NE(Slurp(out / "report.html")
                .find("The vote is that of an occupant with " + words + "."),
            std::string::npos);
}

TEST(ReportFilesTest, TheRunWithoutArgumentsAndNoReportWriteNone) {
  for (const char* arguments : {"", "run --quiet --no-report"}) {
    TempDir dir;
    const fs::path work = dir.path / "case";
    fs::copy(kCases / "two_rooms_heating", work, fs::copy_options::recursive);
    fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
    ASSERT_EQ(Hamsim(work, arguments), 0) << arguments;
    for (const char* name : {"rooms-hourly.csv", "elements-hourly.csv",
                             "summary.csv", "moisture-summary.csv",
                             "summary.txt", "report.html"}) {
      EXPECT_FALSE(fs::exists(work / name)) << arguments << ": " << name;
    }
  }
}

// A warm-up longer than the run writes no record: the run ends as it
// always did, with nothing to summarise; `hamsim report` says why it
// writes nothing.
TEST(ReportFilesTest, ARunWithoutRecordsEndsWithoutSummaries) {
  TempDir dir;
  const fs::path work = dir.path / "case";
  fs::copy(kCases / "two_rooms_heating", work, fs::copy_options::recursive);
  fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
  std::string control = Slurp(work / "t.dat");
  const std::size_t line = control.find("warm-up days");
  ASSERT_NE(line, std::string::npos);
  control.replace(line + 20, 10, "         9");
  std::ofstream(work / "t.dat", std::ios::binary) << control;
  ASSERT_EQ(Hamsim(work, "run --quiet"), 0) << Slurp(dir.path / "stderr.txt");
  // No record: the file opens with the empty line of the first block.
  EXPECT_EQ(Slurp(work / "result.txt").rfind('\n', 0), 0u);
  EXPECT_FALSE(fs::exists(work / "summary.csv"));
  EXPECT_EQ(Hamsim(work, "report"), 1);
  EXPECT_NE(Slurp(dir.path / "stderr.txt").find("no result records"),
            std::string::npos);
}

}  // namespace
}  // namespace hamsim
