#pragma once
// Builds weather files for tests: 365 days of 7 lines, dated through the
// 365-day year, with hourly values from a function of (day of year, hour,
// element).

#include <cstdio>
#include <functional>
#include <string>

#include "model/calendar.h"

namespace hamsim {

using WeatherValue = std::function<int(int dayOfYear, int hour, int element)>;

inline std::string WeatherFileText(const WeatherValue& value, int days = 365,
                                   int firstWeekday = 1) {
  std::string text;
  int month = 1, day = 1;
  for (int d = 1; d <= days; ++d) {
    for (int element = 1; element <= 7; ++element) {
      char field[8];
      for (int hour = 1; hour <= 24; ++hour) {
        std::snprintf(field, sizeof field, "%3d", value(d, hour, element));
        text += field;
      }
      if (element == 7) {
        char date[40];  // wide enough for any int the format may print
        std::snprintf(date, sizeof date, "  %2d%2d%1d", month, day,
                      (firstWeekday - 1 + d - 1) % 7 + 1);
        text += date;
      }
      text += '\n';
    }
    if (++day > DaysInMonth365(month)) {
      day = 1;
      month = month % 12 + 1;
    }
  }
  return text;
}

}  // namespace hamsim
