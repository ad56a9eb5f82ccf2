// epw2weather: converts an EnergyPlus weather file (EPW) into the weather
// file of a run and prints the latitude, longitude and mean atmospheric
// pressure to put into "t.dat".

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "common/fixed_field.h"
#include "common/fixed_format.h"
#include "weather/epw_convert.h"

namespace {

// The usage text follows every argument error, and the program exits with 2.
constexpr const char* kUsage =
    "usage: epw2weather INPUT.epw OUTPUT.dat [--year YYYY]\n"
    "       epw2weather --help\n";

// --help or -h prints this and exits 0 once the argument loop reaches it; an error in an earlier
// argument stops the program first.
constexpr const char* kHelp = R"(epw2weather: converts an EnergyPlus weather file (EPW) into the weather file
that "t.dat" names on its line 4.

Usage:
  epw2weather INPUT.epw OUTPUT.dat [--year YYYY]

  INPUT.epw   hourly EPW file of one whole year, 1 January to 31 December
              (8760 records, or 8784 in a leap year)
  OUTPUT.dat  weather file to write (created or overwritten; nothing is
              written when the conversion fails)
  --year YYYY take the weekday of every day from the calendar of year YYYY;
              without it, 1 January gets the weekday that the EPW's DATA
              PERIODS line names and the days follow on from it

Weather file written: 365 days (29 February of a leap-year file is dropped,
the weekdays of the days after it stay those of the true calendar), 7 lines
a day, 24 hourly integers per line in 3-column fields (columns 1-72; hour h
in columns 3h-2 to 3h); EPW hour h becomes hour h of the same date:
  line 1  dry-bulb temperature, 0.1 degC plus 500    (EPW field 7)
  line 2  humidity ratio, 0.0001 kg/kg, from the dew point and the mean
          station pressure P of the year: 0.622 pv / (P - pv), pv the
          saturation pressure at the dew point (over ice below 0 degC)
                                                      (fields 8 and 10)
  line 3  direct normal radiation, kcal/(m2 h)        (field 15)
  line 4  diffuse horizontal radiation, kcal/(m2 h)   (field 16)
  line 5  nocturnal radiation, kcal/(m2 h): the net long-wave loss of a black
          horizontal surface at air temperature, 5.67e-8 T^4 minus the
          horizontal infrared radiation from the sky (field 13); it is
          negative in the rare hours when the sky sends more than that
  line 6  wind direction code: the nearest of 16 sectors, 1 NNE, 4 E, 8 S,
          12 W, 16 N; 0 when the wind speed is 0      (field 21)
  line 7  wind speed, 0.1 m/s                         (field 22), then in
          columns 75-76 the month, 77-78 the day and 79 the weekday code:
          1 Sunday, 2 Monday, 3 Tuesday, 4 Wednesday, 5 Thursday, 6 Friday,
          7 Saturday (the weekday flags 1-7 of the schedule file)
Radiation is W/m2 times 0.8598. Radiation values stay those of the EPW: the
mean of the hour that ends at hour h. Every value is rounded to the nearest
unit (halves away from zero); a value that does not fit its 3 columns (-99
to 999, e.g. a temperature of 50 degC or more) stops the conversion with a
message naming the EPW line. So does a malformed record, a record out of
calendar order, and an EPW missing-value code (99.9 degC, 999999 Pa, 9999
Wh/m2, 999 degrees or m/s), except a missing infrared radiation (9999): that
is estimated from the dew point Tdp and the opaque sky cover N (tenths,
field 24) as (0.787 + 0.764 ln(Tdp / 273)) (1 + 0.0224 N - 0.0035 N^2
+ 0.00028 N^3) 5.67e-8 T^4, and the number of such hours is reported.

Longitude for "t.dat":
  The run reads the weather file's hours as the standard time of the meridian
  135 degrees east and forms the solar hour angle with (Longitude - 135) as
  the longitude correction. The EPW's hours are the local standard time of
  the site's own time zone TZ (hours east of UTC), whose meridian is 15 TZ
  degrees east. The converter keeps the hours as they are (so the schedules
  run on local time) and prints the equivalent longitude
      Longitude = site longitude + (135 - 15 TZ)
  which makes (Longitude - 135) the site's own offset from its zone meridian,
  so that solar time is right. For a site in Japan (TZ +9) it is the site's
  longitude itself; for Denver (104.65 W, TZ -7) it is 135.35. Put it on line
  20 of "t.dat" and the site latitude on line 19, columns 21-30, written with
  a decimal point as printed.

Site pressure for "t.dat":
  The run holds one total pressure for the whole year. The converter takes
  the mean station pressure of the 365 days (EPW field 10), forms every
  humidity ratio at it and prints it in kPa; put it on line 30 of "t.dat",
  columns 21-30, written with a decimal point as printed. The run then gets
  back each hour's vapour pressure, and with it a relative humidity of at
  most 100 %. Blank or 0 there means sea level (101.325 kPa): at altitude
  that would turn saturated air into air far above saturation.
)";

