/*
 * Summarises, for each room-side surface, humidity, condensation, f_Rsi and mould, one record at a
 * time. BeginMoisture resets the tally and NameSide labels its sides. AddToMoisture is then called
 * once per record with that record's rows for every side. FinishMoisture then picks the coldest
 * month from the monthly outdoor means, and each side's wettest month and f_Rsi in that month.
 * SummariseMoisture runs these steps over an in-memory element table. The two writers print the
 * finished summary as CSV rows or as an aligned text section.
 */
#include "report/moisture_summary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "common/csv_text.h"

namespace hamsim {

// Rooms and their surfaces are indexed from 1. A surface counts only when its construction is
// non-zero.
int ElementSideCount(const BuildingModel& model) {
  int count = 0;
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      if (room.surfaces[j].construction != 0) ++count;
    }
  }
  return count;
}

// Resets every sum, so a tally can be reused. A negative side count gives no sides, and a
// steps-per-hour below 1 counts as 1.
void BeginMoisture(int sideCount, int stepsPerHour, MoistureTally* tally) {
  *tally = MoistureTally{};
  tally->stepHours = 1.0 / std::max(stepsPerHour, 1);
  tally->sides.assign(static_cast<std::size_t>(std::max(sideCount, 0)),
                      SideMoistureTally{});
}

// s must be below the side count given to BeginMoisture; the index is not checked.
void NameSide(MoistureTally& tally, int s, const std::string& element,
              const std::string& room) {
  tally.sides[static_cast<std::size_t>(s)].side.element = element;
  tally.sides[static_cast<std::size_t>(s)].side.room = room;
}

void AddToMoisture(MoistureTally& tally, const RecordTime& time,
                   double outdoorTemperature, const ElementRecord* sides) {
  const int m = time.month;
  // Only months 1 to 12 count towards the outdoor means that choose the coldest month.
  if (m >= 1 && m <= 12) {
    tally.outdoorSum[m] += outdoorTemperature;
    tally.recordsIn[m] += 1;
  }
  const double hours = tally.stepHours;
  for (std::size_t s = 0; s < tally.sides.size(); ++s) {
    const ElementRecord& e = sides[s];
    SideMoistureTally& t = tally.sides[s];
    SideMoisture& side = t.side;
    // The coldest month is known only at the end: the lowest of each.
    if (e.hasTemperatureFactor && m >= 0 && m <= 12 &&
        (!t.hasFactor[m] || e.temperatureFactor < t.lowestFactor[m])) {
      t.hasFactor[m] = true;
      t.lowestFactor[m] = e.temperatureFactor;
    }
    // A side without humidity in this record still had its f_Rsi taken above. A single humid row
    // on any side marks the whole run as humid.
    if (!e.humidityKnown) continue;
    tally.humidityComputed = true;
    // Both limits include their value. Each record adds stepHours, for example 0.5 h at two
    // records an hour.
    if (e.relativeHumidity >= 80.0f) side.hoursFrom80 += hours;
    if (e.relativeHumidity >= 95.0f) side.hoursFrom95 += hours;
    if (e.condensation > 0.0f) {
      side.condensationHours += hours;
      // The condensation rate is multiplied by the step: 2 g/(m2 h) over 0.5 h adds 1 g/m2.
      side.condensed += e.condensation * hours;
    }
    if (m >= 1 && m <= 12) {
      t.humiditySum[m] += e.relativeHumidity;
      t.humidityRecords[m] += 1;
    }
    // Only a strictly higher index moves the time, so the first record to reach the maximum is
    // kept. An index never above 0 leaves the default time, month 0.
    if (e.mouldIndex > side.highestMould) {
      side.highestMould = e.mouldIndex;
      side.highestMouldAt = time;
    }
  }
}

MoistureSummary FinishMoisture(const MoistureTally& tally) {
  MoistureSummary summary;
  summary.humidityComputed = tally.humidityComputed;
  // The coldest month: the lowest mean outdoor temperature.
  double coldest = std::numeric_limits<double>::infinity();
  for (int m = 1; m <= 12; ++m) {
    if (tally.recordsIn[m] > 0 &&
        tally.outdoorSum[m] / tally.recordsIn[m] < coldest) {
      coldest = tally.outdoorSum[m] / tally.recordsIn[m];
      summary.coldestMonth = m;
    }
  }
  for (const SideMoistureTally& t : tally.sides) {
    SideMoisture side = t.side;
    if (t.hasFactor[summary.coldestMonth]) {
      side.hasFactor = true;
      side.lowestFactor = t.lowestFactor[summary.coldestMonth];
    }
    for (int m = 1; m <= 12; ++m) {
      if (t.humidityRecords[m] == 0) continue;
      const double mean = t.humiditySum[m] / t.humidityRecords[m];
      // wettestMonth 0 means no month has been taken yet. The comparison is strict, so a tie keeps
      // the earlier month: the test's window averages 88 % in both months and gets January.
      if (side.wettestMonth == 0 || mean > side.wettestMonthMean) {
        side.wettestMonth = m;
        side.wettestMonthMean = mean;
      }
    }
    summary.sides.push_back(side);
  }
  return summary;
}

