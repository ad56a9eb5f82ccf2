#include "model/building_model.h"

#include <memory>

namespace hamsim {

// Rebuilt in place: a temporary of this size could overflow the stack.
void ResetBuildingModel(BuildingModel& model) {
  std::destroy_at(&model);
  std::construct_at(&model);
}

}  // namespace hamsim
