// A run kept in memory: every record of the output period reaches the
// caller's sink, nothing is written, and the summaries are those that the
// same run writes with its files, to the last digit.

#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "case_files.h"
#include "common/test_files.h"
#include "report/report.h"
#include "run/memory_run.h"
#include "run/program.h"
#include "run/room_records.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

struct Taken {
  int warmUpDays = 0;
  long records = 0;
  long lastIndex = -1;
  bool inOrder = true;
};

void Take(void* context, const Simulation& sim, long index) {
  Taken& taken = *static_cast<Taken*>(context);
  taken.inOrder = taken.inOrder && index == taken.lastIndex + 1 &&
                  sim.clock.day > taken.warmUpDays;
  taken.lastIndex = index;
  ++taken.records;
}

// The example house for a few days, as text whose weather is found from
// any folder.
std::string ShortHouse() {
  std::string text = Slurp(fs::path(HAMSIM_SOURCE_DIR) / "examples" / "house.toml");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("days = 379", "days = 6");
  replace("warm_up_days = 14", "warm_up_days = 2");
  replace("\"weather/tokyo.dat\"",
          "\"" + (fs::path(HAMSIM_SOURCE_DIR) / "examples" / "weather" / "tokyo.dat").string() +
              "\"");
  return text;
}

TEST(MemoryRunTest, RecordsAndSummariesOfTheFilesWithoutWritingAny) {
  TempDir dir;
  fs::copy(kCases / "two_rooms_setup", dir.path / "case", fs::copy_options::recursive);
  fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
  dir.Write("house.toml", ShortHouse());
  const struct {
    const char* name;
    bool (*start)(StartedRun&, const fs::path&, std::ostream&, std::string*);
  } cases[] = {
      {"case folder",
       [](StartedRun& s, const fs::path& d, std::ostream& out, std::string* err) {
         return StartCaseRun(s, (d / "case").string(), out, out, err);
       }},
      {"building file's text",
       [](StartedRun& s, const fs::path& d, std::ostream& out, std::string* err) {
         return StartBuildingTextRun(s, Slurp(d / "house.toml"), "house.toml", "",
                                     (d / "house").string(), out, out, err);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = fs::recursive_directory_iterator(dir.path);
    const long filesBefore = std::distance(fs::begin(before), fs::end(before));
    std::ostringstream console;
    std::string err;
    auto memory = std::make_unique<StartedRun>();
    ASSERT_TRUE(c.start(*memory, dir.path, console, &err)) << err << console.str();
    KeptRecords kept;
    Taken taken;
    taken.warmUpDays = memory->run.WarmUpDays;
    KeepRecords(*memory, kept, {Take, &taken});
    ASSERT_TRUE(RunInMemory(*memory, console, &err)) << err << console.str();
    EXPECT_EQ(taken.records, OutputRecordCount(memory->run));
    EXPECT_GT(taken.records, 0);
    EXPECT_TRUE(taken.inOrder);
    const auto after = fs::recursive_directory_iterator(dir.path);
    EXPECT_EQ(std::distance(fs::begin(after), fs::end(after)), filesBefore);

    auto files = std::make_unique<StartedRun>();
    ASSERT_TRUE(c.start(*files, dir.path, console, &err)) << err;
    RunOptions options;
    options.progress.style = Progress::kNone;
    options.writeReports = true;
    const std::string folder = fs::path(files->run.ResultFile).parent_path().string();
    ASSERT_EQ(RunIntoFolder(*files, folder, console, console, options), 0)
        << console.str();
    std::ostringstream csv, text;
    const RunSummary summary = SummaryOfKept(*memory, kept);
    WriteSummaryCsv(summary, csv);
    WriteSummaryText(summary, text);
    EXPECT_EQ(csv.str(), Slurp(BesideResults(files->run, kSummaryCsvFile)));
    // The surfaces' moisture section closes summary.txt; a run kept in
    // memory keeps the rooms' figures only.
    const std::string written = Slurp(BesideResults(files->run, kSummaryTextFile));
    const std::size_t surfaces =
        written.find("\n\nMoisture safety of the room-side surfaces");
    ASSERT_NE(surfaces, std::string::npos);
    EXPECT_EQ(text.str(), written.substr(0, surfaces + 1));
  }
}

// What the rooms of a day-typed building get at noon of each day.
struct Noons {
  std::set<std::pair<int, int>> holidays;  // (month, day)
  int gainDays = 0;       // room a has its gain
  int workingDays = 0;    // weekdays of the weather's calendar, not holidays
  int holidaysAsSundays = 0;  // holidays with room a as on a Sunday
  int laterWorkingDays = 0;  // from the second day on
  int conditionedWorkingDays = 0;
  int conditionedOtherDays = 0;
  int winterGainDays = 0, summerGainDays = 0, otherGainDays = 0;  // room b
  int firstSummerMonth = 0, firstSummerDay = 0;
};

void TakeNoon(void* context, const Simulation& sim, long) {
  Noons& n = *static_cast<Noons*>(context);
  const Clock& c = sim.clock;
  if (c.hour != 12 || c.subStep != 1) return;
  const RoomRecord& a = sim.roomRecord[1];
  const RoomRecord& b = sim.roomRecord[2];
  const double gainA = a.internalGain + a.radiantGain;
  const double gainB = b.internalGain + b.radiantGain;
  const bool holiday = n.holidays.count({c.recordMonth, c.recordDay}) > 0;
  const bool working =
      !holiday && c.recordWeekday >= 2 && c.recordWeekday <= 6;  // Mon-Fri
  n.gainDays += gainA > 50 ? 1 : 0;
  n.workingDays += working ? 1 : 0;
  n.holidaysAsSundays += holiday && gainA == 0 && !a.conditioned ? 1 : 0;
  // Rooms are conditioned from the second day on.
  if (c.day >= 2) {
    n.laterWorkingDays += working ? 1 : 0;
    (working ? n.conditionedWorkingDays : n.conditionedOtherDays) +=
        a.conditioned ? 1 : 0;
  }
  if (std::abs(gainB - 10) < 1e-3 && c.recordMonth <= 5) {
    ++n.winterGainDays;
  } else if (std::abs(gainB - 20) < 1e-3 && c.recordMonth >= 6) {
    if (n.summerGainDays++ == 0) {
      n.firstSummerMonth = c.recordMonth;
      n.firstSummerDay = c.recordDay;
    }
  } else {
    ++n.otherGainDays;
  }
}

// A year of two rooms on the weather's own calendar: room a has its gain on
// Monday to Friday only, and the calendar operates on those days only; the
// holidays take a Sunday's gain and operation; room b's gain changes with
// the month blocks, on the first of June.
TEST(MemoryRunTest, DayTypesFollowTheWeatherCalendarAndTheHolidays) {
  const std::string weather =
      (fs::path(HAMSIM_SOURCE_DIR) / "examples" / "weather" / "tokyo.dat").string();
  const std::string text =
      "[run]\nyear = 2023\nstart_month = 1\nstart_day = 1\ndays = 365\n"
      "time_step_s = 3600\n"
      "[site]\nlatitude_deg = 36\nlongitude_deg = 140\ntime_zone_h = 9\n"
      "[weather]\nfile = \"" + weather + "\"\n"
      "[materials.board]\nconductivity_W_per_mK = 0.2\n"
      "density_kg_per_m3 = 700\nspecific_heat_J_per_kgK = 1100\n"
      "[constructions.wall]\n"
      "side_1 = { solar_absorptance = 0.5, emissivity = 0.9 }\n"
      "side_2 = { solar_absorptance = 0.5, emissivity = 0.9 }\n"
      "layers = [{ material = \"board\", thickness_m = 0.05 }]\n"
      "[rooms.a]\ncorners_m = [[0, 0, 0], [4, 3, 2.5]]\n"
      "[rooms.a.schedule]\n"
      "conditioned = 1\n"
      "heating_setpoint_C = 20\ncooling_setpoint_C = 26\n"
      "internal_gain_W = { weekday = 100, saturday = 0 }\n"
      "[rooms.b]\ncorners_m = [[4, 0, 0], [8, 3, 2.5]]\n"
      "[rooms.b.schedule]\n"
      "internal_gain_W = [{ months = [1, 2, 3, 4, 5], weekday = 10 },\n"
      "  { months = [6, 7, 8, 9, 10, 11, 12], weekday = 20 }]\n"
      "[elements.south_a]\ntype = \"exterior wall\"\nconstruction = \"wall\"\n"
      "rooms = { a = \"south\" }\ncorners_m = [[0, 0, 0], [4, 0, 2.5]]\n"
      "[elements.south_b]\ntype = \"exterior wall\"\nconstruction = \"wall\"\n"
      "rooms = { b = \"south\" }\ncorners_m = [[4, 0, 0], [8, 0, 2.5]]\n"
      "[elements.partition]\ntype = \"interior wall\"\nconstruction = \"wall\"\n"
      "rooms = { a = \"east\", b = \"west\" }\n"
      "corners_m = [[4, 0, 0], [4, 3, 2.5]]\n"
      "[calendar]\nmonths = [\"heating and cooling\", \"heating and cooling\", "
      "\"heating and cooling\", \"heating and cooling\", \"heating and "
      "cooling\", \"heating and cooling\", \"heating and cooling\", \"heating "
      "and cooling\", \"heating and cooling\", \"heating and cooling\", "
      "\"heating and cooling\", \"heating and cooling\"]\n"
      "operating_weekdays = [\"Monday\", \"Tuesday\", \"Wednesday\", "
      "\"Thursday\", \"Friday\"]\n"
      "holidays = [\"01-02\", \"05-03\", \"05-04\", \"12-25\"]\n";
  TempDir dir;
  std::ostringstream console;
  std::string err;
  auto s = std::make_unique<StartedRun>();
  ASSERT_TRUE(StartBuildingTextRun(*s, text, "year.toml", "",
                                   (dir.path / "year").string(), console,
                                   console, &err))
      << err << console.str();
  Noons noons;
  noons.holidays = {{1, 2}, {5, 3}, {5, 4}, {12, 25}};
  KeptRecords kept;
  KeepRecords(*s, kept, {TakeNoon, &noons});
  ASSERT_TRUE(RunInMemory(*s, console, &err)) << err << console.str();
  // The weather's year has 52 weeks and a day, five days of each week
  // worked but for the holidays among them.
  EXPECT_GE(noons.workingDays, 250);
  EXPECT_EQ(noons.gainDays, noons.workingDays);
  EXPECT_EQ(noons.holidaysAsSundays, 4);
  EXPECT_EQ(noons.conditionedWorkingDays, noons.laterWorkingDays);
  EXPECT_EQ(noons.conditionedOtherDays, 0);
  EXPECT_EQ(noons.winterGainDays, 31 + 28 + 31 + 30 + 31);
  EXPECT_EQ(noons.summerGainDays, 365 - (31 + 28 + 31 + 30 + 31));
  EXPECT_EQ(noons.otherGainDays, 0);
  EXPECT_EQ(noons.firstSummerMonth, 6);
  EXPECT_EQ(noons.firstSummerDay, 1);
}

}  // namespace
}  // namespace hamsim
