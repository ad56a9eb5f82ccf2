#include "run/start_up.h"

#include <filesystem>
#include <memory>

#include "balance/balance_inputs.h"
#include "common/fixed_field.h"
#include "common/fixed_format.h"
#include "input/building_file.h"
#include "input/building_names.h"
#include "input/building_words.h"
#include "input/field_places.h"
#include "model/calendar.h"
#include "input/element_file.h"
#include "input/room_file.h"
#include "input/usage_files.h"
#include "input/value_checks.h"
#include "input/wall_file.h"
#include "balance/construction_cells.h"
#include "radiation/building_geometry.h"
#include "radiation/construction_optics.h"
#include "radiation/geometry_checks.h"
#include "radiation/performance_window.h"
#include "weather/epw_convert.h"

namespace hamsim {

namespace {

// Writes the warnings of one file and turns its faults into *err: false
// when there is any.
bool Report(const ValueFindings& findings, const std::string& fileName,
            std::ostream& warnings, std::string* err) {
  for (const std::string& line : findings.warnings) {
    warnings << "hamsim: WARNING: " << line << '\n';
  }
  if (findings.faults.empty()) return true;
  err->clear();
  const int count = static_cast<int>(findings.faults.size());
  for (int k = 0; k < count && k < kMaxFaultLines; ++k) {
    if (k > 0) *err += '\n';
    *err += findings.faults[static_cast<std::size_t>(k)];
  }
  if (count > kMaxFaultLines) {
    *err += "\n" + fileName + ": " + std::to_string(count - kMaxFaultLines) +
            " more values out of their range, not shown";
  }
  return false;
}

bool CheckedWallFile(InputFile& file, BuildingModel& model,
                     std::ostream& console, std::ostream& warnings,
                     std::string* err) {
  if (!ReadWallFile(file, model, console, err)) return false;
  ValueFindings findings;
  CheckWallValues(file.name, model, &findings);
  return Report(findings, file.name, warnings, err);
}

bool CheckedAirflowFile(InputFile& file, BuildingModel& model,
                        std::ostream& warnings, std::string* err) {
  if (!ReadAirflowFile(file, model, err)) return false;
  ValueFindings findings;
  CheckAirflowValues(file.name, model, &findings);
  return Report(findings, file.name, warnings, err);
}

// The preparation runs over what the reader got through even when it
// stopped, so that warnings and device errors come in the order of the file;
// a device error comes before anything the reader met further on.
// The values are checked once the whole file is read and its devices
// prepared, before the room contents are derived from the volumes.
bool ReadAndPrepareElements(const RunParameters& run, InputFile& file,
                            BuildingModel& model, std::ostream& console,
                            std::ostream& warnings, std::string* err) {
  ElementFileProgress progress;
  const bool read = ReadElementFile(file, model, &progress, err);
  if (!PrepareElements(run, progress, file.name, model, console, err) ||
      !read) {
    return false;
  }
  ValueFindings findings;
  CheckElementValues(file.name, model, &findings);
  if (!Report(findings, file.name, warnings, err)) return false;
  PrepareRoomContents(run, model);
  return true;
}

// Each entry is prepared as soon as it is read and each room's radiation as
// soon as its list is complete, so that repeated entries, device errors and
// failed inversions reach the console in the order of the file.
bool ReadAndPrepareRooms(const RunParameters& run, InputFile& file,
                         BuildingModel& model, std::ostream& console,
                         std::string* err) {
  if (!ReadRoomCounts(file, model, err)) return false;
  auto reading = std::make_unique<RoomFileReading>();
  auto work = std::make_unique<RadiantExchangeWork>();
  for (int r = 1; r <= model.roomCount; ++r) {
    for (int j = 1; j <= model.rooms[r].elementCount; ++j) {
      if (!ReadRoomEntry(file, r, j, model, *reading, console, err) ||
          !PrepareRoomEntry(run, file.name, r, j, model, err)) {
        return false;
      }
    }
    PrepareRoomRadiation(r, model, *work, console);
  }
  return FinishRoomFile(*reading, err);
}

// The boxes, corners and faces together, once every room's list is read.
bool CheckedGeometry(const std::string& elementFile,
                     const std::string& roomFile, const BuildingModel& model,
                     const FieldPlaces* places, std::ostream& warnings,
                     std::string* err) {
  ValueFindings findings;
  findings.places = places;
  CheckGeometry(elementFile, roomFile, model, &findings);
  return Report(findings, elementFile, warnings, err);
}

bool ReadAndPrepareSchedules(InputFile& file, BuildingModel& model,
                             std::ostream& warnings, std::string* err) {
  if (!ReadScheduleFile(file, model, err)) return false;
  ValueFindings findings;
  CheckScheduleValues(file.name, model, &findings);
  if (!Report(findings, file.name, warnings, err)) return false;
  PrepareSchedules(model);
  return true;
}

// The checks of a building file's values, each fault placed in that file.
bool ReportPlaced(const FieldPlaces& places, const BuildingModel& model,
                  void (*check)(const std::string&, const BuildingModel&,
                                ValueFindings*),
                  std::ostream& warnings, std::string* err) {
  ValueFindings findings;
  findings.places = &places;
  check(places.fileName, model, &findings);
  return Report(findings, places.fileName, warnings, err);
}

}  // namespace

bool ConvertEpwWeather(const std::string& path, EpwConversion& weather,
                       WeatherSite* site, std::string* err) {
  InputFile epw;
  if (!OpenInputFile(epw, path, err) || !ConvertEpw(epw, 0, weather, err)) {
    return false;
  }
  site->place = weather.header.place;
  site->latitude = weather.header.latitude;
  site->longitude = weather.header.longitude;
  site->timeZone = weather.header.timeZone;
  // The mean station pressure as the converter prints it for a control
  // file, so that both ways to the same weather give the same run.
  std::string kPa;
  AppendReal(kPa, weather.meanPressure / 1000.0, 10, 3);
  ParseFixedReal(kPa, 3, &site->pressureKPa);
  return true;
}

namespace {

// The weather of a building file: a weather file of the program's own
// format as it is, or an EPW file converted in memory (its site facts then
// complete the site).
// The weather file opened, or an EPW file converted into the year the run
// reads from memory (`epw`).
bool OpenBuildingWeather(const BuildingFileSettings& settings, RunFiles& files,
                         std::unique_ptr<EpwConversion>& epw,
                         WeatherSite* site, bool* fromEpw, std::string* err) {
  *fromEpw = settings.weatherIsEpw;
  if (!settings.weatherIsEpw) {
    return OpenInputFile(files.weather, settings.weatherPath, err);
  }
  epw = std::make_unique<EpwConversion>();
  if (!ConvertEpwWeather(settings.weatherPath, *epw, site, err)) {
    return false;
  }
  OpenInputText(files.weather, settings.weatherPath, "");
  return true;
}

// The result file in the output folder; it must not be an input.
// The sun follows the calendar of `year`, the operating weekdays follow the
// weather file's: when their 1 January differ, a day's operation and its
// sun belong to different weekdays.
void WarnOfAnotherCalendar(const StartedRun& s, std::ostream& warnings) {
  const int weather = s.sim->weather.firstWeekday;
  const int year = NewYearWeekday(s.run.Year);
  if (weather < 1 || weather > 7 || weather == year) return;
  const auto name = [](int code) { return kWeekdayWords[static_cast<std::size_t>(code)]; };
  warnings << "hamsim: WARNING: "
           << FieldPlaceMessage(
                  s.places, &s.run.Year, "year",
                  "1 January " + std::to_string(s.run.Year) + " is a " +
                      name(year) + ", the weather's first day a " +
                      name(weather) +
                      "; the operating weekdays follow the weather, the sun "
                      "the year: choose a year whose 1 January is a " +
                      name(weather))
           << '\n';
}

// A case folder's run: the folder, t.dat's weather as t.dat names it, the
// site, and the labels of the element file.
InputSource CaseFolderSource(const std::string& folder,
                             const std::string& weather,
                             const RunParameters& run,
                             const BuildingModel& model) {
  InputSource source;
  std::error_code ignored;
  source.caseFolder = true;
  source.path =
      std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ignored)
          .string();
  source.weather = weather;
  source.longitude = run.Longitude;
  std::string text, unread;
  if (ReadInputText(run.ElementFile, &text, &unread)) {
    source.names = ElementFileLabels(text, model);
  }
  return source;
}

bool PlaceResultFile(const BuildingFileSettings& settings,
                     const std::string& buildingFile,
                     const std::string& outputFolder, RunParameters& run,
                     std::string* err) {
  run.ResultFile =
      (std::filesystem::path(outputFolder) / settings.resultFile).string();
  std::error_code ignored;
  for (const std::string& input : {buildingFile, settings.weatherPath}) {
    if (std::filesystem::equivalent(run.ResultFile, input, ignored)) {
      *err = run.ResultFile + ": the result file would overwrite the input " +
             input + "; give output.result_file or --output another place";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadAndPrepareBuilding(const RunParameters& run, RunFiles& files,
                             BuildingModel& model, std::ostream& console,
                             std::ostream& warnings, std::string* err) {
  if (!CheckedWallFile(files.wall, model, console, warnings, err)) {
    return false;
  }
  PrepareConstructions(run, model);
  PrepareSolarOptics(model);
  return ReadAndPrepareElements(run, files.element, model, console, warnings,
                                err) &&
         ReadAndPrepareRooms(run, files.room, model, console, err) &&
         CheckedGeometry(files.element.name, files.room.name, model, nullptr,
                         warnings, err) &&
         CheckedAirflowFile(files.airflow, model, warnings, err) &&
         ReadAndPrepareSchedules(files.schedule, model, warnings, err);
}

bool PrepareBuildingFile(const RunParameters& run, const FieldPlaces& places,
                         BuildingModel& model, std::ostream& console,
                         std::ostream& warnings, std::string* err) {
  const std::string& name = places.fileName;
  if (!ReportPlaced(places, model, CheckWallValues, warnings, err)) {
    return false;
  }
  PrepareConstructions(run, model);
  PrepareSolarOptics(model);
  ElementFileProgress whole;
  whole.roomsRead = model.roomCount;
  whole.devicesRead = model.shadingDeviceCount;
  whole.complete = true;
  if (!PrepareElements(run, whole, name, model, console, err, &places) ||
      !ReportPlaced(places, model, CheckElementValues, warnings, err)) {
    return false;
  }
  PrepareRoomContents(run, model);
  auto work = std::make_unique<RadiantExchangeWork>();
  for (int r = 1; r <= model.roomCount; ++r) {
    for (int j = 1; j <= model.rooms[r].elementCount; ++j) {
      if (!PrepareRoomEntry(run, name, r, j, model, err, &places)) {
        return false;
      }
    }
    PrepareRoomRadiation(r, model, *work, console);
  }
  if (!CheckedGeometry(name, name, model, &places, warnings, err) ||
      !ReportPlaced(places, model, CheckAirflowValues, warnings, err) ||
      !ReportPlaced(places, model, CheckScheduleValues, warnings, err)) {
    return false;
  }
  PrepareSchedules(model);
  return true;
}

namespace {

// The start-up of a building file's run from its file (`text` null) or from
// `text`, which messages call `name` and whose relative paths are taken
// from `folder`.
bool StartBuilding(StartedRun& s, const std::string& name,
                   const std::string* text, const std::string& folder,
                   const std::string& outputFolder, std::ostream& console,
                   std::ostream& warnings, std::string* err) {
  ResetBuildingModel(*s.model);
  const RoomSolver solver = s.run.Solver;  // chosen on the command line
  BuildingFileSettings settings;
  WeatherSite site;
  bool fromEpw = false;
  const bool read =
      text == nullptr
          ? ReadBuildingFile(name, s.run, *s.model, settings, s.places, err)
          : ReadBuildingText(*text, name, folder, s.run, *s.model, settings,
                             s.places, err);
  s.run.Solver = solver;
  if (!read ||
      !BuildPerformanceWindows(settings.performanceWindows, s.places.fileName,
                               *s.model, err) ||
      !OpenBuildingWeather(settings, s.files, s.epw, &site, &fromEpw, err) ||
      !FinishSite(settings, fromEpw ? &site : nullptr, s.run, s.places, err) ||
      !PlaceResultFile(settings, name, outputFolder, s.run, err) ||
      !DeriveRunValues(s.run, console, err, &s.places) ||
      !PrepareBuildingFile(s.run, s.places, *s.model, console, warnings,
                           err)) {
    return false;
  }
  s.source.path = name;
  s.source.weather = settings.weatherGiven;
  s.source.weatherIsEpw = fromEpw;
  s.source.epw = site;
  SiteLongitudeAndClock(settings, fromEpw ? &site : nullptr,
                        &s.source.longitude, &s.source.clockMeridian);
  s.source.names = s.places.names;
  s.source.layerProfiles = settings.layerProfiles;
  s.source.performanceWindows = settings.performanceWindows;
  s.inputs = {settings.weatherPath};
  if (text == nullptr) {
    s.inputs.insert(s.inputs.begin(), name);
    s.buildingFile = name;
  }
  if (s.epw != nullptr) s.sim->weather.year = &s.epw->days;
  if (!StartSimulation(s.run, *s.model, s.files, *s.sim, err,
                       &s.places.names)) {
    return false;
  }
  WarnOfAnotherCalendar(s, warnings);
  return true;
}

// Each file the control file names, taken from `folder`.
void TakeFilesFrom(const std::string& folder, RunParameters& run) {
  for (std::string* name :
       {&run.ResultFile, &run.WeatherFile, &run.WallFile, &run.ElementFile,
        &run.RoomFile, &run.AirflowFile, &run.ScheduleFile}) {
    if (!name->empty() && !std::filesystem::path(*name).is_absolute()) {
      *name = (std::filesystem::path(folder) / *name).string();
    }
  }
}

}  // namespace

bool StartBuildingFileRun(StartedRun& s, const std::string& buildingFile,
                          const std::string& outputFolder,
                          std::ostream& console, std::ostream& warnings,
                          std::string* err) {
  return StartBuilding(s, buildingFile, nullptr, "", outputFolder, console,
                       warnings, err);
}

bool StartBuildingTextRun(StartedRun& s, const std::string& text,
                          const std::string& name, const std::string& folder,
                          const std::string& outputFolder,
                          std::ostream& console, std::ostream& warnings,
                          std::string* err) {
  return StartBuilding(s, name, &text, folder, outputFolder, console,
                       warnings, err);
}

bool StartRun(StartedRun& s, std::ostream& console, std::ostream& warnings,
              std::string* err, const StartUpHooks& hooks, const char** stage) {
  return StartCaseRun(s, "", console, warnings, err, hooks, stage);
}

bool StartCaseRun(StartedRun& s, const std::string& folder,
                  std::ostream& console, std::ostream& warnings,
                  std::string* err, const StartUpHooks& hooks,
                  const char** stage) {
  auto stopped = [&](const char* where) {
    if (stage != nullptr) *stage = where;
    return false;
  };
  const std::string control =
      folder.empty() || folder == "." ? kControlFileName
                     : (std::filesystem::path(folder) / kControlFileName).string();
  if (!ReadControlFile(control, s.run, err)) {
    return stopped("control file");
  }
  const std::string weatherAsNamed = s.run.WeatherFile;
  if (!folder.empty() && folder != ".") TakeFilesFrom(folder, s.run);
  if (hooks.adjustRun != nullptr) hooks.adjustRun(s.run);
  s.inputs = {control, s.run.WeatherFile, s.run.WallFile,
              s.run.ElementFile, s.run.RoomFile, s.run.AirflowFile,
              s.run.ScheduleFile};
  if (!OpenInputFiles(s.run, s.files, err) ||
      !DeriveRunValues(s.run, console, err)) {
    return stopped("control file");
  }
  ResetBuildingModel(*s.model);
  if (!ReadAndPrepareBuilding(s.run, s.files, *s.model, console, warnings,
                              err)) {
    return stopped("building");
  }
  s.source = CaseFolderSource(folder, weatherAsNamed, s.run, *s.model);
  if (hooks.acceptBuilding != nullptr && !hooks.acceptBuilding(*s.model)) {
    *err = "";
    return stopped("refused");
  }
  if (!StartSimulation(s.run, *s.model, s.files, *s.sim, err)) {
    return stopped("simulation");
  }
  return true;
}

}  // namespace hamsim
