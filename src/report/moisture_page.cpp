/*
 * Builds the HTML "Moisture safety" section. SidesByRisk ranks every side by its mould index, then
 * by hours at or above 95 % and 80 %, then by condensed total. The table lists every side in that
 * order. SidesShown keeps the first three, and RecordChart draws two SVG figures for them: the
 * mould index over time, and surface humidity as duration curves. RecordChart reads its values
 * from a table whose side i is shown[i]. It takes only the legend names from the summary. When no
 * humidity was computed, the section is just the heading and a note.
 */
#include "report/moisture_page.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

#include "report/svg_chart.h"

namespace hamsim {

// The indexes 0..n-1 are sorted by the tuple in descending order, comparing field by field.
// Because the sort is stable, equal keys keep file order. The test's sides {0,0,10,0}, {1.2,...},
// {0,5,5,0}, {0,0,10,3} and {0,0,10,0} come out as 1, 2, 3, 0, 4. Note that the last key is the
// condensed total, not the condensation hours.
std::vector<int> SidesByRisk(const MoistureSummary& summary) {
  std::vector<int> order(summary.sides.size());
  std::iota(order.begin(), order.end(), 0);
  const auto key = [&](int s) {
    const SideMoisture& m = summary.sides[static_cast<std::size_t>(s)];
    return std::make_tuple(m.highestMould, m.hoursFrom95, m.hoursFrom80,
                           m.condensed);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return key(a) > key(b); });
  return order;
}

std::vector<int> SidesShown(const MoistureSummary& summary) {
  std::vector<int> order = SidesByRisk(summary);
  // Keeps at most three; with no sides the result is empty and MoistureSection draws no figure.
  order.resize(std::min<std::size_t>(3, order.size()));
  return order;
}

namespace {

// Legend label, for example "wall (bath)".
std::string Name(const SideMoisture& side) {
  return side.element + " (" + side.room + ")";
}

// The svg and the caption are inserted as given, so callers must pass text that is already markup.
void Figure(std::string& out, const char* id, const std::string& svg,
            const std::string& caption) {
  out += "<figure id=\"";
  out += id;
  out += "\">\n" + svg + "<figcaption>" + caption +
         "</figcaption>\n</figure>\n";
}

// A line per side of `shown` through its values over the records, side i
// of `shown` at i of `elements`.
std::string RecordChart(const MoistureSummary& summary,
                        const ElementRecordTable& elements,
                        const std::vector<int>& shown, int stepsPerHour,
                        const char* title, const char* yLabel,
                        const std::function<double(const ElementRecord&)>& value,
                        bool duration) {
  // Records per side. For example, 6 rows over 3 sides gives 2 records. A side count of 0 gives 0
  // records instead of a division by zero.
  const long records =
      elements.sideCount > 0
          ? static_cast<long>(elements.rows.size()) / elements.sideCount
          : 0;
  // A steps-per-hour below 1 counts as 1. Two steps an hour make each record 0.5 h.
  const double stepHours = 1.0 / std::max(stepsPerHour, 1);
  ChartFrame f;
  f.title = title;
  f.xLabel = duration ? "hours at or above the value" : "hours from the start";
  f.yLabel = yLabel;
  // The x range is at least 1 h, so an empty or very short chart still has an axis.
  f.xMax = std::max(records * stepHours, 1.0);
  f.yMin = 0;
  // The y axis starts at 0 and reaches at least 1; the loop below raises the top to the largest
  // value drawn.
  f.yMax = 1;
  std::vector<std::vector<double>> ys(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (long k = 0; k < records; ++k) {
      // Reads column i of the table, not shown[i]. The table must therefore hold the shown sides
      // alone, in shown order.
      ys[i].push_back(value(elements.At(k, static_cast<int>(i))));
      f.yMax = std::max(f.yMax, ys[i].back());
    }
    // Sorting in descending order turns the series into a duration curve. With values 80, 96 at
    // half-hour steps, x = 0.5 h reads 96 and x = 1 h reads 80, so each point is the value reached
    // or exceeded for that many hours.
    if (duration) std::sort(ys[i].begin(), ys[i].end(), std::greater<>());
  }
  const std::vector<double> ticks = NiceTicks(f.yMin, f.yMax, 5);
  // When the last tick lies above the data, the top rises to it, so the highest gridline frames
  // every line.
  if (!ticks.empty()) f.yMax = std::max(f.yMax, ticks.back());
  // At most about 2000 points a line.
  const long stride = std::max(records / 2000, 1L);
  std::string svg;
  BeginChart(svg, f);
  std::vector<std::pair<std::string, std::string>> legend;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    std::vector<double> xs, vs;
    for (long k = 0; k < records; k += stride) {
      // Record k ends (k + 1) steps after the start, so the first point sits one step from 0.
      xs.push_back((k + 1) * stepHours);
      vs.push_back(ys[i][static_cast<std::size_t>(k)]);
    }
    // The colour depends only on position i, so a side has the same colour in both figures.
    const char* colour = SeriesColour(static_cast<int>(i));
    Line(svg, f, xs, vs, colour);
    legend.emplace_back(
        Name(summary.sides[static_cast<std::size_t>(shown[i])]), colour);
  }
  Legend(svg, f, legend);
  EndChart(svg);
  return svg;
}

}  // namespace

