// What a run leaves in its output folder: the results of a run that ended
// normally, or, when it stops (its input, a numerical failure, a signal),
// the results of the earlier run exactly as they were beside its own
// records under NAME.partial. One run at a time writes into a folder; no
// output replaces an input; a conversion replaces nothing without --force;
// a load too wide for the result file's field is summed whole.
//
// The building is the two-room case of tests/cases/two_rooms_heating as a
// building file (b.toml, 3 days in January, heated), on the test weather.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_files.h"
#include "common/test_files.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

// Starts the program with `arguments` in `folder`, without waiting;
// standard error goes to `errors`.
pid_t Start(const fs::path& folder, const std::vector<std::string>& arguments,
            const fs::path& errors) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (!freopen("/dev/null", "w", stdout) ||
        !freopen(errors.c_str(), "w", stderr)) {
      _exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(HAMSIM_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(HAMSIM_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// Waits until `path` holds at least `bytes`, at most 60 s.
bool WaitForBytes(const fs::path& path, std::uintmax_t bytes) {
  for (int i = 0; i < 6000; ++i) {
    std::error_code ignored;
    if (fs::exists(path) && fs::file_size(path, ignored) >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int WaitFor(pid_t pid) {
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// `text` with its first `from` replaced by `to`.
std::string Changed(std::string text, const std::string& from,
                    const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Every file in `folder` (not below it) and its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = Slurp(entry.path());
    }
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The two-room heated case as b.toml in a scratch folder, beside the test
// weather (data/weather.dat).
struct Building {
  TempDir dir;
  fs::path path = dir.path / "b.toml";
  std::string text;
  Building() {
    fs::copy(kCases / "two_rooms_heating", dir.path / "case",
             fs::copy_options::recursive);
    fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
    const Ran ran = Hamsim(dir.path, "convert case b.toml");
    EXPECT_EQ(ran.status, 0) << ran.errors;
    // The test weather's 1 January is a Sunday, as in 2023.
    text = Changed(Slurp(path), "year = 2024", "year = 2023");
    Write(text);
  }
  void Write(const std::string& changed) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
  }
};

TEST(WholeResultsTest, AStoppedRunLeavesTheEarlierResultsAsTheyWere) {
  Building b;
  ASSERT_EQ(Hamsim(b.dir.path, "run b.toml --quiet").status, 0);
  const auto earlier = Files(b.dir.path / "b");
  // The result file, rooms' and elements' records, input report and its
  // figures, three summaries, the page and the note of the building file
  // they came from.
  ASSERT_EQ(earlier.size(), 10u);

  // The weather ends on the run's second day: the run stops there.
  const fs::path weather = b.dir.path / "data" / "weather.dat";
  const std::vector<std::string> lines = Lines(Slurp(weather));
  std::ofstream cut(weather, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < 11 * 7; ++i) cut << lines[i] << '\n';
  cut.close();
  const Ran ran = Hamsim(b.dir.path, "run b.toml --quiet");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.errors.find("; the results of an earlier run are as they "
                            "were; this run's records up to the stop are in "
                            "b/result.txt.partial, "
                            "b/rooms-hourly.csv.partial and "
                            "b/elements-hourly.csv.partial\n"),
            std::string::npos)
      << ran.errors;

  auto after = Files(b.dir.path / "b");
  const std::string records = after["result.txt.partial"];
  const std::string rooms = after["rooms-hourly.csv.partial"];
  const std::string elements = after["elements-hourly.csv.partial"];
  after.erase("result.txt.partial");
  after.erase("rooms-hourly.csv.partial");
  after.erase("elements-hourly.csv.partial");
  EXPECT_EQ(after, earlier);  // nothing else, not a byte changed
  // The records of the warm-up's last hour and the first simulated day.
  const std::vector<std::string> written = Lines(records);
  ASSERT_EQ(written.size(), 25u);
  EXPECT_EQ(written.back().substr(0, 9), "  1 11 24");
  // The rooms' records: the header, then two rooms a record of the output
  // period (the warm-up's last record has none).
  EXPECT_EQ(Lines(rooms).size(), 1 + 2 * (written.size() - 1));
  // The elements' records likewise: every room-side surface a record.
  const std::size_t sides = Lines(elements).size() - 1;
  EXPECT_GT(sides, 0u);
  EXPECT_EQ(sides % (written.size() - 1), 0u);
}

TEST(WholeResultsTest, ASignalStopsTheRunAtAnHourAndKeepsItsRecords) {
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};
  for (const auto& c : cases) {
    Building b;
    ASSERT_EQ(Hamsim(b.dir.path, "run b.toml --quiet").status, 0);
    const auto earlier = Files(b.dir.path / "b");
    b.Write(Changed(b.text, "days = 3", "days = 4000"));
    const fs::path errors = b.dir.path / "errors.txt";
    const pid_t pid = Start(b.dir.path, {"run", "b.toml", "--quiet"}, errors);
    ASSERT_TRUE(WaitForBytes(b.dir.path / "b" / "result.txt.partial", 20000));
    kill(pid, c.signal);
    EXPECT_EQ(WaitFor(pid), 128 + c.signal) << c.name;

    const std::regex said(
        std::string("hamsim: interrupted by ") + c.name +
        " on \\d+/\\d+ at hour (\\d+); the results of an earlier run are as "
        "they were; this run's records up to the stop are in "
        "b/result.txt.partial, b/rooms-hourly.csv.partial and "
        "b/elements-hourly.csv.partial\n");
    std::smatch match;
    const std::string text = Slurp(errors);
    ASSERT_TRUE(std::regex_match(text, match, said)) << text;
    auto after = Files(b.dir.path / "b");
    const std::vector<std::string> records =
        Lines(after["result.txt.partial"]);
    after.erase("result.txt.partial");
    after.erase("rooms-hourly.csv.partial");
    after.erase("elements-hourly.csv.partial");
    EXPECT_EQ(after, earlier) << c.name;
    // Whole records up to the hour before the one it stopped at.
    ASSERT_FALSE(records.empty());
    for (const std::string& record : records) {
      EXPECT_EQ(record.size(), records.front().size());
    }
    const int stoppedAt = std::stoi(match[1]);
    const int lastHour = std::stoi(records.back().substr(6, 3));
    EXPECT_EQ(lastHour % 24, stoppedAt - 1) << c.name;
  }
}

TEST(WholeResultsTest, ASecondRunIntoTheSameFolderIsRefused) {
  Building b;
  b.Write(Changed(b.text, "days = 3", "days = 4000"));
  const pid_t first =
      Start(b.dir.path, {"run", "b.toml", "--quiet"}, b.dir.path / "first.txt");
  ASSERT_TRUE(WaitForBytes(b.dir.path / "b" / "result.txt.partial", 1000));
  const Ran second = Hamsim(b.dir.path, "run b.toml --quiet");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.errors,
            "hamsim: " + (b.dir.path / "b").string() +
                ": another run is writing into this folder; wait for it to "
                "end, or give this run another output folder\n");
  // The report of a finished run waits its turn the same way.
  EXPECT_EQ(Hamsim(b.dir.path, "report b.toml").status, 1);
  kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(b.dir.path / "b" / ".hamsim.lock"));
}

TEST(WholeResultsTest, AnOutputThatIsAnInputIsRefused) {
  Building b;
  const std::string weather = Slurp(b.dir.path / "data" / "weather.dat");
  // The weather read from where the summary would go.
  fs::create_directory(b.dir.path / "outw");
  fs::copy_file(b.dir.path / "data" / "weather.dat",
                b.dir.path / "outw" / "summary.txt");
  b.Write(Changed(b.text, "file = \"data/weather.dat\"",
                  "file = \"outw/summary.txt\""));
  Ran ran = Hamsim(b.dir.path, "run b.toml --output outw --quiet");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors,
            "hamsim: outw/summary.txt: is the run's input outw/summary.txt "
            "(the same file); the run would overwrite it. Give the results "
            "another folder or name\n");
  EXPECT_EQ(Slurp(b.dir.path / "outw" / "summary.txt"), weather);

  // A link in the output folder to the building file being run.
  b.Write(b.text);
  fs::create_directory(b.dir.path / "out2");
  fs::create_symlink("../b.toml", b.dir.path / "out2" / "summary.csv");
  ran = Hamsim(b.dir.path, "run b.toml --output out2 --quiet");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors,
            "hamsim: out2/summary.csv: is the run's input b.toml (the same "
            "file); the run would overwrite it. Give the results another "
            "folder or name\n");
  EXPECT_EQ(Slurp(b.path), b.text);
  EXPECT_FALSE(fs::exists(b.dir.path / "out2" / "result.txt"));

  // A folder below the output folder that is a link out of it.
  fs::create_directory(b.dir.path / "elsewhere");
  fs::create_directory(b.dir.path / "out3");
  fs::create_directory_symlink("../elsewhere", b.dir.path / "out3" / "sub");
  b.Write(Changed(b.text, "result_file = \"result.txt\"",
                  "result_file = \"sub/result.txt\""));
  ran = Hamsim(b.dir.path, "run b.toml --output out3 --quiet");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors,
            "hamsim: out3/sub: leads out of the output folder out3 (a link?); "
            "the results stay in it\n");
  EXPECT_TRUE(fs::is_empty(b.dir.path / "elsewhere"));
}

