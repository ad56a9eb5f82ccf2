/*
 * Reads a fixed-column control file, in which each value sits on a known line in known columns
 * (labels fill 1-20, values start at 21). ReadControlFile walks the lines in increasing order
 * through GoToLine, which only moves forward. OpenInputFiles then checks the names and opens the
 * inputs, and CreateResultFile truncates the result file. DeriveRunValues checks ranges, whether
 * they come from this file or from a building file, derives the steps per hour, and turns the
 * latitude from degrees into radians in place. SitePressureAccepted and SitePressureFromKPa are
 * shared with the building file reader.
 */
#include "input/control_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/units.h"
#include "common/whole_file.h"
#include "input/field_places.h"
#include "model/calendar.h"

namespace hamsim {

namespace {

// Columns 1-20 of every data line are a free-text label.
constexpr int kValueFirst = 21;
// Values of this file are read from columns 21-30.
constexpr int kValueLast = 30;

// Line 32 opens with the model options, one 4-column integer each.
constexpr int kModelOptionCount = 3;

// Sub-steps an hour beyond which the count no longer fits its integer.

bool GoToLine(InputFile& file, int line, std::string* err) {
  // Does nothing when the file is already at or past the line, so a caller asking for an earlier
  // line reads the current one instead. Running out of lines fails with NextLine's message.
  while (file.lineNumber < line) {
    if (!NextLine(file, "all 36 lines of the control file", err)) return false;
  }
  return true;
}

// Names take columns 21-40.
bool ReadNameLine(InputFile& file, int line, std::string* name,
                  std::string* err) {
  if (!GoToLine(file, line, err)) return false;
  *name = ReadText(file, kValueFirst, 40);
  return true;
}

bool ReadIntLine(InputFile& file, int line, const char* field, int* value,
                 std::string* err) {
  return GoToLine(file, line, err) &&
         ReadInt(file, kValueFirst, kValueLast, {field}, value, err);
}

bool ReadRealLine(InputFile& file, int line, int last, int decimals,
                  const char* field, float* value, std::string* err) {
  return GoToLine(file, line, err) &&
         ReadReal(file, kValueFirst, last, decimals, {field}, value, err);
}

// Lines 33, 34 and 36, and the fields of line 32 after its model options,
// carry values that no part of the run uses; they are still read so that a
// malformed file is reported, not silently accepted.
bool ReadUnusedLines(InputFile& file, std::string* err) {
  int unusedInt = 0;
  for (int line = 32; line <= 36; ++line) {
    if (line == 35) continue;
    if (!GoToLine(file, line, err)) return false;
    const int count = line == 36 ? 12 : 10;
    for (int i = line == 32 ? kModelOptionCount : 0; i < count; ++i) {
      const int first = kValueFirst + 4 * i;
      if (!ReadInt(file, first, first + 3, {"unused integer", i + 1},
                   &unusedInt, err)) {
        return false;
      }
    }
  }
  return true;
}

std::string ControlLineError(int line, int first, int last, const char* field,
                             const std::string& problem) {
  return std::string(kControlFileName) + ", line " + std::to_string(line) +
         ", columns " + std::to_string(first) + "-" + std::to_string(last) +
         " (" + field + "): " + problem;
}

// Line 30: the site's mean atmospheric pressure in kPa, held in mmHg. Blank
// or 0 is one standard atmosphere exactly, and so is 101.325 itself.
bool ReadSitePressure(InputFile& file, float* pressureKPa, float* pressureMmHg,
                      std::string* err) {
  constexpr int kLine = 30;
  constexpr const char* kField = "SitePressure";
  float kPa = 0;
  // Reads up to column 30 with 6 decimals.
  if (!ReadRealLine(file, kLine, kValueLast, 6, kField, &kPa, err)) {
    return false;
  }
  // Checked before either output is written, so a refused pressure leaves both as they were.
  if (!SitePressureAccepted(kPa)) {
    char found[64];
    std::snprintf(found, sizeof found, "%g", static_cast<double>(kPa));
    *err = ControlLineError(kLine, kValueFirst, kValueLast, kField,
                            std::string("the mean atmospheric pressure must "
                                        "be 50 to 110 kPa, or blank or 0 for "
                                        "sea level, found ") +
                                found);
    return false;
  }
  *pressureKPa = kPa;
  *pressureMmHg = SitePressureFromKPa(kPa);
  return true;
}

// Line 32, columns 21-32: the outside long-wave model (0 a fixed flux, 1
// exchange with sky and ground at their temperatures), the sky model (0
// isotropic, 1 anisotropic) and the radiant share of internal gains in
// percent.
bool ReadModelOptions(InputFile& file, RunParameters& run, std::string* err) {
  // The three options sit in columns 21-24, 25-28 and 29-32.
  constexpr int kLine = 32;
  const struct {
    const char* field;
    int* value;
    int high;
    const char* what;
  } options[kModelOptionCount] = {
      {"OutsideLongWaveModel", &run.OutsideLongWaveModel, 1,
       "the outside long-wave model must be 0 (fixed flux) or 1 (coupled to "
       "the surface)"},
      {"SkyModel", &run.SkyModel, 1,
       "the sky model must be 0 (isotropic) or 1 (anisotropic)"},
      {"RadiantGainPercent", &run.RadiantGainPercent, 100,
       "the radiant share of internal gains must be 0 to 100 percent"},
  };
  if (!GoToLine(file, kLine, err)) return false;
  for (int i = 0; i < kModelOptionCount; ++i) {
    const int first = kValueFirst + 4 * i;
    const int last = first + 3;
    if (!ReadInt(file, first, last, {options[i].field}, options[i].value,
                 err)) {
      return false;
    }
    // The value is stored before it is checked, so a refused option stays in run.
    const int value = *options[i].value;
    if (value < 0 || value > options[i].high) {
      *err = ControlLineError(kLine, first, last, options[i].field,
                              std::string(options[i].what) + ", found " +
                                  std::to_string(value));
      return false;
    }
  }
  return true;
}

}  // namespace

// 0 stands for sea level. A NaN fails both comparisons.
bool SitePressureAccepted(float kPa) {
  return kPa == 0.0f ||
         (kPa >= kLowestSitePressureKPa && kPa <= kHighestSitePressureKPa);
}

// 0 and 101.325 return kStandardPressure exactly, avoiding the rounding of the scaling below. Any
// other value is scaled in proportion; 50 kPa gives 50 / 101.325 of it.
float SitePressureFromKPa(float kPa) {
  if (kPa == 0.0f || kPa == static_cast<float>(kStandardPressureKPa)) {
    return kStandardPressure;
  }
  return static_cast<float>(static_cast<double>(kPa) * kStandardPressure /
                            kStandardPressureKPa);
}

bool ReadControlFile(const std::string& path, RunParameters& run,
                     std::string* err) {
  InputFile file;
  if (!OpenInputFile(file, path, err)) return false;
  RunParameters& r = run;
  return ReadNameLine(file, 3, &r.ResultFile, err) &&
         ReadNameLine(file, 4, &r.WeatherFile, err) &&
         ReadNameLine(file, 5, &r.WallFile, err) &&
         ReadNameLine(file, 6, &r.ElementFile, err) &&
         ReadNameLine(file, 7, &r.RoomFile, err) &&
         ReadNameLine(file, 8, &r.AirflowFile, err) &&
         ReadNameLine(file, 9, &r.ScheduleFile, err) &&
         ReadIntLine(file, 11, "Year", &r.Year, err) &&
         ReadIntLine(file, 12, "StartMonth", &r.StartMonth, err) &&
         ReadIntLine(file, 13, "StartDay", &r.StartDay, err) &&
         ReadIntLine(file, 14, "RunDays", &r.RunDays, err) &&
         ReadIntLine(file, 15, "WarmUpDays", &r.WarmUpDays, err) &&
         ReadIntLine(file, 17, "MoistureMode", &r.MoistureMode, err) &&
         ReadRealLine(file, 19, 30, 6, "Latitude", &r.Latitude, err) &&
         ReadRealLine(file, 20, 30, 6, "Longitude", &r.Longitude, err) &&
         ReadRealLine(file, 21, 30, 6, "BuildingAxisAzimuth",
                      &r.BuildingAxisAzimuth, err) &&
         ReadRealLine(file, 22, 30, 6, "GroundAbsorptance",
                      &r.GroundAbsorptance, err) &&
         ReadRealLine(file, 23, 30, 6, "GroundEmissivity", &r.GroundEmissivity,
                      err) &&
         ReadRealLine(file, 25, 28, 1, "TimeStep", &r.TimeStep, err) &&
         ReadRealLine(file, 27, 30, 6, "InsideConvectiveCoefficient",
                      &r.InsideConvectiveCoefficient, err) &&
         ReadRealLine(file, 28, 30, 6, "OutsideConvectiveCoefficient",
                      &r.OutsideConvectiveCoefficient, err) &&
         ReadRealLine(file, 29, 30, 6, "InsideRadiativeCoefficient",
                      &r.InsideRadiativeCoefficient, err) &&
         ReadSitePressure(file, &r.SitePressureKPa, &r.SitePressure, err) &&
         ReadModelOptions(file, r, err) && ReadUnusedLines(file, err);
}

// Name checks come first, so that nothing is opened when a name is blank or clashes.
bool OpenInputFiles(const RunParameters& run, RunFiles& files,
                    std::string* err) {
  // A blank name field would otherwise surface as a file without a name.
  const struct {
    int line;
    const char* field;
    const std::string& name;
  } kNames[] = {{3, "ResultFile", run.ResultFile},
                {4, "WeatherFile", run.WeatherFile},
                {5, "WallFile", run.WallFile},
                {6, "ElementFile", run.ElementFile},
                {7, "RoomFile", run.RoomFile},
                {8, "AirflowFile", run.AirflowFile},
                {9, "ScheduleFile", run.ScheduleFile}};
  for (const auto& n : kNames) {
    if (n.name.empty()) {
      *err = ControlLineError(n.line, kValueFirst, 40, n.field,
                              "no file name given");
      return false;
    }
  }
  // Creating the result file empties it: it must not be one of the files
  // the run reads, under whatever name.
  std::error_code ignored;
  // The error_code overload of equivalent returns false when a path does not exist, so a result
  // file that is not there yet passes.
  if (std::filesystem::equivalent(run.ResultFile, kControlFileName, ignored)) {
    *err = ControlLineError(3, kValueFirst, 40, "ResultFile",
                            "names the control file itself; the run would "
                            "overwrite it");
    return false;
  }
  // Starts at 1 to skip kNames[0], which is the result file itself.
  for (int k = 1; k < 7; ++k) {
    if (std::filesystem::equivalent(run.ResultFile, kNames[k].name, ignored)) {
      *err = ControlLineError(3, kValueFirst, 40, "ResultFile",
                              "names the same file as line " +
                                  std::to_string(kNames[k].line) + " (" +
                                  kNames[k].field + "); the run would "
                                  "overwrite that input");
      return false;
    }
  }

  // Opening stops at the first file that fails; files opened before it stay open in files.
  return OpenInputFile(files.weather, run.WeatherFile, err) &&
         OpenInputFile(files.wall, run.WallFile, err) &&
         OpenInputFile(files.element, run.ElementFile, err) &&
         OpenInputFile(files.room, run.RoomFile, err) &&
         OpenInputFile(files.airflow, run.AirflowFile, err) &&
         OpenInputFile(files.schedule, run.ScheduleFile, err);
}

bool CreateResultFile(const RunParameters& run, RunFiles& files,
                      std::string* err) {
  // resultName keeps the name as given, while the file is opened at the path WritingName returns.
  files.resultName = run.ResultFile;
  const std::string path = WritingName(run.ResultFile);
  if (path != run.ResultFile && !ClearPath(path, err)) return false;
  // Cleared so that a leftover errno is not reported as the cause of this failure.
  errno = 0;
  files.result.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!files.result.is_open()) {
    *err = PrintableText(run.ResultFile) + ": cannot create the result file (" +
           (errno != 0 ? std::string(std::strerror(errno)) : "unknown cause") +
           ")";
    return false;
  }
  return true;
}

