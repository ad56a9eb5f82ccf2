#pragma once
// Builds EPW weather texts for tests: a header of the eight lines the
// converter reads, and a year of hourly records whose values come from a
// function of the date and hour.

#include <cstdio>
#include <functional>
#include <string>

#include "model/calendar.h"
#include "weather/epw_convert.h"

namespace hamsim::epw_test {

/// The fields of an hourly EPW record that the converter reads.
struct Hour {
  double dryBulb = 20.0;
  double dewPoint = 10.0;
  double pressure = 101325;
  double infrared = 300;
  double directNormal = 0;
  double diffuse = 0;
  double windDirection = 180;
  double windSpeed = 2.0;
  double opaqueSkyCover = 5;
};

inline std::string RecordLine(int month, int day, int hour, const Hour& h) {
  char text[400];
  std::snprintf(text, sizeof text,
                "1999,%d,%d,%d,60,A7A7A7A7*0?9?9?9?9?9?9?9A7A7A7A7A7A7*0E8*0*0,"
                "%g,%g,70,%g,0,1415,%g,0,%g,%g,0,0,0,0,%g,%g,8,%g,20.0,"
                "77777,9,999999999,0,0.1,0,88,0.0,0.0,0.0",
                month, day, hour, h.dryBulb, h.dewPoint, h.pressure,
                h.infrared, h.directNormal, h.diffuse, h.windDirection,
                h.windSpeed, h.opaqueSkyCover);
  return text;
}

inline std::string Header(const std::string& startWeekday,
                   const std::string& location =
                       "LOCATION,TEST SITE,-,JPN,Synthetic,000000,35.50,139.75,"
                       "9.0,10.0") {
  return location +
         "\nDESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\n"
         "GROUND TEMPERATURES,0\nHOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\n"
         "COMMENTS 1,synthetic\nCOMMENTS 2,synthetic\n"
         "DATA PERIODS,1,1,Data," +
         startWeekday + ", 1/ 1,12/31\n";
}

/// A whole-year EPW text. `hourOf` gives each hour's values; `edit` may
/// replace the text of a record line (EPW line number as its argument).
struct SyntheticEpw {
  std::string startWeekday = "Sunday";
  bool leapYear = false;
  std::function<Hour(int month, int day, int hour)> hourOf =
      [](int, int, int) { return Hour{}; };
  std::function<void(int line, std::string& text)> edit =
      [](int, std::string&) {};

  std::string Text() const {
    std::string text = Header(startWeekday);
    int line = kEpwHeaderLines;
    for (int month = 1; month <= 12; ++month) {
      const int days = DaysInMonth365(month) + (leapYear && month == 2 ? 1 : 0);
      for (int day = 1; day <= days; ++day) {
        for (int hour = 1; hour <= 24; ++hour) {
          std::string record = RecordLine(month, day, hour, hourOf(month, day, hour));
          edit(++line, record);
          text += record + "\n";
        }
      }
    }
    return text;
  }
};

}  // namespace hamsim::epw_test
