/*
 * Reads the wall, airflow and schedule files into one model, in that order, stopping at the first
 * reader that fails and returning false.
 */
#include "model/building_input.h"

#include "model/usage_files.h"
#include "model/wall_file.h"

namespace hamsim {

bool ReadBuildingDescription(const RunParameters& run, RunFiles& files,
                             BuildingModel& model, std::ostream& console,
                             std::string* err) {
  return ReadWallFile(files.wall, run, model, console, err) &&
         ReadAirflowFile(files.airflow, model, err) &&
         ReadScheduleFile(files.schedule, model, err);
}

}  // namespace hamsim
