/*
 * Converts room and schedule values read from the input files into the balance's units in place,
 * always computing each derived field from its read field and leaving the read field unchanged, so
 * a second call, such as after the site pressure changes, recomputes them.
 */
#include "balance/balance_inputs.h"

#include "common/units.h"
#include "physics/psychrometrics.h"

namespace hamsim {

void PrepareRoomContents(const RunParameters& run, BuildingModel& model) {
  for (int r = 1; r <= model.roomCount; ++r) {
    Room& room = model.rooms[r];
    room.contentsHeatCapacity =
        room.contentsHeatCapacityKilojoules * 1000.0f;  // kJ to J
    room.contentsMoistureCapacity = HumidityRatioSlope(
        kReferenceTemperature, kReferenceHumidity, room.contentsMoistureFactor,
        run.SitePressure);
  }
}

namespace {

void PrepareDay(OneBased<RoomSchedule, kHoursPerDay>& day) {
  for (int h = 1; h <= kHoursPerDay; ++h) {
    RoomSchedule& s = day[h];
    s.heatingSetpoint = s.heatingSetpointCelsius + kKelvinOffset;
    s.coolingSetpoint = s.coolingSetpointCelsius + kKelvinOffset;
    s.heatingHumiditySetpoint = s.heatingHumiditySetpointPercent / 100.0f;
    s.coolingHumiditySetpoint = s.coolingHumiditySetpointPercent / 100.0f;
    s.moistureGeneration = s.moistureGenerationPerHour / 3600.0f;
  }
}

}  // namespace

void PrepareSchedules(BuildingModel& model) {
  for (int r = 1; r <= model.scheduleGiven.count(); ++r) {
    if (!model.scheduleGiven[r]) continue;
    PrepareDay(model.schedules[r]);
    // A room with a record but no day profiles gets only its base schedule converted.
    if (r > model.scheduleProfiles.count()) continue;
    for (auto& day : model.scheduleProfiles[r]) PrepareDay(day);
  }
}

}  // namespace hamsim
