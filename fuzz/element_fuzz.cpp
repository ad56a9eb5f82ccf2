// Fuzz target: the building element file, with the room boxes' and the
// exterior elements' view factors it derives.

#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "input/element_file.h"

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
  if (!ReadElementFile(file, run, *model, console, &err)) {
    fuzz::RequireOneLine(err);
  }
  return 0;
}
