/*
 * Checks the start-up conversions. A room read from an element file gets its contents heat
 * capacity in J/(m3 K) and a moisture capacity that follows the run's site pressure. Hourly
 * schedules are converted only for rooms with a record, and fields such as the internal gain pass
 * through unchanged.
 */
#include "balance/balance_inputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/element_file.h"
#include "input/element_test_files.h"
#include "physics/psychrometrics.h"

namespace hamsim {
namespace {

using namespace element_text;

TEST(RoomContents, HeatAndMoistureCapacitiesFromTheElementFile) {
  std::string text = Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  text += RoomLine(kBox3x4, "30.", "12.5", "1.");
  // Room 2's moisture factor is left empty, so its moisture capacity must come out 0 while its
  // heat capacity is still converted.
  text += RoomLine({"3.", "0.", "0.", "0.", "4.", "2.5"}, "30.", "125", "");
  auto model = std::make_unique<BuildingModel>();
  InputFile file;
  std::string err;
  OpenInputText(file, "element.dat", text);
  ElementFileProgress progress;
  ASSERT_TRUE(ReadElementFile(file, *model, &progress, &err)) << err;
  RunParameters run;
  PrepareRoomContents(run, *model);

  const Room& first = model->rooms[1];
  EXPECT_EQ(first.contentsHeatCapacity, 12500.0f);
  EXPECT_EQ(first.contentsMoistureCapacity,
            HumidityRatioSlope(kReferenceTemperature, kReferenceHumidity, 1.0f,
                               kStandardPressure));
  EXPECT_GT(first.contentsMoistureCapacity, 0.0f);
  // At a site pressure below sea level the same vapour makes a larger
  // humidity ratio: the contents take the run's pressure.
  const float seaLevel = first.contentsMoistureCapacity;
  run.SitePressure = 626.0f;
  PrepareRoomContents(run, *model);
  // A humidity ratio scales roughly inversely with pressure at low vapour pressure, so recomputing
  // at 626 instead of 760 mmHg should raise the slope by about 760/626, about 1.21.
  EXPECT_NEAR(first.contentsMoistureCapacity / seaLevel, 760.0 / 626.0, 0.01);
  // 3 implied decimals: "125" is 0.125 kJ/(m3 K).
  EXPECT_FLOAT_EQ(model->rooms[2].contentsHeatCapacity, 125.0f);
  EXPECT_EQ(model->rooms[2].contentsMoistureCapacity, 0.0f);
}

TEST(Schedules, ValuesAsWrittenTurnToTheModelUnits) {
  auto model = std::make_unique<BuildingModel>();
  model->roomCount = 3;
  model->scheduleGiven[2] = true;
  model->scheduleGiven[3] = true;
  struct Case {
    int room, hour;
    float heatingC, coolingC, heatingPercent, coolingPercent, perHour;
  };
  const Case cases[] = {{2, 8, 20.0f, 26.5f, 50.0f, 60.0f, 36.0f},
                        {2, 24, -5.0f, 0.0f, 0.0f, 100.0f, 0.0f},
                        {3, 1, 22.0f, 28.0f, 45.0f, 55.0f, 7200.0f}};
  for (const Case& c : cases) {
    RoomSchedule& s = model->schedules[c.room][c.hour];
    s.heatingSetpointCelsius = c.heatingC;
    s.coolingSetpointCelsius = c.coolingC;
    s.heatingHumiditySetpointPercent = c.heatingPercent;
    s.coolingHumiditySetpointPercent = c.coolingPercent;
    s.moistureGenerationPerHour = c.perHour;
    s.internalHeatGain = 208.0f;
  }
  // Room 1 is not marked as given, so this Celsius value must not turn into a kelvin set point.
  model->schedules[1][8].heatingSetpointCelsius = 20.0f;  // no record given
  PrepareSchedules(*model);

  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.room) + " at " + std::to_string(c.hour));
    const RoomSchedule& s = model->schedules[c.room][c.hour];
    EXPECT_FLOAT_EQ(s.heatingSetpoint, c.heatingC + 273.15f);
    EXPECT_FLOAT_EQ(s.coolingSetpoint, c.coolingC + 273.15f);
    EXPECT_FLOAT_EQ(s.heatingHumiditySetpoint, c.heatingPercent / 100.0f);
    EXPECT_FLOAT_EQ(s.coolingHumiditySetpoint, c.coolingPercent / 100.0f);
    EXPECT_FLOAT_EQ(s.moistureGeneration, c.perHour / 3600.0f);
    EXPECT_EQ(s.internalHeatGain, 208.0f);
  }
  EXPECT_FLOAT_EQ(model->schedules[2][8].heatingSetpoint, 293.15f);
  // 36 per hour over 3600 s gives 0.01 per second; 20 C plus 273.15 gives 293.15 K.
  EXPECT_FLOAT_EQ(model->schedules[2][8].moistureGeneration, 0.01f);
  // A room without a record keeps an all-zero schedule, as before reading.
  EXPECT_EQ(model->schedules[1][8].heatingSetpoint, 0.0f);
  // Hour 2 of room 3 was never written, but the room has a record, so its zero Celsius becomes
  // 273.15 K.
  EXPECT_EQ(model->schedules[3][2].heatingSetpoint, 273.15f);
}

}  // namespace
}  // namespace hamsim
