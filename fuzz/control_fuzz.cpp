// Fuzz target: the control file "t.dat" and the values derived from it.

#include <sstream>

#include "fuzz_support.h"
#include "input/control_file.h"

using namespace hamsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchDirectory();
  fuzz::WriteFile(kControlFileName, fuzz::AsText(data, size));
  RunParameters run;
  std::string err;
  if (!ReadControlFile(kControlFileName, run, &err)) {
    fuzz::RequireOneLine(err);
    return 0;
  }
  std::ostringstream console;
  if (!DeriveRunValues(run, console, &err)) fuzz::RequireOneLine(err);
  return 0;
}
