#include "common/csv_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace hamsim {
namespace {

TEST(CsvTextTest, QuotesWhatCsvNeedsAndDisarmsFormulas) {
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"living room", "living room"},
      {"a, b", "\"a, b\""},
      {"the \"den\"", "\"the \"\"den\"\"\""},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1", "'+1"},
      {"-room", "'-room"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"=1,2", "\"'=1,2\""},
      {"a=b", "a=b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvText(c.text), c.cell) << c.text;
}

}  // namespace
}  // namespace hamsim

namespace hamsim {
namespace {

// The plain form is read as strtod reads it, to the last bit, and as
// strtof when rounded to float (the result file's 2 decimals); any other
// form is left to CsvNumber.
TEST(PlainCsvNumberTest, ReadsThePlainFormAsStrtodAndStrtofDo) {
  char text[32];
  for (long hundredths = -2000000; hundredths <= 2000000; hundredths += 7) {
    std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
    double value = 0;
    ASSERT_TRUE(PlainCsvNumber(text, &value)) << text;
    ASSERT_EQ(value, std::strtod(text, nullptr)) << text;
    ASSERT_EQ(static_cast<float>(value), std::strtof(text, nullptr)) << text;
  }
  const struct {
    const char* text;
    bool plain;
    double value;
  } cases[] = {
      {"0", true, 0},           {"-0.00", true, -0.0},
      {".5", true, 0.5},        {"5.", true, 5},
      {"123456789012.345", true, 123456789012.345},
      {"1234567890123456", false, 0},  // 16 digits
      {"+1", false, 0},         {" 1", false, 0},
      {"1e3", false, 0},        {"-", false, 0},
      {".", false, 0},          {"", false, 0},
      {"1.2.3", false, 0},
  };
  for (const auto& c : cases) {
    double value = 0;
    EXPECT_EQ(PlainCsvNumber(c.text, &value), c.plain) << c.text;
    if (!c.plain) continue;
    EXPECT_EQ(value, std::strtod(c.text, nullptr)) << c.text;
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
  }
}

}  // namespace
}  // namespace hamsim

namespace hamsim {
namespace {

// What the exact decimal rounding of the value gives: to_chars, as printf,
// with a value that rounds to nought written without a sign.
std::string ExactFixed(double value, int decimals) {
  if (std::abs(value) * std::pow(10.0, decimals) < 0.5) value = 0.0;
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, value,
                                 std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

// The numbers of the CSV files are written from the whole number nearest
// the scaled value where that is safe; every text is the exact rounding's,
// at ties (0.125 to 2 decimals is 0.12, the even one) and near them too.
TEST(AppendCsvFixedTest, WritesTheExactRoundingOfTheValue) {
  std::vector<double> values = {0.125, 0.375, 2.5, -2.5, 0.005, 1.005,
                                -1.005, 0.0049999, -0.0049999, 1e11 + 0.5,
                                123456.785, -0.0, 0.0, 5e-7, 1e15, -3e13,
                                std::nan(""), INFINITY, -INFINITY};
  std::mt19937_64 random(29);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> power(-6, 13);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(unit(random) * std::pow(10.0, power(random)));
  }
  // Values at and next to the halves of the last digit.
  for (long k = -20000; k <= 20000; ++k) {
    const double half = (static_cast<double>(k) + 0.5) / 100.0;
    values.insert(values.end(), {half, std::nextafter(half, 0.0),
                                 std::nextafter(half, 1e300),
                                 static_cast<float>(half)});
  }
  for (const double value : values) {
    for (int decimals = 0; decimals <= 6; ++decimals) {
      std::string text;
      AppendCsvFixed(text, value, decimals);
      ASSERT_EQ(text, ExactFixed(value, decimals))
          << value << " to " << decimals << " decimals";
    }
  }
}

}  // namespace
}  // namespace hamsim
