#include "model/building_input.h"

namespace hamsim {

bool ReadBuildingDescription(const RunParameters&, RunFiles&, BuildingModel&,
                             std::ostream&, std::string*) {
  // The readers of the wall, element, room, airflow and schedule files come
  // here, in this order.
  return true;
}

}  // namespace hamsim