// The end check rejects empty text and trailing characters such as "2020x". The range check keeps
// only 1583 to 9999. strtol itself skips leading white space, so " 2020" is accepted.
bool ParseYear(const char* text, int* year) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1583 || value > 9999) {
    return false;
  }
  *year = static_cast<int>(value);
  return true;
}

// The value is passed with 10 and 6 to AppendReal; it is printed for the ten columns 21-30 of
// "t.dat", as the help asks.
std::string Degrees(double value) {
  std::string text;
  hamsim::AppendReal(text, value, 10, 6);
  return text;
}

// Pascals are printed as kilopascals: 101325 Pa becomes 101.325.
std::string Kilopascals(double pascals) {
  std::string text;
  hamsim::AppendReal(text, pascals / 1000.0, 10, 3);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace hamsim;
  const char* input = nullptr;
  const char* output = nullptr;
  int year = 0;
  // Options and file names may come in any order: the first plain argument is the input and the
  // second the output. A lone "-" counts as a file name, because its second character is the
  // terminator.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kHelp;
      return 0;
    }
    if (std::strcmp(argv[i], "--year") == 0) {
      // --year needs a following argument that ParseYear accepts. The index is then advanced past
      // it. A year of 0 means no --year was given.
      if (i + 1 >= argc || !ParseYear(argv[i + 1], &year)) {
        std::cerr << "epw2weather: --year needs a year from 1583 to 9999\n"
                  << kUsage;
        return 2;
      }
      ++i;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::cerr << "epw2weather: unknown option " << argv[i] << "\n" << kUsage;
      return 2;
    } else if (input == nullptr) {
      input = argv[i];
    } else if (output == nullptr) {
      output = argv[i];
    } else {
      std::cerr << "epw2weather: too many arguments\n" << kUsage;
      return 2;
    }
  }
  // Both file names are required; a missing one prints only the usage.
  if (input == nullptr || output == nullptr) {
    std::cerr << kUsage;
    return 2;
  }

  InputFile file;
  auto weather = std::make_unique<EpwConversion>();
  std::string err;
  // The chain stops at the first stage that fails, so no weather file is written when the
  // conversion fails. The failing stage's message is printed and the program exits with 1.
  if (!OpenInputFile(file, input, &err) ||
      !ConvertEpw(file, year, *weather, &err) ||
      !WriteWeatherFile(output, *weather, &err)) {
    std::cerr << "epw2weather: " << err << "\n";
    return 1;
  }

  const EpwHeader& site = weather->header;
  // The equivalent longitude is the site longitude + (135 - 15 TZ): a site at 2.35 E with TZ +1
  // gives 2.35 + 120 = 122.35.
  const double longitude = EquivalentLongitude(site);
  char coordinates[120];
  std::snprintf(coordinates, sizeof coordinates,
                "%.2f N, %.2f E, time zone %+.1f h", site.latitude,
                site.longitude, site.timeZone);
  std::cout << "Converted " << input << " (" << site.place << "; "
            << coordinates << ")\ninto " << output << ": 365 days.\n";
  // Days are numbered from 1, so this is 1 January. Its weekday code indexes kWeekdayNames.
  const int firstWeekday = weather->days[1].weekday;
  // The message names the weekday source the conversion used: the --year calendar or the EPW's
  // DATA PERIODS.
  if (weather->weekdayFromYear) {
    std::cout << "Weekdays from the calendar of " << year << ": 1 January is "
              << kWeekdayNames[firstWeekday] << " (code " << firstWeekday
              << ").\n";
  } else {
    std::cout << "Weekdays from the EPW's DATA PERIODS: 1 January is "
              << kWeekdayNames[firstWeekday] << " (code " << firstWeekday
              << ").\n";
  }
  if (weather->leapDayDropped) {
    std::cout << "29 February was dropped (the weather file has 365 days).\n";
  }
  if (weather->estimatedInfraredHours > 0) {
    std::cout << "Horizontal infrared radiation missing in "
              << weather->estimatedInfraredHours
              << " hours: estimated from dew point and opaque sky cover.\n";
  }
  // These are the three "t.dat" values the help describes: the site latitude, the equivalent
  // longitude, and the mean pressure in kPa that every humidity ratio was formed at.
  std::cout << "Put into t.dat, columns 21-30:\n"
            << "  line 19 Latitude  " << Degrees(site.latitude) << "\n"
            << "  line 20 Longitude " << Degrees(longitude)
            << "   (= " << site.longitude << " + (135 - 15 x " << site.timeZone
            << "): the weather hours are the site's standard time)\n"
            << "  line 30 Pressure  " << Kilopascals(weather->meanPressure)
            << "   (kPa, the mean station pressure: the humidity ratios are "
               "formed at it)\n";
  // Exit status 0 is reached only after the weather file was written.
  return 0;
}
