// Runs that stop part-way: whatever stops them, the program exits with
// status 1, says why in one line, leaves the result file of an earlier run
// as it was, and keeps every record written before the stop (and nothing
// after it, no summaries) in result.txt.partial.
//
// Each case starts from the two-room building of tests/cases/two_rooms_setup
// (from 20 July, 3 days, one sub-step an hour) and spoils one thing.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "case_files.h"
#include "common/test_files.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

// Days the weather file is read before 20 July, the run's start.
constexpr int kDaysBeforeStart = 200;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

struct Outcome {
  int status = -1;
  std::string console;  // standard output
  std::string errors;
  std::vector<std::string> records;  // the lines of result.txt.partial
  std::string earlier;               // result.txt after the run
};

// What an earlier run left as the result file.
constexpr const char* kEarlierResult = "the result of an earlier run\n";

// Copies the two-room case and its weather into a scratch directory, lets
// `spoil` change the copy, runs the program there.
Outcome RunSpoilt(const std::function<void(const fs::path& work,
                                           const fs::path& weather)>& spoil) {
  TempDir dir;
  const fs::path work = dir.path / "case";
  fs::copy(kCases / "two_rooms_setup", work, fs::copy_options::recursive);
  fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
  spoil(work, dir.path / "data" / "weather.dat");
  std::ofstream(work / "result.txt", std::ios::binary) << kEarlierResult;

  const std::string command = "cd '" + work.string() + "' && '" +
                              HAMSIM_BINARY + "' > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  Outcome out;
  EXPECT_TRUE(WIFEXITED(raw)) << "the program did not exit normally";
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  out.console = Slurp(work / "stdout.txt");
  out.errors = Slurp(work / "stderr.txt");
  out.records = Lines(Slurp(work / "result.txt.partial"));
  out.earlier = Slurp(work / "result.txt");
  return out;
}

// The first `days` days of the weather file, then `rest`.
void CutWeather(const fs::path& weather, int days, const std::string& rest) {
  const std::vector<std::string> lines = Lines(Slurp(weather));
  std::ofstream(weather, std::ios::binary | std::ios::trunc)
      << Join(lines, static_cast<size_t>(days) * 7) << rest;
}

// The record of 21 July, hour 24, is the last of the second day.
void ExpectTwoWholeDays(const Outcome& out) {
  ASSERT_EQ(out.records.size(), 48u) << out.errors;
  EXPECT_EQ(out.records.front().substr(0, 9), "  7 20  1");
  EXPECT_EQ(out.records.back().substr(0, 9), "  7 21 24");
  for (const std::string& record : out.records) {
    EXPECT_EQ(record.size(), out.records.front().size());
  }
}

// The line ends by saying what the run kept.
void ExpectOneLine(const Outcome& out, const std::string& expected,
                   bool keptRecords = true) {
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors,
            "hamsim: " + expected +
                "; the results of an earlier run are as they were" +
                (keptRecords ? "; this run's records up to the stop are in "
                               "result.txt.partial"
                             : "") +
                "\n");
  EXPECT_EQ(out.earlier, kEarlierResult);
}

TEST(StoppedRunTest, WeatherEndingInTheRunKeepsTheDaysBefore) {
  const Outcome out = RunSpoilt([](const fs::path&, const fs::path& weather) {
    CutWeather(weather, kDaysBeforeStart + 2, "");
  });
  ExpectOneLine(out,
                "../data/weather.dat: the file ends after line 1414; still "
                "required: a complete day of 7 lines (the file must hold 365 "
                "days)");
  ExpectTwoWholeDays(out);
}

TEST(StoppedRunTest, BadWeatherFieldInTheRunKeepsTheDaysBefore) {
  const Outcome out = RunSpoilt([](const fs::path&, const fs::path& weather) {
    const std::vector<std::string> lines = Lines(Slurp(weather));
    const size_t day3 = static_cast<size_t>(kDaysBeforeStart + 2) * 7;
    std::string humidity = lines[day3 + 1];
    humidity.replace(12, 3, " 3x");  // hour 5
    CutWeather(weather, kDaysBeforeStart + 2,
               lines[day3] + "\n" + humidity + "\n");
  });
  ExpectOneLine(out,
                "../data/weather.dat, line 1416, columns 13-15 (humidity "
                "ratio, hour 5): not an integer: \" 3x\"");
  ExpectTwoWholeDays(out);
}

TEST(StoppedRunTest, InputErrorsStopBeforeTheFirstRecord) {
  // A duplicate room entry stops after the room file, before the result
  // file is made.
  const Outcome out = RunSpoilt([](const fs::path& work, const fs::path&) {
    fs::copy_file(kCases / "room_duplicate" / "room.dat", work / "room.dat",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kCases / "room_duplicate" / "element.dat",
                  work / "element.dat", fs::copy_options::overwrite_existing);
  });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, "");
  EXPECT_TRUE(out.records.empty());
  EXPECT_EQ(out.earlier, kEarlierResult);
}

// A heat capacity beyond single precision leaves the room's temperatures
// without a finite solution on the first step: the console keeps its line,
// and standard error says where and what to look at.
TEST(StoppedRunTest, ASolutionWithoutFiniteValuesExplainsItself) {
  const Outcome out = RunSpoilt([](const fs::path& work, const fs::path&) {
    std::vector<std::string> lines = Lines(Slurp(work / "wall.dat"));
    lines[5].replace(0, 10, "    3.0e38");  // density of layer 1
    std::ofstream(work / "wall.dat", std::ios::binary | std::ios::trunc)
        << Join(lines, lines.size());
  });
  const std::vector<std::string> console = Lines(out.console);
  ASSERT_EQ(console.size(), 2u) << out.console;
  EXPECT_EQ(console[1],
            " no finite temperature in room 1 on 7/20 at hour 1: the run stops");
  ExpectOneLine(out,
                "no finite temperature in room 1 on 7/20 at hour 1, at every "
                "node: look at the internal gains of the room and of the rooms "
                "beside it, the airflows into it, its volume and contents heat "
                "capacity, and the constructions of its elements");
  EXPECT_TRUE(out.records.empty());
}

TEST(StoppedRunTest, AResultFileThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const Outcome out = RunSpoilt([](const fs::path& work, const fs::path&) {
    std::vector<std::string> lines = Lines(Slurp(work / "t.dat"));
    lines[2] = lines[2].substr(0, 20) + "/dev/full";
    std::ofstream(work / "t.dat", std::ios::binary | std::ios::trunc)
        << Join(lines, lines.size());
  });
  // A device is written as it is: there is no partial file.
  ExpectOneLine(out, "/dev/full: writing the result file failed", false);
}

}  // namespace
}  // namespace hamsim
