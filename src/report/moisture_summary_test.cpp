/*
 * Tests three things. First, that element records survive a write and read back at their written
 * precision. Second, that SummariseMoisture counts hours, condensation, months, f_Rsi and mould as
 * worked out by hand. Third, that SidesByRisk orders sides by mould, then wet hours, then
 * condensed total, with stable ties.
 */
#include "report/moisture_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/test_files.h"
#include "report/element_record_file.h"
#include "report/moisture_page.h"

namespace hamsim {
namespace {

// Rows written and read back keep their values to the written decimals,
// names with commas and quotes included.
TEST(ElementRecordFile, RowsReadBackAsWritten) {
  std::string text;
  AppendElementRecordHeader(text);
  Clock clock;
  clock.recordMonth = 2;
  clock.recordDay = 3;
  clock.hour = 4;
  clock.subStep = 1;
  ElementRecord e;
  e.surfaceTemperature = -3.456f;
  e.humidityKnown = true;
  e.relativeHumidity = 104.3349f;
  e.vapourPressure = 1234.56f;
  e.roomDewPoint = 7.005f;
  e.condensation = 0.0004f;
  e.hasTemperatureFactor = true;
  e.temperatureFactor = 0.6125f;
  e.mouldIndex = 1.0f;
  e.fromRoomAir = true;
  // The element name carries its own quotes and a comma; the reader must return it as north,
  // corner.
  AppendElementRecordRow(text, 7, clock, "\"north, corner\"", "bath", e);
  ElementRecord dry;
  AppendElementRecordRow(text, 7, clock, "roof", "bath", dry);
  // Cells are rounded to the decimals written: -3.456 becomes -3.46, 104.3349 becomes 104.33 and
  // 0.6125 becomes 0.613.
  EXPECT_NE(text.find("\n7,2,3,4,1,\"north, corner\",bath,-3.46,104.33,1234.6,"
                      "7.01,0.000,0.613,1.000,1\n"),
            std::string::npos)
      << text;
  // A row without humidity or f_Rsi has every one of those cells blank, and fromRoomAir false is
  // written as 0.
  EXPECT_NE(text.find("\n7,2,3,4,1,roof,bath,0.00,,,,,,,0\n"),
            std::string::npos)
      << text;
  TempDir dir;
  const std::string path = (dir.path / "elements.csv").string();
  // Written in binary so the newlines reach the file exactly as built.
  std::ofstream(path, std::ios::binary) << text;
  ElementRecordTable table;
  std::string err;
  // The second and third arguments are the number of sides and the record number. The refusals
  // below, with record 8 and with 3 sides, show this.
  ASSERT_TRUE(ReadElementRecords(path, 2, 7, &table, &err)) << err;
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.elements[0], "north, corner");
  EXPECT_EQ(table.rooms[1], "bath");
  // The read value is the written 104.33, not the original 104.3349.
  EXPECT_FLOAT_EQ(table.rows[0].relativeHumidity, 104.33f);
  EXPECT_FLOAT_EQ(table.rows[0].temperatureFactor, 0.613f);
  EXPECT_TRUE(table.rows[0].fromRoomAir);
  EXPECT_FALSE(table.rows[1].humidityKnown);
  EXPECT_FALSE(table.rows[1].hasTemperatureFactor);
  // Rows of another record, or missing sides, are refused.
  EXPECT_FALSE(ReadElementRecords(path, 2, 8, &table, &err));
  EXPECT_NE(err.find("line 2: not a row of record 8"), std::string::npos)
      << err;
  EXPECT_FALSE(ReadElementRecords(path, 3, 7, &table, &err));
}

// Two sides over two months of records, half-hour sub-steps, counted by
// hand.
TEST(MoistureSummary, CountsHoursCondensationMonthsAndMould) {
  ElementRecordTable elements;
  elements.sideCount = 2;
  elements.elements = {"wall", "window"};
  elements.rooms = {"bath", "bath"};
  ResultRecords records;
  // Two steps an hour make each record 0.5 h.
  const int steps = 2;
  // January: 10 records at -2 degC outdoors; February: 10 at +3.
  for (int k = 0; k < 20; ++k) {
    const int month = k < 10 ? 1 : 2;
    // Records 0 to 9 are in January and 10 to 19 in February. The day is 1 + k % 10, and the hour
    // is 1 + k / 2.
    records.time.push_back({month, 1 + k % 10, 1 + k / 2 % 24});
    // The first outdoor value is the temperature: -2 in January is below 3 in February, so January
    // is the coldest month.
    records.outdoor.push_back({month == 1 ? -2.0f : 3.0f, 80.0f, 3.0f});
    ElementRecord wall, window;
    wall.humidityKnown = window.humidityKnown = true;
    // The ten February records are at or above 80 %, giving 10 x 0.5 = 5 h. February's mean of 85
    // % makes it the wettest month.
    wall.relativeHumidity = month == 1 ? 70.0f : 85.0f;
    // All 20 records reach 80 %, giving 10 h, and the 10 at 96 % reach 95 %, giving 5 h. Both
    // months average 88 %, so January is kept as the wettest.
    window.relativeHumidity = k % 2 == 0 ? 96.0f : 80.0f;  // 88 % mean
    // Records 0, 4, 8, 12 and 16 condense: 5 records x 0.5 h = 2.5 h, and 2 g/(m2 h) x 2.5 h = 5
    // g/m2.
    window.condensation = k % 4 == 0 ? 2.0f : 0.0f;       // g/(m2 h)
    window.hasTemperatureFactor = true;
    window.temperatureFactor = 0.5f + 0.01f * k;  // lowest 0.5 in January
    // k / 10 is integer division, so January gives 0 and February 0.1, except record 15, which
    // gives 0.7. Record 15 is February 6, at hour 1 + 7 = 8.
    wall.mouldIndex = k == 15 ? 0.7f : 0.1f * (k / 10);
    elements.rows.push_back(wall);
    elements.rows.push_back(window);
  }
  const MoistureSummary s = SummariseMoisture(elements, records, steps);
  ASSERT_EQ(s.sides.size(), 2u);
  EXPECT_EQ(s.coldestMonth, 1);
  const SideMoisture& wall = s.sides[0];
  EXPECT_DOUBLE_EQ(wall.hoursFrom80, 5.0);  // 10 half hours of February
  EXPECT_DOUBLE_EQ(wall.hoursFrom95, 0.0);
  EXPECT_EQ(wall.wettestMonth, 2);
  EXPECT_NEAR(wall.wettestMonthMean, 85.0, 1e-9);
  EXPECT_FALSE(wall.hasFactor);
  EXPECT_NEAR(wall.highestMould, 0.7, 1e-6);
  EXPECT_EQ(wall.highestMouldAt.month, 2);
  EXPECT_EQ(wall.highestMouldAt.day, 6);
  const SideMoisture& window = s.sides[1];
  EXPECT_DOUBLE_EQ(window.hoursFrom80, 10.0);
  EXPECT_DOUBLE_EQ(window.hoursFrom95, 5.0);
  EXPECT_DOUBLE_EQ(window.condensationHours, 2.5);  // 5 records
  EXPECT_DOUBLE_EQ(window.condensed, 5.0);          // 2 g/(m2 h) x 2.5 h
  EXPECT_NEAR(window.wettestMonthMean, 88.0, 1e-9);
  ASSERT_TRUE(window.hasFactor);
  EXPECT_NEAR(window.lowestFactor, 0.5, 1e-6);
  EXPECT_EQ(window.highestMouldAt.month, 0);  // never above 0

  std::ostringstream csv, text;
  WriteMoistureSummaryCsv(s, csv);
  // The window's CSV row: wettest month 1, coldest month 1, f_Rsi 0.500, mould 0.000, and the
  // three time cells blank because month is 0.
  EXPECT_NE(csv.str().find("\nwindow,bath,10.00,5.00,2.50,5.00,1,88.00,1,"
                           "0.500,0.000,,,\n"),
            std::string::npos)
      << csv.str();
  WriteMoistureSummaryText(s, text);
  EXPECT_NE(text.str().find("coldest month (Jan)"), std::string::npos);
}

// Riskiest first: the mould index, then the wettest hours, then the
// condensed total; ties keep the file's order.
TEST(MoistureSummary, SidesRankByMouldThenWetHoursThenCondensation) {
  MoistureSummary s;
  s.humidityComputed = true;
  const struct {
    double mould, from95, from80, condensed;
  } sides[] = {{0.0, 0, 10, 0}, {1.2, 0, 0, 0}, {0.0, 5, 5, 0},
               {0.0, 0, 10, 3}, {0.0, 0, 10, 0}};
  for (const auto& side : sides) {
    SideMoisture m;
    m.highestMould = side.mould;
    m.hoursFrom95 = side.from95;
    m.hoursFrom80 = side.from80;
    m.condensed = side.condensed;
    s.sides.push_back(m);
  }
  EXPECT_EQ(SidesByRisk(s), (std::vector<int>{1, 2, 3, 0, 4}));
}

}  // namespace
}  // namespace hamsim
