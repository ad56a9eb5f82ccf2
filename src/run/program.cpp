#include "run/program.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "input/control_file.h"
#include "model/building_model.h"
#include "report/input_report.h"
#include "report/report.h"
#include "run/start_up.h"

namespace hamsim {

namespace {

int Stop(std::ostream& errors, const std::string& err) {
  // An empty message means the reason is already on the console. A message
  // of several lines (the faults of one file) shows each as a line of its
  // own.
  std::size_t begin = 0;
  while (begin < err.size()) {
    std::size_t end = err.find('\n', begin);
    if (end == std::string::npos) end = err.size();
    errors << "hamsim: " << err.substr(begin, end - begin) << '\n';
    begin = end + 1;
  }
  return 1;
}

// "results in <path>; period loads of all rooms: sensible heating ... MJ, ..."
std::string WhereResultsAre(const StartedRun& s) {
  std::error_code ignored;
  const std::string path =
      std::filesystem::absolute(s.run.ResultFile, ignored).string();
  double total[kLoadKinds] = {};
  for (int kind = 0; kind < kLoadKinds; ++kind) {
    for (int r = 1; r <= s.model->roomCount; ++r) {
      total[kind] += s.sim->summary.total[kind][r];
    }
  }
  char text[256];
  std::snprintf(text, sizeof text,
                "; period loads of all rooms (MJ): sensible heating %.1f, "
                "sensible cooling %.1f, latent heating %.1f, latent cooling %.1f",
                total[kSensibleHeating], total[kSensibleCooling],
                total[kLatentHeating], total[kLatentCooling]);
  std::string line = "hamsim: results in " + path + text;
  return line;
}

// Opens the rooms' records beside the result file and writes their header.
bool OpenRoomRecords(StartedRun& s, std::ofstream& out, std::string* err) {
  const std::string path = BesideResults(s.run, kRoomRecordsFile);
  out.open(path, std::ios::binary | std::ios::trunc);
  std::string header;
  AppendRoomRecordHeader(header);
  out << header;
  if (!out) {
    *err = path + ": cannot write the rooms' records";
    return false;
  }
  s.sim->roomRecords = &out;
  s.sim->roomNames = s.roomNames.empty()
                         ? RoomNames(s.run, s.model->roomCount)
                         : s.roomNames;
  s.sim->roomRecordLine.reserve(1024 * (s.model->roomCount + 1));
  return true;
}

bool CloseRoomRecords(const StartedRun& s, std::ofstream& out,
                      std::string* err) {
  out.close();
  if (!out) {
    *err = BesideResults(s.run, kRoomRecordsFile) +
           ": writing the rooms' records failed";
    return false;
  }
  return true;
}

// A started run from its result file to the summaries and reports.
int CompleteRun(StartedRun& s, std::ostream& console, std::ostream& errors,
                const RunOptions& options) {
  std::string err;
  std::ofstream roomRecords;
  if (!CreateResultFile(s.run, s.files, &err) ||
      (options.writeInputReport &&
       !WriteInputReportBesideResults(s.run, *s.model, &err)) ||
      (options.writeReports && !OpenRoomRecords(s, roomRecords, &err)) ||
      !RunTimeLoop(s.run, *s.model, s.files, *s.sim, console, &err,
                   options.progress) ||
      (options.writeReports &&
       (!CloseRoomRecords(s, roomRecords, &err) ||
        // A run whose warm-up outlasts it has no records to summarise.
        (s.sim->recordsWritten > 0 &&
         !WriteReports(s.run, *s.model, &err, &s.sim->roomNames))))) {
    return Stop(errors, err);
  }
  if (options.tellWhereResultsAre) errors << WhereResultsAre(s) << '\n';
  return 0;
}

}  // namespace

int RunProgram(std::ostream& console, std::ostream& errors,
               const RunOptions& options) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  s->run.Solver = options.solver;  // the control file leaves it as it is
  if (!StartRun(*s, console, errors, &err)) return Stop(errors, err);
  return CompleteRun(*s, console, errors, options);
}

int ReportProgram(std::ostream& console, std::ostream& errors) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  if (!StartRun(*s, console, errors, &err) ||
      !WriteReports(s->run, *s->model, &err)) {
    return Stop(errors, err);
  }
  return 0;
}

int CheckProgram(std::ostream& out, std::ostream& errors) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  if (!StartRun(*s, out, errors, &err)) return Stop(errors, err);
  WriteInputReport(s->run, *s->model, out);
  return 0;
}

std::string DefaultOutputFolder(const std::string& buildingFile) {
  const std::filesystem::path file(buildingFile);
  return (file.parent_path() / file.stem()).string();
}

int RunBuildingFile(const std::string& buildingFile,
                    const std::string& outputFolder, std::ostream& console,
                    std::ostream& errors, const RunOptions& options) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  s->run.Solver = options.solver;  // the building file leaves it as it is
  if (!StartBuildingFileRun(*s, buildingFile, outputFolder, console, errors,
                            &err)) {
    return Stop(errors, err);
  }
  // The output folder, and any folder the result file's name adds to it.
  const std::filesystem::path folder =
      std::filesystem::path(s->run.ResultFile).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) {
    return Stop(errors, folder.string() + ": cannot create the output folder (" +
                            error.message() + ")");
  }
  return CompleteRun(*s, console, errors, options);
}

int ReportBuildingFile(const std::string& buildingFile,
                       const std::string& outputFolder, std::ostream& console,
                       std::ostream& errors) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  if (!StartBuildingFileRun(*s, buildingFile, outputFolder, console, errors,
                            &err) ||
      !WriteReports(s->run, *s->model, &err, &s->roomNames)) {
    return Stop(errors, err);
  }
  return 0;
}

int CheckBuildingFile(const std::string& buildingFile, std::ostream& out,
                      std::ostream& errors) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  if (!StartBuildingFileRun(*s, buildingFile, DefaultOutputFolder(buildingFile),
                            out, errors, &err)) {
    return Stop(errors, err);
  }
  WriteInputReport(s->run, *s->model, out);
  return 0;
}

}  // namespace hamsim