// When places is given, faults name the value's place in the building file; otherwise they name
// the control file's line and columns. The checks run in a fixed order and stop at the first
// fault.
bool DeriveRunValues(RunParameters& run, std::ostream& console,
                     std::string* err, const FieldPlaces* places) {
  // A fault names the control file's line and columns, or for a building
  // file the place of the value.
  auto fault = [&](int line, int first, int last, const char* field,
                   const void* value, const std::string& problem) {
    return places != nullptr
               ? FieldPlaceMessage(*places, value, field, problem)
               : ControlLineError(line, first, last, field, problem);
  };
  // The month is checked first because DaysInMonth365 needs a valid month.
  if (run.StartMonth < 1 || run.StartMonth > 12) {
    *err = fault(12, 21, 30, "StartMonth", &run.StartMonth,
                 "a month must be 1 to 12, found " +
                     std::to_string(run.StartMonth));
    return false;
  }
  const int monthLength = DaysInMonth365(run.StartMonth);
  if (run.StartDay < 1 || run.StartDay > monthLength) {
    *err = fault(
        13, 21, 30, "StartDay", &run.StartDay,
        "month " + std::to_string(run.StartMonth) + " has days 1 to " +
            std::to_string(monthLength) + " in the 365-day calendar, found " +
            std::to_string(run.StartDay));
    return false;
  }
  // A step of 0, below 0 or above an hour would run no sub-step at all and
  // report zero loads as if the run had worked; one below a second would
  // write a record per sub-step, gigabytes a day, for nothing the
  // conduction of walls and the air's response could show.
  if (!(run.TimeStep >= 1.0f) || run.TimeStep > 3600.0f) {
    char found[64];
    std::snprintf(found, sizeof found, "%g", static_cast<double>(run.TimeStep));
    *err = fault(25, 21, 28, "TimeStep", &run.TimeStep,
                 std::string("the time step must be at least 1 s and at most "
                             "3600 s, found ") +
                     found);
    return false;
  }
  if (run.RunDays > kMaxRunDays) {
    *err = fault(14, 21, 30, "RunDays", &run.RunDays,
                 "a run is at most " + std::to_string(kMaxRunDays) +
                     " days (100 years), found " +
                     std::to_string(run.RunDays));
    return false;
  }
  // For example, 900 s gives 4.
  const float steps =
      static_cast<float>(3600.0 / static_cast<double>(run.TimeStep));

  // Fractions and angles the sun's geometry and the ground's radiation
  // rely on.
  struct Bounded {
    int line;
    const char* field;
    const float& value;
    float low, high;
    const char* what;
  };
  const Bounded bounded[] = {
      {19, "Latitude", run.Latitude, -90.0f, 90.0f,
       "a latitude must be -90 to 90 degrees"},
      {22, "GroundAbsorptance", run.GroundAbsorptance, 0.0f, 1.0f,
       "an absorptance must be 0 to 1"},
      {23, "GroundEmissivity", run.GroundEmissivity, 0.0f, 1.0f,
       "an emissivity must be 0 to 1"},
  };
  for (const Bounded& b : bounded) {
    if (b.value >= b.low && b.value <= b.high) continue;
    char found[64];
    std::snprintf(found, sizeof found, "%g", static_cast<double>(b.value));
    *err = fault(b.line, kValueFirst, kValueLast, b.field, &b.value,
                 std::string(b.what) + ", found " + found);
    return false;
  }

  // Both convective coefficients must be nonzero; the inside radiative coefficient does not affect
  // the flag.
  run.FixedCoefficientFlag = run.InsideConvectiveCoefficient != 0.0f &&
                             run.OutsideConvectiveCoefficient != 0.0f;
  // The count is truncated. A 7 s step gives 514.28, so 514 sub-steps; 514 × 7 = 3598, which is
  // not 3600, so a warning names 514 sub-steps of 3600/514, about 7.00389 s.
  run.StepsPerHour = static_cast<int>(steps);
  if (static_cast<double>(run.StepsPerHour) *
          static_cast<double>(run.TimeStep) !=
      3600.0) {
    char line[200];
    std::snprintf(line, sizeof line,
                  " WARNING: time step %g s does not divide the hour: each "
                  "hour runs %d sub-steps of %g s, while the heat balance "
                  "uses %g s.",
                  static_cast<double>(run.TimeStep), run.StepsPerHour,
                  3600.0 / run.StepsPerHour, static_cast<double>(run.TimeStep));
    console << line << '\n';
  }
  // Done last, after the latitude was checked in degrees; a second call would convert it again.
  run.Latitude = run.Latitude * kRadiansPerDegree;
  return true;
}

}  // namespace hamsim
