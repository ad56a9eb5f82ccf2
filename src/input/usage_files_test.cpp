/*
 * Tests the airflow and schedule readers on text built in fixed columns. Pad and Fields place
 * values at exact columns, and AirflowRecordText, ScheduleHeader and ScheduleRecordText build
 * whole records from them. UsageFixture opens each text as a fresh InputFile and reads it into one
 * BuildingModel, which is shared by all calls within a test. The tests check stored values and the
 * exact file, line and column text of the error messages.
 */
#include "input/usage_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>


namespace hamsim {
namespace {

std::string Pad(std::string text, std::size_t column) {
  // Makes the text exactly column-1 characters long, so the next character lands in `column`.
  // Longer text is cut.
  text.resize(column - 1, ' ');
  return text;
}

// Twelve (or 24) fields of `width` columns from `column`.
std::string Fields(std::size_t column, int width, int count,
                   const std::function<std::string(int)>& value) {
  std::string line = Pad("", column);
  for (int i = 1; i <= count; ++i) {
    std::string field = value(i);
    // Right-aligns each value in its field. A value wider than `width` would make the size_t
    // subtraction wrap.
    line += std::string(width - field.size(), ' ') + field;
  }
  return line;
}

std::string AirflowRecordText(int to, int from, double rate) {
  char line2[32];
  // "room" and five spaces fill columns 1-9. The receiving room then fills columns 10-12 and the
  // source room columns 18-20.
  std::snprintf(line2, sizeof line2, "room     %3d     %3d", to, from);
  char rateText[16];
  std::snprintf(rateText, sizeof rateText, "%.1f", rate);
  const std::string rates =
      Fields(26, 7, 12, [&](int) { return std::string(rateText); });
  // Five lines: a title, the rooms, hours 1-12, a line the reader skips, and hours 13-24. The two
  // rate lines hold the same text.
  return "airflow record\n" + std::string(line2) + "\n" + rates +
         "\nhours 13-24\n" + rates + "\n";
}

struct UsageFixture : ::testing::Test {
  // The model persists across the Airflow and Schedule calls of one test, so a later call reads
  // into what an earlier one left.
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::string err;

