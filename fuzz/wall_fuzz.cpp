// Fuzz target: the wall construction file, and the set-up of the
// constructions it accepts.

#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "balance/construction_cells.h"
#include "input/wall_file.h"
#include "radiation/construction_optics.h"

using namespace hamsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The model is allocated once per process and only reset for each input, so every input starts
  // from an empty building without a new allocation.
  static auto model = std::make_unique<BuildingModel>();
  ResetBuildingModel(*model);
  InputFile file;
  fuzz::OpenText(file, "wall.dat", fuzz::AsText(data, size));
  RunParameters run;
  run.TimeStep = 600.0f;
  std::ostringstream console;
  std::string err;
  // A refused wall file may explain itself only through console messages; RequireReason aborts
  // just when both the error text and the console are empty.
  if (!ReadWallFile(file, *model, console, &err)) {
    fuzz::RequireReason(err, console.str());
    return 0;
  }
  // Constructions are set up only from a file the reader accepted, with the 600 s time step passed
  // in through the run values.
  PrepareConstructions(run, *model);
  PrepareSolarOptics(*model);
  return 0;
}
