#pragma once
// The simulation calendar: a 365-day year for the weather file and month
// ends, and a leap-year-aware day number for the sun's position.

namespace hamsim {

/// Days of `month` (1-12) in the 365-day year; February always has 28.
int DaysInMonth365(int month);

/// Days of the 365-day year before the first of `month`.
int DaysBefore365(int month);

/// Leap year as the run's solar position counts it: with Y = year - 1900,
/// trunc(Y / 4) - trunc((Y - 1) / 4) = 1 (every fourth year in 1901-2099).
bool IsLeapYear(int year);

/// The weekday of 1 January of `year` (Gregorian), as the weather file codes
/// weekdays: 1 Sunday, 2 Monday, ..., 7 Saturday.
int NewYearWeekday(int year);

/// Day number of the year (1 January = 1) for the solar position, with
/// 29 days in February of a leap year.
int SolarDayNumber(int year, int month, int day);

/// What a day lets conditioned rooms do: the month's operation code on a
/// day whose weekday is worked, else nothing.
enum ConditioningDay : int {
  kNoConditioning = 0,
  kHeatingDay = 1,
  kCoolingDay = 2,
  kHeatingAndCoolingDay = 3,  // through a dead band between the set points
};

inline bool Heats(int day) {
  return day == kHeatingDay || day == kHeatingAndCoolingDay;
}
inline bool Cools(int day) {
  return day == kCoolingDay || day == kHeatingAndCoolingDay;
}

/// Clock and calendar state of the time loop.
struct Clock {
  int day = 0;            // simulated day number, 1..RunDays
  int recordMonth = 0;    // date fields of the weather day being simulated
  int recordDay = 0;
  int recordWeekday = 0;
  int hour = 0;           // 1..24; hour h covers h-1 to h o'clock
  int subStep = 0;        // 1..StepsPerHour
  float time = 0;         // h, clock time at the end of the sub-step
  bool CouplingActive = false;  // from simulated day 2 on
  int OperationMode = kNoConditioning;  // a ConditioningDay
};

}  // namespace hamsim
