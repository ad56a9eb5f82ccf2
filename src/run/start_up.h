#pragma once
// The start-up of a run: the building description read in its fixed order
// (wall constructions, building elements, room element lists, air flows and
// schedules), each file's values prepared into what the physics uses right
// after it is read. Each file's checks run while it is read; a file with
// input errors stops the run once the whole file has been read and its
// messages written to the console.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/building_model.h"
#include "input/control_file.h"
#include "input/building_file.h"
#include "input/field_places.h"
#include "model/run_parameters.h"
#include "report/input_report.h"
#include "run/time_loop.h"
#include "weather/epw_convert.h"

namespace hamsim {

/// Returns false when the run has to stop: *err then holds file-layer
/// messages, one a line, or is empty when the input messages are already on
/// `console`. Right after each file is read its values are checked against
/// their physical ranges: every value that cannot be right becomes one line
/// of *err (up to kMaxFaultLines, then one line telling how many more) and
/// the run stops before the next file is read; each suspicious value writes
/// one "hamsim: WARNING: " line to `warnings` and the run goes on.
bool ReadAndPrepareBuilding(const RunParameters& run, RunFiles& files,
                             BuildingModel& model, std::ostream& console,
                             std::ostream& warnings, std::string* err);

/// Fault lines of one file shown before the rest is only counted.
inline constexpr int kMaxFaultLines = 20;

/// Everything a run holds once started, before its first result.
struct StartedRun {
  RunParameters run;
  RunFiles files;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::unique_ptr<Simulation> sim = std::make_unique<Simulation>();
  FieldPlaces places;  // where a building file gave each value
  InputSource source;  // what the input is and what it names things
  std::string buildingFile;  // the building file run, if it is one
  // Its EPW weather, converted into the year the run reads from memory.
  std::unique_ptr<EpwConversion> epw;
  // Every file the run reads (control file or building file, weather, the
  // column files), which no output may replace.
  std::vector<std::string> inputs;
};

/// What a caller may do between the stages: change the run as read from the
/// control file before its files are opened, and refuse a building before it
/// is simulated (a fuzz target keeps runs short and small this way).
struct StartUpHooks {
  void (*adjustRun)(RunParameters& run) = nullptr;
  bool (*acceptBuilding)(const BuildingModel& model) = nullptr;
};

/// The start-up of the run described by "t.dat" in the working directory:
/// the control file, the six inputs opened, the building read, checked and
/// prepared, the rooms laid out and the weather positioned. No result file
/// yet. Warnings of suspicious values go to `warnings`. On failure, *err
/// holds the reason (one line a fault) or is empty (the console has the
/// messages), and *stage (when given) names the stage that stopped:
/// "control file", "building", "refused" or "simulation".
bool StartRun(StartedRun& s, std::ostream& console, std::ostream& warnings,
              std::string* err, const StartUpHooks& hooks = {},
              const char** stage = nullptr);

/// `StartRun` for the case in `folder` ("" or "." for the working directory),
/// without entering it: the control file and every file it names are taken
/// from the folder (a file the control file names by an absolute path stays
/// where it is), and messages name them by those paths.
bool StartCaseRun(StartedRun& s, const std::string& folder,
                  std::ostream& console, std::ostream& warnings,
                  std::string* err, const StartUpHooks& hooks = {},
                  const char** stage = nullptr);

/// Converts the EPW file at `path` (weekdays from its DATA PERIODS) and
/// gives its site: latitude, longitude, time zone and the mean station
/// pressure as `epw2weather` prints it.
bool ConvertEpwWeather(const std::string& path, EpwConversion& weather,
                       WeatherSite* site, std::string* err);

/// The preparation of a building read from a building file: the steps of
/// `ReadAndPrepareBuilding` in the same order (constructions, elements,
/// rooms, airflows, schedules), with every value checked and each fault
/// placed in the file by `places`.
bool PrepareBuildingFile(const RunParameters& run, const FieldPlaces& places,
                         BuildingModel& model, std::ostream& console,
                         std::ostream& warnings, std::string* err);

/// The start-up of the run a building file describes: the file read, its
/// weather opened (an EPW file converted in memory), the site completed from
/// it, the result file placed in `outputFolder`, the building prepared, the
/// rooms laid out and the weather positioned. No result file yet. On
/// failure *err holds the reason, or is empty when it is on the console.
bool StartBuildingFileRun(StartedRun& s, const std::string& buildingFile,
                          const std::string& outputFolder,
                          std::ostream& console, std::ostream& warnings,
                          std::string* err);

/// `StartBuildingFileRun` for a building file held in `text`, which
/// messages call `name`; its relative paths are taken from `folder` ("":
/// the working directory). It is no input of the run: only its weather is.
bool StartBuildingTextRun(StartedRun& s, const std::string& text,
                          const std::string& name, const std::string& folder,
                          const std::string& outputFolder,
                          std::ostream& console, std::ostream& warnings,
                          std::string* err);

}  // namespace hamsim
