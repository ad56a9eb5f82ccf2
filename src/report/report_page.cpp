/*
 * Builds the run's HTML report page from tallies gathered one record at a time. BeginPage sizes a
 * PageTally for the building. AddToPage, called once for each reported record, adds each room's
 * air heat balance in kWh, counts outdoor and room temperatures and humidities into ValueCounts
 * histograms of hundredths, and sums the main room's air temperature by day and hour.
 * WriteReportPage then turns the finished RunSummary and the tally into tables and SVG charts, in
 * this order: monthly loads, stacked balance bars, duration curves read back from the histograms
 * by rank, a day-by-hour carpet and comfort hours. The caller's last section closes the page.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "comfort/comfort.h"
#include "report/svg_chart.h"

namespace hamsim {

// kWhPerW turns a step's mean watts into kWh for that step, so summing over the records gives the
// period's energy.
void AddToAirBalance(RoomAirBalance& b, const RoomRecord& row, double kWhPerW) {
  for (int g = 0; g < kElementGroups; ++g) {
    b.convection[g] += row.convection[g] * kWhPerW;
  }
  b.outdoorAir += row.outdoorAir * kWhPerW;
  b.otherRoomAir += row.otherRoomAir * kWhPerW;
  b.internalGain += row.internalGain * kWhPerW;
  b.sensibleLoad += row.sensibleLoad * kWhPerW;
  (row.sensibleLoad > 0 ? b.heating : b.cooling) += row.sensibleLoad * kWhPerW;
  b.storedChange += row.storedChange * kWhPerW;
  b.solarAbsorbed += row.solarAbsorbed * kWhPerW;
}

namespace {

// The building's balance: the rooms' (room r at r) summed in room order.
RoomAirBalance BuildingBalance(const std::vector<RoomAirBalance>& rooms) {
  RoomAirBalance b;
  // Index 0 is the building's own slot and is skipped, so only the rooms are summed.
  for (std::size_t room = 1; room < rooms.size(); ++room) {
    const RoomAirBalance& one = rooms[room];
    for (int g = 0; g < kElementGroups; ++g) b.convection[g] += one.convection[g];
    b.outdoorAir += one.outdoorAir;
    b.otherRoomAir += one.otherRoomAir;
    b.internalGain += one.internalGain;
    b.sensibleLoad += one.sensibleLoad;
    b.heating += one.heating;
    b.cooling += one.cooling;
    b.storedChange += one.storedChange;
    b.solarAbsorbed += one.solarAbsorbed;
  }
  return b;
}

double KWhPerW(int stepsPerHour) {
  // A step lasts 1/stepsPerHour hours; at 4 steps an hour, 1000 W for one step gives 0.25 kWh. A
  // value below 1 counts as 1.
  return 1.0 / std::max(stepsPerHour, 1) / 1000.0;
}

}  // namespace

RoomAirBalance SumAirBalance(const RoomRecordTable& rooms, int r,
                             int stepsPerHour) {
  // r == 0 asks for the building. Each room is summed separately, behind an empty entry at index 0
  // so that room r sits at r, as BuildingBalance expects.
  if (r == 0) {
    std::vector<RoomAirBalance> each(1);
    for (int room = 1; room <= rooms.roomCount; ++room) {
      each.push_back(SumAirBalance(rooms, room, stepsPerHour));
    }
    return BuildingBalance(each);
  }
  RoomAirBalance b;
  const double kWhPerW = KWhPerW(stepsPerHour);
  // rows holds roomCount rows per record; a table with no rooms gives no records.
  const long count = rooms.roomCount > 0
                         ? static_cast<long>(rooms.rows.size()) / rooms.roomCount
                         : 0;
  for (long k = 0; k < count; ++k) AddToAirBalance(b, rooms.At(k, r), kWhPerW);
  return b;
}

int MainRoom(const BuildingModel& model) {
  int main = 1;
  for (int r = 2; r <= model.roomCount; ++r) {
    // The strict comparison keeps the lowest-numbered room when floor areas tie.
    if (FloorArea(model.rooms[r]) > FloorArea(model.rooms[main])) main = r;
  }
  return main;
}

namespace {

// The widest range of hundredths a series is counted over (some 2600 K or
// %); values beyond it are kept as they are.
constexpr long kMostKeys = 1L << 18;

// Makes `key` one of the hundredths counted; false when the range would
// grow beyond its bound. The range grows by an eighth beyond the value met
// (at least 64 hundredths), into a table of just that size.
bool Reach(ValueCounts& c, long key) {
  const long size = static_cast<long>(c.counts.size());
  // The key already lies inside the table.
  if (size > 0 && key >= c.base && key < c.base + size) return true;
  // The new range covers both the old range and the key, before the margin is added.
  long low = size > 0 ? std::min(c.base, key) : key;
  long high = size > 0 ? std::max(c.base + size, key + 1) : key + 1;
  const long ahead = std::max(64L, (high - low) / 8);
  // The margin is added only on the side that grows; an empty table gets it on both sides. For key
  // 2000 in an empty table, the range is 1936 to 2065. A later key of 2100 grows only the top, to
  // 2165.
  if (key < c.base || size == 0) low -= ahead;
  if (key >= c.base + size || size == 0) high += ahead;
  // On refusal the table is left as it was, and the caller keeps the value aside.
  if (high - low > kMostKeys) return false;
  std::vector<std::uint32_t> wider(static_cast<std::size_t>(high - low), 0);
  // The old counts land at offset base - low in the wider table.
  std::copy(c.counts.begin(), c.counts.end(),
            wider.begin() + (size > 0 ? c.base - low : 0));
  c.counts = std::move(wider);
  c.base = low;
  return true;
}

}  // namespace

void CountValue(ValueCounts& c, float value) {
  // NaN values are neither counted in the total nor kept.
  if (std::isnan(value)) return;
  ++c.total;
  const double hundredths = static_cast<double>(value) * 100.0;
  // Magnitudes of 1e9 hundredths or more go straight to the values kept aside, so lround stays
  // within range.
  if (std::abs(hundredths) < 1e9) {
    const long key = std::lround(hundredths);
    // Held only when the hundredths give the value back bit for bit.
    const float back = static_cast<float>(static_cast<double>(key) / 100.0);
    // The sign-bit test keeps -0.0, which compares equal to 0, from being counted as key 0 and
    // read back as +0.0.
    if (back == value && std::signbit(back) == std::signbit(value) &&
        Reach(c, key)) {
      ++c.counts[static_cast<std::size_t>(key - c.base)];
      return;
    }
  }
  // Values that do not round-trip, or do not fit the range, are kept exactly as they are.
  c.others.push_back(value);
}

std::vector<double> ValuesAtRanks(const ValueCounts& c,
                                  const std::vector<long>& ranks) {
  // Ranks count from 0 at the highest value and must ascend. The kept-aside values are merged in
  // from a sorted copy, highest first.
  std::vector<float> others = c.others;
  std::sort(others.begin(), others.end(), std::greater<float>());
  std::vector<double> values;
  values.reserve(ranks.size());
  std::size_t next = 0;  // of `ranks`
  std::size_t other = 0;
  // Walks down from the highest key, skipping empty hundredths.
  long key = c.base + static_cast<long>(c.counts.size()) - 1;
  long passed = 0;  // values above the one met
  while (next < ranks.size()) {
    while (key >= c.base && c.counts[static_cast<std::size_t>(key - c.base)] == 0) {
      --key;
    }
    const bool counted = key >= c.base;
    const float keyValue =
        counted ? static_cast<float>(static_cast<double>(key) / 100.0) : 0.0f;
    float value;
    long many;
    // A kept-aside value is taken first only when it is strictly above the current key's value; on
    // a tie, the counted key comes first.
    if (other < others.size() && (!counted || others[other] > keyValue)) {
      value = others[other++];
      many = 1;
    } else if (counted) {
      value = keyValue;
      many = c.counts[static_cast<std::size_t>(key - c.base)];
      --key;
    } else {
      // The result is then shorter than `ranks`.
      break;  // fewer values than the ranks ask for
    }
    // Every rank below passed + many falls on this value. For example, with 25.00 counted three
    // times and 24.50 twice, ranks {0, 2, 4} give 25.00, 25.00 and 24.50.
    while (next < ranks.size() && ranks[next] < passed + many) {
      values.push_back(value);
      ++next;
    }
    passed += many;
  }
  return values;
}

void BeginPage(const BuildingModel& model, int stepsPerHour, PageTally* tally) {
  PageTally& t = *tally;
  t = PageTally{};
  t.stepsPerHour = std::max(stepsPerHour, 1);
  const std::size_t n = static_cast<std::size_t>(model.roomCount);
  // Slot 0 holds the outdoor values for air and humidity, and stays zero in `balance`; rooms take
  // slots 1 to n.
  t.balance.assign(n + 1, RoomAirBalance{});
  t.air.assign(n + 1, ValueCounts{});
  t.humidity.assign(n + 1, ValueCounts{});
  t.mainRoom = MainRoom(model);
}

void AddToPage(PageTally& t, const RecordTime& time,
               const std::array<float, 3>& outdoor, const RoomRecord* rooms) {
  const double kWhPerW = KWhPerW(t.stepsPerHour);
  // The room count is recovered from the size BeginPage gave `balance`.
  const int n = static_cast<int>(t.balance.size()) - 1;
  ++t.records;
  CountValue(t.air[0], outdoor[0]);
  CountValue(t.humidity[0], outdoor[1]);
  for (int r = 1; r <= n; ++r) {
    const RoomRecord& room = rooms[r - 1];
    AddToAirBalance(t.balance[r], room, kWhPerW);
    CountValue(t.air[r], room.air);
    CountValue(t.humidity[r], room.relativeHumidity);
  }
  // Hourly means by day of the period and hour of the day.
  if (t.carpetSum.empty() || time.month != t.lastTime.month ||
      time.day != t.lastTime.day) {
    t.carpetSum.push_back({});
    t.carpetCount.push_back({});
    char text[8];
    std::snprintf(text, sizeof text, "%02d-%02d", time.month, time.day);
    t.dayNames.push_back(text);
  }
  t.lastTime = time;
  // With no rooms, day columns are still added, but nothing is summed into them.
  if (n < 1) return;
  const double v = rooms[t.mainRoom - 1].air;
  // Hour h, ending at h o'clock, goes to slot h - 1. Hours outside 1 to 24 and NaN temperatures
  // are left out of the means.
  if (time.hour < 1 || time.hour > 24 || std::isnan(v)) return;
  t.carpetSum.back()[time.hour - 1] += v;
  t.carpetCount.back()[time.hour - 1] += 1;
}

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Fixed(double value, int decimals) {
  // NaN prints as an en dash entity.
  if (std::isnan(value)) return "&ndash;";
  // A value that would round to zero prints without a minus sign: -0.04 at one decimal gives 0.4 <
  // 0.5, so it prints 0.0 and not -0.0.
  if (std::abs(value) * std::pow(10.0, decimals) < 0.5) value = 0.0;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Name(const RunSummary& s, int r) {
  // Room r's name is at r - 1; r == 0 names the building.
  return r == 0 ? "building" : s.names[r - 1];
}

std::string When(const PeakLoad& peak) {
  // A month of 0 marks a peak that never occurred.
  if (peak.month == 0) return "&ndash;";
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d h%d", peak.month, peak.day,
                peak.hour);
  return text;
}

// Range of values with a margin, never empty and always holding 0 when
// `withZero`.
void Range(std::vector<double> values, bool withZero, double* low,
           double* high) {
  // With withZero, the range starts at 0, so it always holds zero.
  double lo = withZero ? 0 : NAN, hi = withZero ? 0 : NAN;
  for (double v : values) {
    if (std::isnan(v)) continue;
    lo = std::isnan(lo) ? v : std::min(lo, v);
    hi = std::isnan(hi) ? v : std::max(hi, v);
  }
  if (std::isnan(lo)) lo = hi = 0;
  // A flat range is widened by 1 on each side, so the chart's scale never divides by zero.
  if (hi - lo < 1e-9) {
    lo -= 1;
    hi += 1;
  }
  const double margin = 0.05 * (hi - lo);
  *low = lo < 0 || !withZero ? lo - margin : lo;
  *high = hi + margin;
}

void SummaryTable(const RunSummary& s, std::ostream& out) {
  out << "<table>\n<tr><th>room</th><th>floor<br>m&sup2;</th>"
         "<th>heating<br>kWh</th><th>heating<br>kWh/m&sup2;</th>"
         "<th>cooling<br>kWh</th><th>cooling<br>kWh/m&sup2;</th>"
         "<th>latent heating<br>kWh</th><th>latent cooling<br>kWh</th>"
         "<th>peak heating<br>kW</th><th>at</th>"
         "<th>peak cooling<br>kW</th><th>at</th>"
         "<th>conditioned<br>h</th><th>unmet<br>h</th>"
         "<th>|PMV|&gt;0.5<br>h</th><th>|PMV|&gt;1<br>h</th>"
         "<th>air mean (min&ndash;max)<br>&deg;C</th>"
         "<th>RH mean (min&ndash;max)<br>%</th></tr>\n";
  // One row past roomCount maps to r = 0, so the building's total comes last. figures[0] holds the
  // whole period, indexed by room.
  for (int i = 1; i <= s.roomCount + 1; ++i) {
    const int r = i <= s.roomCount ? i : 0;
    const SummaryFigures& f = s.figures[0][r];
    const auto perArea = [&](double v) {
      // A room without floor area shows a dash instead of a per-area figure.
      return f.floorArea > 0 ? Fixed(v / f.floorArea, 1) : "&ndash;";
    };
    out << (r == 0 ? "<tr class=\"total\">" : "<tr>") << "<td>"
        << EscapeMarkup(Name(s, r)) << "</td><td>" << Fixed(f.floorArea, 1)
        << "</td><td>" << Fixed(f.heating, 0) << "</td><td>"
        << perArea(f.heating) << "</td><td>" << Fixed(f.cooling, 0)
        << "</td><td>" << perArea(f.cooling) << "</td><td>"
        << Fixed(f.latentHeating, 0) << "</td><td>"
        << Fixed(f.latentCooling, 0) << "</td><td>"
        << Fixed(f.peakHeating.kW, 2) << "</td><td>" << When(f.peakHeating)
        << "</td><td>" << Fixed(f.peakCooling.kW, 2) << "</td><td>"
        << When(f.peakCooling) << "</td><td>" << Fixed(f.conditionedHours, 0)
        << "</td><td>" << Fixed(f.unmetHours, 1) << "</td><td>"
        << Fixed(f.pmvAboveHalfHours, 0) << "</td><td>"
        << Fixed(f.pmvAboveOneHours, 0) << "</td><td>" << Fixed(f.meanAir, 1)
        << " (" << Fixed(f.minAir, 1) << "&ndash;" << Fixed(f.maxAir, 1)
        << ")</td><td>"
        << (s.humidityComputed
                ? Fixed(f.meanHumidity, 0) + " (" + Fixed(f.minHumidity, 0) +
                      "&ndash;" + Fixed(f.maxHumidity, 0) + ")"
                : std::string("not computed"))
        << "</td></tr>\n";
  }
  out << "</table>\n";
}

std::string MonthlyLoadsChart(const RunSummary& s) {
  ChartFrame f;
  f.title = "Monthly loads of the building";
  f.yLabel = "kWh per month (cooling below zero)";
  f.categories.assign(kMonths, kMonths + 12);
  // Month m is centred at m - 1, with half a unit of margin at each end.
  f.xMin = -0.5;
  f.xMax = 11.5;
  std::vector<double> values;
  for (int m = 1; m <= 12; ++m) {
    const SummaryFigures& b = s.figures[m][0];
    // Cooling values are negated so that they are drawn below zero; the range covers all four
    // series.
    values.insert(values.end(), {b.heating, b.latentHeating, -b.cooling,
                                 -b.latentCooling});
  }
  Range(values, true, &f.yMin, &f.yMax);
  std::string svg;
  BeginChart(svg, f);
  const struct {
    const char* label;
    const char* colour;
    double offset;
  } series[4] = {{"sensible heating", "#d62728", -0.3},
                 {"latent heating", "#ff9896", -0.1},
                 {"sensible cooling", "#1f77b4", 0.1},
                 {"latent cooling", "#aec7e8", 0.3}};
  for (int m = 1; m <= 12; ++m) {
    const SummaryFigures& b = s.figures[m][0];
    const double v[4] = {b.heating, b.latentHeating, -b.cooling,
                         -b.latentCooling};
    for (int i = 0; i < 4; ++i) {
      // Four bars of width 0.2, at offsets from -0.3 to 0.3, fill each month's slot. Each tooltip
      // shows the load's magnitude.
      Bar(svg, f, m - 1, series[i].offset, 0.2, 0, v[i], series[i].colour,
          std::string(kMonths[m - 1]) + " " + series[i].label + ": " +
              Fixed(std::abs(v[i]), 1) + " kWh");
    }
  }
  Legend(svg, f, {{series[0].label, series[0].colour},
                  {series[1].label, series[1].colour},
                  {series[2].label, series[2].colour},
                  {series[3].label, series[3].colour}});
  EndChart(svg);
  return svg;
}

std::string BalanceChart(const RunSummary& s, const PageTally& tally) {
  const char* const labels[] = {
      "exterior walls", "roof", "floor", "windows", "interior elements",
      "outdoor air", "air from other rooms", "internal gains",
      "heating", "cooling", "stored heat (released)"};
  // Colours pair with labels by index; the convection groups come first, in group order.
  const char* const colours[] = {"#8c564b", "#9467bd", "#7f7f7f", "#17becf",
                                 "#bcbd22", "#1f77b4", "#aec7e8", "#ff7f0e",
                                 "#d62728", "#2ca02c", "#c7c7c7"};
  constexpr int kTerms = 11;
  // One bar a room, then one for the building when there are several.
  const int bars = s.roomCount > 1 ? s.roomCount + 1 : s.roomCount;
  ChartFrame f;
  f.title = "Heat balance of the room air over the period";
  f.yLabel = "kWh (gains above zero, losses below)";
  f.xMin = -0.5;
  f.xMax = bars - 0.5;
  f.right = 200;
  std::vector<std::array<double, kTerms>> terms;
  std::vector<double> extents;
  for (int i = 0; i < bars; ++i) {
    const int r = i < s.roomCount ? i + 1 : 0;
    f.categories.push_back(Name(s, r));
    const RoomAirBalance b =
        r == 0 ? BuildingBalance(tally.balance) : tally.balance[r];
    std::array<double, kTerms> t{};
    for (int g = 0; g < kElementGroups; ++g) t[g] = b.convection[g];
    t[5] = b.outdoorAir;
    t[6] = b.otherRoomAir;
    t[7] = b.internalGain;
    t[8] = b.heating;
    t[9] = b.cooling;
    // Stored change is negated, so heat released from storage counts as a gain above zero.
    t[10] = -b.storedChange;
    double up = 0, down = 0;
    // The positive and negative sums of each bar set the chart's range.
    for (double v : t) (v > 0 ? up : down) += v;
    extents.push_back(up);
    extents.push_back(down);
    terms.push_back(t);
  }
  Range(extents, true, &f.yMin, &f.yMax);
  std::string svg;
  BeginChart(svg, f);
  for (int i = 0; i < bars; ++i) {
    double up = 0, down = 0;
    for (int k = 0; k < kTerms; ++k) {
      const double v = terms[i][k];
      // Positive terms stack upward from 0 and negative ones downward, each starting where the
      // previous term of the same sign ended.
      double& base = v > 0 ? up : down;
      Bar(svg, f, i, 0, 0.6, base, base + v, colours[k],
          f.categories[i] + ", " + labels[k] + ": " + Fixed(v, 1) + " kWh");
      base += v;
    }
  }
  std::vector<std::pair<std::string, std::string>> legend;
  for (int k = 0; k < kTerms; ++k) legend.emplace_back(labels[k], colours[k]);
  Legend(svg, f, legend);
  EndChart(svg);
  return svg;
}

// Values sorted from the highest down, thinned to at most `points`.
std::pair<std::vector<double>, std::vector<double>> DurationCurve(
    const ValueCounts& values, double stepHours, int points) {
  std::vector<double> xs;
  std::vector<long> ranks;
  const long n = values.total;
  // No counted values give an empty curve.
  if (n == 0) return {xs, {}};
  const long m = std::min<long>(n, points);
  for (long j = 0; j < m; ++j) {
    // Ranks are spread evenly from 0 to n - 1. With n = 8760 and 600 points, the second point is
    // rank 8759 / 599 = 14.
    const long i = m == 1 ? 0 : j * (n - 1) / (m - 1);
    // Each point sits at the middle of its step, (i + 0.5) steps in hours.
    xs.push_back((static_cast<double>(i) + 0.5) * stepHours);
    ranks.push_back(i);
  }
  return {xs, ValuesAtRanks(values, ranks)};
}

std::string DurationChart(const RunSummary& s, long records,
                          const std::vector<ValueCounts>& counts,
                          const std::string& title, const std::string& yLabel) {
  const double stepHours = 1.0 / s.stepsPerHour;
  ChartFrame f;
  f.title = title;
  f.xLabel = "hours at or above the value";
  f.yLabel = yLabel;
  f.xMin = 0;
  // The x axis spans the period's hours, and at least one hour.
  f.xMax = std::max(records * stepHours, 1.0);
  std::vector<std::pair<std::vector<double>, std::vector<double>>> curves;
  std::vector<double> all;
  for (int r = 0; r <= s.roomCount; ++r) {
    // Index 0 is the outdoor air, drawn in black with a thicker line.
    curves.push_back(DurationCurve(counts[r], stepHours, 600));
    all.insert(all.end(), curves.back().second.begin(),
               curves.back().second.end());
  }
  // Unlike the load charts, the range is not forced to include zero.
  Range(all, false, &f.yMin, &f.yMax);
  std::string svg;
  BeginChart(svg, f);
  std::vector<std::pair<std::string, std::string>> legend;
  Line(svg, f, curves[0].first, curves[0].second, "#000000", 1.2);
  legend.emplace_back("outdoor", "#000000");
  for (int r = 1; r <= s.roomCount; ++r) {
    Line(svg, f, curves[r].first, curves[r].second, SeriesColour(r - 1));
    legend.emplace_back(s.names[r - 1], SeriesColour(r - 1));
  }
  Legend(svg, f, legend);
  EndChart(svg);
  return svg;
}

std::string CarpetChart(const RunSummary& s, const PageTally& tally) {
  const int room = tally.mainRoom;
  const std::vector<std::array<double, 24>>& sum = tally.carpetSum;
  const std::vector<std::array<double, 24>>& count = tally.carpetCount;
  const std::vector<std::string>& dayNames = tally.dayNames;
  double lo = NAN, hi = NAN;
  for (std::size_t d = 0; d < sum.size(); ++d) {
    for (int h = 0; h < 24; ++h) {
      if (count[d][h] == 0) continue;
      const double v = sum[d][h] / count[d][h];
      lo = std::isnan(lo) ? v : std::min(lo, v);
      hi = std::isnan(hi) ? v : std::max(hi, v);
    }
  }
  if (std::isnan(lo)) lo = hi = 0;
  // A flat set of means gets a span of 1, so the colour fraction below never divides by zero.
  if (hi - lo < 1e-9) hi = lo + 1;
  ChartFrame f;
  f.title = "Air temperature of " + s.names[room - 1] + ", day by hour";
  f.xLabel = "day of the period (day 1: " +
             (dayNames.empty() ? std::string("-") : dayNames.front()) + ")";
  f.yLabel = "hour of the day (ending at)";
  f.xMin = 0;
  f.xMax = std::max<double>(sum.size(), 1);
  f.yMin = 0;
  f.yMax = 24;
  f.height = 360;
  std::string svg;
  BeginChart(svg, f);
  for (std::size_t d = 0; d < sum.size(); ++d) {
    for (int h = 0; h < 24; ++h) {
      if (count[d][h] == 0) continue;
      const double v = sum[d][h] / count[d][h];
      // Day d fills x from d to d + 1; slot h, the hour ending at h + 1, fills y from h to h + 1.
      Cell(svg, f, static_cast<double>(d), h, static_cast<double>(d + 1),
           h + 1, HeatColour((v - lo) / (hi - lo)));
    }
  }
  std::vector<std::pair<std::string, std::string>> legend;
  // Seven legend entries run from the highest value down to the lowest.
  for (int i = 6; i >= 0; --i) {
    const double fraction = i / 6.0;
    legend.emplace_back(Fixed(lo + fraction * (hi - lo), 1) + " \xC2\xB0" "C",
                        HeatColour(fraction));
  }
  Legend(svg, f, legend);
  EndChart(svg);
  return svg;
}

std::string ComfortChart(const RunSummary& s) {
  ChartFrame f;
  f.title = "Comfort while conditioned, whole period";
  f.yLabel = "hours";
  f.xMin = -0.5;
  f.xMax = s.roomCount - 0.5;
  std::vector<double> values;
  for (int r = 1; r <= s.roomCount; ++r) {
    f.categories.push_back(s.names[r - 1]);
    values.push_back(s.figures[0][r].conditionedHours);
  }
  // Only the conditioned hours set the range, because the PMV bars count hours within those.
  Range(values, true, &f.yMin, &f.yMax);
  std::string svg;
  BeginChart(svg, f);
  for (int r = 1; r <= s.roomCount; ++r) {
    const SummaryFigures& fig = s.figures[0][r];
    const std::string& name = s.names[r - 1];
    Bar(svg, f, r - 1, -0.25, 0.24, 0, fig.conditionedHours, "#c7c7c7",
        name + ": conditioned " + Fixed(fig.conditionedHours, 0) + " h");
    Bar(svg, f, r - 1, 0, 0.24, 0, fig.pmvAboveHalfHours, "#ff7f0e",
        name + ": |PMV| > 0.5 for " + Fixed(fig.pmvAboveHalfHours, 0) + " h");
    Bar(svg, f, r - 1, 0.25, 0.24, 0, fig.pmvAboveOneHours, "#d62728",
        name + ": |PMV| > 1 for " + Fixed(fig.pmvAboveOneHours, 0) + " h");
  }
  Legend(svg, f, {{"conditioned hours", "#c7c7c7"},
                  {"|PMV| > 0.5", "#ff7f0e"},
                  {"|PMV| > 1", "#d62728"}});
  EndChart(svg);
  return svg;
}

void MonthlyTable(const RunSummary& s, std::ostream& out) {
  out << "<table>\n<tr><th>month</th><th>heating<br>kWh</th>"
         "<th>cooling<br>kWh</th><th>latent heating<br>kWh</th>"
         "<th>latent cooling<br>kWh</th><th>peak heating<br>kW</th>"
         "<th>peak cooling<br>kW</th><th>unmet<br>h</th>"
         "<th>|PMV|&gt;0.5<br>h</th><th>air mean<br>&deg;C</th></tr>\n";
  for (int m = 1; m <= 12; ++m) {
    // Months with no records in the period are left out.
    if (!s.hasPeriod[m]) continue;
    const SummaryFigures& b = s.figures[m][0];
    out << "<tr><td>" << kMonths[m - 1] << "</td><td>" << Fixed(b.heating, 0)
        << "</td><td>" << Fixed(b.cooling, 0) << "</td><td>"
        << Fixed(b.latentHeating, 0) << "</td><td>"
        << Fixed(b.latentCooling, 0) << "</td><td>"
        << Fixed(b.peakHeating.kW, 2) << "</td><td>"
        << Fixed(b.peakCooling.kW, 2) << "</td><td>" << Fixed(b.unmetHours, 1)
        << "</td><td>" << Fixed(b.pmvAboveHalfHours, 0) << "</td><td>"
        << Fixed(b.meanAir, 1) << "</td></tr>\n";
  }
  out << "</table>\n";
}

void Figure(std::ostream& out, const std::string& id, const std::string& svg,
            const std::string& caption) {
  out << "<figure id=\"" << id << "\">\n" << svg << "<figcaption>" << caption
      << "</figcaption>\n</figure>\n";
}

}  // namespace

void WriteReportPage(const RunSummary& s, const PageTally& tally,
                     const Occupant& occupant,
                     const std::vector<std::string>& input,
                     const std::string& lastSection, std::ostream& out) {
  char period[160];
  // snprintf cuts the text at the buffer's size rather than overrun it.
  std::snprintf(period, sizeof period,
                "Records from %02d-%02d hour %d to %02d-%02d hour %d, %d per "
                "hour (%ld records).",
                s.firstMonth, s.firstDay, s.firstHour, s.lastMonth, s.lastDay,
                s.lastHour, s.stepsPerHour, tally.records);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>hamsim report</title>\n<style>\n"
         "body{font-family:sans-serif;margin:1.5em;max-width:1300px;color:#222}\n"
         "table{border-collapse:collapse;font-size:11px;margin:0.5em 0 1em}\n"
         "th,td{border:1px solid #ccc;padding:2px 4px;text-align:right}\n"
         "th{background:#f2f2f2}td:first-child{text-align:left}\n"
         "td{white-space:nowrap}tr.total td{font-weight:bold;background:#fafafa}\n"
         "figure{margin:1em 0}figcaption{font-size:12px;color:#555;"
         "max-width:760px}\n"
         "</style>\n</head>\n<body>\n<h1>hamsim report</h1>\n<p>";
  // Input lines are escaped and joined with line breaks.
  for (std::size_t i = 0; i < input.size(); ++i) {
    out << (i > 0 ? "<br>\n" : "") << EscapeMarkup(input[i]);
  }
  out << "</p>\n<p>" << period
      << " Energy in kWh sums the loads of the records (cooling as heat "
         "removed); peaks are the largest mean load of one hour, at the date "
         "and hour h (ending at h o'clock). Unmet: air more than 0.2 K "
         "outside the day's set points while the room is conditioned. "
         "Comfort hours count while conditioned.</p>\n"
         "<h2>Summary of the period</h2>\n";
  SummaryTable(s, out);
  out << "<h2>Monthly loads</h2>\n";
  Figure(out, "monthly-loads", MonthlyLoadsChart(s),
         "Sensible and latent loads of all rooms, month by month: heating "
         "above zero, cooling below.");
  MonthlyTable(s, out);
  out << "<h2>Heat balance of each room</h2>\n";
  Figure(out, "heat-balance", BalanceChart(s, tally),
         "Heat gained (above zero) and lost (below) by each room's air, and "
         "by the air of all rooms together, over the period: convection from "
         "each group of elements, air streams, the internal gains given to "
         "the air, the heating supplied and the cooling removed (the "
         "summary's energy), and the heat released from storage in the air "
         "and contents. Each bar closes: what is above zero equals what is "
         "below. Sun through the "
         "windows and radiant gains are absorbed at the surfaces and reach "
         "the air through the convection terms.");
  out << "<h2>Temperature and humidity</h2>\n";
  Figure(out, "temperature-duration",
         DurationChart(s, tally.records, tally.air,
                       "Air temperature duration curves",
                       "air temperature (\xC2\xB0" "C)"),
         "How many hours each room's air (and the outdoor air) is at or above "
         "a temperature.");
  // The humidity curves appear only when the run computed humidity.
  if (s.humidityComputed) {
    Figure(out, "humidity-duration",
           DurationChart(s, tally.records, tally.humidity,
                         "Relative humidity duration curves",
                         "relative humidity (%)"),
           "How many hours each room's air (and the outdoor air) is at or "
           "above a relative humidity.");
  } else {
    out << "<p>The rooms' humidity is not computed: the run's moisture model "
           "is off.</p>\n";
  }
  const int main = tally.mainRoom;
  Figure(out, "carpet", CarpetChart(s, tally),
         "Air temperature of " + EscapeMarkup(s.names[main - 1]) +
             " (the largest floor), hourly means, one column per day.");
  out << "<h2>Comfort</h2>\n";
  Figure(out, "comfort-hours", ComfortChart(s),
         "Hours each room is conditioned, and of those the hours with a "
         "predicted mean vote beyond &plusmn;0.5 and &plusmn;1. The vote is "
         "that of an occupant with " + OccupantWords(occupant) + ".");
  // lastSection is written as given, just before the closing tags.
  out << lastSection << "</body>\n</html>\n";
}

}  // namespace hamsim
