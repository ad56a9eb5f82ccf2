#pragma once
// The files a run writes into its output folder (the folder of its result
// file), and the rules they are written by:
//  - One run at a time per folder: a lock ("flock" on `kOutputLockFile` in
//    the folder) is taken before the first output is made and held until the
//    run ends; a second run into the folder is refused at once.
//  - No output is one of the run's inputs: each output's name, and the name
//    it is written under meanwhile, is compared by file identity with every
//    input, so that a link or another path to an input is found too.
//  - Each output is written under `PartialName` and renamed into place only
//    when the run ends normally: a run that stops leaves the results of an
//    earlier run as they were. Its records (the result file and the rooms'
//    records) stay as NAME.partial; the other files it had begun go.

#include <string>
#include <vector>

#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// The lock file, in the output folder.
inline constexpr const char* kOutputLockFile = ".hamsim.lock";

/// The folder a result file is written into ("." for a bare name).
std::string OutputFolderOf(const std::string& resultFile);

/// A lock held on an output folder.
struct OutputLock {
  int fd = -1;
  std::string path;
};

/// Takes the folder's lock, held until `UnlockOutputFolder` or the end of
/// the process. Fails with one line when another run holds it.
/// REQUIRES: the folder exists.
bool LockOutputFolder(const std::string& folder, OutputLock* lock,
                      std::string* err);

/// Removes the lock file and lets the lock go.
void UnlockOutputFolder(OutputLock* lock);

/// Refuses, with one line naming both, an output (or its partial name) that
/// is the same file as one of `inputs`.
bool OutputsAreNotInputs(const std::vector<std::string>& outputs,
                         const std::vector<std::string>& inputs,
                         std::string* err);

/// Renames each output's partial file into place, in order (an output
/// that `WritesInPlace` has none).
bool PublishOutputs(const std::vector<std::string>& outputs, std::string* err);

/// Removes the partial files of `outputs` (never the outputs themselves).
void DiscardPartials(const std::vector<std::string>& outputs);

/// What a run will write, bytes, estimated from its length, sub-steps,
/// rooms and their surfaces: the result file, and the rooms' and elements'
/// records when it writes them.
struct OutputSize {
  double resultFile = 0;
  double roomRecords = 0;
  double elementRecords = 0;
  double layerRecords = 0;
  double Total() const {
    return resultFile + roomRecords + elementRecords + layerRecords;
  }
};

/// Beyond this a run writes only when told to (`hamsim run --large-output`).
inline constexpr double kLargeOutputBytes = 2e9;

/// `layerRows`: the rows of the layers' records in a record (the nodes of
/// the elements they record).
OutputSize ExpectedOutputSize(const RunParameters& run,
                              const BuildingModel& model, bool records,
                              long layerRows = 0);

/// "about 35 MB (result file 2.5 MB, rooms' records 7.0 MB, elements'
/// records 26 MB)".
std::string OutputSizeWords(const OutputSize& size);

}  // namespace hamsim