std::string MoistureSection(const MoistureSummary& summary,
                            const ElementRecordTable& elements,
                            int stepsPerHour) {
  std::string out = "<h2>Moisture safety</h2>\n";
  if (!summary.humidityComputed) {
    out += "<p>The run computes no moisture: the surfaces' humidity, "
           "condensation and mould growth are not known.</p>\n";
    return out;
  }
  out +=
      "<p>The room-side surfaces ranked by risk: the highest mould growth "
      "index (0 none, 1 seen under a microscope, 3 seen by eye, 6 heavy "
      "cover), then the hours of surface relative humidity at or above 95 % "
      "and 80 %. The wettest month is that of the highest monthly mean "
      "surface humidity (ISO 13788 asks that it stay below 80 %); f<sub>Rsi</sub> "
      "is the lowest in the coldest month.</p>\n"
      "<table>\n<tr><th>element</th><th>room</th><th>mould<br>index</th>"
      "<th>RH &ge; 95 %<br>h</th><th>RH &ge; 80 %<br>h</th>"
      "<th>condensation<br>h</th><th>condensed<br>g/m&sup2;</th>"
      "<th>wettest month<br>mean RH %</th><th>f<sub>Rsi</sub></th></tr>\n";
  // The table lists every side, while the figures below take only the first three of this same
  // order.
  const std::vector<int> order = SidesByRisk(summary);
  for (int s : order) {
    const SideMoisture& m = summary.sides[static_cast<std::size_t>(s)];
    char cells[320];
    // Stays empty when the side has no f_Rsi in the coldest month, which leaves the last cell
    // blank.
    char factor[16] = "";
    if (m.hasFactor) std::snprintf(factor, sizeof factor, "%.3f", m.lowestFactor);
    // The wettest-month cell reads "month: mean", for example "2: 85.0".
    std::snprintf(cells, sizeof cells,
                  "<td>%.2f</td><td>%.0f</td><td>%.0f</td><td>%.0f</td>"
                  "<td>%.1f</td><td>%d: %.1f</td><td>%s</td></tr>\n",
                  m.highestMould, m.hoursFrom95, m.hoursFrom80,
                  m.condensationHours, m.condensed, m.wettestMonth,
                  m.wettestMonthMean, factor);
    // The element and room names are escaped; the numeric cells built above need no escaping.
    out += "<tr><td>" + EscapeMarkup(m.element) + "</td><td>" +
           EscapeMarkup(m.room) + "</td>" + cells;
  }
  out += "</table>\n";
  const std::vector<int> shown = SidesShown(summary);
  // With no sides there is nothing to draw, so the section ends after the table.
  if (shown.empty()) return out;
  Figure(out, "mould-index",
         RecordChart(summary, elements, shown, stepsPerHour,
                     "Mould growth index of the riskiest surfaces",
                     "mould index",
                     [](const ElementRecord& e) { return e.mouldIndex; },
                     false),
         "The mould growth index of the three riskiest room-side surfaces "
         "over the period (the VTT model of Hukka and Viitanen, with the "
         "sensitivity class of each surface's finish).");
  Figure(out, "surface-humidity-duration",
         RecordChart(summary, elements, shown, stepsPerHour,
                     "Surface relative humidity duration curves",
                     "surface relative humidity (%)",
                     [](const ElementRecord& e) {
                       return static_cast<double>(e.relativeHumidity);
                     },
                     true),
         "How many hours the three riskiest surfaces are at or above a "
         "relative humidity.");
  return out;
}

}  // namespace hamsim
