#include "run/start_up.h"

#include "input/element_file.h"
#include "input/room_file.h"
#include "input/usage_files.h"
#include "input/wall_file.h"
#include "balance/construction_cells.h"
#include "radiation/construction_optics.h"

namespace hamsim {

bool ReadAndPrepareBuilding(const RunParameters& run, RunFiles& files,
                             BuildingModel& model, std::ostream& console,
                             std::string* err) {
  if (!ReadWallFile(files.wall, model, console, err)) return false;
  PrepareConstructions(run, model);
  PrepareSolarOptics(model);
  return ReadElementFile(files.element, run, model, console, err) &&
         ReadRoomFile(files.room, run, model, console, err) &&
         ReadAirflowFile(files.airflow, model, err) &&
         ReadScheduleFile(files.schedule, model, err);
}

}  // namespace hamsim
