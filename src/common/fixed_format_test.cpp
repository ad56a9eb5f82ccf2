#include "common/fixed_format.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Real(-0.001, 6, 2), " -0.00");
}

TEST(FixedFormatTest, TooWideValuesBecomeAsterisks) {
  EXPECT_EQ(Real(1000.0, 6, 2), "******");
  EXPECT_EQ(Real(-100.0, 6, 2), "******");
  EXPECT_EQ(Int(123, 2), "**");
  EXPECT_EQ(Int(-5, 1), "*");
}

TEST(FixedFormatTest, LeadingZeroIsDroppedOnlyWhenThatMakesItFit) {
  EXPECT_EQ(Real(0.5, 3, 2), ".50");
  EXPECT_EQ(Real(-0.5, 4, 2), "-.50");
  EXPECT_EQ(Real(0.5, 4, 2), "0.50");
}

TEST(FixedFormatTest, Integers) {
  EXPECT_EQ(Int(7, 3), "  7");
  EXPECT_EQ(Int(-12, 4), " -12");
  EXPECT_EQ(Int(399, 4), " 399");
}

}  // namespace
}  // namespace hamsim
