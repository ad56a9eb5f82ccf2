// Fuzz target: the building element file, then the preparation of the room
// boxes' and the exterior elements' view factors from what was read.

#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "input/element_file.h"
#include "radiation/building_geometry.h"

using namespace hamsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto model = std::make_unique<BuildingModel>();
  ResetBuildingModel(*model);
  InputFile file;
  fuzz::OpenText(file, "element.dat", fuzz::AsText(data, size));
  RunParameters run;
  run.TimeStep = 600.0f;
  std::ostringstream console;
  std::string err;
  ElementFileProgress progress;
  const bool read = ReadElementFile(file, *model, &progress, &err);
  if (!PrepareElements(run, progress, file.name, *model, console, &err) ||
      !read) {
    fuzz::RequireOneLine(err);
  }
  return 0;
}
