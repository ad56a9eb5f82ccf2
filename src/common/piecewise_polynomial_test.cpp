#include "common/piecewise_polynomial.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace hamsim {
namespace {

double Value(const PiecewisePolynomial& p, double x) {
  TablePlace place;
  EXPECT_TRUE(PlaceInTable(p, x, place)) << x;
  return ValueAt(p, place);
}

double Slope(const PiecewisePolynomial& p, double x) {
  TablePlace place;
  EXPECT_TRUE(PlaceInTable(p, x, place)) << x;
  return SlopeAt(p, place);
}

// An exponential as steep as the saturation pressure near frost (0.15 per
// unit), over its whole table, edges included.
TEST(PiecewisePolynomialTest, FollowsASmoothFunctionToItsLastDigits) {
  const auto f = [](double x) { return std::exp(0.15 * x); };
  const PiecewisePolynomial p = Tabulate(-20.0, 60, f);
  for (double x = -20.0; x < 40.0; x += 0.0137) {
    EXPECT_NEAR(Value(p, x), f(x), 1e-10 * f(x)) << x;
    EXPECT_NEAR(Slope(p, x), 0.15 * f(x), 1e-8 * f(x)) << x;
  }
  EXPECT_NEAR(Value(p, -20.0), f(-20.0), 1e-10 * f(-20.0));
  EXPECT_NEAR(Value(p, std::nextafter(40.0, 0.0)), f(40.0), 1e-10 * f(40.0));
}

// A formula that switches at an interval's edge is followed on both sides,
// up to the switch: the table does not smooth it.
TEST(PiecewisePolynomialTest, ASwitchAtAnEdgeStaysSharp) {
  const auto f = [](double x) { return x < 3.0 ? 1.0 + x : 10.0 - x * x; };
  const PiecewisePolynomial p = Tabulate(0.0, 6, f);
  EXPECT_NEAR(Value(p, std::nextafter(3.0, 0.0)), 4.0, 1e-12);
  EXPECT_NEAR(Value(p, 3.0), 1.0, 1e-12);
  EXPECT_NEAR(Slope(p, 2.5), 1.0, 1e-12);
  EXPECT_NEAR(Slope(p, 3.5), -7.0, 1e-10);
}

TEST(PiecewisePolynomialTest, PlacesOnlyWhatLiesInside) {
  const PiecewisePolynomial p = Tabulate(10.0, 5, [](double x) { return x; });
  TablePlace place;
  EXPECT_TRUE(PlaceInTable(p, 10.0, place));
  EXPECT_EQ(place.interval, 0);
  EXPECT_DOUBLE_EQ(place.offset, -0.5);
  EXPECT_TRUE(PlaceInTable(p, 14.75, place));
  EXPECT_EQ(place.interval, 4);
  EXPECT_DOUBLE_EQ(place.offset, 0.25);
  for (const double x : {9.999, 15.0, 1e300, -1e300,
                         std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(PlaceInTable(p, x, place)) << x;
  }
}

}  // namespace
}  // namespace hamsim
