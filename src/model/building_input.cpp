#include "model/building_input.h"

#include "model/usage_files.h"

namespace hamsim {

bool ReadBuildingDescription(const RunParameters&, RunFiles& files,
                             BuildingModel& model, std::ostream&,
                             std::string* err) {
  // The wall, element and room files come first, in this order.
  return ReadAirflowFile(files.airflow, model, err) &&
         ReadScheduleFile(files.schedule, model, err);
}

}  // namespace hamsim
