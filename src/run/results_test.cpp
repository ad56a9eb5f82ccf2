/*
 * Checks the result file's records and the load summaries against numbers worked by hand, through
 * the calls declared in results.h. The fixture sets two rooms, one sub-step per hour and fixed
 * outdoor air. Step feeds one sub-step to StepOutput, writing into a string stream, and each test
 * sets the room results, clock and run settings before calling it. With one step per hour, 1000 W
 * adds 3.6 MJ per Step.
 */
#include "run/results.h"

#include "model/calendar.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace hamsim {
namespace {

struct ResultsFixture : ::testing::Test {
  // Held by pointer so that a test can start again from a fresh summary, as the load-sorting cases
  // do for each case.
  std::unique_ptr<LoadSummary> summary = std::make_unique<LoadSummary>();
  RunParameters run;
  Clock clock;
  OutdoorState outdoor;
  RoomStepResults rooms{};
  std::ostringstream out;

  ResultsFixture() {
    run.StepsPerHour = 1;
    run.RunDays = 10;
    clock.day = 1;
    clock.recordMonth = 7;
    clock.recordDay = 14;
    clock.hour = 9;
    clock.subStep = 1;
    // 31.456 degC rounds to 31.46. A relative humidity of 1.0 prints as 100.00 and fills its
    // field, and a ratio of 0.01834 becomes 18.34.
    outdoor.OutdoorTemperature = 273.15f + 31.456f;
    outdoor.OutdoorRelativeHumidity = 1.0f;
    outdoor.OutdoorHumidityRatio = 0.01834;
  }