  bool Airflow(const std::string& text) {
    InputFile file;
    OpenInputText(file, "airflow.dat", text);
    return ReadAirflowFile(file, *model, &err);
  }
  bool Schedule(const std::string& text) {
    InputFile file;
    OpenInputText(file, "schedule.dat", text);
    return ReadScheduleFile(file, *model, &err);
  }
};

TEST_F(UsageFixture, OnlyCompleteAirflowRecordsCount) {
  model->roomCount = 3;
  const std::string fourth = AirflowRecordText(3, 1, 5.0);
  const std::string text = AirflowRecordText(1, 0, 120.0) +
                           AirflowRecordText(2, 1, 60.5) +
                           AirflowRecordText(3, 2, 30.0) +
                           fourth.substr(0, fourth.find('\n', 16) + 1);
  ASSERT_TRUE(Airflow(text)) << err;
  EXPECT_EQ(model->airflowRecordCount, 3);
  EXPECT_EQ(model->airflows[1].toRoom, 1);
  EXPECT_EQ(model->airflows[1].fromRoom, 0);
  EXPECT_FLOAT_EQ(model->airflows[2].hourlyAirflow[1], 60.5f);
  EXPECT_FLOAT_EQ(model->airflows[2].hourlyAirflow[24], 60.5f);
  // Slot 4 is never written, so it keeps its default room 0.
  EXPECT_EQ(model->airflows[4].toRoom, 0);  // the cut record is not kept

  // An empty file succeeds and resets the count from 3 to 0.
  EXPECT_TRUE(Airflow(""));
  EXPECT_EQ(model->airflowRecordCount, 0);
}

TEST_F(UsageFixture, AirflowRatesHaveOneImpliedDecimal) {
  model->roomCount = 1;
  std::string text = AirflowRecordText(1, 0, 0);
  text.replace(text.find('\n', 16) + 1 + 25, 7, "   1205");
  ASSERT_TRUE(Airflow(text)) << err;
  EXPECT_FLOAT_EQ(model->airflows[1].hourlyAirflow[1], 120.5f);
}

TEST_F(UsageFixture, AirflowRoomsOutsideTheBuildingAreRejected) {
  model->roomCount = 2;
  EXPECT_FALSE(Airflow(AirflowRecordText(1, 0, 1) + AirflowRecordText(3, 0, 1)));
  EXPECT_NE(err.find("airflow.dat, line 7, columns 10-12 (receiving room): "
                     "room 3 is not a room of the building (rooms 1 to 2)"),
            std::string::npos)
      << err;
  // The source room may be 0 (outdoor air) but not -1.
  EXPECT_FALSE(Airflow(AirflowRecordText(1, -1, 1)));
  EXPECT_NE(err.find("(source room): room -1"), std::string::npos) << err;
  // The receiving room's lowest allowed value is 1, so 0 fails.
  EXPECT_FALSE(Airflow(AirflowRecordText(0, 1, 1)));
}

std::string ScheduleHeader(const std::string& months = "   1   1   0   0   0   2   2   2   0   0   1   1",
                           const std::string& days = "   1   1   1   1   1   0   0") {
  return "schedule\n" + Pad("months", 16) + months + "\nweekdays\n" +
         Pad("days", 16) + days + "\nrooms\n";
}

std::string ScheduleRecordText(int room, const std::string& heating = "200") {
  char head[16];
  std::snprintf(head, sizeof head, "%3d", room);
  std::string text =
      Pad("room", 13) + head +
      Fields(16, 6, 24, [](int h) { return h >= 8 && h <= 18 ? "1" : "0"; }).substr(15) +
      "\n";
  text += Fields(16, 6, 24, [&](int) { return heating; }) + "\n";
  text += Fields(16, 6, 24, [](int) { return "26.5"; }) + "\n";
  // For room 2, hour 8 gives "208.", so the gain checked later is 208.
  text += Fields(16, 6, 24, [&](int h) { return std::to_string(100 * room + h) + "."; }) + "\n";
  text += Fields(16, 6, 24, [](int) { return "50."; }) + "\n";
  text += Fields(16, 6, 24, [](int) { return "60."; }) + "\n";
  text += Fields(16, 6, 24, [](int) { return "36."; }) + "\n";
  return text;
}

TEST_F(UsageFixture, ScheduleValuesAreKeptAsWritten) {
  model->roomCount = 2;
  ASSERT_TRUE(Schedule(ScheduleHeader() + ScheduleRecordText(2))) << err;
  EXPECT_EQ(model->MonthOperationCode[1], 1);
  EXPECT_EQ(model->MonthOperationCode[7], 2);
  EXPECT_EQ(model->WeekdayFlag[6], 0);
  const RoomSchedule& s = model->schedules[2][8];
  EXPECT_EQ(s.operationCode, 1);
  EXPECT_EQ(model->schedules[2][7].operationCode, 0);
  // "200" has no decimal point, so the one implied decimal makes it 20.0.
  EXPECT_FLOAT_EQ(s.heatingSetpointCelsius, 20.0f);  // "200": one decimal
  EXPECT_FLOAT_EQ(s.coolingSetpointCelsius, 26.5f);
  EXPECT_FLOAT_EQ(s.internalHeatGain, 208.0f);
  EXPECT_FLOAT_EQ(s.heatingHumiditySetpointPercent, 50.0f);
  EXPECT_FLOAT_EQ(s.coolingHumiditySetpointPercent, 60.0f);
  EXPECT_FLOAT_EQ(s.moistureGenerationPerHour, 36.0f);
  // The reader stores only the Celsius values. heatingSetpoint stays at its default.
  EXPECT_EQ(s.heatingSetpoint, 0.0f);  // prepared later
  EXPECT_TRUE(model->scheduleGiven[2]);
  EXPECT_FALSE(model->scheduleGiven[1]);  // no record
  EXPECT_EQ(model->schedules[1][8].heatingSetpointCelsius, 0.0f);
}

TEST_F(UsageFixture, ARoomNamedTwiceKeepsItsLastRecord) {
  model->roomCount = 2;
  // Both records name room 1. The second, with 22.0, overwrites the first.
  ASSERT_TRUE(Schedule(ScheduleHeader() + ScheduleRecordText(1, "180") +
                       ScheduleRecordText(1, "220")))
      << err;
  EXPECT_FLOAT_EQ(model->schedules[1][1].heatingSetpointCelsius, 22.0f);
  EXPECT_EQ(model->schedules[2][1].heatingSetpointCelsius, 0.0f);
  EXPECT_FALSE(model->scheduleGiven[2]);
}

TEST_F(UsageFixture, ShortScheduleBodyIsAcceptedButNotAShortHeader) {
  model->roomCount = 3;
  const std::string record = ScheduleRecordText(3);
  // The operation line is 160 characters with its newline, so 200 characters cut the record inside
  // its heating line. The file ends before the record is whole, and room 3 is not stored.
  EXPECT_TRUE(Schedule(ScheduleHeader() + record.substr(0, 200))) << err;
  EXPECT_EQ(model->schedules[3][8].operationCode, 0);
  EXPECT_FALSE(model->scheduleGiven[3]);
  // The header stops after its second line, so the required third line is missing and the read
  // fails.
  EXPECT_FALSE(Schedule("schedule\n" + Pad("months", 16) + "   1\n"));
  EXPECT_NE(err.find("ends after line 2"), std::string::npos) << err;
}

TEST_F(UsageFixture, InvalidCodesAndRoomsAreRejected) {
  model->roomCount = 2;
  // Month 2 has code 4, in columns 16+4 to 19+4, which are columns 20-23.
  EXPECT_FALSE(Schedule(ScheduleHeader("   1   4") + ScheduleRecordText(1)));
  EXPECT_NE(err.find("schedule.dat, line 2, columns 20-23 (operation code of "
                     "month 2): must be 0 (none), 1 (heating), 2 (cooling) or "
                     "3 (heating and cooling), found 4"),
            std::string::npos)
      << err;
  EXPECT_FALSE(Schedule(ScheduleHeader() + ScheduleRecordText(3)));
  EXPECT_NE(err.find("line 6, columns 13-15 (room number): room 3 is not a "
                     "room of the building"),
            std::string::npos)
      << err;
  std::string record = ScheduleRecordText(1);
  // Index 15+6*9 is column 70, the start of hour 10's field.
  record.replace(15 + 6 * 9, 6, "     2");
  EXPECT_FALSE(Schedule(ScheduleHeader() + record));
  EXPECT_NE(err.find("(operation code, hour 10): must be 0 (off) or 1 "
                     "(conditioned), found 2"),
            std::string::npos)
      << err;
}

TEST_F(UsageFixture, MonthsThatHeatAndCoolNeedABandBetweenSetPoints) {
  model->roomCount = 1;
  // 20.0 below 26.5 leaves a band; 27.0 does not.
  EXPECT_TRUE(Schedule(ScheduleHeader("   3   1") + ScheduleRecordText(1)))
      << err;
  EXPECT_EQ(model->MonthOperationCode[1], 3);
  EXPECT_FALSE(Schedule(ScheduleHeader("   3   1") +
                        ScheduleRecordText(1, "270")));
  EXPECT_NE(err.find("schedule.dat, line 8, columns 58-63 (cooling set point, "
                     "hour 8): room 1 is conditioned in this hour of a month "
                     "that heats and cools, so its cooling set point (26.5 "
                     "degC) must lie above its heating set point (27.0 degC)"),
            std::string::npos)
      << err;
  // Without such a month the same set points are accepted.
  EXPECT_TRUE(Schedule(ScheduleHeader() + ScheduleRecordText(1, "270")));
}

}  // namespace
}  // namespace hamsim
