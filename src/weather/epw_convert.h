#pragma once
// Conversion of an EnergyPlus weather file (EPW) into the run's weather file.
//
// An EPW file has 8 header lines (LOCATION gives latitude, longitude and time
// zone; DATA PERIODS the weekday of the first day) and then one CSV record per
// hour, 8760 of them (8784 in a leap year), hour 1-24 of each day in the
// local standard time of the site. The fields used (1-based):
//   2 month, 3 day, 4 hour, 7 dry-bulb degC, 8 dew point degC,
//   10 station pressure Pa, 13 horizontal infrared radiation from the sky,
//   15 direct normal, 16 diffuse horizontal (all radiation as Wh/m2 over the
//   hour ending at the record's hour, i.e. the hour's mean W/m2),
//   21 wind direction degrees clockwise from north, 22 wind speed m/s,
//   24 opaque sky cover in tenths (only when the infrared is missing).
//
// The weather file gets, per day, 7 lines of 24 integers in 3-column fields
// (see run/weather.h); EPW hour h becomes hour h of the same date:
//   1 temperature      round(10 t) + 500
//   2 humidity ratio   round(10000 x), x = 0.622 pv / (P - pv), pv the
//                      saturation pressure at the dew point (over ice below
//                      0 degC), P the mean station pressure of the year:
//                      the run holds that one pressure (control file line
//                      30), so it recovers pv, and the relative humidity
//                      pv / ps stays at or below 1, hour by hour
//   3, 4 direct normal and diffuse horizontal, round(0.8598 W/m2)
//   5 nocturnal radiation: the net long-wave loss of a black horizontal
//                      surface at air temperature, sigma T^4 - infrared,
//                      round(0.8598 W/m2); negative when the sky is warmer
//   6 wind direction   nearest of 16 sectors, 1 NNE ... 16 N; 0 when calm
//   7 wind speed       round(10 v)
// plus month, day and weekday code (1 Sunday, 2 Monday, ..., 7 Saturday) on
// line 7 of each day. Rounding is to nearest, halves away from zero.
//
// The weather file holds 365 days, so a leap-year EPW loses 29 February; the
// weekdays of the days after it keep their true calendar order.
//
// The EPW hours are local standard time of the site's zone, while the run
// reads its weather clock as the standard time of the meridian 135 degrees
// east and forms the hour angle with (Longitude - 135) as the longitude
// correction. Keeping the hours as they are and giving the run the
// equivalent longitude  site longitude + (135 - 15 * time zone)  makes
// (Longitude - 135) equal to the site's own offset from its zone meridian,
// so solar time comes out right and the schedules stay in local time.
//
// Arithmetic here is double precision (the saturation pressure is the run's
// own single-precision function): the converter writes integers and double
// keeps values from flipping at a rounding boundary.
//
// Errors are one line naming the EPW file, the line and, for a field, its
// 1-based CSV field number and name. A value that does not fit its 3-column
// field (-99 to 999) is an error, never written. EPW missing-value codes
// (99.9 degC, 999999 Pa, 9999 W/m2, 999 degrees or m/s) are errors, except a
// missing infrared radiation, which is estimated from the dew point and the
// opaque sky cover (clear-sky emissivity 0.787 + 0.764 ln(Tdp / 273) times
// the cloud factor 1 + 0.0224 N - 0.0035 N^2 + 0.00028 N^3).

#include <array>
#include <string>

#include "common/fixed_field.h"
#include "model/building_model.h"
#include "weather/weather.h"

