#include "report/report_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace hamsim {
namespace {

// The duration curves count values rather than keep them: every rank of
// the counts is the value a sort of the values from the highest down puts
// there, bit for bit, whatever the values' order, spread and form.
TEST(ValueCountsTest, RanksAreThoseOfTheSortedValues) {
  std::mt19937 random(29);
  std::uniform_int_distribution<long> hundredths(-1500, 4500);
  std::vector<float> values;
  for (int i = 0; i < 20000; ++i) {
    // Air temperatures as the records hold them, read from their text.
    values.push_back(static_cast<float>(hundredths(random) / 100.0));
  }
  // Values beyond the range counted, values of more decimals, nought of
  // both signs and values not known.
  values.insert(values.end(), {1e6f, -3e5f, 1e6f, 0.123456f, 21.005f, -0.0f,
                               0.0f, -0.0f, std::nanf(""), 7e30f});
  std::shuffle(values.begin(), values.end(), random);
  ValueCounts counts;
  for (float v : values) CountValue(counts, v);

  std::vector<float> sorted;
  for (float v : values) {
    if (!std::isnan(v)) sorted.push_back(v);
  }
  std::stable_sort(sorted.begin(), sorted.end(), std::greater<float>());
  ASSERT_EQ(counts.total, static_cast<long>(sorted.size()));
  std::vector<long> ranks(sorted.size());
  for (std::size_t i = 0; i < ranks.size(); ++i) ranks[i] = static_cast<long>(i);
  const std::vector<double> got = ValuesAtRanks(counts, ranks);
  ASSERT_EQ(got.size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Nought of either sign sorts alike; each must come back as it was.
    if (sorted[i] == 0) {
      EXPECT_EQ(got[i], 0.0) << i;
      continue;
    }
    EXPECT_EQ(got[i], static_cast<double>(sorted[i])) << i;
  }
  // The noughts keep their signs: one +0 and two -0 among them.
  int negative = 0, zeros = 0;
  for (double v : got) {
    if (v != 0) continue;
    ++zeros;
    if (std::signbit(v)) ++negative;
  }
  EXPECT_EQ(negative, 2);
  EXPECT_GE(zeros, 3);
  // The counts span the values' spread, not their number.
  EXPECT_LT(counts.counts.size(), 8000u);
}

}  // namespace
}  // namespace hamsim
