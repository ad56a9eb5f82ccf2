// A run kept in memory: every record of the output period reaches the
// caller's sink, nothing is written, and the summaries are those that the
// same run writes with its files, to the last digit.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "case_files.h"
#include "common/test_files.h"
#include "report/report.h"
#include "run/memory_run.h"
#include "run/program.h"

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

}  // namespace
}  // namespace hamsim
