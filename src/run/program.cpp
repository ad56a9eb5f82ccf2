#include "run/program.h"

#include <memory>
#include <string>

#include "run/start_up.h"
#include "model/building_model.h"
#include "input/control_file.h"
#include "run/time_loop.h"

namespace hamsim {

namespace {

int Stop(std::ostream& errors, const std::string& err) {
  // An empty message means the reason is already on the console.
  if (!err.empty()) errors << "hamsim: " << err << '\n';
  return 1;
}

}  // namespace

int RunProgram(std::ostream& console, std::ostream& errors) {
  std::string err;
  RunParameters run;
  RunFiles files;
  if (!ReadControlFile(kControlFileName, run, &err) ||
      !OpenRunFiles(run, files, &err) ||
      !DeriveRunValues(run, console, &err)) {
    return Stop(errors, err);
  }

  auto model = std::make_unique<BuildingModel>();
  ResetBuildingModel(*model);
  if (!ReadAndPrepareBuilding(run, files, *model, console, &err)) {
    return Stop(errors, err);
  }

  auto sim = std::make_unique<Simulation>();
  if (!StartSimulation(run, *model, files, *sim, &err) ||
      !RunTimeLoop(run, *model, files, *sim, console, &err)) {
    return Stop(errors, err);
  }
  return 0;
}

}  // namespace hamsim
