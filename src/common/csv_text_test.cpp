#include "common/csv_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
