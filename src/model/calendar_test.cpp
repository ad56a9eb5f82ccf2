/*
 * Checks the calendar functions against hand-counted dates: the solar leap-year rule, day numbers
 * on either side of the leap day, the 365-day month table and the weekday code of 1 January.
 */
#include "model/calendar.h"

#include <gtest/gtest.h>

namespace hamsim {
namespace {

TEST(CalendarTest, LeapYearsAsTheSunCountsThem) {
  for (int year : {1904, 1996, 2000, 2024, 2096}) EXPECT_TRUE(IsLeapYear(year));
  for (int year : {1901, 1999, 2023, 2025, 2099}) {
    EXPECT_FALSE(IsLeapYear(year)) << year;
  }
}

TEST(CalendarTest, SolarDayNumberCountsTheLeapDayOnlyAfterFebruary) {
  EXPECT_EQ(SolarDayNumber(2024, 1, 1), 1);
  EXPECT_EQ(SolarDayNumber(2024, 2, 28), 59);
  EXPECT_EQ(SolarDayNumber(2024, 3, 1), 31 + 29 + 1);
  EXPECT_EQ(SolarDayNumber(2023, 3, 1), 31 + 28 + 1);
  // 366 is 334 days before December, plus 31, plus the leap day, which only months after February
  // receive.
  EXPECT_EQ(SolarDayNumber(2024, 12, 31), 366);
  EXPECT_EQ(SolarDayNumber(2023, 12, 31), 365);
}

TEST(CalendarTest, The365DayYear) {
  int total = 0;
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(DaysBefore365(m), total);
    total += DaysInMonth365(m);
  }
  EXPECT_EQ(total, 365);
  EXPECT_EQ(DaysInMonth365(2), 28);
}

// The cases include 1900, 2000 and 2100, century years where the Gregorian rule departs from a
// leap day every fourth year.
TEST(CalendarTest, NewYearWeekdays) {
  // 2023-01-01 Sunday, 2024-01-01 Monday, 2000-01-01 Saturday,
  // 1900-01-01 Monday, 2100-01-01 Friday.
  const std::pair<int, int> cases[] = {
      {2023, 1}, {2024, 2}, {2025, 4}, {2000, 7}, {1900, 2}, {2100, 6}};
  for (const auto& [year, weekday] : cases) {
    EXPECT_EQ(NewYearWeekday(year), weekday) << year;
  }
}

}  // namespace
}  // namespace hamsim
