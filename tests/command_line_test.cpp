// The command line: help and errors that run nothing, `run CASE` that runs
// exactly what a run without arguments in CASE runs, `check` that writes
// nothing, and a result file that survives a run stopped by its input.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_files.h"
#include "common/test_files.h"
#include "run/time_loop.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

// A copy of a whole-run case and its weather; the run works in `work`.
struct CaseCopy {
  TempDir dir;
  fs::path work;
  explicit CaseCopy(const std::string& name) : work(dir.path / "case") {
    fs::copy(kCases / name, work, fs::copy_options::recursive);
    fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
    for (const char* expected : {"expected_console.txt", "expected_result.txt",
                                 "expected_errors.txt", "expected_status"}) {
      fs::remove(work / expected);
    }
  }
  // The names of the files in the case folder, as one sorted list.
  std::string Listing() const {
    std::string names;
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(work)) {
      all.push_back(entry.path().filename().string());
    }
    std::sort(all.begin(), all.end());
    for (const auto& n : all) names += n + "\n";
    return names;
  }
};

TEST(CommandLineTest, HelpVersionAndMistakesRunNothing) {
  CaseCopy c("two_rooms_heating");
  const std::string before = c.Listing();
  const struct {
    const char* arguments;
    int status;
    const char* shown;  // in standard output, or standard error for status 2
  } cases[] = {
      {"--help", 0, "Usage: hamsim"},
      {"-h", 0, "Usage: hamsim"},
      {"help", 0, "Subcommands:"},
      {"run --help", 0, "Usage: hamsim run"},
      {"check --help", 0, "Usage: hamsim check"},
      {"--version", 0, "hamsim "},
      {"--bogus", 2, "--bogus"},
      {"frobnicate", 2, "frobnicate"},
      {"run --console latin1", 2, "latin1"},
  };
  for (const auto& t : cases) {
    const Ran ran = Hamsim(c.work, t.arguments);
    EXPECT_EQ(ran.status, t.status) << t.arguments;
    const std::string& shown = t.status == 2 ? ran.errors : ran.out;
    EXPECT_NE(shown.find(t.shown), std::string::npos) << t.arguments << "\n" << shown;
    if (t.status == 2) {
      // One line, naming the mistake, pointing at the help.
      EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1)
          << ran.errors;
      EXPECT_NE(ran.errors.find("--help"), std::string::npos) << ran.errors;
    }
    EXPECT_EQ(c.Listing(), before) << t.arguments << ": something was written";
  }
}

// `hamsim run CASE --console sjis` from elsewhere is the run without
// arguments inside CASE, byte for byte: console and result file.
TEST(CommandLineTest, RunInAFolderIsTheRunWithoutArguments) {
  CaseCopy plain("two_rooms_heating");
  CaseCopy named("two_rooms_heating");
  const Ran a = Hamsim(plain.work, "");
  const Ran b = Hamsim(named.dir.path / "data", "run ../case --console sjis");
  ASSERT_EQ(a.status, 0) << a.errors;
  ASSERT_EQ(b.status, 0) << b.errors;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(Slurp(plain.work / "result.txt"), Slurp(named.work / "result.txt"));
  // The run without arguments says nothing more than it always did; `run`
  // closes with where the results are.
  EXPECT_EQ(a.errors, "");
  EXPECT_NE(b.errors.find("results in "), std::string::npos) << b.errors;
  EXPECT_NE(b.errors.find("result.txt"), std::string::npos) << b.errors;
  // Beside the results, `run` leaves the report of what it read.
  EXPECT_FALSE(fs::exists(plain.work / "input-report.txt"));
  EXPECT_NE(Slurp(named.work / "input-report.txt").find("construction 1: U "),
            std::string::npos);
}

// `hamsim run` speaks UTF-8 unless told to write the Shift-JIS bytes of the
// run without arguments.
TEST(CommandLineTest, QuietAndUtf8ChangeOnlyTheProgressLines) {
  CaseCopy c("two_rooms_heating");
  const Ran sjis = Hamsim(c.work, "run --console sjis");
  const Ran utf8 = Hamsim(c.work, "run");
  EXPECT_EQ(Hamsim(c.work, "run --console shift-jis").out, sjis.out);
  EXPECT_EQ(Hamsim(c.work, "run --console utf8").out, utf8.out);
  const Ran quiet = Hamsim(c.work, "run --quiet");
  ASSERT_EQ(sjis.status, 0);
  EXPECT_NE(sjis.out.find("\x8C\x8E"), std::string::npos);
  EXPECT_NE(utf8.out.find("\xE6\x9C\x88"), std::string::npos);
  EXPECT_EQ(std::count(sjis.out.begin(), sjis.out.end(), '\n'),
            std::count(utf8.out.begin(), utf8.out.end(), '\n'));
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.errors, "");
}

TEST(CommandLineTest, CheckWritesNothingAndTellsSoundFromUnsound) {
  CaseCopy good("two_rooms_heating");
  const std::string before = good.Listing();
  const Ran ok = Hamsim(good.work, "check");
  EXPECT_EQ(ok.status, 0) << ok.errors;
  EXPECT_EQ(good.Listing(), before);

  CaseCopy bad("room_duplicate");
  const std::string badBefore = bad.Listing();
  const Ran refused = Hamsim(bad.work, "check");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Error message No.122"), std::string::npos)
      << refused.out;
  EXPECT_EQ(bad.Listing(), badBefore);
}

// A run stopped by its input leaves the result of an earlier run as it was.
TEST(CommandLineTest, AnInputErrorKeepsTheEarlierResultFile) {
  CaseCopy c("two_rooms_heating");
  ASSERT_EQ(Hamsim(c.work, "").status, 0);
  const std::string earlier = Slurp(c.work / "result.txt");
  ASSERT_FALSE(earlier.empty());
  std::ofstream(c.work / "room.dat", std::ios::trunc) << "not a room file\n";
  for (const char* arguments : {"", "run"}) {
    EXPECT_EQ(Hamsim(c.work, arguments).status, 1) << arguments;
    EXPECT_EQ(Slurp(c.work / "result.txt"), earlier) << arguments;
  }
}

TEST(CommandLineTest, TerminalProgressLineTellsShareDateAndTimes) {
  EXPECT_EQ(TerminalProgressLine(100, 400, 3, 9, 30.0),
            " 25%  day 100 of 400  (03-09)  elapsed 0:30  remaining 1:30");
  EXPECT_EQ(TerminalProgressLine(0, 365, 1, 1, 0.0),
            "  0%  day 0 of 365  (01-01)  elapsed 0:00  remaining 0:00");
  EXPECT_EQ(TerminalProgressLine(365, 365, 12, 31, 61.4),
            "100%  day 365 of 365  (12-31)  elapsed 1:01  remaining 0:00");
}

}  // namespace
}  // namespace hamsim