TEST(WholeResultsTest, ConvertReplacesNothingWithoutForce) {
  Building b;
  // Someone's own case folder and building file.
  fs::create_directory(b.dir.path / "mine");
  std::ofstream(b.dir.path / "mine" / "wall.dat") << "my walls\n";
  std::ofstream(b.dir.path / "mine.toml") << "# my building\n";

  const struct {
    const char* arguments;
    const char* refusal;
  } cases[] = {
      {"convert b.toml mine",
       "hamsim: mine: the folder holds a case (wall.dat); convert replaces "
       "its files only when given --force\n"},
      {"convert case mine.toml",
       "hamsim: mine.toml: the file exists; convert replaces it only when "
       "given --force\n"},
  };
  for (const auto& c : cases) {
    const Ran ran = Hamsim(b.dir.path, c.arguments);
    EXPECT_EQ(ran.status, 1) << c.arguments;
    EXPECT_EQ(ran.errors, c.refusal);
  }
  EXPECT_EQ(Slurp(b.dir.path / "mine" / "wall.dat"), "my walls\n");
  EXPECT_EQ(Slurp(b.dir.path / "mine.toml"), "# my building\n");

  for (const auto& c : cases) {
    const Ran ran =
        Hamsim(b.dir.path, std::string(c.arguments) + " --force");
    EXPECT_EQ(ran.status, 0) << c.arguments << ran.errors;
  }
  EXPECT_EQ(Slurp(b.dir.path / "mine.toml").rfind("# ", 0), 0u);
  EXPECT_NE(Slurp(b.dir.path / "mine.toml"), "# my building\n");
  EXPECT_NE(Slurp(b.dir.path / "mine" / "wall.dat"), "my walls\n");
}

