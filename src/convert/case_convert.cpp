/*
 * Converts a case in either direction between a case folder of column files and a TOML building
 * file, and returns 0 on success, 1 on failure and 2 on a wrong pair of arguments. ConvertCase
 * picks the direction. FolderToBuildingFile reads the folder with the same readers a run uses and
 * hands the tables to WriteBuildingFileText, naming the weather file relative to the target.
 * BuildingFileToFolder reads the building file and refuses anything the column files cannot hold
 * before writing anything. It then checks that nothing would be overwritten and that no output is
 * an input, writes the weather, and finally writes the six column files. Warnings about lossy
 * values are printed after the writes.
 */
#include "convert/case_convert.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/whole_file.h"
#include "input/building_file.h"
#include "input/building_names.h"
#include "input/control_file.h"
#include "input/element_file.h"
#include "input/room_file.h"
#include "input/usage_files.h"
#include "input/wall_file.h"
#include "convert/building_file_writer.h"
#include "convert/column_writer.h"
#include "run/run_outputs.h"
#include "run/start_up.h"

namespace hamsim {

namespace {

namespace fs = std::filesystem;

bool EndsWithToml(const std::string& path) {
  // The extension test is case-sensitive: "case.TOML" does not count.
  return fs::path(path).extension() == ".toml";
}

bool WriteText(const fs::path& path, const std::string& text,
               std::string* err) {
  return WriteFileWhole(path.string(), text, err);
}

// The files of a case folder that a conversion writes.
constexpr const char* kCaseFiles[] = {kControlFileName, "wall.dat",
                                      "element.dat",    "room.dat",
                                      "airflow.dat",    "schedule.dat",
                                      "weather.dat"};

// A conversion replaces no one's work unless told to: not an existing
// building file, nor a folder that holds any file of a case.
bool MayWrite(const fs::path& target, bool toFolder, bool force,
              std::string* err) {
  // --force skips both checks, for a file and for a folder.
  if (force) return true;
  std::error_code ignored;
  if (!toFolder) {
    // symlink_status is used, so a dangling symlink counts as an existing file.
    if (!fs::exists(fs::symlink_status(target, ignored))) return true;
    *err = target.string() +
           ": the file exists; convert replaces it only when given --force";
    return false;
  }
  // Any one of the case files is enough to refuse; other files in the folder do not matter.
  for (const char* name : kCaseFiles) {
    if (fs::exists(fs::symlink_status(target / name, ignored))) {
      *err = target.string() + ": the folder holds a case (" + name +
             "); convert replaces its files only when given --force";
      return false;
    }
  }
  return true;
}

// The five building files of a case folder, as a run reads them, and the
// labels of its element file.
bool ReadCaseFolder(const fs::path& folder, RunParameters& run,
                    BuildingModel& model, BuildingNames* labels,
                    std::string* err) {
  // The control file comes first because it names the other five files.
  if (!ReadControlFile((folder / kControlFileName).string(), run, err)) {
    return false;
  }
  RunFiles files;
  auto open = [&](InputFile& file, const std::string& name) {
    return OpenInputFile(file, (folder / name).string(), err);
  };
  // The readers' console messages are collected here and never shown.
  std::ostringstream console;
  ElementFileProgress progress;
  // Clears the tables before the readers fill them.
  ResetBuildingModel(model);
  // The && chain stops at the first file that fails to open or read.
  const bool read =
      open(files.wall, run.WallFile) &&
      ReadWallFile(files.wall, model, console, err) &&
      open(files.element, run.ElementFile) &&
      ReadElementFile(files.element, model, &progress, err) &&
      open(files.room, run.RoomFile) &&
      ReadRoomFile(files.room, model, console, err) &&
      open(files.airflow, run.AirflowFile) &&
      ReadAirflowFile(files.airflow, model, err) &&
      open(files.schedule, run.ScheduleFile) &&
      ReadScheduleFile(files.schedule, model, err);
  // A reader that fails without a message gets this general one.
  if (!read && err->empty()) {
    *err = folder.string() +
           ": the case has input errors; run hamsim check on it";
  }
  std::string text;
  // The element file is read again as text only after a successful read, so its labels can be
  // taken.
  if (read && !ReadInputText(files.element.name, &text, err)) return false;
  *labels = ElementFileLabels(text, model);
  return read;
}

int FolderToBuildingFile(const fs::path& folder, const fs::path& target,
                         bool force, std::ostream& out, std::ostream& errors) {
  auto run = std::make_unique<RunParameters>();
  auto model = std::make_unique<BuildingModel>();
  BuildingNames labels;
  std::string err, text;
  // The overwrite check comes before the case is read, so a refusal costs no reading.
  if (!MayWrite(target, false, force, &err) ||
      !ReadCaseFolder(folder, *run, *model, &labels, &err)) {
    errors << "hamsim: " << err << '\n';
    return 1;
  }
  // The weather as the building file names it: relative to its folder.
  const fs::path base = fs::absolute(target).parent_path();
  const fs::path weather =
      fs::absolute(folder / run->WeatherFile).lexically_normal();
  std::error_code error;
  // Example: a base of /home/a/case and weather at /data/w.dat gives ../../../data/w.dat, with
  // three ups and a depth of three, so the absolute path is kept. Weather at /home/a/w.dat gives
  // ../w.dat, and one up stays relative.
  fs::path relative = fs::relative(weather, base, error);
  // A path that climbs all the way to the root says no more than the
  // absolute one.
  int ups = 0, depth = 0;
  for (const fs::path& part : relative) ups += part == ".." ? 1 : 0;
  for (const fs::path& part : base.relative_path()) depth += part.empty() ? 0 : 1;
  if (error || relative.empty() || ups >= depth) relative = weather;
  // generic_string writes the path with forward slashes; the folder's path serves as the title in
  // the file's heading.
  if (!WriteBuildingFileText(*run, *model, labels, relative.generic_string(),
                             folder.string(), &text, &err) ||
      !WriteText(target, text, &err)) {
    errors << "hamsim: " << err << '\n';
    return 1;
  }
  out << "hamsim: wrote " << target.string() << " from the case in "
      << folder.string() << '\n';
  return 0;
}

// The weather of a building file as weather.dat in the folder.
bool WriteFolderWeather(const BuildingFileSettings& settings,
                        const fs::path& folder, RunParameters& run,
                        FieldPlaces& places, std::string* err) {
  const fs::path target = folder / "weather.dat";
  // Set before either branch, so the control file written later names this copy.
  run.WeatherFile = "weather.dat";
  if (!settings.weatherIsEpw) {
    // Copied beside the target and renamed over it.
    const std::string partial = PartialName(target.string());
    std::error_code error;
    // copy_file with default options fails when the destination exists, so the partial path must
    // be clear first.
    if (!ClearPath(partial, err)) return false;
    fs::copy_file(settings.weatherPath, partial, error);
    if (error) {
      // A failed copy removes any partial file it left behind.
      fs::remove(partial, error);
      *err = settings.weatherPath + ": cannot copy the weather file (" +
             error.message() + ")";
      return false;
    }
    return RenameInto(partial, target.string(), err) &&
           FinishSite(settings, nullptr, run, places, err);
  }
  auto weather = std::make_unique<EpwConversion>();
  WeatherSite site;
  // An EPW file is converted and written as weather.dat, and FinishSite then receives the site the
  // EPW gave; the copy branch passes none.
  return ConvertEpwWeather(settings.weatherPath, *weather, &site, err) &&
         WriteWeatherFile(target.string(), *weather, err) &&
         FinishSite(settings, &site, run, places, err);
}

// The column files have no place for the occupant of the rooms' comfort: a
// case folder always evaluates the default one. The refusal points at the
// first value that differs from it.
std::string OccupantRefusal(const Occupant& o, const FieldPlaces& places) {
  // A default-constructed Occupant is the standard one.
  const Occupant standard;
  const void* field = nullptr;
  if (o.metabolicRate != standard.metabolicRate) {
    field = &o.metabolicRate;
  } else if (o.externalWork != standard.externalWork) {
    field = &o.externalWork;
  } else if (o.airSpeed != standard.airSpeed) {
    field = &o.airSpeed;
  } else {
    // Reached only when the scalar fields match. The loop stops at the first differing month, or
    // at the last month when months 1 to 11 match, so a difference in month 3 alone points at
    // clothing[3].
    int m = 1;
    while (m < kMonthsPerYear && o.clothing[m] == standard.clothing[m]) ++m;
    field = &o.clothing[m];
  }
  return FieldPlaceMessage(
      places, field, "comfort",
      "the column files of a case folder cannot hold the occupant of "
      "[comfort] (a case folder's comfort is always that of the default "
      "occupant); run the building file itself, or leave [comfort] out to "
      "convert it");
}

// Nor for the mould finish of a construction side: a case folder's
// surfaces all take the default one. The refusal points at the first side
// whose finish differs from it; empty when none does.
std::string MouldFinishRefusal(const BuildingModel& model,
                               const FieldPlaces& places) {
  const MouldFinish standard;
  // Every construction in the table is checked, and sensitivity is reported before decline when
  // both differ.
  for (const WallConstruction& c : model.constructions) {
    for (int side = 1; side <= kSides; ++side) {
      const MouldFinish& f = c.mouldFinish[side];
      if (f.sensitivity == standard.sensitivity &&
          f.decline == standard.decline) {
        continue;
      }
      const void* field = f.sensitivity != standard.sensitivity
                              ? static_cast<const void*>(&f.sensitivity)
                              : static_cast<const void*>(&f.decline);
      return FieldPlaceMessage(
          places, field, "a construction side's mould finish",
          "the column files of a case folder cannot hold a mould finish (a "
          "case folder's surfaces are all \"sensitive\" with decline 0.5); "
          "run the building file itself, or leave mould_class and "
          "mould_decline out to convert it");
    }
  }
  return "";
}

// Nor for schedules that differ by day type or month, nor for holidays: a
// case folder's schedules repeat one day, and its calendar knows weekdays
// only. Empty when the building has neither.
std::string DayTypeRefusal(const BuildingModel& model,
                           const FieldPlaces& places, const std::string& file) {
  const std::string why =
      ": the column files of a case folder repeat one day's schedule on "
      "every day and know no holidays; run the building file itself";
  // Checks rooms, then airflows, then holidays, and reports only the first one found.
  for (int r = 1; r <= model.scheduleProfiles.count(); ++r) {
    if (model.scheduleProfiles[r].empty()) continue;
    return file + ": " + NumberAndName("room", r, RoomNameOf(places.names, r)) +
           ": a schedule by day type or month" + why;
  }
  for (int q = 1; q <= model.airflowRecordCount; ++q) {
    if (model.airflows[q].dayProfiles.empty()) continue;
    return FieldPlaceMessage(places, &model.airflows[q].hourlyAirflow[1],
                             "an airflow",
                             "an airflow by day type or month" + why);
  }
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 31; ++d) {
      if (model.holiday[m][d] == 0) continue;
      return file + ": calendar.holidays: holidays" + why;
    }
  }
  return "";
}

