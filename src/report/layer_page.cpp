/*
 * Turns the tallies of the layers' records into a plain-text table for the summary and an HTML
 * section with SVG charts. WriteLayerSummaryText and LayerSection walk the profiles in order and
 * list each year's start, end and signed change of held moisture, or a note for an element without
 * moisture nodes. LayerSection then adds a temperature figure for every element and a humidity
 * figure only where moisture is known. EnvelopeChart draws the four series of either quantity
 * through the chart helpers, and Figure wraps the SVG with its id and caption.
 */
#include "report/layer_page.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "report/svg_chart.h"

namespace hamsim {

namespace {

// "+0.123" or "-0.045": a change with its sign.
std::string Signed(double value) {
  char text[32];
  // Values under half a unit of the third decimal print as +0.000, since snprintf would otherwise
  // show, for example, -0.0003 as -0.000.
  std::snprintf(text, sizeof text, "%+.3f", std::abs(value) < 5e-4 ? 0.0 : value);
  return text;
}

// The least, mean and greatest of a quantity over the period across the
// element, and its profile at the coldest record.
std::string EnvelopeChart(const LayerProfile& p, const char* title,
                          const char* yLabel, bool humidity) {
  // For which, 0 is least, 1 is mean (the sum over the records, the count kept at least 1 so an
  // empty tally divides by 1), 2 is greatest and 3 is the value at the coldest record.
  const auto pick = [&](const LayerNodeTally& t, int which) {
    const double count = std::max<double>(static_cast<double>(p.records), 1.0);
    if (humidity) {
      return which == 0   ? t.humidityMin
             : which == 1 ? t.humiditySum / count
             : which == 2 ? t.humidityMax
                          : t.coldHumidity;
    }
    return which == 0   ? t.temperatureMin
           : which == 1 ? t.temperatureSum / count
           : which == 2 ? t.temperatureMax
                        : t.coldTemperature;
  };
  ChartFrame f;
  f.title = title;
  f.xLabel = "position from side 1 (mm)";
  f.yLabel = yLabel;
  f.xMin = 0;
  // Positions are in metres and are drawn in mm; the axis runs to at least 1 mm, and to 1 when
  // there are no nodes.
  f.xMax = p.nodes.empty() ? 1 : std::max(1000.0 * p.nodes.back().position, 1.0);
  // Humidity starts at 0 to 100 % and widens only if a value falls outside it, while temperature
  // starts inverted so that the nodes alone set its range.
  f.yMin = humidity ? 0 : 1e9;
  f.yMax = humidity ? 100 : -1e9;
  for (const LayerNodeTally& t : p.nodes) {
    for (int which = 0; which < 4; ++which) {
      f.yMin = std::min(f.yMin, pick(t, which));
      f.yMax = std::max(f.yMax, pick(t, which));
    }
  }
  // A flat profile, for example every value at 20 degC, gives an axis of 20 to 21; the negated
  // test also catches an axis that no node set.
  if (!(f.yMax > f.yMin)) f.yMax = f.yMin + 1;
  const std::vector<double> ticks = NiceTicks(f.yMin, f.yMax, 5);
  // The range is widened to the outermost ticks so that every tick lies on the axis.
  if (!ticks.empty()) {
    f.yMin = std::min(f.yMin, ticks.front());
    f.yMax = std::max(f.yMax, ticks.back());
  }
  std::string svg;
  BeginChart(svg, f);
  static const char* kNames[4] = {"least", "mean", "greatest",
                                  "coldest record"};
  std::vector<std::pair<std::string, std::string>> legend;
  for (int which = 0; which < 4; ++which) {
    std::vector<double> xs, ys;
    for (const LayerNodeTally& t : p.nodes) {
      xs.push_back(1000.0 * t.position);
      ys.push_back(pick(t, which));
    }
    const char* colour = SeriesColour(which);
    // The coldest-record profile is drawn heavier than the three envelope lines.
    Line(svg, f, xs, ys, colour, which == 3 ? 2.4 : 1.6);
    legend.emplace_back(kNames[which], colour);
  }
  Legend(svg, f, legend);
  EndChart(svg);
  return svg;
}

void Figure(std::string& out, const std::string& id, const std::string& svg,
            const std::string& caption) {
  // The id, SVG and caption go in as given, so the caller escapes any name in the caption.
  out += "<figure id=\"" + id + "\">\n" + svg + "<figcaption>" + caption +
         "</figcaption>\n</figure>\n";
}

}  // namespace

void WriteLayerSummaryText(const std::vector<LayerProfile>& profiles,
                           std::ostream& out) {
  out << "\nMoisture in the layers of the elements recorded\n"
         "  kg/m2 taken up since the start of the output period, at the "
         "start and end of\n"
         "  each of its years (365 days from its first record; the last may "
         "be shorter)\n";
  char text[256];
  // The header's column widths match those of the rows printed below it.
  std::snprintf(text, sizeof text, "  %-28s %5s %7s %10s %10s %10s\n",
                "element", "year", "days", "start", "end", "change");
  out << text;
  for (const LayerProfile& p : profiles) {
    if (!p.humidityKnown) {
      std::snprintf(text, sizeof text,
                    "  %-28s (no moisture nodes: temperatures only)\n",
                    p.element.c_str());
      out << text;
      continue;
    }
    // Years are numbered from 1 in the order they were tallied.
    for (std::size_t y = 0; y < p.years.size(); ++y) {
      const LayerYear& year = p.years[y];
      std::snprintf(text, sizeof text,
                    "  %-28s %5zu %7.1f %10.3f %10.3f %10s\n",
                    p.element.c_str(), y + 1, year.days, year.start, year.end,
                    Signed(year.end - year.start).c_str());
      out << text;
    }
  }
}

std::string LayerSection(const std::vector<LayerProfile>& profiles) {
  std::string out = "<h3>Across the layers</h3>\n";
  out +=
      "<p>The elements the building file names in <code>layer_profiles"
      "</code>: the moisture each holds, as the change since the start of "
      "the output period in kg/m&sup2;, at the start and end of each year of "
      "the period, and its temperature and relative humidity across it from "
      "side 1: the least, mean and greatest of each node over the period, "
      "and the profile of the coldest record (the one in which the "
      "element's coldest node is coldest).</p>\n";
  for (std::size_t e = 0; e < profiles.size(); ++e) {
    const LayerProfile& p = profiles[e];
    // The escaped name is used for the heading and captions, while the chart titles pass the raw
    // name to the chart code.
    const std::string name = EscapeMarkup(p.element);
    out += "<h4>" + name + "</h4>\n";
    if (p.humidityKnown) {
      out += "<table>\n<tr><th>year</th><th>days</th><th>start<br>kg/m&sup2;"
             "</th><th>end<br>kg/m&sup2;</th><th>change<br>kg/m&sup2;</th>"
             "</tr>\n";
      for (std::size_t y = 0; y < p.years.size(); ++y) {
        const LayerYear& year = p.years[y];
        char cells[256];
        std::snprintf(cells, sizeof cells,
                      "<tr><td>%zu</td><td>%.1f</td><td>%.3f</td><td>%.3f</td>"
                      "<td>%s</td></tr>\n",
                      y + 1, year.days, year.start, year.end,
                      Signed(year.end - year.start).c_str());
        out += cells;
      }
      out += "</table>\n";
    } else {
      out += "<p>No moisture nodes (the element is not marked "
             "<code>moisture_inside</code>, or the run's moisture model does "
             "not reach the elements): temperatures only.</p>\n";
    }
    char when[64];
    // The coldest record's month and day in two digits, its hour and its coldest node's
    // temperature go into the temperature caption.
    std::snprintf(when, sizeof when, "%02d-%02d h%d, %.1f &deg;C",
                  p.coldestAt.month, p.coldestAt.day, p.coldestAt.hour,
                  p.coldest);
    // Figure ids count the elements from 1, so the third profile gets layer-temperature-3.
    const std::string n = std::to_string(e + 1);
    Figure(out, "layer-temperature-" + n,
           EnvelopeChart(p, ("Temperature across " + p.element).c_str(),
                         "temperature (\xC2\xB0" "C)", false),
           "Temperature across " + name + " over the period; the coldest "
           "record is " + when + ".");
    // An element without moisture nodes tallies relative humidity as zeros, so it gets no humidity
    // chart.
    if (p.humidityKnown) {
      Figure(out, "layer-humidity-" + n,
             EnvelopeChart(p, ("Relative humidity across " + p.element).c_str(),
                           "relative humidity (%)", true),
             "Relative humidity across " + name + " over the period.");
    }
  }
  return out;
}

}  // namespace hamsim