// A room heated against 4,000,000 m3/h of outdoor air needs tens of MW: more
// than the result file's 10 columns hold. Every figure still sums it. (The
// room is given 3000 m3 of air: into its 30 m3 that flow would be 133,333
// air changes an hour, which no room takes.)
TEST(WholeResultsTest, LoadsBeyondTheResultFieldsAreSummedWhole) {
  Building b;
  b.Write(Changed(Changed(Changed(b.text, "flow_m3_per_h = 40",
                                  "flow_m3_per_h = 4000000"),
                          "volume_m3 = 30", "volume_m3 = 3000"),
                  "moisture_model = \"room air and elements\"",
                  "moisture_model = \"none\""));
  const Ran ran = Hamsim(b.dir.path, "run b.toml --quiet");
  ASSERT_EQ(ran.status, 0) << ran.errors;
  EXPECT_NE(ran.errors.find("hamsim: WARNING: 32 room values did not fit "
                            "their fields of the result file and are written "
                            "there as asterisks (the first: room 1, sensible "
                            "load "),
            std::string::npos)
      << ran.errors;

  // The rooms' records hold every load whole: sum room 1's heating.
  std::istringstream rooms(Slurp(b.dir.path / "b" / "rooms-hourly.csv"));
  std::string line;
  std::getline(rooms, line);
  double heating = 0, peak = 0;
  while (std::getline(rooms, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    if (f[5] != "1") continue;
    const double load = std::stod(f[9]);
    if (load > 0) heating += load / 1000.0;
    peak = std::max(peak, load / 1000.0);
  }
  ASSERT_GT(peak, 10000.0);  // kW: beyond the field
  // summary.csv: period "all", room 1: heating kWh, then its peak in kW.
  std::istringstream summary(Slurp(b.dir.path / "b" / "summary.csv"));
  double summed = 0, summedPeak = 0;
  while (std::getline(summary, line)) {
    if (line.rfind("all,1,", 0) != 0) continue;
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    summed = std::stod(f[4]);
    summedPeak = std::stod(f[12]);
  }
  // The rooms' records hold single-precision loads: agree to their digits.
  EXPECT_NEAR(summed, heating, 1e-6 * heating);
  EXPECT_NEAR(summedPeak, peak, 1e-6 * peak);
  EXPECT_NE(Slurp(b.dir.path / "b" / "summary.txt")
                .find("Note: 32 room values were too wide"),
            std::string::npos);
}

// hamsim check tells what a run will write; hamsim run writes more than
// 2 GB only when told to, and refuses before it writes anything.
TEST(WholeResultsTest, CheckTellsTheOutputSizeAndLargeOutputsNeedAFlag) {
  Building b;
  const Ran small = Hamsim(b.dir.path, "check b.toml");
  EXPECT_NE(small.out.find("\noutputs of hamsim run: about 85 kB (result "
                           "file 11 kB, rooms' records 16 kB, elements' "
                           "records 59 kB)\n"),
            std::string::npos)
      << small.out;
  ASSERT_EQ(Hamsim(b.dir.path, "run b.toml --quiet").status, 0);
  const double written = static_cast<double>(
      fs::file_size(b.dir.path / "b" / "result.txt") +
      fs::file_size(b.dir.path / "b" / "rooms-hourly.csv") +
      fs::file_size(b.dir.path / "b" / "elements-hourly.csv"));
  EXPECT_NEAR(written, 85e3, 0.2 * written);

  b.Write(Changed(Changed(b.text, "days = 3", "days = 36000"),
                  "time_step_s = 3600", "time_step_s = 60"));
  const std::string said =
      "about 85.5 GB (result file 6.7 GB, rooms' records 16.6 GB, elements' "
      "records 62.2 GB)";
  EXPECT_NE(Hamsim(b.dir.path, "check b.toml").out.find(said),
            std::string::npos);
  fs::remove_all(b.dir.path / "b");
  const Ran refused = Hamsim(b.dir.path, "run b.toml --quiet");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "hamsim: the run would write " + said +
                                ", more than 2 GB; give --large-output to "
                                "write it, or run fewer days, rooms or "
                                "sub-steps\n");
  EXPECT_TRUE(!fs::exists(b.dir.path / "b") || fs::is_empty(b.dir.path / "b"));
}