namespace hamsim {

inline constexpr int kEpwHeaderLines = 8;

/// Weekday codes of the weather file: 1 Sunday, 2 Monday, ..., 7 Saturday.
inline constexpr const char* kWeekdayNames[8] = {
    "", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
    "Saturday"};

/// Site and calendar facts from the EPW header.
struct EpwHeader {
  std::string place;     // city, state and country of LOCATION
  double latitude = 0;   // degrees north
  double longitude = 0;  // degrees east, west negative
  double timeZone = 0;   // hours ahead of UTC
  int startWeekday = 0;  // code of the first day's weekday, 0 when not given
};

/// The fields of one EPW record that the weather file is made from.
struct EpwRecord {
  int month = 0;
  int day = 0;
  int hour = 0;                    // 1-24
  double dryBulb = 0;              // degC
  double dewPoint = 0;             // degC
  double pressure = 0;             // Pa, at the station
  double horizontalInfrared = 0;   // W/m2 from the sky
  bool infraredMissing = false;    // the EPW gave its missing-value code
  double directNormal = 0;         // W/m2
  double diffuseHorizontal = 0;    // W/m2
  double windDirection = 0;        // degrees clockwise from north
  double windSpeed = 0;            // m/s
  double opaqueSkyCover = 99;      // tenths; 99 when missing or not given
};

/// A converted year: 365 days in calendar order, ready to be written.
struct EpwConversion {
  EpwHeader header;
  OneBased<WeatherDay, kWeatherDaysPerFile> days{};
  bool weekdayFromYear = false;    // weekdays from --year, not the header
  bool leapDayDropped = false;
  int estimatedInfraredHours = 0;  // hours whose infrared was estimated
  double meanPressure = 0;         // Pa, station pressure over the hours kept
};

/// Reads the 8 header lines: LOCATION and DATA PERIODS. Only hourly data
/// (one record per hour) is accepted.
bool ReadEpwHeader(InputFile& file, EpwHeader& header, std::string* err);

/// Parses the current line of `file` as an hourly record.
bool ParseEpwRecord(const InputFile& file, EpwRecord& record,
                    std::string* err);

/// Humidity ratio, kg/kg, of air with dew point `dewPointC` at total
/// pressure `pressurePa`.
double HumidityRatioFromDewPoint(double dewPointC, double pressurePa);

/// Net long-wave loss of a black horizontal surface at the air temperature
/// to a sky that sends `skyInfrared` down, W/m2.
double NocturnalRadiation(double dryBulbC, double skyInfrared);

/// Sky infrared radiation on the horizontal, W/m2, estimated from dry bulb,
/// dew point and opaque sky cover (tenths).
double EstimatedSkyInfrared(double dryBulbC, double dewPointC,
                            double opaqueSkyCover);

/// 16-point code of a wind from `degrees` (clockwise from north); 0 when the
/// stored speed code is 0 (calm).
int WindDirectionCode(double degrees, int speedCode);

/// Weekday code (1 Sunday ... 7 Saturday) of a Gregorian date.
int WeekdayCode(int year, int month, int day);

/// Longitude, degrees east, to give the run so that solar time is right
/// for the EPW site while its hours are read as standard time of 135 E.
double EquivalentLongitude(const EpwHeader& header);

/// Turns one record into the 7 stored integers (index 1-7 as the lines of a
/// day), the humidity ratio at the record's own station pressure. Fails when
/// a value does not fit its 3-column field or the humidity cannot be formed;
/// the message names the current line of `file`.
bool EncodeEpwHour(const InputFile& file, const EpwRecord& record,
                   std::array<int, kWeatherElements + 1>& values,
                   std::string* err);

/// Reads a whole EPW file from its first line into `out`. `year` 0 takes the
/// weekdays from the DATA PERIODS start day; otherwise from the calendar of
/// that year. Also averages the station pressure of the 365 days kept (the
/// site pressure a run at that site is given, control file line 30) and
/// forms every stored humidity ratio at that mean.
bool ConvertEpw(InputFile& file, int year, EpwConversion& out,
                std::string* err);

/// Appends the 7 lines of one day in the weather file layout.
void AppendWeatherDay(std::string& out, const WeatherDay& day);

/// The 365 days as the text of a weather file.
std::string WeatherFileText(const EpwConversion& weather);

/// Writes the 365 days to `path`, whole (see common/whole_file.h).
bool WriteWeatherFile(const std::string& path, const EpwConversion& weather,
                      std::string* err);

}  // namespace hamsim
