#include "balance/balance_inputs.h"

#include "common/units.h"

namespace hamsim {

void PrepareSchedules(BuildingModel& model) {
  for (int r = 1; r <= kMaxRooms; ++r) {
    if (!model.scheduleGiven[r]) continue;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      RoomSchedule& s = model.schedules[r][h];
      s.heatingSetpoint = s.heatingSetpointCelsius + kKelvinOffset;
      s.coolingSetpoint = s.coolingSetpointCelsius + kKelvinOffset;
      s.heatingHumiditySetpoint = s.heatingHumiditySetpointPercent / 100.0f;
      s.coolingHumiditySetpoint = s.coolingHumiditySetpointPercent / 100.0f;
      s.moistureGeneration = s.moistureGenerationPerHour / 3600.0f;
    }
  }
}

}  // namespace hamsim
