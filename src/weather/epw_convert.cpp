/*
 * Converts an EPW file into the run's fixed-column weather year, then writes it out. ConvertEpw
 * reads the header with ReadEpwHeader and then walks the year day by day. For each hour, SplitCsv
 * splits the line, ParseEpwRecord checks it through ReadNumber, ReadWhole and NotBelow, and
 * EncodeEpwHour turns it into seven integers through Store. A second pass rewrites every humidity
 * ratio at the year's mean station pressure, using the dew points kept in the first pass.
 * WriteWeatherFile then rejects temperatures wider than the file's columns and writes the text
 * that AppendWeatherDay builds. Every failure returns false with one line in *err.
 */
#include "weather/epw_convert.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "physics/psychrometrics.h"
#include "common/fixed_format.h"
#include "common/units.h"
#include "common/whole_file.h"
#include "model/calendar.h"

namespace hamsim {

namespace {

constexpr double kMolarMassRatio = 0.622;        // water / dry air
// Multiplying a pressure in Pa by this gives the unit SaturationVapourPressure returns; dividing
// that result by it gives Pa again.
constexpr double kMmHgPerPa = kStandardPressure / 101325.0;  // mmHg of the 1-atm scale
constexpr int kSmallestStored = -99;             // widest values of a
constexpr int kLargestStored = 999;              // 3-column field
// Air up to 59.9 degC: a year held in memory is not bound by the weather
// file's columns, which hold 49.9 degC (999) at most.
constexpr int kLargestStoredTemperature = 1099;

// EPW field numbers, 1-based.
enum EpwField {
  kFieldMonth = 2,
  kFieldDay = 3,
  kFieldHour = 4,
  kFieldDryBulb = 7,
  kFieldDewPoint = 8,
  kFieldPressure = 10,
  kFieldInfrared = 13,
  kFieldDirectNormal = 15,
  kFieldDiffuse = 16,
  kFieldWindDirection = 21,
  kFieldWindSpeed = 22,
  kFieldOpaqueSkyCover = 24,
};
// A record must reach at least field 22 (wind speed). Field 24 is read later, and only when the
// infrared is missing.
constexpr int kRequiredFields = kFieldWindSpeed;

// The comma-separated fields of one line, 1-based as the EPW counts them.
constexpr int kMaxFields = 40;
// Index 0 of `field` is never filled, so field n of the EPW is field[n]. Fields past kMaxFields
// are dropped.
struct CsvFields {
  std::array<std::string_view, kMaxFields + 1> field{};
  int count = 0;
};

// A line without commas yields one field. For the last field, `comma` is npos, so `comma - begin`
// wraps and substr clamps it to the rest of the line.
CsvFields SplitCsv(std::string_view line) {
  CsvFields out;
  std::size_t begin = 0;
  while (out.count < kMaxFields) {
    const std::size_t comma = line.find(',', begin);
    out.field[++out.count] = line.substr(begin, comma - begin);
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// Accepts only text that strtod consumes completely after trimming. Empty text, trailing
// characters such as "12a", overflow and infinities or NaN all fail, and in those cases *value is
// left unchanged.
bool ParseNumber(std::string_view text, double* value) {
  const std::string s(Trimmed(text));
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) {
    return false;
  }
  *value = v;
  return true;
}

std::string LineError(const InputFile& file, const std::string& problem) {
  return file.name + ", line " + std::to_string(file.lineNumber) + ": " +
         problem;
}

std::string FieldProblem(const InputFile& file, int number, const char* name,
                         const std::string& problem) {
  return file.name + ", line " + std::to_string(file.lineNumber) +
         ", field " + std::to_string(number) + " (" + name + "): " + problem;
}

std::string Found(std::string_view text) {
  return "found \"" + std::string(Trimmed(text)) + "\"";
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

/// Reads field `number` as a number; `missing` is the EPW code for a missing
/// value (values at or above it), 0 when the field has none.
bool ReadNumber(const InputFile& file, const CsvFields& fields, int number,
                const char* name, double missing, double* value,
                bool* isMissing, std::string* err) {
  // A record that stops short reports how many fields it has rather than an empty number.
  if (number > fields.count) {
    *err = FieldProblem(file, number, name,
                        "the record ends after field " +
                            std::to_string(fields.count));
    return false;
  }
  if (!ParseNumber(fields.field[number], value)) {
    *err = FieldProblem(file, number, name,
                        "not a number, " + Found(fields.field[number]));
    return false;
  }
  // Any value at or above the code counts as missing, so 9999 and 10000 are both gaps for a 9999
  // code. With `isMissing` given, the gap is only reported back to the caller; without it, a gap
  // is an error.
  const bool gap = missing != 0 && *value >= missing;
  if (isMissing != nullptr) {
    *isMissing = gap;
  } else if (gap) {
    *err = FieldProblem(file, number, name,
                        "missing value (EPW code " + Number(missing) +
                            "), " + Found(fields.field[number]) +
                            "; fill the gap before converting");
    return false;
  }
  return true;
}

// Whole numbers may be written with a fraction of zero: "3.0" gives 3, while "3.5" or 0 for a
// range of 1 to 12 fails. No missing-value code is applied here.
bool ReadWhole(const InputFile& file, const CsvFields& fields, int number,
               const char* name, int low, int high, int* value,
               std::string* err) {
  double v = 0;
  if (!ReadNumber(file, fields, number, name, 0, &v, nullptr, err)) {
    return false;
  }
  if (v != std::floor(v) || v < low || v > high) {
    *err = FieldProblem(file, number, name,
                        "must be a whole number from " + std::to_string(low) +
                            " to " + std::to_string(high) + ", " +
                            Found(fields.field[number]));
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

bool NotBelow(const InputFile& file, const CsvFields& fields, int number,
              const char* name, double value, double low, std::string* err) {
  if (value >= low) return true;
  *err = FieldProblem(file, number, name,
                      "must not be below " + Number(low) + ", " +
                          Found(fields.field[number]));
  return false;
}

// Returns 0 when the trimmed name matches none of the seven weekday names. Case is ignored, but
// the length must be exact, so "Mon" gives 0.
int WeekdayFromName(std::string_view name) {
  name = Trimmed(name);
  for (int code = 1; code <= 7; ++code) {
    const std::string_view day = kWeekdayNames[code];
    if (name.size() != day.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < day.size(); ++i) {
      same = same && std::tolower(static_cast<unsigned char>(name[i])) ==
                         std::tolower(static_cast<unsigned char>(day[i]));
    }
    if (same) return code;
  }
  return 0;
}

// A line shorter than the keyword compares only its own length and so never matches.
bool StartsWith(const std::string& line, const char* keyword) {
  return line.compare(0, std::strlen(keyword), keyword) == 0;
}

/// Rounds `value` (already in the stored unit) and adds `offset`; the
/// result must fit its 3-column field (or, with `largest`, a wider range
/// the file cannot hold).
bool Store(const InputFile& file, const char* element, double physical,
           const char* unit, double value, int offset, int* stored,
           std::string* err, int largest = kLargestStored) {
  // Example for temperature: 21.35 degC gives round(213.5) = 214, plus 500 is 714. At -60 degC,
  // -600 + 500 = -100 falls below -99 and fails. With kLargestStoredTemperature, 59.9 degC gives
  // 1099, the top of that range.
  const double rounded = std::round(value) + offset;  // halves away from zero
  if (rounded < kSmallestStored || rounded > largest) {
    *err = LineError(file, std::string(element) + " " + Number(physical) +
                               " " + unit + " gives " + Number(rounded) +
                               ", which does not fit " +
                               (largest == kLargestStored
                                    ? "the 3-column field (-99 to 999)"
                                    : "the range a run holds (-99 to " +
                                          Number(largest) + ")"));
    return false;
  }
  *stored = static_cast<int>(rounded);
  return true;
}

}  // namespace

bool ReadEpwHeader(InputFile& file, EpwHeader& header, std::string* err) {
  // The header is reset first, so fields a failed read did not reach hold their defaults.
  header = EpwHeader{};
  for (int n = 1; n <= kEpwHeaderLines; ++n) {
    if (!NextLine(file, "the 8 header lines of an EPW file", err)) return false;
    if (n == 1) {
      if (!StartsWith(file.line, "LOCATION")) {
        *err = LineError(file, "an EPW file starts with its LOCATION line, " +
                                   Found(file.line.substr(0, 40)));
        return false;
      }
      const CsvFields f = SplitCsv(file.line);
      // The place joins fields 2 to 4, leaving out those that are empty or "-". For example
      // "City,-,Country" gives "City, Country".
      header.place = std::string(Trimmed(f.field[2]));
      for (int i = 3; i <= 4 && i <= f.count; ++i) {
        const std::string_view part = Trimmed(f.field[i]);
        if (!part.empty() && part != "-") header.place += ", " + std::string(part);
      }
      if (!ReadNumber(file, f, 7, "LOCATION latitude", 0, &header.latitude,
                      nullptr, err) ||
          !ReadNumber(file, f, 8, "LOCATION longitude", 0, &header.longitude,
                      nullptr, err) ||
          !ReadNumber(file, f, 9, "LOCATION time zone", 0, &header.timeZone,
                      nullptr, err)) {
        return false;
      }
      // The time zone limit of 14 hours allows the widest offsets east and west; the checks are on
      // magnitudes only.
      if (std::abs(header.latitude) > 90 || std::abs(header.longitude) > 180 ||
          std::abs(header.timeZone) > 14) {
        *err = LineError(file, "latitude, longitude or time zone out of range, " +
                                   Found(file.line));
        return false;
      }
    }
    if (n == kEpwHeaderLines) {
      if (!StartsWith(file.line, "DATA PERIODS")) {
        *err = LineError(file, "the 8th header line of an EPW file is DATA "
                               "PERIODS, " + Found(file.line.substr(0, 40)));
        return false;
      }
      const CsvFields f = SplitCsv(file.line);
      int perHour = 0;
      if (!ReadWhole(file, f, 3, "DATA PERIODS records per hour", 1, 60,
                     &perHour, err)) {
        return false;
      }
      if (perHour != 1) {
        *err = FieldProblem(file, 3, "DATA PERIODS records per hour",
                            "only hourly data (1 record per hour) can be "
                            "converted, " + Found(f.field[3]));
        return false;
      }
      // A record count, per hour, other than one was rejected above; field 5 names the first day's
      // weekday, and an unknown or absent name leaves 0, which ConvertEpw rejects unless a year is
      // given.
      header.startWeekday = f.count >= 5 ? WeekdayFromName(f.field[5]) : 0;
    }
  }
  return true;
}

bool ParseEpwRecord(const InputFile& file, EpwRecord& r, std::string* err) {
  const CsvFields f = SplitCsv(file.line);
  if (f.count < kRequiredFields) {
    *err = LineError(file, "an hourly record needs at least " +
                               std::to_string(kRequiredFields) +
                               " comma-separated fields, found " +
                               std::to_string(f.count));
    return false;
  }
  // The record is reset only after the field count passes, so infraredMissing and opaqueSkyCover
  // start from their defaults for every line.
  r = EpwRecord{};
  if (!ReadWhole(file, f, kFieldMonth, "month", 1, 12, &r.month, err) ||
      !ReadWhole(file, f, kFieldDay, "day", 1, 31, &r.day, err) ||
      !ReadWhole(file, f, kFieldHour, "hour", 1, 24, &r.hour, err) ||
      !ReadNumber(file, f, kFieldDryBulb, "dry-bulb temperature, degC", 99.9,
                  &r.dryBulb, nullptr, err) ||
      !ReadNumber(file, f, kFieldDewPoint, "dew point, degC", 99.9,
                  &r.dewPoint, nullptr, err) ||
      !ReadNumber(file, f, kFieldPressure, "station pressure, Pa", 999999,
                  &r.pressure, nullptr, err) ||
      !ReadNumber(file, f, kFieldInfrared,
                  "horizontal infrared radiation from the sky, Wh/m2", 9999,
                  &r.horizontalInfrared, &r.infraredMissing, err) ||
      !ReadNumber(file, f, kFieldDirectNormal,
                  "direct normal radiation, Wh/m2", 9999, &r.directNormal,
                  nullptr, err) ||
      !ReadNumber(file, f, kFieldDiffuse,
                  "diffuse horizontal radiation, Wh/m2", 9999,
                  &r.diffuseHorizontal, nullptr, err) ||
      !ReadNumber(file, f, kFieldWindDirection, "wind direction, degrees",
                  999, &r.windDirection, nullptr, err) ||
      !ReadNumber(file, f, kFieldWindSpeed, "wind speed, m/s", 999,
                  &r.windSpeed, nullptr, err)) {
    return false;
  }
  // A pressure of at least 1 Pa keeps the later humidity arithmetic away from zero. A missing
  // infrared is skipped here because its value is only the code.
  if (!NotBelow(file, f, kFieldPressure, "station pressure, Pa", r.pressure,
                1, err) ||
      (!r.infraredMissing &&
       !NotBelow(file, f, kFieldInfrared,
                 "horizontal infrared radiation from the sky, Wh/m2",
                 r.horizontalInfrared, 0, err)) ||
      !NotBelow(file, f, kFieldDirectNormal, "direct normal radiation, Wh/m2",
                r.directNormal, 0, err) ||
      !NotBelow(file, f, kFieldDiffuse, "diffuse horizontal radiation, Wh/m2",
                r.diffuseHorizontal, 0, err) ||
      !NotBelow(file, f, kFieldWindSpeed, "wind speed, m/s", r.windSpeed, 0,
                err)) {
    return false;
  }
  if (r.windDirection < 0 || r.windDirection > 360) {
    *err = FieldProblem(file, kFieldWindDirection, "wind direction, degrees",
                        "must be 0 to 360, " +
                            Found(f.field[kFieldWindDirection]));
    return false;
  }
  // The sky cover is needed only to estimate a missing infrared value.
  if (r.infraredMissing) {
    bool coverMissing = true;
    if (!ReadNumber(file, f, kFieldOpaqueSkyCover, "opaque sky cover, tenths",
                    99, &r.opaqueSkyCover, &coverMissing, err)) {
      return false;
    }
    if (coverMissing || r.opaqueSkyCover < 0 || r.opaqueSkyCover > 10) {
      *err = FieldProblem(
          file, kFieldInfrared,
          "horizontal infrared radiation from the sky, Wh/m2",
          "missing value (EPW code 9999), and the opaque sky cover (field 24) "
          "needed to estimate it is missing or outside 0-10, " +
              Found(f.field[kFieldOpaqueSkyCover]));
      return false;
    }
  }
  return true;
}

double HumidityRatioFromDewPoint(double dewPointC, double pressurePa) {
  // The dew point is passed as kelvin in single precision. The result, in the unit kMmHgPerPa
  // converts to, is the vapour pressure of the air.
  const double pv = SaturationVapourPressure(
      static_cast<float>(dewPointC + double{kKelvinOffset}));  // mmHg
  const double p = pressurePa * kMmHgPerPa;
  // Callers check first that pv stays below p, so the denominator is positive.
  return kMolarMassRatio * pv / (p - pv);
}

double NocturnalRadiation(double dryBulbC, double skyInfrared) {
  const double t = dryBulbC + double{kKelvinOffset};
  // t^4 is formed as (t*t)*(t*t). The result is negative when the sky sends down more than a black
  // surface at air temperature emits.
  return double{kStefanBoltzmann} * (t * t) * (t * t) - skyInfrared;
}

double EstimatedSkyInfrared(double dryBulbC, double dewPointC,
                            double opaqueSkyCover) {
  const double n = opaqueSkyCover;
  // Clear-sky emissivity from the dew point in kelvin.
  const double clearSky =
      0.787 + 0.764 * std::log((dewPointC + double{kKelvinOffset}) / 273.0);
  // Cloud factor in the tenths of opaque cover: 1 at N = 0, and at N = 10 it is 1 + 0.224 - 0.35 +
  // 0.28 = 1.154.
  const double emissivity =
      clearSky * (1.0 + 0.0224 * n - 0.0035 * n * n + 0.00028 * n * n * n);
  const double t = dryBulbC + double{kKelvinOffset};
  return emissivity * double{kStefanBoltzmann} * (t * t) * (t * t);
}

int WindDirectionCode(double degrees, int speedCode) {
  // `speedCode` is the stored speed (tenths of m/s), so any wind under 0.05 m/s rounds to 0 and
  // counts as calm.
  if (speedCode == 0) return 0;
  // Each sector spans 22.5 degrees centred on its direction. 350 degrees gives round(15.56) = 16,
  // and 16 % 16 = 0, which maps to 16 (N). 11.25 degrees rounds half away from zero to 1 (NNE).
  // 360 degrees also lands on 16.
  const int sector = static_cast<int>(std::round(degrees / 22.5)) % 16;
  return sector == 0 ? 16 : sector;
}

int WeekdayCode(int year, int month, int day) {
  // Days since a Sunday by the Gregorian calendar, years counted from March.
  static constexpr int kMonthOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count in the previous year, so that year's leap day falls at the end of
  // the counted year.
  const int y = month < 3 ? year - 1 : year;
  const int w = (y + y / 4 - y / 100 + y / 400 + kMonthOffset[month - 1] + day) % 7;
  // w is 0 on Sunday, so adding 1 gives the file's codes 1 to 7.
  return w + 1;
}

double EquivalentLongitude(const EpwHeader& header) {
  // Example: longitude -75 in time zone -5 gives -75 + (135 + 75) = 135, so a site on its zone
  // meridian shows no offset from 135 degrees east.
  return header.longitude + (135.0 - 15.0 * header.timeZone);
}

bool EncodeEpwHour(const InputFile& file, const EpwRecord& r,
                   std::array<int, kWeatherElements + 1>& v,
                   std::string* err) {
  // Checked in Pa before HumidityRatioFromDewPoint divides by the pressure less the vapour
  // pressure.
  const double pv = SaturationVapourPressure(static_cast<float>(
                        r.dewPoint + double{kKelvinOffset})) / kMmHgPerPa;
  if (pv >= r.pressure) {
    *err = LineError(file, "the vapour pressure at dew point " +
                               Number(r.dewPoint) + " degC reaches the station "
                               "pressure " + Number(r.pressure) + " Pa");
    return false;
  }
  const double x = HumidityRatioFromDewPoint(r.dewPoint, r.pressure);
  // An infrared flagged missing is replaced by the estimate from dry bulb, dew point and the sky
  // cover that ParseEpwRecord has already checked.
  const double sky = r.infraredMissing
                         ? EstimatedSkyInfrared(r.dryBulb, r.dewPoint,
                                                r.opaqueSkyCover)
                         : r.horizontalInfrared;
  const double nocturnal = NocturnalRadiation(r.dryBulb, sky);
  const double kcal = double{kKcalPerHourPerWatt};
  // Element 2 here uses the hour's own pressure; ConvertEpw later overwrites it at the mean
  // pressure. On the first failure, elements stored before it keep their new values.
  if (!Store(file, "dry-bulb temperature (field 7)", r.dryBulb, "degC",
             10.0 * r.dryBulb, 500, &v[1], err, kLargestStoredTemperature) ||
      !Store(file, "humidity ratio from the dew point (field 8)", x, "kg/kg",
             10000.0 * x, 0, &v[2], err) ||
      !Store(file, "direct normal radiation (field 15)", r.directNormal,
             "W/m2", kcal * r.directNormal, 0, &v[3], err) ||
      !Store(file, "diffuse horizontal radiation (field 16)",
             r.diffuseHorizontal, "W/m2", kcal * r.diffuseHorizontal, 0,
             &v[4], err) ||
      !Store(file, "nocturnal radiation from field 13", nocturnal, "W/m2",
             kcal * nocturnal, 0, &v[5], err) ||
      !Store(file, "wind speed (field 22)", r.windSpeed, "m/s",
             10.0 * r.windSpeed, 0, &v[7], err)) {
    return false;
  }
  // Direction is coded after the wind speed so that it can test the rounded speed code, not the
  // raw speed.
  v[6] = WindDirectionCode(r.windDirection, v[7]);
  return true;
}

bool ConvertEpw(InputFile& file, int year, EpwConversion& out,
                std::string* err) {
  // All result flags and counters are reset before anything is read, so a failed call leaves them
  // describing only the lines read so far.
  out.weekdayFromYear = year != 0;
  out.leapDayDropped = false;
  out.estimatedInfraredHours = 0;
  out.meanPressure = 0;
  double pressureSum = 0;
  // Dew point and EPW line of every hour kept, for the second pass.
  struct DewPoint {
    double celsius;
    int line;
  };
  std::vector<DewPoint> dewPoints;
  // 24 hours for each of the 365 days kept; leap-day hours are never pushed.
  dewPoints.reserve(24 * kWeatherDaysPerFile);
  if (!ReadEpwHeader(file, out.header, err)) return false;
  if (year == 0 && out.header.startWeekday == 0) {
    *err = LineError(file, "DATA PERIODS names no weekday for the first day; "
                           "give the year with --year");
    return false;
  }

  // The days of the 365-day year in order; a record dated 29 February where
  // 1 March is due starts a leap day, which is read, checked and dropped.
  int daysRead = 0;  // days of the file before the current one, leap day too
  // `stored` is also the 1-based index of the last day written to out.days, so the day being
  // filled is stored + 1.
  int stored = 0;    // days kept
  int month = 1;
  int dayOfMonth = 1;
  EpwRecord r;
  std::array<int, kWeatherElements + 1> values{};
  WeatherDay leapDay;
  while (stored < kWeatherDaysPerFile) {
    bool isLeapDay = false;
    for (int hour = 1; hour <= 24; ++hour) {
      char required[64];
      std::snprintf(required, sizeof required, "the record of %d/%d hour %d",
                    isLeapDay ? 2 : month, isLeapDay ? 29 : dayOfMonth, hour);
      if (!NextLine(file, required, err)) return false;
      if (!ParseEpwRecord(file, r, err)) return false;
      // A leap day is recognised only where 1 March hour 1 is due, and at most once. A 29 February
      // anywhere else fails the date check below.
      if (hour == 1 && month == 3 && dayOfMonth == 1 && r.month == 2 &&
          r.day == 29 && !out.leapDayDropped) {
        isLeapDay = true;
        out.leapDayDropped = true;
        // From here on, error messages for this day name 2/29 as the record expected.
        std::snprintf(required, sizeof required, "the record of 2/29 hour 1");
      }
      const int expectedMonth = isLeapDay ? 2 : month;
      const int expectedDay = isLeapDay ? 29 : dayOfMonth;
      if (r.month != expectedMonth || r.day != expectedDay || r.hour != hour) {
        *err = LineError(file, "fields 2-4 (month, day, hour) give " +
                                   std::to_string(r.month) + "/" +
                                   std::to_string(r.day) + " hour " +
                                   std::to_string(r.hour) + " where " +
                                   required + " belongs (month/day); the "
                                   "records must run hour by hour from 1 "
                                   "January to 31 December");
        return false;
      }
      if (!EncodeEpwHour(file, r, values, err)) return false;
      if (r.infraredMissing) ++out.estimatedInfraredHours;
      if (!isLeapDay) {
        pressureSum += r.pressure;
        dewPoints.push_back({r.dewPoint, file.lineNumber});
      }
      // Leap-day hours go into a scratch day that is never stored. They are still fully parsed and
      // encoded, so a bad leap day fails the conversion.
      WeatherDay& day = isLeapDay ? leapDay : out.days[stored + 1];
      for (int e = 1; e <= kWeatherElements; ++e) {
        day.values[hour][e] = values[e];
      }
    }
    // daysRead counts the leap day too, which keeps the header-based weekdays in true calendar
    // order after 29 February.
    ++daysRead;
    if (isLeapDay) continue;
    WeatherDay& day = out.days[++stored];
    day.month = month;
    day.day = dayOfMonth;
    day.weekday = year != 0 ? WeekdayCode(year, month, dayOfMonth)
                            : (out.header.startWeekday - 1 + daysRead - 1) % 7 + 1;
    if (++dayOfMonth > DaysInMonth365(month)) {
      ++month;
      dayOfMonth = 1;
    }
  }

  // After 365 days, only blank lines may follow. The loop ends when NextLine returns false, and
  // its message is discarded.
  std::string ignored;
  while (NextLine(file, "", &ignored)) {
    if (!Trimmed(file.line).empty()) {
      *err = LineError(file, "a record after 31 December hour 24; the file "
                             "must hold one year from 1 January");
      return false;
    }
  }
  // The divisor equals the number of hours kept, the same count as dewPoints.
  out.meanPressure = pressureSum / (24.0 * kWeatherDaysPerFile);

  // The run holds one total pressure, the mean: the humidity ratios are
  // formed at it, so that the run recovers each hour's vapour pressure (and
  // so its relative humidity) whatever the station pressure of the hour.
  InputFile at;
  // A stand-alone InputFile carries the saved line numbers, so errors in this pass name the EPW
  // line of the hour concerned.
  at.name = file.name;
  for (std::size_t k = 0; k < dewPoints.size(); ++k) {
    at.lineNumber = dewPoints[k].line;
    const double dew = dewPoints[k].celsius;
    const double pv = SaturationVapourPressure(static_cast<float>(
                          dew + double{kKelvinOffset})) / kMmHgPerPa;
    if (pv >= out.meanPressure) {
      *err = LineError(at, "the vapour pressure at dew point " + Number(dew) +
                               " degC reaches the mean station pressure " +
                               Number(out.meanPressure) + " Pa");
      return false;
    }
    const double x = HumidityRatioFromDewPoint(dew, out.meanPressure);
    // Hours were pushed day by day in storage order, so entry k is day k / 24 + 1, hour k % 24 +
    // 1. For example, k = 25 is day 2, hour 2.
    const int day = static_cast<int>(k) / 24 + 1;
    const int hour = static_cast<int>(k) % 24 + 1;
    if (!Store(at, "humidity ratio from the dew point (field 8)", x, "kg/kg",
               10000.0 * x, 0, &out.days[day].values[hour][2], err)) {
      return false;
    }
  }
  return true;
}

void AppendWeatherDay(std::string& out, const WeatherDay& day) {
  for (int e = 1; e <= kWeatherElements; ++e) {
    for (int hour = 1; hour <= 24; ++hour) AppendInt(out, day.values[hour][e], 3);
    if (e == kWeatherElements) {
      out += "  ";
      AppendInt(out, day.month, 2);
      AppendInt(out, day.day, 2);
      AppendInt(out, day.weekday, 1);
    }
    out += '\n';
  }
}

std::string WeatherFileText(const EpwConversion& weather) {
  std::string text;
  // Reserves 81 characters for each of the seven lines of each day, which covers the longest line
  // of 77 characters plus its newline.
  text.reserve(static_cast<std::size_t>(kWeatherDaysPerFile) * 7 * 81);
  for (int d = 1; d <= kWeatherDaysPerFile; ++d) {
    AppendWeatherDay(text, weather.days[d]);
  }
  return text;
}

bool WriteWeatherFile(const std::string& path, const EpwConversion& weather,
                      std::string* err) {
  // Air above 49.9 degC does not fit the file's 3-column field.
  for (int d = 1; d <= kWeatherDaysPerFile; ++d) {
    const WeatherDay& day = weather.days[d];
    for (int hour = 1; hour <= 24; ++hour) {
      const int stored = day.values[hour][1];
      // Codes 1000 to 1099 (50.0 to 59.9 degC) are valid in memory but do not fit the file. The
      // first such hour stops the write before any text is formed.
      if (stored <= kLargestStored) continue;
      *err = path + ": the air of " + std::to_string(day.month) + "/" +
             std::to_string(day.day) + " at hour " + std::to_string(hour) +
             ", " + Number((stored - 500) / 10.0) +
             " degC, does not fit the weather file's 3-column field (at most "
             "49.9 degC); a building file can read the EPW file itself";
      return false;
    }
  }
  return WriteFileWhole(path, WeatherFileText(weather), err);
}

}  // namespace hamsim
