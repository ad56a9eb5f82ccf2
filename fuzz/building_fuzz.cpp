// Fuzz target: the building file, read from memory and, when read, its site
// completed, its run values derived and the whole building prepared as a
// run prepares it. Every refusal must give its reason: one line from the
// reader, one line a fault from the preparation.

#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "input/building_file.h"
#include "input/control_file.h"
#include "run/start_up.h"

using namespace hamsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto run = std::make_unique<RunParameters>();
  auto model = std::make_unique<BuildingModel>();
  ResetBuildingModel(*model);
  BuildingFileSettings settings;
  FieldPlaces places;
  std::string err;
  if (!ReadBuildingText(std::string(fuzz::AsText(data, size)), "b.toml", "",
                        *run, *model, settings, places, &err)) {
    fuzz::RequireOneLine(err);
    return 0;
  }
  // The weather is not read here: the site must stand on its own, or the
  // EPW file would complete it (its values as a typical file gives them).
  WeatherSite site{"a typical site", 36.18, 140.42, 9, 100.905f};
  if (!FinishSite(settings, settings.weatherIsEpw ? &site : nullptr, *run,
                  places, &err)) {
    fuzz::RequireOneLine(err);
    return 0;
  }
  std::ostringstream console, warnings;
  if (!DeriveRunValues(*run, console, &err, &places)) {
    fuzz::RequireOneLine(err);
    return 0;
  }
  if (!PrepareBuildingFile(*run, places, *model, console, warnings, &err)) {
    fuzz::RequireReasonLines(err, console.str());
  }
  return 0;
}