// `hamsim report` makes the summaries and page again from a building file's
// output folder as from the building file itself.
TEST(WholeResultsTest, ReportTakesTheOutputFolderOfABuildingFilesRun) {
  Building b;
  ASSERT_EQ(Hamsim(b.dir.path, "run b.toml --quiet --output out").status, 0);
  const std::string summary = Slurp(b.dir.path / "out" / "summary.txt");
  fs::remove(b.dir.path / "out" / "summary.txt");
  const Ran again = Hamsim(b.dir.path, "report out");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(Slurp(b.dir.path / "out" / "summary.txt"), summary);

  fs::create_directory(b.dir.path / "empty");
  const Ran none = Hamsim(b.dir.path, "report empty");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors,
            "hamsim: empty: holds neither a case (t.dat) nor the results of a "
            "building file's run; give the building file: hamsim report "
            "NAME.toml\n");
}

// Without the moisture model the rooms' humidity is never computed: the
// outputs say so instead of showing the initial 70 %.
TEST(WholeResultsTest, HumidityIsNotComputedWithoutTheMoistureModel) {
  Building b;
  b.Write(Changed(b.text, "moisture_model = \"room air and elements\"",
                  "moisture_model = \"none\""));
  ASSERT_EQ(Hamsim(b.dir.path, "run b.toml --quiet").status, 0);
  const std::string rooms = Slurp(b.dir.path / "b" / "rooms-hourly.csv");
  const std::vector<std::string> rows = Lines(rooms);
  ASSERT_GT(rows.size(), 1u);
  // record,month,day,hour,step,room,room_name,air_temperature_C,
  // relative_humidity_pct: the ninth cell empty.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> cells;
    std::istringstream in(rows[i]);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    ASSERT_GT(cells.size(), 8u);
    EXPECT_EQ(cells[8], "") << rows[i];
  }
  const std::string csv = Slurp(b.dir.path / "b" / "summary.csv");
  EXPECT_NE(csv.find(",,,\n"), std::string::npos) << csv;  // RH columns
  EXPECT_EQ(csv.find(",70.00"), std::string::npos) << csv;
  EXPECT_NE(Slurp(b.dir.path / "b" / "summary.txt").find("not computed"),
            std::string::npos);
  const std::string page = Slurp(b.dir.path / "b" / "report.html");
  EXPECT_NE(page.find("not computed"), std::string::npos);
  EXPECT_EQ(page.find("humidity-duration"), std::string::npos);

  // With the model on, humidity is there.
  b.Write(b.text);
  ASSERT_EQ(Hamsim(b.dir.path, "run b.toml --quiet").status, 0);
  EXPECT_NE(Slurp(b.dir.path / "b" / "report.html").find("humidity-duration"),
            std::string::npos);
}

