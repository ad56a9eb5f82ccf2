#include "run/start_up.h"

#include "balance/balance_inputs.h"
#include "input/element_file.h"
#include "input/room_file.h"
#include "input/usage_files.h"
#include "input/wall_file.h"

namespace hamsim {

namespace {

bool ReadAndPrepareSchedules(InputFile& file, BuildingModel& model,
                             std::string* err) {
  if (!ReadScheduleFile(file, model, err)) return false;
  PrepareSchedules(model);
  return true;
}

}  // namespace

bool ReadAndPrepareBuilding(const RunParameters& run, RunFiles& files,
                             BuildingModel& model, std::ostream& console,
                             std::string* err) {
  return ReadWallFile(files.wall, run, model, console, err) &&
         ReadElementFile(files.element, run, model, console, err) &&
         ReadRoomFile(files.room, run, model, console, err) &&
         ReadAirflowFile(files.airflow, model, err) &&
         ReadAndPrepareSchedules(files.schedule, model, err);
}

}  // namespace hamsim
