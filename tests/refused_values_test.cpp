// Whole runs with values that cannot be right: the program refuses them
// before anything is simulated, one line per fault on standard error, exit
// status 1, and the result file of an earlier run stays as it was. Values
// that are only suspicious give one WARNING line and the run goes on.
//
// Each case starts from the two-room building of
// tests/cases/two_rooms_heating and changes a few columns of its files.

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

// Columns first..last (1-based) of line `line` of `file` become `text`,
// right-aligned.
struct Edit {
  // Path of the edited file, relative to the case folder copy.
  const char* file;
  // 1-based line number; Apply takes lines.at(line - 1), so a line past the end throws instead of
  // editing.
  int line;
  int first;
  // Inclusive, 1-based column range: columns 1 to 10 give a width of 10.
  int last;
  // Right-aligned by padding with spaces on the left: "-0.2" in columns 1-10 becomes six spaces
  // then "-0.2". Text longer than the range fails the assertion.
  const char* text;
};

// A copy of two_rooms_heating beside its weather, with the result file of
// an earlier run in place.
struct SpoiltCase {
  // The case and its data folder sit side by side inside this directory.
  TempDir dir;
  // Initialised from dir, so it relies on dir being declared before it: members are initialised in
  // declaration order.
  fs::path work = dir.path / "case";
  // The result file as it was before the edits and any run, for comparison afterwards.
  std::string earlierResults;

  explicit SpoiltCase(const std::vector<Edit>& edits) {
    fs::copy(kCases / "two_rooms_heating", work, fs::copy_options::recursive);
    fs::copy(kCases / "data", dir.path / "data", fs::copy_options::recursive);
    // The expected result becomes the result file, so a refused run can be seen to leave it byte
    // for byte unchanged.
    fs::rename(work / "expected_result.txt", work / "result.txt");
    earlierResults = Slurp(work / "result.txt");
    // Edits apply in order, and each rereads the file, so several edits to one line, as in the
    // oversized window case, all take effect.
    for (const Edit& e : edits) Apply(e);
  }

