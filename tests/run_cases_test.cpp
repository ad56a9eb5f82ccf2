// Whole runs of the program: every folder under tests/cases that holds a
// "t.dat" is copied to a scratch directory together with tests/cases/data
// and run there. Beside its input files a case folder may hold
//   expected_console.txt  the exact standard output
//   expected_errors.txt   text that standard error must contain
//   expected_result.txt   the exact result file
//   expected_result_dense.txt  the exact result file of a second run,
//                         `hamsim run --quiet --no-report --solver dense`
//   expected_status       the exit status (0 when absent)

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_files.h"
#include "common/test_files.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases)) {
    if (fs::exists(entry.path() / "t.dat")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RunCaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RunCaseTest, MatchesExpectedOutput) {
  const fs::path source = kCases / GetParam();
  TempDir dir;
  const fs::path work = dir.path / GetParam();
  fs::copy(source, work, fs::copy_options::recursive);
  fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);

  const std::string command = "cd '" + work.string() + "' && '" +
                              HAMSIM_BINARY + "' > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "the program did not exit normally";
  const int status = WEXITSTATUS(raw);

  int expectedStatus = 0;
  if (fs::exists(source / "expected_status")) {
    std::istringstream(Slurp(source / "expected_status")) >> expectedStatus;
  }
  const std::string errors = Slurp(work / "stderr.txt");
  EXPECT_EQ(status, expectedStatus) << errors;
  if (fs::exists(source / "expected_console.txt")) {
    EXPECT_EQ(Slurp(work / "stdout.txt"),
              Slurp(source / "expected_console.txt"));
  }
  if (fs::exists(source / "expected_errors.txt")) {
    std::string expected = Slurp(source / "expected_errors.txt");
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_NE(errors.find(expected), std::string::npos) << errors;
  } else {
    EXPECT_EQ(errors, "");
  }
  if (fs::exists(source / "expected_result.txt")) {
    // A run that stops keeps its records under the partial name.
    const fs::path written =
        work / (status == 0 ? "result.txt" : "result.txt.partial");
    EXPECT_EQ(Slurp(written), Slurp(source / "expected_result.txt"));
    if (status != 0) {
      EXPECT_FALSE(fs::exists(work / "result.txt"));
    }
  }
  if (fs::exists(source / "expected_result_dense.txt")) {
    // The dense reference solver, in a fresh copy of the case.
    const fs::path dense = dir.path / (GetParam() + "-dense");
    fs::copy(source, dense, fs::copy_options::recursive);
    const std::string again =
        "cd '" + dense.string() + "' && '" + HAMSIM_BINARY +
        "' run --quiet --no-report --solver dense > /dev/null 2>&1";
    const int rawDense = std::system(again.c_str());
    ASSERT_TRUE(WIFEXITED(rawDense) && WEXITSTATUS(rawDense) == expectedStatus);
    EXPECT_EQ(Slurp(dense / "result.txt"),
              Slurp(source / "expected_result_dense.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCaseTest, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace hamsim
