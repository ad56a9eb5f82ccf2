#include "common/piecewise_polynomial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hamsim {

namespace {

constexpr int kPoints = PiecewisePolynomial::kDegree + 1;
using Coefficients = std::array<double, kPoints>;

// The polynomial through (x[k], y[k]) in powers of x: Newton's divided
// differences, then the Newton form multiplied out.
Coefficients Interpolate(const Coefficients& x, Coefficients y) {
  for (int j = 1; j < kPoints; ++j) {
    for (int k = kPoints - 1; k >= j; --k) {
      y[k] = (y[k] - y[k - 1]) / (x[k] - x[k - j]);
    }
  }
  Coefficients p{};
  for (int k = kPoints - 1; k >= 0; --k) {  // p = p (u - x[k]) + y[k]
    Coefficients q{};
    for (int m = 0; m + 1 < kPoints; ++m) {
      q[m + 1] += p[m];
      q[m] -= p[m] * x[k];
    }
    q[0] += y[k];
    p = q;
  }
  return p;
}

}  // namespace

PiecewisePolynomial Tabulate(double low, int intervals,
                             const std::function<double(double)>& f) {
  PiecewisePolynomial p;
  p.low = low;
  p.intervals = std::min(intervals, PiecewisePolynomial::kMaxIntervals);
  Coefficients nodes;  // Chebyshev points of a unit interval about 0
  for (int k = 0; k < kPoints; ++k) {
    nodes[k] = 0.5 * std::cos(std::numbers::pi * (2 * k + 1) / (2 * kPoints));
  }
  for (int i = 0; i < p.intervals; ++i) {
    const double centre = low + i + 0.5;
    Coefficients values;
    for (int k = 0; k < kPoints; ++k) values[k] = f(centre + nodes[k]);
    p.coefficients[i] = Interpolate(nodes, values);
  }
  return p;
}

}  // namespace hamsim
