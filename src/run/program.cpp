#include "run/program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/whole_file.h"
#include "input/control_file.h"
#include "model/building_model.h"
#include "report/input_report.h"
#include "report/moisture_summary.h"
#include "report/element_record_file.h"
#include "report/layer_record_file.h"
#include "report/report.h"
#include "report/room_record_file.h"
#include "run/element_records.h"
#include "run/failure_messages.h"
#include "run/layer_records.h"
#include "run/run_outputs.h"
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

// "hamsim: results in <folder> (result file <name>); period loads of all
// rooms: sensible heating ... kWh, ...": the output period's energy as the
// summaries count it, heat removed counted positive.
std::string WhereResultsAre(const StartedRun& s) {
  std::error_code ignored;
  const std::filesystem::path result =
      std::filesystem::absolute(s.run.ResultFile, ignored);
  const auto& e = s.sim->periodEnergy;
  char text[256];
  std::snprintf(text, sizeof text,
                "; period loads of all rooms: sensible heating %.1f kWh, "
                "sensible cooling %.1f kWh, latent heating %.1f kWh, latent "
                "cooling %.1f kWh",
                e[kSensibleHeating], e[kSensibleCooling], e[kLatentHeating],
                e[kLatentCooling]);
  return "hamsim: results in " +
         result.parent_path().lexically_normal().string() + " (result file " +
         result.filename().string() + ")" + text;
}

// What a run writes: its records, kept as NAME.partial when it stops, and
// the files made from them, which go when it stops. Each is put in place
// only at the end of a run that ended normally.
struct RunOutputFiles {
  std::string folder;
  std::vector<std::string> records;  // the result file first
  std::vector<std::string> made;     // the input report, summaries, page
  std::vector<std::string> All() const {
    std::vector<std::string> all = records;
    all.insert(all.end(), made.begin(), made.end());
    return all;
  }
};

// Whether the run records the layers of some elements.
bool RecordsLayers(const StartedRun& s, const RunOptions& options) {
  return options.writeReports && !s.source.layerProfiles.empty();
}

// The rows of the layers' records in each record.
long LayerRows(const StartedRun& s) {
  if (s.source.layerProfiles.empty()) return 0;
  LayerRecords layers;
  SetUpLayerRecords(*s.model, s.run, s.sim->balance, s.source.names.elements,
                    s.source.layerProfiles, layers);
  long rows = 0;
  for (const LayerElement& element : layers.elements) {
    rows += static_cast<long>(element.nodes.size());
  }
  return rows;
}

RunOutputFiles OutputFilesOf(const StartedRun& s, const RunOptions& options) {
  const RunParameters& run = s.run;
  RunOutputFiles files;
  files.folder = OutputFolderOf(run.ResultFile);
  files.records.push_back(run.ResultFile);
  if (options.writeReports) {
    files.records.push_back(BesideResults(run, kRoomRecordsFile));
    files.records.push_back(BesideResults(run, kElementRecordsFile));
  }
  if (RecordsLayers(s, options)) {
    files.records.push_back(BesideResults(run, kLayerRecordsFile));
  }
  if (options.writeInputReport) {
    files.made.push_back(BesideResults(run, kInputReportFile));
    files.made.push_back(BesideResults(run, kInputFiguresFile));
  }
  if (options.writeReports) {
    for (const char* name : {kSummaryCsvFile, kMoistureSummaryFile,
                             kSummaryTextFile, kReportPageFile}) {
      files.made.push_back(BesideResults(run, name));
    }
  }
  return files;
}

// The input report and its figures, under their partial names until the
// run has ended.
bool WriteInputReportFile(const StartedRun& s, std::string* err) {
  std::ostringstream text, figures;
  WriteInputReport(s.run, *s.model, s.source, text);
  WriteInputFigures(s.run, *s.model, s.source, figures);
  return WriteFileWhole(WritingName(BesideResults(s.run, kInputReportFile)),
                        text.str(), err) &&
         WriteFileWhole(WritingName(BesideResults(s.run, kInputFiguresFile)),
                        figures.str(), err);
}