int BuildingFileToFolder(const fs::path& source, const fs::path& folder,
                         bool force, std::ostream& out, std::ostream& errors) {
  auto run = std::make_unique<RunParameters>();
  auto model = std::make_unique<BuildingModel>();
  BuildingFileSettings settings;
  FieldPlaces places;
  std::string err;
  std::error_code error;
  // Every refusal is printed with the program prefix and returns 1.
  auto stop = [&](const std::string& why) {
    errors << "hamsim: " << why << '\n';
    return 1;
  };
  if (!ReadBuildingFile(source.string(), *run, *model, settings, places,
                        &err)) {
    return stop(err);
  }
  // All refusals up to the length check come before any file is touched, so a refused building
  // leaves the folder as it was.
  if (run->ComfortOccupant != Occupant{}) {
    return stop(OccupantRefusal(run->ComfortOccupant, places));
  }
  // The column files have no place for a window's stated U and SHGC; its
  // equivalent glazing carries a film whose optics a wall file without a
  // cavity cannot hold either.
  if (!settings.performanceWindows.empty()) {
    // Only the first window given by performance is reported.
    const WindowPerformance& w = settings.performanceWindows.front();
    // Strips the key from the U value's path to name the window; without a match rfind gives npos
    // and the whole path stays.
    const std::string path =
        w.uAt.path.substr(0, w.uAt.path.rfind(".u_value_W_per_m2K"));
    return stop(places.fileName + ":" + std::to_string(w.uAt.line) + ":" +
                std::to_string(w.uAt.column) + ": " + path +
                ": a window by performance: the column files of a case folder "
                "have no place for its stated U and SHGC; give its panes as a "
                "glazing construction to convert it");
  }
  // Nor for the soil of a floor on the ground and the ground's temperature.
  for (int n = 1; n <= model->elementCount[kAdiabaticElement]; ++n) {
    const BuildingElement& e = model->elements[kAdiabaticElement][n];
    if (!e.onGround) continue;
    return stop(FieldPlaceMessage(
        places, &e.corner, "a ground floor",
        "a ground floor: the column files of a case folder have no place "
        "for its soil and the ground's temperature under it; run the "
        "building file itself"));
  }
  // The element file's devices are overhangs only.
  if (model->fins.count() > 0) {
    return stop(FieldPlaceMessage(
        places, &model->fins[1].side, "a side fin",
        "the column files of a case folder hold overhangs only, no side "
        "fins; run the building file itself, or leave [fins] out to "
        "convert it"));
  }
  if (const std::string refusal = MouldFinishRefusal(*model, places);
      !refusal.empty()) {
    return stop(refusal);
  }
  if (const std::string refusal =
          DayTypeRefusal(*model, places, source.string());
      !refusal.empty()) {
    return stop(refusal);
  }
  if (const std::string refusal = ColumnCapacityRefusal(*model, places.names);
      !refusal.empty()) {
    return stop(source.string() + ": " + refusal);
  }
  // The column files cannot name a result file longer than 20 characters.
  if (settings.resultFile.size() > 20) {
    return stop(source.string() + ": output.result_file = \"" +
                settings.resultFile +
                "\": a control file names files of at most 20 characters");
  }
  if (!MayWrite(folder, true, force, &err)) return stop(err);
  std::vector<std::string> outputs;
  for (const char* name : kCaseFiles) {
    outputs.push_back((folder / name).string());
  }
  // Refuses when the source file or its weather file would be among the files written.
  if (!OutputsAreNotInputs(outputs, {source.string(), settings.weatherPath},
                           &err)) {
    return stop(err);
  }
  fs::create_directories(folder, error);
  if (error) return stop(folder.string() + ": cannot create the folder");
  // The weather is written first; it also sets the site values that FinishSite fills into the run
  // parameters.
  if (!WriteFolderWeather(settings, folder, *run, places, &err)) {
    return stop(err);
  }
  // The control file names the other files by these fixed names beside it.
  run->ResultFile = settings.resultFile;
  run->WallFile = "wall.dat";
  run->ElementFile = "element.dat";
  run->RoomFile = "room.dat";
  run->AirflowFile = "airflow.dat";
  run->ScheduleFile = "schedule.dat";
  fs::create_directories((folder / run->ResultFile).parent_path(), error);

  ColumnFiles files;
  std::vector<std::string> lossy;
  // Builds all six texts in memory, collecting a line for each value the column files cannot hold
  // exactly.
  WriteColumnFiles(*run, *model, places.names, &files, &lossy);
  const std::pair<const char*, const std::string*> written[] = {
      {kControlFileName, &files.control}, {"wall.dat", &files.wall},
      {"element.dat", &files.element},    {"room.dat", &files.room},
      {"airflow.dat", &files.airflow},    {"schedule.dat", &files.schedule}};
  for (const auto& [name, text] : written) {
    if (!WriteText(folder / name, *text, &err)) return stop(err);
  }
  for (const std::string& line : lossy) {
    errors << "hamsim: WARNING: " << line << '\n';
  }
  out << "hamsim: wrote the case " << folder.string() << " from "
      << source.string() << '\n';
  return 0;
}

}  // namespace

int ConvertCase(const std::string& from, const std::string& to, bool force,
                std::ostream& out, std::ostream& errors) {
  // A source counts as a building file when it ends in .toml or is a regular file. The target must
  // end in .toml exactly when the source is a folder: a folder to a.toml, or b.toml to a folder,
  // while a.toml to b.toml returns 2.
  const bool fromFile = EndsWithToml(from) || fs::is_regular_file(from);
  if (fromFile == EndsWithToml(to)) {
    errors << "hamsim: convert takes a case folder and NAME.toml, or a "
              "building file and a folder (see hamsim convert --help)\n";
    return 2;
  }
  return fromFile ? BuildingFileToFolder(from, to, force, out, errors)
                  : FolderToBuildingFile(from, to, force, out, errors);
}

}  // namespace hamsim
