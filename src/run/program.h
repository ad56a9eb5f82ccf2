#pragma once
// A whole run, from the control file in the working directory to the
// summaries: the start-up in its fixed order, then the time loop.

#include <ostream>

namespace hamsim {

/// Runs the simulation described by "t.dat" in the working directory.
/// Progress and input messages go to `console`; a file-layer failure goes to
/// `errors` as one line. Returns the process exit status: 0 after a complete
/// run, 1 when the run had to stop.
int RunProgram(std::ostream& console, std::ostream& errors);

}  // namespace hamsim
