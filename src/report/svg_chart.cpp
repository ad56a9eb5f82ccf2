/*
 * Builds SVG markup by appending to a caller's string. BeginChart opens the svg element and draws
 * the title, grid, ticks, plot frame and axis labels. Bar, Line, Cell and Legend then append
 * marks, and EndChart closes the element, so marks go between those two calls. Every mark turns
 * data values into pixels through the ChartFrame's X and Y, so each call should get the frame
 * given to BeginChart. Coordinates are written with one decimal, and user text goes through
 * EscapeMarkup.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hamsim {

namespace {

// Ten colours; SeriesColour cycles through them by index.
constexpr const char* kPalette[] = {"#1f77b4", "#ff7f0e", "#2ca02c",
                                    "#d62728", "#9467bd", "#8c564b",
                                    "#e377c2", "#7f7f7f", "#bcbd22",
                                    "#17becf"};

// Used for every coordinate and size, e.g. 12.345 becomes "12.3".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Decimals follow the tick step: a step of 5 gives 0, 0.5 gives 1, 0.05 gives 2.
std::string TickText(double value, double step) {
  char text[32];
  const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
  // A tick that should be zero but carries rounding error, such as -1e-17, prints as "0" rather
  // than "-0".
  if (std::abs(value) < step * 1e-6) value = 0;
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The length of a valid UTF-8 sequence starting at s[i], or 0.
int Utf8Length(const std::string& s, std::size_t i) {
  // The lead byte sets the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
  // four; a continuation byte or 0xF8 and up gives 0.
  const unsigned char c = s[i];
  int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the string counts as invalid.
  if (n == 0 || i + n > s.size()) return 0;
  for (int k = 1; k < n; ++k) {
    // Each following byte must have the form 10xxxxxx.
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  }
  return n;
}

}  // namespace

const char* SeriesColour(int i) {
  // The double modulo also maps negative indices into 0..9, e.g. -1 gives 9.
  return kPalette[((i % 10) + 10) % 10];
}

std::string EscapeMarkup(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const int n = Utf8Length(text, i);
    // Only the one bad byte is replaced, so the next byte is tried as a fresh start.
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    // Multi-byte characters pass unchanged; only ASCII needs escaping.
    if (n > 1) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    const char c = text[i++];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control bytes below 0x20, tab and newline among them, become spaces.
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return out;
}

std::vector<double> NiceTicks(double low, double high, int count) {
  std::vector<double> ticks;
  // An empty or reversed range, a NaN bound (the comparison fails) or a count below 1 gives a
  // single tick at low.
  if (!(high > low) || count < 1) {
    ticks.push_back(low);
    return ticks;
  }
  // The step is the first of 1, 2, 2.5, 5 and 10 times the power of ten below the raw step that
  // reaches it. Example: 0 to 37 with 6 ticks gives raw 6.17, magnitude 1, step 10, and ticks 0,
  // 10, 20, 30.
  const double raw = (high - low) / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = m * magnitude;
    if (step >= raw) break;
  }
  // Ticks start at the smallest multiple of the step not below low and stay within high. The 1e-9
  // allowance keeps a bound that is a multiple of the step despite rounding.
  for (double t = std::ceil(low / step - 1e-9) * step; t <= high + step * 1e-9;
       t += step) {
    ticks.push_back(t);
  }
  return ticks;
}

// Maps xMin to the plot's left edge and xMax to its right. A zero or negative span puts every x in
// the middle.
double ChartFrame::X(double x) const {
  const double span = xMax - xMin;
  return left + (span > 0 ? (x - xMin) / span : 0.5) * PlotWidth();
}

// Inverted because SVG y grows downward. With the default 260 px plot and a range of 0 to 10, y =
// 10 maps to 34 and y = 0 to 294.
double ChartFrame::Y(double y) const {
  const double span = yMax - yMin;
  return top + (span > 0 ? (yMax - y) / span : 0.5) * PlotHeight();
}

void BeginChart(std::string& svg, const ChartFrame& f) {
  const std::string w = Number(f.width), h = Number(f.height);
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
         "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
         "\" role=\"img\" font-family=\"sans-serif\" font-size=\"11\">\n";
  svg += "<title>" + EscapeMarkup(f.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + Number(f.left) + "\" y=\"20\" font-size=\"13\" "
         "font-weight=\"bold\">" + EscapeMarkup(f.title) + "</text>\n";
  // Horizontal grid and the y ticks.
  const std::vector<double> yTicks = NiceTicks(f.yMin, f.yMax, 6);
  // This step sets the label decimals and the zero test. A single tick uses 1.
  const double yStep = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1;
  for (double t : yTicks) {
    const std::string y = Number(f.Y(t));
    // The grid line through zero is drawn darker than the rest.
    svg += "<line x1=\"" + Number(f.left) + "\" x2=\"" +
           Number(f.left + f.PlotWidth()) + "\" y1=\"" + y + "\" y2=\"" + y +
           "\" stroke=\"" + (std::abs(t) < yStep * 1e-6 ? "#444" : "#ddd") +
           "\"/>\n";
    svg += "<text x=\"" + Number(f.left - 6) + "\" y=\"" + Number(f.Y(t) + 4) +
           "\" text-anchor=\"end\">" + TickText(t, yStep) + "</text>\n";
  }
  // The x ticks: categories or round numbers.
  const std::string base = Number(f.top + f.PlotHeight());
  // Category labels sit at X(0), X(1), ..., so the frame's x range decides where they fall.
  if (!f.categories.empty()) {
    for (std::size_t i = 0; i < f.categories.size(); ++i) {
      svg += "<text x=\"" + Number(f.X(static_cast<double>(i))) + "\" y=\"" +
             Number(f.top + f.PlotHeight() + 16) +
             "\" text-anchor=\"middle\">" + EscapeMarkup(f.categories[i]) +
             "</text>\n";
    }
  } else {
    // A numeric axis gets 4 px tick marks below the plot and labels 16 px below it.
    const std::vector<double> xTicks = NiceTicks(f.xMin, f.xMax, 8);
    const double xStep = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : 1;
    for (double t : xTicks) {
      const std::string x = Number(f.X(t));
      svg += "<line x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + base +
             "\" y2=\"" + Number(f.top + f.PlotHeight() + 4) +
             "\" stroke=\"#444\"/>\n";
      svg += "<text x=\"" + x + "\" y=\"" +
             Number(f.top + f.PlotHeight() + 16) +
             "\" text-anchor=\"middle\">" + TickText(t, xStep) + "</text>\n";
    }
  }
  // Drawn after the grid so the frame lies on top of it.
  svg += "<rect x=\"" + Number(f.left) + "\" y=\"" + Number(f.top) +
         "\" width=\"" + Number(f.PlotWidth()) + "\" height=\"" +
         Number(f.PlotHeight()) + "\" fill=\"none\" stroke=\"#444\"/>\n";
  svg += "<text x=\"" + Number(f.left + f.PlotWidth() / 2) + "\" y=\"" +
         Number(f.height - 8) + "\" text-anchor=\"middle\">" +
         EscapeMarkup(f.xLabel) + "</text>\n";
  const std::string yMid = Number(f.top + f.PlotHeight() / 2);
  // The y label is rotated about its own anchor point, 14 px from the left edge.
  svg += "<text x=\"14\" y=\"" + yMid + "\" text-anchor=\"middle\" "
         "transform=\"rotate(-90 14 " + yMid + ")\">" + EscapeMarkup(f.yLabel) +
         "</text>\n";
}

void Bar(std::string& svg, const ChartFrame& f, double x, double offset,
         double share, double y0, double y1, const char* colour,
         const std::string& tip) {
  // A NaN end or a zero height draws nothing.
  if (std::isnan(y0) || std::isnan(y1) || y0 == y1) return;
  // One x unit in pixels, i.e. one category wide. With the default 506 px plot and x from -0.5 to
  // 11.5, it is 42.2 px, and a share of 0.4 gives 16.9 px.
  const double slot = f.PlotWidth() / std::max<double>(f.xMax - f.xMin, 1e-9);
  const double width = slot * share;
  const double centre = f.X(x) + offset * slot;
  const double top = std::min(f.Y(y0), f.Y(y1));
  const double height = std::abs(f.Y(y1) - f.Y(y0));
  // A height of at least 0.5 px keeps tiny nonzero bars visible.
  svg += "<rect x=\"" + Number(centre - width / 2) + "\" y=\"" + Number(top) +
         "\" width=\"" + Number(width) + "\" height=\"" +
         Number(std::max(height, 0.5)) + "\" fill=\"" + colour + "\"><title>" +
         EscapeMarkup(tip) + "</title></rect>\n";
}

void Line(std::string& svg, const ChartFrame& f, const std::vector<double>& xs,
          const std::vector<double>& ys, const char* colour, double widthPx) {
  std::string points;
  // Pairs run to the shorter vector. Points with a NaN are skipped, so the single polyline joins
  // across them.
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    if (std::isnan(xs[i]) || std::isnan(ys[i])) continue;
    if (!points.empty()) points += ' ';
    points += Number(f.X(xs[i])) + "," + Number(f.Y(ys[i]));
  }
  // With no drawable point, nothing is appended.
  if (points.empty()) return;
  svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
         "\" stroke-width=\"" + Number(widthPx) + "\" points=\"" + points +
         "\"/>\n";
}

void Cell(std::string& svg, const ChartFrame& f, double x0, double y0,
          double x1, double y1, const std::string& colour) {
  const double left = std::min(f.X(x0), f.X(x1));
  const double top = std::min(f.Y(y0), f.Y(y1));
  // The extra 0.3 px makes neighbouring cells overlap slightly.
  svg += "<rect x=\"" + Number(left) + "\" y=\"" + Number(top) +
         "\" width=\"" + Number(std::abs(f.X(x1) - f.X(x0)) + 0.3) +
         "\" height=\"" + Number(std::abs(f.Y(y1) - f.Y(y0)) + 0.3) +
         "\" fill=\"" + colour + "\"/>\n";
}

void Legend(std::string& svg, const ChartFrame& f,
            const std::vector<std::pair<std::string, std::string>>& entries) {
  // Entries stack in the right margin, 14 px past the plot and 18 px apart.
  const double x = f.left + f.PlotWidth() + 14;
  double y = f.top + 4;
  for (const auto& [label, colour] : entries) {
    svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) +
           "\" width=\"12\" height=\"12\" fill=\"" + colour + "\"/>\n";
    svg += "<text x=\"" + Number(x + 18) + "\" y=\"" + Number(y + 10) + "\">" +
           EscapeMarkup(label) + "</text>\n";
    y += 18;
  }
}

void EndChart(std::string& svg) { svg += "</svg>\n"; }

std::string HeatColour(double fraction) {
  // NaN gives white.
  if (std::isnan(fraction)) return "#ffffff";
  // Dark blue, light blue, pale yellow, orange, dark red at equal steps.
  static constexpr double kStops[5][3] = {{49, 54, 149},
                                          {116, 173, 209},
                                          {255, 255, 191},
                                          {244, 109, 67},
                                          {165, 0, 38}};
  // The fraction is clamped to [0, 1] and spread over four segments. Capping i at 3 makes 1 the
  // end of the last segment (u = 1). Example: 0.6 gives t 2.4, i 2 and u 0.4, hence (251, 197,
  // 141), "#fbc58d".
  const double t = std::clamp(fraction, 0.0, 1.0) * 4.0;
  const int i = std::min(static_cast<int>(t), 3);
  const double u = t - i;
  int c[3];
  for (int k = 0; k < 3; ++k) {
    c[k] = static_cast<int>(
        std::lround(kStops[i][k] + (kStops[i + 1][k] - kStops[i][k]) * u));
  }
  // Eight bytes hold '#', six hex digits and the terminator. The components stay within 0..255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
  return text;
}

}  // namespace hamsim