  void Apply(const Edit& e) {
    std::vector<std::string> lines;
    std::istringstream in(Slurp(work / e.file));
    // getline drops each '\n', and a final newline adds no empty line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string& line = lines.at(static_cast<size_t>(e.line - 1));
    const size_t width = static_cast<size_t>(e.last - e.first + 1);
    // A line shorter than the last column is padded with spaces, so an edit can reach past the
    // line's end.
    if (line.size() < static_cast<size_t>(e.last)) line.resize(e.last, ' ');
    std::string text = e.text;
    // On failure ASSERT_LE returns from Apply early and the file is left unwritten.
    ASSERT_LE(text.size(), width) << e.text;
    line.replace(static_cast<size_t>(e.first - 1), width,
                 std::string(width - text.size(), ' ') + text);
    // Binary mode writes '\n' without translation, and every line, the last included, ends with
    // one.
    std::ofstream out(work / e.file, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << '\n';
  }

  Ran Hamsim(const std::string& arguments = "") const {
    // Qualified because the member Hamsim hides the namespace function of the same name inside the
    // class.
    return hamsim::Hamsim(work, arguments);
  }

  std::string Results() const { return Slurp(work / "result.txt"); }
};

struct Refused {
  const char* what;
  std::vector<Edit> edits;
  // Each case expects exactly this one line on standard error.
  const char* message;  // the one line on standard error, without "hamsim: "
};

// The shifted conductivity puts "0.17" right-aligned in 12 columns, at columns 9-12, so columns
// 1-10 read "0." and the message reports 0 W/(m K).
const Refused kRefused[] = {
    {"negative layer thickness",
     {{"wall.dat", 4, 1, 10, "-0.2"}},
     "wall.dat, line 4, columns 1-10 (thickness of layer 1 of construction "
     "1): -0.2 m; a layer's thickness must be above 0 and at most 10 m"},
    {"conductivity shifted two columns",
     {{"wall.dat", 25, 1, 12, "0.17"}},
     "wall.dat, line 25, columns 1-10 (conductivity of layer 1 of "
     "construction 3): 0 W/(m K); a solid, glass or air layer conducts: its "
     "conductivity must be above 0"},
    {"construction the wall file does not hold",
     {{"element.dat", 25, 17, 21, "7"}},
     "element.dat, line 25, columns 17-21 (construction of window 2): "
     "construction 7 has no layers in the wall file; give a construction "
     "the wall file fills, or 0 for none"},
    {"window larger than its wall",
     {{"element.dat", 24, 14, 21, "4."},
      {"element.dat", 24, 30, 37, "0."},
      {"element.dat", 24, 38, 45, "44."},
      {"element.dat", 24, 54, 61, "3."},
      {"element.dat", 24, 72, 83, "120."}},
     "element.dat, line 15, columns 18-61 (openings of exterior element 4): "
     "the openings add up to 120 m2, more than the element's own 10 m2"},
    {"room of volume 0",
     {{"element.dat", 3, 62, 71, "0."}},
     "element.dat, line 3, columns 62-71 (volume of room 2): 0 m3; a room's "
     "air volume must be above 0"},
    {"area far from the corners",
     {{"element.dat", 24, 72, 83, "3.0"}},
     "element.dat, line 24, columns 72-83 (area of window 2): 3 m2, while the "
     "corners give 2.4 m2 (2 m by 1.2 m); the two must agree within 5 % + "
     "0.01 m2"},
    {"negative airflow",
     {{"airflow.dat", 3, 33, 39, "-40.0"}},
     "airflow.dat, line 3, columns 33-39 (hourly airflow, hour 2): -40 m3/h "
     "is below 0; it must be 0 or more"},
    {"window listed on another face than its wall",
     {{"room.dat", 12, 11, 15, "3"}},
     "room.dat, line 12, columns 11-15 (face of entry 2 of room 2): window 2 "
     "is listed on face 3 (north) of room 2, its host exterior element 4 on "
     "face 1 (south); an opening lies on its host's face"},
    {"rooms overlapping",
     {{"element.dat", 3, 14, 21, "3."}},
     "element.dat, line 3, columns 14-61 (box of room 2): the box overlaps "
     "the box of room 1 in x 3 to 4 m, y 0 to 3 m, z 0 to 2.5 m; rooms may "
     "touch but not overlap (to 1 cm)"},
    {"air changing 133,333 times an hour",
     {{"airflow.dat", 5, 68, 74, "4.0e6"}},
     "airflow.dat, line 5, columns 68-74 (hourly airflow, hour 19): 4e+06 "
     "m3/h into room 1 of 30 m3 is 133333 air changes an hour; the air "
     "flowing into a room must be at most 10000 air changes an hour"},
    {"internal gain beyond 100 kW per m3",
     {{"schedule.dat", 9, 52, 57, "3.1e6"}},
     "schedule.dat, line 9, columns 52-57 (internal heat gain, hour 7): "
     "3.1e+06 W in room 1 of 30 m3 is 103333 W per m3; a room's internal "
     "gains must lie within -100000 to 100000 W per m3 of its volume (3e+06 "
     "W either way here)"},
    {"moisture generation beyond 20 kg/h per m3",
     {{"schedule.dat", 19, 154, 159, "1.0e6"}},
     "schedule.dat, line 19, columns 154-159 (moisture generation, hour 24): "
     "1e+06 g/h in room 2 of 30 m3 is 33333.3 g/h per m3; a room's moisture "
     "generation must lie within -20000 to 20000 g/h per m3 of its volume "
     "(600000 g/h either way here)"},
    {"latitude beyond the pole",
     {{"t.dat", 19, 21, 30, "95.0"}},
     "t.dat, line 19, columns 21-30 (Latitude): a latitude must be -90 to 90 "
     "degrees, found 95"},
};

TEST(RefusedValuesTest, EachFaultIsOneLineAndTheEarlierResultsStay) {
  for (const Refused& r : kRefused) {
    // A fresh copy for each case, so edits never carry over from one case to the next.
    SpoiltCase c(r.edits);
    // Both the plain run and "check" must refuse with the same single line, exit status 1 and
    // nothing on standard output.
    for (const char* arguments : {"", "check"}) {
      const Ran ran = c.Hamsim(arguments);
      EXPECT_EQ(ran.status, 1) << r.what;
      EXPECT_EQ(ran.errors, std::string("hamsim: ") + r.message + "\n")
          << r.what << " (" << arguments << ")";
      EXPECT_EQ(ran.out, "") << r.what;
    }
    // Checked after both runs, so neither of them may touch the result file.
    EXPECT_EQ(c.Results(), c.earlierResults) << r.what;
  }
}

// Two faults are in wall.dat and one in element.dat. Only wall.dat's two lines are expected, since
// the fault in the later file is never reported.
TEST(RefusedValuesTest, AllFaultsOfTheFirstSpoiltFileAndNothingAfterIt) {
  SpoiltCase c({{"wall.dat", 4, 1, 10, "-0.2"},
                {"wall.dat", 25, 1, 12, "0.17"},
                {"element.dat", 3, 62, 71, "0."}});
  const Ran ran = c.Hamsim();
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors,
            "hamsim: wall.dat, line 4, columns 1-10 (thickness of layer 1 of "
            "construction 1): -0.2 m; a layer's thickness must be above 0 and "
            "at most 10 m\n"
            "hamsim: wall.dat, line 25, columns 1-10 (conductivity of layer 1 "
            "of construction 3): 0 W/(m K); a solid, glass or air layer "
            "conducts: its conductivity must be above 0\n");
  EXPECT_EQ(c.Results(), c.earlierResults);
}

