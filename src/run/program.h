#pragma once
// A whole run, from the control file in the working directory to the
// summaries: the start-up in its fixed order, then the time loop; and the
// check of a run's input without running it.

#include <ostream>
#include <string>

#include "run/start_up.h"
#include "run/time_loop.h"

namespace hamsim {

struct RunOptions {
  ProgressOptions progress;
  // After a complete run, one line on `errors` saying where the results are
  // and the period's loads.
  bool tellWhereResultsAre = false;
  // Before the time loop, the input report into "input-report.txt" beside
  // the result file.
  bool writeInputReport = false;
  // The rooms' records during the run, then the summaries and the report
  // page from them and the result file (see report.h).
  bool writeReports = false;
  // Whether a run may write more than `kLargeOutputBytes`: always for the
  // bare program, as ever; for `hamsim run` only with --large-output.
  bool largeOutput = true;
  // How the rooms' systems are solved.
  RoomSolver solver = RoomSolver::kStructured;
};

/// Runs the simulation described by "t.dat" in the working directory.
/// Progress and input messages go to `console`; a file-layer failure goes to
/// `errors` as one line. The result file is created only once every input
/// has been read and prepared, so a run that stops at its input leaves an
/// earlier result in place. Returns the process exit status: 0 after a
/// complete run, 1 when the run had to stop.
int RunProgram(std::ostream& console, std::ostream& errors,
               const RunOptions& options = {});

/// Writes the summaries and the report page of the finished run described
/// by "t.dat" in the working directory again, from its result file and the
/// rooms' records beside it; reads and checks the input, runs nothing.
/// Returns 0 when they are written, 1 otherwise.
int ReportProgram(std::ostream& console, std::ostream& errors);

/// Reads, checks and prepares every input of the run described by "t.dat"
/// in the working directory and writes nothing but to `out` and `errors`:
/// the input report, then the size of the outputs a run would write.
/// Returns 0 when the input is sound, 1 otherwise.
int CheckProgram(std::ostream& out, std::ostream& errors);

/// The folder a building file's results go to unless another is given: a
/// folder named after the file, beside it ("examples/house" for
/// "examples/house.toml").
std::string DefaultOutputFolder(const std::string& buildingFile);

/// Runs the simulation the building file describes, its results (and the
/// input report) into `outputFolder`, created when missing. As with the
/// column files, nothing is written before every input has been read and
/// prepared. Returns the exit status.
int RunBuildingFile(const std::string& buildingFile,
                    const std::string& outputFolder, std::ostream& console,
                    std::ostream& errors, const RunOptions& options = {});

/// The run of `RunBuildingFile` once started: the result file's folder
/// made below `outputFolder`, then the run, every output written as that
/// of `hamsim run`.
int RunIntoFolder(StartedRun& s, const std::string& outputFolder,
                  std::ostream& console, std::ostream& errors,
                  const RunOptions& options = {});

/// The file, in the output folder of a building file's run, that names the
/// building file the results came from (its absolute path on one line), so
/// that `hamsim report FOLDER` finds it.
inline constexpr const char* kBuildingNoteFile = ".hamsim-building";

/// The building file whose results `folder` holds, from its
/// `kBuildingNoteFile`; empty when it holds none.
std::string BuildingFileOfResults(const std::string& folder);

/// Writes the summaries and the report page of the finished run of the
/// building file again, from its results in `outputFolder`.
int ReportBuildingFile(const std::string& buildingFile,
                       const std::string& outputFolder, std::ostream& console,
                       std::ostream& errors);

/// Reads, checks and prepares the building file and writes its input
/// report to `out`; runs and writes nothing else.
int CheckBuildingFile(const std::string& buildingFile, std::ostream& out,
                      std::ostream& errors);

}  // namespace hamsim
