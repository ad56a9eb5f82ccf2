#pragma once
// Plots as SVG text, for a page that needs nothing beyond itself: a frame
// with axes, ticks and a legend, and the marks drawn into it (bars, lines,
// cells). Coordinates given to the marks are data values; the frame maps
// them onto the picture.

#include <string>
#include <utility>
#include <vector>

namespace hamsim {

/// Colours of series, in order (a qualitative palette).
const char* SeriesColour(int i);

/// `text` safe inside HTML or SVG text and attributes; bytes that are not
/// UTF-8 become '?'.
std::string EscapeMarkup(const std::string& text);

/// Tick values covering [low, high] at a round step, about `count` of them.
std::vector<double> NiceTicks(double low, double high, int count);

struct ChartFrame {
  std::string title;
  std::string xLabel, yLabel;
  double width = 760, height = 340;  // picture, px
  double left = 64, right = 190, top = 34, bottom = 46;  // margins, px
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;  // data range shown
  // Category axis: labels at x = 0, 1, ... (bars centred on them); empty for
  // a numeric x axis.
  std::vector<std::string> categories;

  double X(double x) const;
  double Y(double y) const;
  double PlotWidth() const { return width - left - right; }
  double PlotHeight() const { return height - top - bottom; }
};

/// Opens the picture and draws the title, grid, axes, ticks and labels.
void BeginChart(std::string& svg, const ChartFrame& frame);

/// A bar from y0 to y1 at category x, `share` of the category wide and
/// shifted by `offset` categories; `tip` is shown on hovering.
void Bar(std::string& svg, const ChartFrame& frame, double x, double offset,
         double share, double y0, double y1, const char* colour,
         const std::string& tip);

/// A line through the points (xs[i], ys[i]).
void Line(std::string& svg, const ChartFrame& frame,
          const std::vector<double>& xs, const std::vector<double>& ys,
          const char* colour, double widthPx = 1.6);

/// A filled rectangle in data coordinates.
void Cell(std::string& svg, const ChartFrame& frame, double x0, double y0,
          double x1, double y1, const std::string& colour);

/// The legend at the right of the plot: (label, colour) pairs.
void Legend(std::string& svg, const ChartFrame& frame,
            const std::vector<std::pair<std::string, std::string>>& entries);

/// Closes the picture.
void EndChart(std::string& svg);

/// A colour from dark blue (0) through pale yellow to dark red (1).
std::string HeatColour(double fraction);

}  // namespace hamsim