// The record files a run writes beside its result file, and what the
// elements' records carry from one record to the next.
struct RecordStreams {
  std::ofstream rooms;
  std::ofstream elements;
  ElementRecords elementSides;
  std::ofstream layers;
  LayerRecords layerNodes;
};

// Opens the records `name` beside the result file under their partial name
// and writes `header`; `what` names them in the message of a failure.
bool OpenRecordFile(const StartedRun& s, const char* name,
                    const std::string& header, const char* what,
                    std::ofstream& out, std::string* err) {
  const std::string path = WritingName(BesideResults(s.run, name));
  if (!WritesInPlace(path) && !ClearPath(path, err)) return false;
  out.open(path, std::ios::binary | std::ios::trunc);
  out << header;
  if (!out) {
    *err = path + ": cannot write the " + what;
    return false;
  }
  return true;
}

// Opens the rooms' and the elements' records and readies what the time
// loop writes into them.
bool OpenRoomRecords(StartedRun& s, RecordStreams& streams, std::string* err) {
  std::string roomHeader, elementHeader;
  AppendRoomRecordHeader(roomHeader);
  AppendElementRecordHeader(elementHeader);
  if (!OpenRecordFile(s, kRoomRecordsFile, roomHeader, "rooms' records",
                      streams.rooms, err) ||
      !OpenRecordFile(s, kElementRecordsFile, elementHeader,
                      "elements' records", streams.elements, err)) {
    return false;
  }
  s.sim->roomRecords = &streams.rooms;
  s.sim->roomNames = RoomNames(s.source.names, s.model->roomCount);
  s.sim->roomRecordLine.reserve(1024 * (s.model->roomCount + 1));
  SetUpElementSides(*s.model, s.sim->balance, s.source.names.elements,
                    s.sim->roomNames, streams.elementSides);
  streams.elementSides.out = &streams.elements;
  s.sim->elementRecords = &streams.elementSides;
  return true;
}

// Opens the layers' records of the elements the building file names.
bool OpenLayerRecords(StartedRun& s, RecordStreams& streams,
                      std::string* err) {
  std::string header;
  AppendLayerRecordHeader(header);
  if (!OpenRecordFile(s, kLayerRecordsFile, header, "layers' records",
                      streams.layers, err)) {
    return false;
  }
  SetUpLayerRecords(*s.model, s.run, s.sim->balance, s.source.names.elements,
                    s.source.layerProfiles, streams.layerNodes);
  streams.layerNodes.out = &streams.layers;
  s.sim->layerRecords = &streams.layerNodes;
  return true;
}

bool CloseRecordFile(std::ofstream& out, const std::string& path,
                     std::string* err) {
  out.close();
  if (!out) {
    *err = path + ": writing the file failed";
    return false;
  }
  return true;
}

// The end of a run that ended normally: its records closed, the summaries
// and page made from them, then every file put in place.
bool FinishOutputs(StartedRun& s, const RunOptions& options,
                   const RunOutputFiles& outputs, RecordStreams& records,
                   std::string* err) {
  if (!CloseRecordFile(s.files.result, s.run.ResultFile, err)) return false;
  if (options.writeReports) {
    RunRecordFiles partial{
        WritingName(s.run.ResultFile),
        WritingName(BesideResults(s.run, kRoomRecordsFile)),
        WritingName(BesideResults(s.run, kElementRecordsFile)), ""};
    FlushElementRecords(records.elementSides);
    if (!CloseRecordFile(records.rooms, partial.roomRecords, err) ||
        !CloseRecordFile(records.elements,
                         WritingName(BesideResults(s.run, kElementRecordsFile)),
                         err)) {
      return false;
    }
    if (RecordsLayers(s, options)) {
      partial.layerRecords = WritingName(BesideResults(s.run, kLayerRecordsFile));
      FlushLayerRecords(records.layerNodes);
      if (!CloseRecordFile(records.layers, partial.layerRecords, err)) {
        return false;
      }
    }
    // A run whose warm-up outlasts it has no records to summarise.
    if (s.sim->recordsWritten >= FirstReportedRecord(s.run) &&
        !WriteReports(s.run, *s.model, s.source, partial, err)) {
      return false;
    }
  }
  std::vector<std::string> staged = outputs.records;
  if (options.writeInputReport) {
    staged.push_back(BesideResults(s.run, kInputReportFile));
    staged.push_back(BesideResults(s.run, kInputFiguresFile));
  }
  return PublishOutputs(staged, err);
}