MoistureSummary SummariseMoisture(const ElementRecordTable& elements,
                                  const ResultRecords& records,
                                  int stepsPerHour) {
  // Only records present in both the result records and the table are summarised; any extra on
  // either side is ignored.
  const long count = std::min<long>(
      records.count(),
      elements.sideCount > 0
          ? static_cast<long>(elements.rows.size()) / elements.sideCount
          : 0);
  MoistureTally tally;
  BeginMoisture(elements.sideCount, stepsPerHour, &tally);
  // Sides past the table's name list stay unnamed.
  for (int s = 0; s < elements.sideCount &&
                  s < static_cast<int>(elements.elements.size());
       ++s) {
    NameSide(tally, s, elements.elements[s], elements.rooms[s]);
  }
  for (long k = 0; k < count; ++k) {
    // AddToMoisture reads one row per side starting from this address, so a record's rows must lie
    // next to each other in side order.
    AddToMoisture(tally, records.time[k], records.outdoor[k][0],
                  &elements.At(k, 0));
  }
  return FinishMoisture(tally);
}

namespace {

// Prepends the separator, so every call adds exactly one cell.
void Cell(std::string& line, double value, int decimals) {
  line += ',';
  AppendCsvFixed(line, value, decimals);
}

// For example, month 2, day 6, hour 8 gives "02-06 h8".
std::string When(const RecordTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d h%d", t.month, t.day, t.hour);
  return text;
}

}  // namespace

void WriteMoistureSummaryCsv(const MoistureSummary& summary,
                             std::ostream& out) {
  out << "element,room,hours_rh_from_80,hours_rh_from_95,"
         "condensation_hours,condensation_g_per_m2,wettest_month,"
         "wettest_month_mean_rh_pct,coldest_month,lowest_f_rsi,"
         "highest_mould_index,highest_mould_month,highest_mould_day,"
         "highest_mould_hour\n";
  for (const SideMoisture& side : summary.sides) {
    std::string line = CsvText(side.element) + ',' + CsvText(side.room);
    // Without humidity, the six humidity cells stay blank, but the row keeps the same number of
    // columns.
    const bool wet = summary.humidityComputed;
    if (wet) {
      Cell(line, side.hoursFrom80, 2);
      Cell(line, side.hoursFrom95, 2);
      Cell(line, side.condensationHours, 2);
      Cell(line, side.condensed, 2);
      Cell(line, side.wettestMonth, 0);
      Cell(line, side.wettestMonthMean, 2);
    } else {
      line += ",,,,,,";
    }
    // The coldest month is the same for every side, so it is repeated on each row.
    Cell(line, summary.coldestMonth, 0);
    line += ',';
    // The comma is written even without f_Rsi, leaving an empty cell.
    if (side.hasFactor) AppendCsvFixed(line, side.lowestFactor, 3);
    if (wet) {
      Cell(line, side.highestMould, 3);
      // Month 0 means the index never rose above 0, so the three time cells are left blank.
      if (side.highestMouldAt.month > 0) {
        Cell(line, side.highestMouldAt.month, 0);
        Cell(line, side.highestMouldAt.day, 0);
        Cell(line, side.highestMouldAt.hour, 0);
      } else {
        line += ",,,";
      }
    } else {
      // Blanks for the mould index and its month, day and hour.
      line += ",,,,";
    }
    out << line << '\n';
  }
}

void WriteMoistureSummaryText(const MoistureSummary& summary,
                              std::ostream& out) {
  // Slot 0 is empty, so a month of 0 prints nothing.
  static const char* kMonths[13] = {"",    "Jan", "Feb", "Mar", "Apr",
                                    "May", "Jun", "Jul", "Aug", "Sep",
                                    "Oct", "Nov", "Dec"};
  out << "\nMoisture safety of the room-side surfaces\n";
  if (!summary.humidityComputed) {
    out << "  (the run computes no moisture: surface temperatures and f_Rsi "
           "only)\n";
  }
  out << "  RH 80/95: hours with surface relative humidity at or above 80 % "
         "and 95 %;\n"
         "  condensation: hours and g/m2; wettest month: highest monthly mean "
         "surface RH\n"
         "  (ISO 13788: below 80 %); f_Rsi: lowest in the coldest month ("
      << kMonths[std::clamp(summary.coldestMonth, 0, 12)]
      << "); mould: highest index and when\n";
  char text[256];
  // Header widths match the row formats below, so the columns line up.
  std::snprintf(text, sizeof text, "  %-28s %-12s %8s %8s %8s %8s %-10s %6s %6s  %s\n",
                "element", "room", "RH 80", "RH 95", "cond h", "g/m2",
                "wettest", "f_Rsi", "mould", "when");
  out << text;
  for (const SideMoisture& side : summary.sides) {
    char wettest[32] = "";
    char factor[16] = "";
    char mould[16] = "";
    std::string when;
    if (side.wettestMonth > 0) {
      std::snprintf(wettest, sizeof wettest, "%s %.1f%%",
                    kMonths[side.wettestMonth], side.wettestMonthMean);
    }
    if (side.hasFactor) std::snprintf(factor, sizeof factor, "%.3f", side.lowestFactor);
    if (summary.humidityComputed) {
      std::snprintf(mould, sizeof mould, "%.2f", side.highestMould);
      // The hour it first reached the index shown.
      if (side.highestMould >= 0.005) when = When(side.highestMouldAt);
    }
    if (summary.humidityComputed) {
      std::snprintf(text, sizeof text,
                    "  %-28s %-12s %8.0f %8.0f %8.0f %8.1f %-10s %6s %6s  %s\n",
                    side.element.c_str(), side.room.c_str(), side.hoursFrom80,
                    side.hoursFrom95, side.condensationHours, side.condensed,
                    wettest, factor, mould, when.c_str());
    } else {
      // Without humidity, each row shows only the names and f_Rsi; the other columns are padded
      // blank.
      std::snprintf(text, sizeof text,
                    "  %-28s %-12s %8s %8s %8s %8s %-10s %6s %6s\n",
                    side.element.c_str(), side.room.c_str(), "", "", "", "",
                    "", factor, "");
    }
    out << text;
  }
}

}  // namespace hamsim
