/*
 * Checks the field formatting through helpers that return a fresh string: alignment and rounding,
 * asterisks for values too wide, the dropped leading zero, and that FixedText matches snprintf's
 * "%.*f" byte for byte over chosen edge values and 20000 random ones.
 */
#include "common/fixed_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace hamsim {
namespace {

std::string Real(double value, int width, int decimals) {
  std::string out;
  AppendReal(out, value, width, decimals);
  return out;
}

std::string Int(long long value, int width) {
  std::string out;
  AppendInt(out, value, width);
  return out;
}

TEST(FixedFormatTest, RealsAreRightAlignedAndRounded) {
  EXPECT_EQ(Real(21.456, 6, 2), " 21.46");
  EXPECT_EQ(Real(100.0, 6, 2), "100.00");  // fills the field exactly
  EXPECT_EQ(Real(-3.6, 13, 5), "     -3.60000");
  EXPECT_EQ(Real(0.5, 6, 2), "  0.50");
  // -0.001 rounds to zero but keeps its sign, as printf does.
  EXPECT_EQ(Real(-0.001, 6, 2), " -0.00");
}

TEST(FixedFormatTest, TooWideValuesBecomeAsterisks) {
  EXPECT_EQ(Real(1000.0, 6, 2), "******");
  // "-100.00" is 7 wide with no leading zero to drop, so the field is all asterisks.
  EXPECT_EQ(Real(-100.0, 6, 2), "******");
  EXPECT_EQ(Int(123, 2), "**");
  EXPECT_EQ(Int(-5, 1), "*");
}

TEST(FixedFormatTest, LeadingZeroIsDroppedOnlyWhenThatMakesItFit) {
  EXPECT_EQ(Real(0.5, 3, 2), ".50");
  EXPECT_EQ(Real(-0.5, 4, 2), "-.50");
  // "0.50" fits 4 exactly, so the zero stays.
  EXPECT_EQ(Real(0.5, 4, 2), "0.50");
}

std::string Printf(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[400];
  if (FixedText(text, sizeof text, value, decimals) < 0) return "(too long)";
  return text;
}

// The result file was written with printf; it must not change by a byte.
TEST(FixedFormatTest, FixedTextWritesWhatPrintfWrites) {
  // Values whose halfway points are exact in binary (0.125, 2.5), values just off a halfway point
  // (2.675, 1.005), signed zero, the smallest subnormal and huge magnitudes, each with 0 to 6
  // decimals.
  const double cases[] = {0.0,    -0.0,   0.125,  0.375,  -0.125, 2.675,
                          1.005,  -1.005, 0.5,    1.5,    2.5,    -2.5,
                          -0.001, 1e-300, 5e-324, 1e20,   -1e300, 273.15,
                          999.995, 9.9999999, 0.045, -0.045};
  for (const double value : cases) {
    for (int decimals = 0; decimals <= 6; ++decimals) {
      EXPECT_EQ(Fixed(value, decimals), Printf(value, decimals))
          << value << " with " << decimals << " decimals";
    }
  }
  // A fixed seed makes the run repeatable; a mantissa in (-1, 1) scaled by 2^-8 to 2^12 spreads
  // magnitudes up to about 4096. ASSERT stops at the first mismatch.
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 12);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::ldexp(mantissa(random), exponent(random));
    const int decimals = i % 6;
    ASSERT_EQ(Fixed(value, decimals), Printf(value, decimals))
        << value << " with " << decimals << " decimals";
  }
}

TEST(FixedFormatTest, FixedTextReportsATooSmallBuffer) {
  char text[6];
  // "12.50" and its NUL fill the 6 bytes exactly.
  EXPECT_EQ(FixedText(text, sizeof text, 12.5, 2), 5);
  EXPECT_STREQ(text, "12.50");
  // "123.50" needs 7 bytes with its NUL.
  EXPECT_EQ(FixedText(text, sizeof text, 123.5, 2), -1);
}

TEST(FixedFormatTest, Integers) {
  EXPECT_EQ(Int(7, 3), "  7");
  EXPECT_EQ(Int(-12, 4), " -12");
  EXPECT_EQ(Int(399, 4), " 399");
}

}  // namespace
}  // namespace hamsim