// A run that stopped: what it had begun goes, but its records stay, and
// the results of an earlier run are as they were. Returns the words that
// say so.
std::string KeepPartialRecords(StartedRun& s, const RunOutputFiles& outputs,
                               RecordStreams& records) {
  s.files.result.close();
  records.rooms.close();
  FlushElementRecords(records.elementSides);
  records.elements.close();
  FlushLayerRecords(records.layerNodes);
  records.layers.close();
  DiscardPartials(outputs.made);
  std::vector<std::string> partials;
  for (const std::string& record : outputs.records) {
    if (WritesInPlace(record) ||
        !std::filesystem::exists(PartialName(record))) {
      continue;
    }
    partials.push_back(PartialName(record));
  }
  // "a", "a and b", "a, b and c".
  std::string kept;
  for (std::size_t k = 0; k < partials.size(); ++k) {
    kept += (k == 0 ? "" : k + 1 == partials.size() ? " and " : ", ") +
            partials[k];
  }
  return "; the results of an earlier run are as they were" +
         (kept.empty() ? "" : "; this run's records up to the stop are in " +
                                  kept);
}

// Why the balance stopped the run, in the names the run has for its rooms
// and elements; empty when its console text says it all.
std::string ExplainStop(const StartedRun& s) {
  RunNames names;
  names.rooms = RoomNames(s.source.names, s.model->roomCount);
  names.places = &s.places;
  return ExplainFailure(*s.model, s.sim->clock, s.sim->failure, names);
}

// A started run from its result file to the summaries and reports.
int CompleteRun(StartedRun& s, std::ostream& console, std::ostream& errors,
                const RunOptions& options) {
  std::string err;
  const RunOutputFiles outputs = OutputFilesOf(s, options);
  const OutputSize size =
      ExpectedOutputSize(s.run, *s.model, options.writeReports,
                         RecordsLayers(s, options) ? LayerRows(s) : 0);
  if (!options.largeOutput && size.Total() > kLargeOutputBytes) {
    return Stop(errors, "the run would write " + OutputSizeWords(size) +
                            ", more than 2 GB; give --large-output to write "
                            "it, or run fewer days, rooms or sub-steps");
  }
  OutputLock lock;
  if (!LockOutputFolder(outputs.folder, &lock, &err) ||
      !OutputsAreNotInputs(outputs.All(), s.inputs, &err)) {
    return Stop(errors, err);
  }
  auto records = std::make_unique<RecordStreams>();
  const bool ran =
      CreateResultFile(s.run, s.files, &err) &&
      (!options.writeInputReport || WriteInputReportFile(s, &err)) &&
      (!options.writeReports || OpenRoomRecords(s, *records, &err)) &&
      (!RecordsLayers(s, options) || OpenLayerRecords(s, *records, &err)) &&
      RunTimeLoop(s.run, *s.model, s.files, *s.sim, console, &err,
                  options.progress) &&
      FinishOutputs(s, options, outputs, *records, &err);
  if (!ran) {
    // A failure of the balance has written its console text; a failed
    // solution is explained here too.
    if (err.empty()) err = ExplainStop(s);
    const int status =
        Stop(errors, (err.empty() ? "the run stopped" : err) +
                         KeepPartialRecords(s, outputs, *records));
    UnlockOutputFolder(&lock);
    const int signal = StopSignal(options.progress);
    return signal != 0 ? 128 + signal : status;
  }
  if (!s.buildingFile.empty()) {
    // Where the results came from, for `hamsim report FOLDER`; the results
    // are whole without it.
    std::error_code ignored;
    WriteFileWhole(
        (std::filesystem::path(outputs.folder) / kBuildingNoteFile).string(),
        std::filesystem::absolute(s.buildingFile, ignored).string() + "\n",
        &err);
  }
  UnlockOutputFolder(&lock);
  if (s.sim->summary.wideValues > 0) {
    errors << "hamsim: WARNING: " << WideValuesWarning(s.sim->summary) << '\n';
  }
  if (options.tellWhereResultsAre) errors << WhereResultsAre(s) << '\n';
  return 0;
}

