/*
 * Exercises the run's start-up in its three steps: `ReadControlFile` on a generated 36-line
 * control file, `OpenInputFiles` with `CreateResultFile`, and `DeriveRunValues` on hand-built
 * `RunParameters`. `ControlText` builds a complete, accepted control file from a default map, and
 * each test overrides only the lines it examines. `Load` writes that text as "t.dat" in a
 * temporary directory and reads it back. Refusals are checked against the exact one-line message,
 * which names "t.dat", the line, the columns and the field.
 */
#include "input/control_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "common/test_files.h"

namespace hamsim {
namespace {

// A 36-line control file; `values` replaces the text from column 21 on.
std::string ControlText(const std::map<int, std::string>& values = {}) {
  std::map<int, std::string> v = {
      {3, "result.txt"},   {4, "weather.dat"},  {5, "wall.dat"},
      {6, "element.dat"},  {7, "room.dat"},     {8, "airflow.dat"},
      {9, "schedule.dat"}, {11, "      2024"},  {12, "         3"},
      {13, "         1"},  {14, "        10"},  {15, "         2"},
      {17, "         1"},  {19, "  35.68   "},  {20, " 139.77   "},
      {21, "     15.  "},  {22, "    0.8   "},  {23, "    0.9   "},
      {25, "  9000"},      {27, "          "},  {28, "          "},
      {29, "          "},  {30, "          "},
      {32, "   1   1  30   4   5   6   7   8   9  10"},
      {33, "   0   0   0   0   0   0   0   0   0   0"},
      {34, "   0   0   0   0   0   0   0   0   0   0"},
      {36, "   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15"},
  };
  // An override replaces the whole value text of its line. An empty override still counts as
  // present, so the line keeps its 20-column label and has blank fields.
  for (const auto& [line, text] : values) v[line] = text;
  std::string out;
  for (int line = 1; line <= 36; ++line) {
    std::string label = "line " + std::to_string(line);
    label.resize(20, ' ');
    out += v.count(line) ? label + v[line] : "free text " + label;
    out += '\n';
  }
  return out;
}

struct Loaded {
  bool ok;
  RunParameters run;
  std::string err;
};

Loaded Load(const std::string& text) {
  TempDir dir;
  Loaded l;
  // The file exists only while `dir` lives, so it is read inside this call. The returned `Loaded`
  // holds copies of the values read and the error text.
  l.ok = ReadControlFile(dir.Write("t.dat", text), l.run, &l.err);
  return l;
}

TEST(ControlFileTest, ReadsNamesAndValues) {
  Loaded l = Load(ControlText());
  ASSERT_TRUE(l.ok) << l.err;
  EXPECT_EQ(l.run.ResultFile, "result.txt");
  EXPECT_EQ(l.run.ScheduleFile, "schedule.dat");
  EXPECT_EQ(l.run.Year, 2024);
  EXPECT_EQ(l.run.StartMonth, 3);
  EXPECT_EQ(l.run.RunDays, 10);
  EXPECT_EQ(l.run.WarmUpDays, 2);
  EXPECT_EQ(l.run.MoistureMode, 1);
  EXPECT_FLOAT_EQ(l.run.Latitude, 35.68f);
  EXPECT_FLOAT_EQ(l.run.BuildingAxisAzimuth, 15.0f);
  EXPECT_FLOAT_EQ(l.run.TimeStep, 900.0f);  // one implied decimal
  EXPECT_EQ(l.run.InsideConvectiveCoefficient, 0.0f);
  EXPECT_EQ(l.run.OutsideLongWaveModel, 1);
  EXPECT_EQ(l.run.SkyModel, 1);
  EXPECT_EQ(l.run.RadiantGainPercent, 30);
}

// With no decimal point, "35" takes the field's six implied decimals and reads as 0.000035. "35."
// carries its own point and reads as 35. `ReadControlFile` accepts an emissivity of 35, because
// the 0-to-1 range is enforced only by `DeriveRunValues`.
TEST(ControlFileTest, RealsWithoutPointHaveSixImpliedDecimals) {
  Loaded l = Load(ControlText({{22, "        35"}, {23, "       35."}}));
  ASSERT_TRUE(l.ok) << l.err;
  EXPECT_FLOAT_EQ(l.run.GroundAbsorptance, 0.000035f);
  EXPECT_FLOAT_EQ(l.run.GroundEmissivity, 35.0f);
}

TEST(ControlFileTest, ColumnsBeyondTheReadFieldsAreIgnored) {
  // File names are 20 columns; line 36 may carry more than 12 integers.
  Loaded l = Load(ControlText({{3, "out.txt             trailing words"}}));
  ASSERT_TRUE(l.ok) << l.err;
  // "out.txt" plus 13 spaces fills columns 21-40 exactly, so "trailing words" starts at column 41
  // and is not part of the name. The trailing spaces are not kept in the name.
  EXPECT_EQ(l.run.ResultFile, "out.txt");
}

TEST(ControlFileTest, FileLayerErrorsNameTheLineAndField) {
  // "ten" is not an integer, and the message quotes the whole 10-column field, spaces included.
  Loaded bad = Load(ControlText({{14, "   ten    "}}));
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.err.find("line 14, columns 21-30 (RunDays): not an integer: "
                         "\"   ten    \""),
            std::string::npos)
      << bad.err;