// The sun follows the run's year, the operating weekdays the weather file:
// a year whose 1 January is another weekday is worth a word.
TEST(WholeResultsTest, AYearThatIsNotTheWeathersIsWarnedOf) {
  Building b;
  EXPECT_EQ(Hamsim(b.dir.path, "check b.toml").errors, "");
  b.Write(Changed(b.text, "year = 2023", "year = 2024"));
  EXPECT_EQ(Hamsim(b.dir.path, "check b.toml").errors,
            "hamsim: WARNING: b.toml:5:8: run.year: 1 January 2024 is a "
            "Monday, the weather's first day a Sunday; the operating weekdays "
            "follow the weather, the sun the year: choose a year whose 1 "
            "January is a Sunday\n");
}

// A room whose name a spreadsheet would run as a formula: its name reaches
// the CSV files as text, as Python's csv module reads them.
TEST(WholeResultsTest, RoomNamesDoNotBecomeFormulasInTheCsvFiles) {
  Building b;
  const std::string name = "=cmd|' /C calc'!A0";
  std::string text = b.text;
  for (const std::string& from : {std::string("\"room_1\""),
                                  std::string("room_1")}) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + name.size() + 2)) {
      text.replace(at, from.size(), "\"" + name + "\"");
    }
  }
  b.Write(text);
  ASSERT_EQ(Hamsim(b.dir.path, "run b.toml --quiet").status, 0);
  const std::string script =
      "import csv,sys\n"
      "for f, col in (('summary.csv', 'room'), ('rooms-hourly.csv', 'room_name')):\n"
      "    rows = list(csv.DictReader(open('b/' + f, newline='')))\n"
      "    print(sorted(set(r[col] for r in rows))[0])\n";
  std::ofstream(b.dir.path / "read.py") << script;
  const Ran read = RunIn(b.dir.path, "python3 read.py");
  EXPECT_EQ(read.out, "'" + name + "\n'" + name + "\n") << read.errors;
}

}  // namespace
}  // namespace hamsim