// What `hamsim run` would write, after the input report of `check`.
void TellOutputSize(const StartedRun& s, std::ostream& out) {
  out << "\noutputs of hamsim run: "
      << OutputSizeWords(
             ExpectedOutputSize(s.run, *s.model, true, LayerRows(s)))
      << "\n";
}

// Writes the summaries and page of a finished run again, while no run
// writes into its folder.
int WriteReportsAgain(StartedRun& s, std::ostream& errors) {
  std::string err;
  OutputLock lock;
  std::vector<std::string> made;
  for (const char* name : {kSummaryCsvFile, kMoistureSummaryFile,
                           kSummaryTextFile, kReportPageFile}) {
    made.push_back(BesideResults(s.run, name));
  }
  RunRecordFiles records = RecordsBesideResults(s.run);
  // Layers' records left by an earlier run of other settings are not this
  // input's.
  if (s.source.layerProfiles.empty()) records.layerRecords.clear();
  const bool written =
      LockOutputFolder(OutputFolderOf(s.run.ResultFile), &lock, &err) &&
      OutputsAreNotInputs(made, s.inputs, &err) &&
      WriteReports(s.run, *s.model, s.source, records, &err);
  UnlockOutputFolder(&lock);
  return written ? 0 : Stop(errors, err);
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
  if (!StartRun(*s, console, errors, &err)) return Stop(errors, err);
  return WriteReportsAgain(*s, errors);
}

int CheckProgram(std::ostream& out, std::ostream& errors) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  if (!StartRun(*s, out, errors, &err)) return Stop(errors, err);
  WriteInputReport(s->run, *s->model, s->source, out);
  TellOutputSize(*s, out);
  return 0;
}

std::string BuildingFileOfResults(const std::string& folder) {
  std::ifstream in(std::filesystem::path(folder) / kBuildingNoteFile,
                   std::ios::binary);
  std::string path;
  std::getline(in, path);
  return path;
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
  return RunIntoFolder(*s, outputFolder, console, errors, options);
}

int RunIntoFolder(StartedRun& s, const std::string& outputFolder,
                  std::ostream& console, std::ostream& errors,
                  const RunOptions& options) {
  // The output folder, and any folder the result file's name adds to it.
  std::filesystem::path folder =
      std::filesystem::path(s.run.ResultFile).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return Stop(errors, folder.string() + ": cannot create the output folder (" +
                            error.message() + ")");
  }
  // A folder below the output folder that is a link elsewhere would take
  // the results out of it.
  const std::filesystem::path inside =
      std::filesystem::weakly_canonical(folder, error);
  const std::filesystem::path top =
      std::filesystem::weakly_canonical(outputFolder, error);
  const auto [end, unused] =
      std::mismatch(top.begin(), top.end(), inside.begin(), inside.end());
  if (error || end != top.end()) {
    return Stop(errors, folder.string() +
                            ": leads out of the output folder " +
                            outputFolder + " (a link?); the results stay in it");
  }
  return CompleteRun(s, console, errors, options);
}

int ReportBuildingFile(const std::string& buildingFile,
                       const std::string& outputFolder, std::ostream& console,
                       std::ostream& errors) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  if (!StartBuildingFileRun(*s, buildingFile, outputFolder, console, errors,
                            &err)) {
    return Stop(errors, err);
  }
  return WriteReportsAgain(*s, errors);
}

int CheckBuildingFile(const std::string& buildingFile, std::ostream& out,
                      std::ostream& errors) {
  std::string err;
  auto s = std::make_unique<StartedRun>();
  if (!StartBuildingFileRun(*s, buildingFile, DefaultOutputFolder(buildingFile),
                            out, errors, &err)) {
    return Stop(errors, err);
  }
  WriteInputReport(s->run, *s->model, s->source, out);
  TellOutputSize(*s, out);
  return 0;
}

}  // namespace hamsim