  void Step() {
    StepOutput(*summary, run, clock, outdoor, 2, rooms, &out);
  }
};

TEST_F(ResultsFixture, RecordLayout) {
  rooms[1] = {273.15f + 26.0f, 0.55f, 11.5, 1234.567f, 0.1f};
  rooms[2] = {273.15f + 18.25f, 0.7f, 0.0, -250.0f, -0.002f};
  Step();
  // The first 28 characters are three 3-wide time fields, three 6-wide outdoor fields and a space.
  // Then come five groups of two 10-wide room fields, for a latent load of -0.002 g/s giving -5.00
  // W.
  EXPECT_EQ(out.str(),
            "  7 14  9 31.46100.00 18.34 "
            "     26.00     18.25     55.00     70.00     11.50      0.00"
            "   1234.57   -250.00    250.09     -5.00\n");
}

TEST_F(ResultsFixture, WideValuesBecomeAsterisksWithoutShiftingColumns) {
  rooms[1] = {273.15f, 0.5f, 0, 12345678.0f, 0};
  outdoor.OutdoorTemperature = 273.15f - 123.0f;
  Step();
  const std::string line = out.str();
  // At -123 degC the first outdoor field, at offset 9, is filled with asterisks.
  EXPECT_EQ(line.substr(9, 6), "******");
  // Room 1's sensible load opens the fourth group, 3 groups * 2 rooms * 10 = 60 characters past
  // the outdoor part.
  EXPECT_EQ(line.substr(28 + 60, 10), "**********");
  EXPECT_EQ(line.size(), 28u + 100u + 1u);
}

TEST_F(ResultsFixture, WritingStartsAtTheLastSubStepOfTheWarmUp) {
  run.WarmUpDays = 3;
  run.StepsPerHour = 4;
  rooms[1].sensibleLoad = 1000.0f;
  clock.OperationMode = 1;
  // Only day 3, hour 24, sub-step 4 matches. Days 1 and 2 pass the same hour and sub-step without
  // starting.
  for (clock.day = 1; clock.day <= 3; ++clock.day) {
    for (clock.hour = 23; clock.hour <= 24; ++clock.hour) {
      for (clock.subStep = 1; clock.subStep <= 4; ++clock.subStep) Step();
    }
  }
  const std::string written = out.str();
  EXPECT_EQ(written.substr(0, 9), "  7 14 24");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
  // Its load already counts: 1000 W over a quarter hour.
  EXPECT_FLOAT_EQ(summary->total[kSensibleHeating][1], 0.9f);
}

TEST_F(ResultsFixture, NoWritingWhenWarmUpIsNegativeOrBeyondTheRun) {
  // -1 never equals a day, and 11 lies past the 10 run days. Both passes share out, so it stays
  // empty only if neither pass writes.
  for (int warmUp : {-1, 11}) {
    run.WarmUpDays = warmUp;
    for (clock.day = 1; clock.day <= 10; ++clock.day) {
      clock.hour = 24;
      Step();
    }
    EXPECT_EQ(out.str(), "") << warmUp;
  }
}

TEST_F(ResultsFixture, LoadsGoToHeatingOrCoolingByDayAndSign) {
  const struct {
    int mode;
    float sensible, moisture;
    LoadKind sensibleKind, latentKind;
    bool counts;
  } cases[] = {
      {1, 1000.0f, 0.4f, kSensibleHeating, kLatentHeating, true},
      {1, -1000.0f, 0.4f, kSensibleCooling, kLatentCooling, false},
      {2, 1000.0f, 0.4f, kSensibleHeating, kLatentHeating, false},
      {2, -1000.0f, -0.4f, kSensibleCooling, kLatentCooling, true},
      {0, 1000.0f, 0.4f, kSensibleHeating, kLatentHeating, false},
      // The latent load follows the sensible test whatever its own sign.
      {1, 1000.0f, -0.4f, kSensibleHeating, kLatentHeating, true},
      // A day that heats and cools sorts by the sign of the sensible load.
      {3, 1000.0f, 0.4f, kSensibleHeating, kLatentHeating, true},
      {3, -1000.0f, -0.4f, kSensibleCooling, kLatentCooling, true},
      {3, 0.0f, 0.4f, kSensibleHeating, kLatentHeating, false},
  };
  for (const auto& c : cases) {
    summary = std::make_unique<LoadSummary>();
    clock.OperationMode = c.mode;
    rooms[1].sensibleLoad = c.sensible;
    rooms[1].moistureLoad = c.moisture;
    Step();
    float sum = 0;
    for (int k = 0; k < kLoadKinds; ++k) sum += std::abs(summary->total[k][1]);
    if (c.counts) {
      // One hour at 1000 W is 3.6 MJ, hence 0.0036 per W. The latent value is 2500.9 * 0.4 *
      // 0.0036, about 3.60 MJ.
      EXPECT_FLOAT_EQ(summary->total[c.sensibleKind][1], c.sensible * 0.0036f);
      EXPECT_NEAR(summary->total[c.latentKind][1],
                  2500.9 * c.moisture * 0.0036, 1e-5);
    } else {
      // Summing magnitudes catches a load put into any of the four kinds.
      EXPECT_EQ(sum, 0.0f) << c.mode << " " << c.sensible;
    }
  }
}

TEST_F(ResultsFixture, MonthsTakeTheirShareOfTheTotals) {
  clock.OperationMode = 1;
  rooms[2].sensibleLoad = 1000.0f;
  // Ten one-hour steps at 1000 W give 36 MJ for month 7 and five more give 18 MJ for month 8. The
  // two steps after the last close reach only the total: 17 * 3.6 = 61.2.
  for (int h = 0; h < 10; ++h) Step();
  CloseMonth(*summary, 7, 2);
  for (int h = 0; h < 5; ++h) Step();
  CloseMonth(*summary, 8, 2);
  for (int h = 0; h < 2; ++h) Step();  // a month that never ends
  EXPECT_FLOAT_EQ(summary->MonthlyLoads[kSensibleHeating][7][2], 36.0f);
  EXPECT_NEAR(summary->MonthlyLoads[kSensibleHeating][8][2], 18.0f, 1e-4);
  EXPECT_NEAR(summary->total[kSensibleHeating][2], 61.2f, 1e-4);
}

// A run from 1 January over 730 days: each monthly block holds the loads of
// its month in the second year, the period block both years.
TEST_F(ResultsFixture, TwoYearsLeaveTheSecondYearInTheMonthlyBlocks) {
  // Each Step here lasts one hour, so a month's expected load is its wattage times its day count
  // times 3600 J, divided by 1e6.
  clock.OperationMode = 1;
  for (int year = 1; year <= 2; ++year) {
    for (int month = 1; month <= 12; ++month) {
      rooms[1].sensibleLoad = 1000.0f * year + month;  // W, all month
      for (int day = 1; day <= DaysInMonth365(month); ++day) Step();
      // Closing a month in the second year overwrites the first year's value with the second
      // year's share.
      CloseMonth(*summary, month, 2);
    }
  }
  double total = 0;
  for (int month = 1; month <= 12; ++month) {
    const double expected =
        (2000.0 + month) * DaysInMonth365(month) * 3600 / 1e6;
    EXPECT_NEAR(summary->MonthlyLoads[kSensibleHeating][month][1], expected,
                1e-3 * expected);
    total += expected + (1000.0 + month) * DaysInMonth365(month) * 3600 / 1e6;
  }
  EXPECT_NEAR(summary->total[kSensibleHeating][1], total, 1e-3 * total);
}

TEST_F(ResultsFixture, MoreThanTwentyRoomsStayOnOneLine) {
  for (int i = 1; i <= 23; ++i) rooms[i] = {293.15f, 0.5f, 7.0, 10.0f, 0.0f};
  StepOutput(*summary, run, clock, outdoor, 23, rooms, &out);
  const std::string line = out.str();
  // 28 leading characters, five groups of 23 ten-wide fields and the newline: the record does not
  // wrap, however many rooms there are.
  EXPECT_EQ(line.size(), 28u + 5u * 23u * 10u + 1u);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  // 293.15 K prints as 20.00 and 0.5 as 50.00. Room 23's air temperature ends the first group, and
  // room 1's humidity opens the second.
  EXPECT_EQ(line.substr(28 + 10 * 22, 10), "     20.00");   // room 23's air
  EXPECT_EQ(line.substr(28 + 10 * 23, 10), "     50.00");   // room 1's humidity
}

TEST_F(ResultsFixture, SummaryBlocks) {
  summary->MonthlyLoads[kSensibleHeating][1][1] = 12.345678f;
  summary->total[kLatentCooling][2] = -3.5f;
  WriteSummaries(*summary, 2, out);
  std::istringstream lines(out.str());
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Each month takes six lines: a blank, the title and four rows. The period block adds two blank
  // lines, its title and four rows.
  ASSERT_EQ(all.size(), 12u * 6u + 7u);
  EXPECT_EQ(all[0], "");
  EXPECT_EQ(all[1],
            "        monthly heating & cooling load (MJ/room month):  1");
  // 12.345678 rounds to 12.34568 in a 13-wide field with 5 decimals.
  EXPECT_EQ(all[2], "          sensible heating load =      12.34568      0.00000");
  EXPECT_EQ(all[3], "                   cooling load =       0.00000      0.00000");
  EXPECT_EQ(all[4], "          latent   heating load =       0.00000      0.00000");
  EXPECT_EQ(all[67], "        monthly heating & cooling load (MJ/room month): 12");
  EXPECT_EQ(all[72], "");
  EXPECT_EQ(all[73], "");
  EXPECT_EQ(all[74], "        heating & cooling load of period (MJ/room period)");
  // The period's latent cooling row is the fourth after its title.
  EXPECT_EQ(all[78], "                   cooling load =       0.00000     -3.50000");
}

TEST_F(ResultsFixture, SummaryWithoutRoomsHoldsOnlyLabels) {
  WriteSummaries(*summary, 0, out);
  // With no rooms, each row ends right after its label.
  EXPECT_NE(out.str().find("\n          sensible heating load = \n"),
            std::string::npos);
}

}  // namespace
}  // namespace hamsim