TEST(RefusedValuesTest, TwentyFaultLinesThenHowManyMore) {
  std::vector<Edit> edits;
  for (int hour = 1; hour <= 12; ++hour) {
    // Hour h starts at column 26 + 7(h - 1), 7 columns wide: hour 1 is columns 26-32 and hour 12
    // is columns 103-109.
    const int first = 26 + 7 * (hour - 1);
    edits.push_back({"airflow.dat", 3, first, first + 6, "-1.0"});
    edits.push_back({"airflow.dat", 5, first, first + 6, "-1.0"});
  }
  edits.push_back({"airflow.dat", 8, 26, 32, "-1.0"});  // record 2, hour 1
  SpoiltCase c(edits);
  const Ran ran = c.Hamsim();
  EXPECT_EQ(ran.status, 1);
  std::vector<std::string> lines;
  std::istringstream in(ran.errors);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The twenty fault lines plus one line giving the count of the rest.
  ASSERT_EQ(lines.size(), 21u) << ran.errors;
  EXPECT_EQ(lines[0],
            "hamsim: airflow.dat, line 3, columns 26-32 (hourly airflow, hour "
            "1): -1 m3/h is below 0; it must be 0 or more");
  // 25 faults minus the 20 shown leaves the 5 reported here.
  EXPECT_EQ(lines[20],
            "hamsim: airflow.dat: 5 more values out of their range, not shown");
  EXPECT_EQ(c.Results(), c.earlierResults);
}

// 1600 m3/h into 30 m3 is 53.33 air changes an hour, above the warning level of 50 but far below
// the refusal limit of 10000.
TEST(RefusedValuesTest, ASuspiciousValueWarnsAndTheRunGoesOn) {
  // 1600 m3/h into room 1 (30 m3) in hour 19: 53 air changes an hour.
  SpoiltCase c({{"airflow.dat", 5, 68, 74, "1600.0"}});
  const Ran ran = c.Hamsim();
  // Exit status 0: a warning alone does not stop the run.
  EXPECT_EQ(ran.status, 0) << ran.errors;
  EXPECT_EQ(ran.errors,
            "hamsim: WARNING: airflow.dat, line 5, columns 68-74 (hourly "
            "airflow, hour 19): 1600 m3/h into room 1 of 30 m3 is 53.3333 air "
            "changes an hour, above 50; check the rates and the room's "
            "volume\n");
  const std::string results = c.Results();
  // The run went ahead and rewrote the result file with the new airflow.
  EXPECT_NE(results, c.earlierResults);
  // The new file keeps the earlier file's number of lines, so only values changed, not the layout.
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'),
            std::count(c.earlierResults.begin(), c.earlierResults.end(), '\n'));
}

}  // namespace
}  // namespace hamsim
