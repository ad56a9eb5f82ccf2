#include "run/start_up.h"

#include "balance/balance_inputs.h"
#include "input/element_file.h"
#include "input/room_file.h"
#include "input/usage_files.h"
#include "input/wall_file.h"
#include "radiation/building_geometry.h"

namespace hamsim {

namespace {

// The preparation runs over what the reader got through even when it
// stopped, so that warnings and device errors come in the order of the file;
// a device error comes before anything the reader met further on.
bool ReadAndPrepareElements(const RunParameters& run, InputFile& file,
                            BuildingModel& model, std::ostream& console,
                            std::string* err) {
  ElementFileProgress progress;
  const bool read = ReadElementFile(file, model, &progress, err);
  if (!PrepareElements(run, progress, file.name, model, console, err) ||
      !read) {
    return false;
  }
  PrepareRoomContents(model);
  return true;
}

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
         ReadAndPrepareElements(run, files.element, model, console, err) &&
         ReadRoomFile(files.room, run, model, console, err) &&
         ReadAirflowFile(files.airflow, model, err) &&
         ReadAndPrepareSchedules(files.schedule, model, err);
}

}  // namespace hamsim
