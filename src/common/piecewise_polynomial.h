#pragma once
// A smooth function of one variable tabulated as polynomials on unit
// intervals, for functions that are costly to evaluate and evaluated very
// often (the saturation state of every moisture node after every solve).
//
// On each interval the function is interpolated at the Chebyshev points of
// degree kDegree, in double precision; the polynomial is kept in powers of
// the offset from the interval's centre. For a function as smooth as an
// exponential of growth rate a per unit, the error on an interval is about
// (a/2)^6 / 720 / 32 relative: below 1e-9 for a <= 0.3.

#include <array>
#include <functional>

namespace hamsim {

struct PiecewisePolynomial {
  static constexpr int kDegree = 5;
  static constexpr int kMaxIntervals = 256;
  double low = 0;  // start of the first interval
  int intervals = 0;
  std::array<std::array<double, kDegree + 1>, kMaxIntervals> coefficients{};
};

/// Tabulates f on [low, low + intervals); f is evaluated only inside each
/// interval, so a switch of formula at an interval's edge stays sharp.
PiecewisePolynomial Tabulate(double low, int intervals,
                             const std::function<double(double)>& f);

/// Where x falls in the table: interval and offset from its centre.
struct TablePlace {
  int interval = 0;
  double offset = 0;  // -0.5 .. 0.5
};

/// False when x lies outside the table (or is not a number).
inline bool PlaceInTable(const PiecewisePolynomial& p, double x,
                         TablePlace& place) {
  const double t = x - p.low;
  if (!(t >= 0.0 && t < p.intervals)) return false;
  place.interval = static_cast<int>(t);
  place.offset = t - place.interval - 0.5;
  return true;
}

inline double ValueAt(const PiecewisePolynomial& p, const TablePlace& place) {
  const auto& c = p.coefficients[place.interval];
  const double u = place.offset;
  return ((((c[5] * u + c[4]) * u + c[3]) * u + c[2]) * u + c[1]) * u + c[0];
}

inline double SlopeAt(const PiecewisePolynomial& p, const TablePlace& place) {
  const auto& c = p.coefficients[place.interval];
  const double u = place.offset;
  return (((5 * c[5] * u + 4 * c[4]) * u + 3 * c[3]) * u + 2 * c[2]) * u +
         c[1];
}

}  // namespace hamsim