  std::string text = ControlText();
  text = text.substr(0, text.find("free text line 31"));
  Loaded shortFile = Load(text);
  EXPECT_FALSE(shortFile.ok);
  EXPECT_NE(shortFile.err.find("ends after line 30"), std::string::npos)
      << shortFile.err;

  Loaded missing;
  // A path in a directory that does not exist cannot be opened, and the message says so.
  EXPECT_FALSE(ReadControlFile("/nonexistent/t.dat", missing.run, &missing.err));
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

TEST(ControlFileTest, Line30IsTheSitePressureInKilopascals) {
  struct Case {
    const char* field;
    float mmHg;  // expected; 0 when the line is refused
  };
  // Accepted pressures are converted to mmHg as kPa × 760 / 101.325. For example, 83.4 gives
  // 625.55 and 50 gives 375.03. "834" has no point and therefore reads as 0.000834 kPa, which is
  // neither 0 nor within 50 to 110, so it is refused like the hPa value 1013.25.
  const Case cases[] = {
      {"          ", 760.0f},  // blank: sea level, exactly
      {"       0. ", 760.0f},
      {"  101.325 ", 760.0f},  // one atmosphere given, exactly
      {"    83.4  ", 625.5514f},
      {"      50. ", 375.0308f},  // the limits are allowed
      {"     110. ", 825.0679f},
      {"    49.99 ", 0},
      {"    110.01", 0},
      {"     -83.4", 0},
      {"    834   ", 0},  // no point: 0.000834 kPa
      {"   1013.25", 0},  // hPa, not kPa
  };
  for (const Case& c : cases) {
    Loaded l = Load(ControlText({{30, c.field}}));
    if (c.mmHg != 0) {
      ASSERT_TRUE(l.ok) << c.field << ": " << l.err;
      EXPECT_FLOAT_EQ(l.run.SitePressure, c.mmHg) << c.field;
    } else {
      EXPECT_FALSE(l.ok) << c.field;
      EXPECT_NE(l.err.find("t.dat, line 30, columns 21-30 (SitePressure): "
                           "the mean atmospheric pressure must be 50 to 110 "
                           "kPa, or blank or 0 for sea level, found "),
                std::string::npos)
          << l.err;
      // Each refusal is a single line with no newline anywhere in `err`.
      EXPECT_EQ(l.err.find('\n'), std::string::npos) << l.err;
    }
  }
  // The sea-level cases are the standard pressure to the last bit.
  EXPECT_EQ(Load(ControlText()).run.SitePressure, kStandardPressure);
}

// Line 32 opens with the model options; blank fields are today's models,
// the ends of each range are accepted and a value beyond them is refused
// with the line and columns of its field. The fields after them stay
// integers read for their form only.
TEST(ControlFileTest, Line32HoldsTheModelOptions) {
  // `refusal` holds the message after "t.dat, ". The line "" leaves all three options at 0. "   0
  // 0  0.5" puts "0.5" in columns 29-32, which is not an integer. An "x" in columns 33-36 is
  // refused as "unused integer 4" even though that value is never used.
  const struct {
    const char* line;
    int longWave, sky, radiant;  // expected when accepted
    const char* refusal;         // the message's tail, or nullptr
  } cases[] = {
      {"", 0, 0, 0, nullptr},
      {"   0   0   0   7", 0, 0, 0, nullptr},
      {"   1   1 100", 1, 1, 100, nullptr},
      {"   1   0  25   0   0   0   0   0   0   0", 1, 0, 25, nullptr},
      {"   2", 0, 0, 0,
       "line 32, columns 21-24 (OutsideLongWaveModel): the outside long-wave "
       "model must be 0 (fixed flux) or 1 (coupled to the surface), found 2"},
      {"   0  -1", 0, 0, 0,
       "line 32, columns 25-28 (SkyModel): the sky model must be 0 "
       "(isotropic) or 1 (anisotropic), found -1"},
      {"   0   0 101", 0, 0, 0,
       "line 32, columns 29-32 (RadiantGainPercent): the radiant share of "
       "internal gains must be 0 to 100 percent, found 101"},
      {"   0   0  -5", 0, 0, 0,
       "line 32, columns 29-32 (RadiantGainPercent): the radiant share of "
       "internal gains must be 0 to 100 percent, found -5"},
      {"   0   0  0.5", 0, 0, 0,
       "line 32, columns 29-32 (RadiantGainPercent): not an integer"},
      {"   0   0   0   x", 0, 0, 0,
       "line 32, columns 33-36 (unused integer 4): not an integer"},
  };
  for (const auto& c : cases) {
    Loaded l = Load(ControlText({{32, c.line}}));
    if (c.refusal == nullptr) {
      ASSERT_TRUE(l.ok) << c.line << ": " << l.err;
      EXPECT_EQ(l.run.OutsideLongWaveModel, c.longWave) << c.line;
      EXPECT_EQ(l.run.SkyModel, c.sky) << c.line;
      EXPECT_EQ(l.run.RadiantGainPercent, c.radiant) << c.line;
    } else {
      EXPECT_FALSE(l.ok) << c.line;
      EXPECT_NE(l.err.find(std::string("t.dat, ") + c.refusal),
                std::string::npos)
          << l.err;
      EXPECT_EQ(l.err.find('\n'), std::string::npos) << l.err;
    }
  }
}

// This builds the smallest run `DeriveRunValues` accepts: 1 January, latitude 90 (a pole, which is
// allowed) and the given step and convective coefficients. The other fields keep their
// `RunParameters` defaults.
RunParameters Derivable(float timeStep, float inside, float outside) {
  RunParameters run;
  run.StartMonth = 1;
  run.StartDay = 1;
  run.TimeStep = timeStep;
  run.InsideConvectiveCoefficient = inside;
  run.OutsideConvectiveCoefficient = outside;
  run.Latitude = 90.0f;
  return run;
}

TEST(ControlFileTest, StepsPerHourAndWarningForUnevenSteps) {
  // `StepsPerHour` is 3600 divided by the step, truncated. For 700 s that is 3600 / 700 = 5.14, so
  // 5. The printed sub-step is then 3600 / 5 = 720 s, while the heat balance keeps using 700 s.
  const std::pair<float, int> cases[] = {
      {3600.0f, 1}, {900.0f, 4}, {600.0f, 6}, {700.0f, 5}, {1.0f, 3600}};
  for (const auto& [step, steps] : cases) {
    RunParameters run = Derivable(step, 0, 0);
    std::ostringstream console;
    std::string err;
    ASSERT_TRUE(DeriveRunValues(run, console, &err)) << err;
    EXPECT_EQ(run.StepsPerHour, steps) << step;
    // Only the 700 s step, which does not divide the hour, writes anything to the console.
    EXPECT_EQ(console.str().empty(), step != 700.0f) << console.str();
  }
  RunParameters run = Derivable(700.0f, 0, 0);
  std::ostringstream console;
  std::string err;
  DeriveRunValues(run, console, &err);
  EXPECT_EQ(console.str(),
            " WARNING: time step 700 s does not divide the hour: each hour "
            "runs 5 sub-steps of 720 s, while the heat balance uses 700 s.\n");
  // Latitude 90 degrees becomes π/2 radians, about 1.5707963. The 1e-6 tolerance allows for float
  // rounding in the conversion.
  EXPECT_NEAR(run.Latitude, 1.5707961f, 1e-6f);
}

TEST(ControlFileTest, FixedCoefficientsNeedBothConvectiveValues) {
  const struct {
    float inside, outside;
    bool fixed;
  } cases[] = {{0, 0, false}, {3.5f, 0, false}, {0, 23, false}, {3.5f, 23, true}};
  for (const auto& c : cases) {
    RunParameters run = Derivable(3600, c.inside, c.outside);
    std::ostringstream console;
    std::string err;
    ASSERT_TRUE(DeriveRunValues(run, console, &err));
    EXPECT_EQ(run.FixedCoefficientFlag, c.fixed) << c.inside << " " << c.outside;
  }
}

// No `FieldPlaces` is passed, so every fault names its control-file line and starts with "t.dat,
// ". Steps of 0.001 s and 1e-30 s fall below 1 s, 7200 s exceeds an hour, and day 0 of April is
// refused as a StartDay fault.
TEST(ControlFileTest, RejectsStartDatesAndStepsThatCannotRun) {
  const struct {
    int month, day;
    float step;
    const char* message;
  } cases[] = {
      {13, 1, 3600, "line 12, columns 21-30 (StartMonth): a month must be 1 to "
                    "12, found 13"},
      {0, 1, 3600, "line 12, columns 21-30 (StartMonth): a month must be 1 to "
                   "12, found 0"},
      {2, 29, 3600, "line 13, columns 21-30 (StartDay): month 2 has days 1 to "
                    "28 in the 365-day calendar, found 29"},
      {4, 0, 3600, "(StartDay)"},
      {1, 1, 0, "line 25, columns 21-28 (TimeStep): the time step must be "
                "at least 1 s and at most 3600 s, found 0"},
      {1, 1, 0.001f, "at least 1 s and at most 3600 s, found 0.001"},
      {1, 1, 7200, "found 7200"},
      {1, 1, -60, "found -60"},
      {1, 1, 1e-30f, "found 1e-30"},
  };
  for (const auto& c : cases) {
    RunParameters run = Derivable(c.step, 0, 0);
    run.StartMonth = c.month;
    run.StartDay = c.day;
    std::ostringstream console;
    std::string err;
    EXPECT_FALSE(DeriveRunValues(run, console, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // `rfind` with position 0 matches only at the start, so this checks that `err` begins with
    // "t.dat, ".
    EXPECT_EQ(err.rfind("t.dat, ", 0), 0u) << err;
  }
  // 100 years run; a day more does not.
  for (const int days : {kMaxRunDays, kMaxRunDays + 1, 2000000000}) {
    RunParameters run = Derivable(3600, 0, 0);
    run.RunDays = days;
    std::ostringstream console;
    std::string err;
    // The limit is inclusive: exactly `kMaxRunDays` runs, while one day more and a value near the
    // int maximum are both refused with the same message.
    EXPECT_EQ(DeriveRunValues(run, console, &err), days == kMaxRunDays);
    if (days != kMaxRunDays) {
      EXPECT_EQ(err, "t.dat, line 14, columns 21-30 (RunDays): a run is at "
                     "most 36500 days (100 years), found " +
                         std::to_string(days));
    }
  }
}

TEST(ControlFileTest, OpeningNeedsEveryInputAndCreatesNoResult) {
  TempDir dir;
  RunParameters run;
  run.ResultFile = (dir.path / "result.txt").string();
  for (std::string* name : {&run.WeatherFile, &run.WallFile, &run.ElementFile,
                            &run.RoomFile, &run.AirflowFile}) {
    *name = dir.Write("input" + std::to_string(name - &run.WeatherFile), "x\n");
  }
  run.ScheduleFile = (dir.path / "missing.dat").string();
  RunFiles files;
  std::string err;
  // The missing schedule file, the last of the six inputs, fails the opening. The result file has
  // not been created at that point.
  EXPECT_FALSE(OpenInputFiles(run, files, &err));
  EXPECT_NE(err.find("missing.dat: cannot open"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(run.ResultFile));
  // `CreateResultFile` writes only "result.txt.partial". The name itself appears only when a run
  // ends normally and renames the file.
  EXPECT_TRUE(CreateResultFile(run, files, &err)) << err;
  EXPECT_FALSE(std::filesystem::exists(run.ResultFile));
  EXPECT_TRUE(std::filesystem::exists(run.ResultFile + ".partial"));

  RunFiles again;
  // A result file in a directory that does not exist cannot be created.
  run.ResultFile = (dir.path / "no-such-dir" / "result.txt").string();
  EXPECT_FALSE(CreateResultFile(run, again, &err));
  EXPECT_NE(err.find("cannot create the result file"), std::string::npos);
}

TEST(ControlFileTest, BlankFileNamesNameTheirControlLine) {
  TempDir dir;
  RunParameters run;
  run.ResultFile = (dir.path / "result.txt").string();
  for (std::string* name : {&run.WeatherFile, &run.WallFile, &run.ElementFile,
                            &run.RoomFile, &run.AirflowFile, &run.ScheduleFile}) {
    *name = dir.Write("input" + std::to_string(name - &run.WeatherFile), "x\n");
  }
  run.RoomFile.clear();
  RunFiles files;
  std::string err;
  EXPECT_FALSE(OpenInputFiles(run, files, &err));
  // A blank input name is refused before any file is opened or created, and the message names its
  // control line.
  EXPECT_EQ(err, "t.dat, line 7, columns 21-40 (RoomFile): no file name given");
  // Refused before anything is created.
  EXPECT_FALSE(std::filesystem::exists(run.ResultFile));

  run.RoomFile = run.AirflowFile;
  run.ResultFile.clear();
  RunFiles again;
  EXPECT_FALSE(OpenInputFiles(run, again, &err));
  EXPECT_EQ(err,
            "t.dat, line 3, columns 21-40 (ResultFile): no file name given");
}

// The file is read in binary mode so its bytes are compared exactly, with no newline translation.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ControlFileTest, TheResultFileMustNotBeAnInput) {
  // Creating the result file would empty the input before it is read.
  TempDir dir;
  RunParameters run;
  for (std::string* name : {&run.WeatherFile, &run.WallFile, &run.ElementFile,
                            &run.RoomFile, &run.AirflowFile, &run.ScheduleFile}) {
    *name = dir.Write("input" + std::to_string(name - &run.WeatherFile), "x\n");
  }
  // The same file under another name.
  run.ResultFile = (dir.path / "." / "input4").string();
  RunFiles files;
  std::string err;
  EXPECT_FALSE(OpenInputFiles(run, files, &err));
  EXPECT_EQ(err,
            "t.dat, line 3, columns 21-40 (ResultFile): names the same file as "
            "line 8 (AirflowFile); the run would overwrite that input");
  // The refused run has not truncated the input; it still holds its original "x\n".
  EXPECT_EQ(Slurp(run.AirflowFile), "x\n");

  const std::string control = dir.Write("t.dat", "control\n");
  const auto here = std::filesystem::current_path();
  // In the temporary directory, the relative name "t.dat" resolves to the control file written
  // there.
  std::filesystem::current_path(dir.path);
  run.ResultFile = "t.dat";
  RunFiles again;
  EXPECT_FALSE(OpenInputFiles(run, again, &err));
  // The working directory is restored before the checks, so the rest of the test binary runs from
  // its original directory.
  std::filesystem::current_path(here);
  EXPECT_EQ(err,
            "t.dat, line 3, columns 21-40 (ResultFile): names the control file "
            "itself; the run would overwrite it");
  // The control file keeps its content, showing that nothing was opened for writing.
  EXPECT_EQ(Slurp(control), "control\n");
}

}  // namespace
}  // namespace hamsim
