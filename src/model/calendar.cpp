#include "model/calendar.h"

#include <array>

namespace hamsim {

namespace {
constexpr std::array<int, 13> kMonthLength = {0,  31, 28, 31, 30, 31, 30,
                                              31, 31, 30, 31, 30, 31};
}  // namespace

int DaysInMonth365(int month) {
  return month >= 1 && month <= 12 ? kMonthLength[month] : 0;
}

int DaysBefore365(int month) {
  int days = 0;
  for (int m = 1; m < month && m <= 12; ++m) days += kMonthLength[m];
  return days;
}

bool IsLeapYear(int year) {
  const int y = year - 1900;
  return y / 4 - (y - 1) / 4 == 1;
}

int SolarDayNumber(int year, int month, int day) {
  int days = DaysBefore365(month) + day;
  if (month > 2 && IsLeapYear(year)) ++days;
  return days;
}

int NewYearWeekday(int year) {
  // 1 January of year 1 was a Monday; each year moves it on by 365 days
  // (one weekday), each leap year by one more.
  const long y = static_cast<long>(year) - 1;
  const long days = y + y / 4 - y / 100 + y / 400;
  return static_cast<int>((days + 1) % 7) + 1;
}

}  // namespace hamsim
