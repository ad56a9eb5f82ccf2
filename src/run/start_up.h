#pragma once
// The start-up of a run: the building description read in its fixed order
// (wall constructions, building elements, room element lists, air flows and
// schedules), each file's values prepared into what the physics uses right
// after it is read. Each file's checks run while it is read; a file with
// input errors stops the run once the whole file has been read and its
// messages written to the console.

#include <ostream>
#include <string>

#include "model/building_model.h"
#include "input/control_file.h"
#include "model/run_parameters.h"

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

}  // namespace hamsim
