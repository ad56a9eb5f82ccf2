#include "common/csv_text.h"

#include <gtest/gtest.h>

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
