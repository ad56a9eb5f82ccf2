#include "common/one_based.h"

#include <gtest/gtest.h>

#include <utility>

namespace hamsim {
namespace {

// Reads beyond the length give an empty slot, writes grow the table, and a
// table moved from (or copied) holds what its slots say: the length it
// keeps for the check of a read follows every change.
TEST(OneBasedTableTest, LengthFollowsWritesResizesCopiesAndMoves) {
  OneBasedTable<int> t;
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(std::as_const(t)[3], 0);
  t[3] = 7;
  EXPECT_EQ(t.count(), 3);
  EXPECT_EQ(std::as_const(t)[3], 7);
  EXPECT_EQ(std::as_const(t)[4], 0);

  const OneBasedTable<int> copy = t;
  EXPECT_EQ(copy.count(), 3);
  EXPECT_EQ(copy[3], 7);

  OneBasedTable<int> moved = std::move(t);
  EXPECT_EQ(moved.count(), 3);
  EXPECT_EQ(moved[3], 7);
  EXPECT_EQ(t.count(), 0);  // NOLINT: the moved-from table is empty
  EXPECT_EQ(std::as_const(t)[3], 0);

  OneBasedTable<int> assigned(5);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.count(), 3);
  EXPECT_EQ(moved.count(), 0);  // NOLINT
  EXPECT_EQ(std::as_const(moved)[1], 0);

  assigned.resize(1);
  EXPECT_EQ(assigned.count(), 1);
  EXPECT_EQ(std::as_const(assigned)[3], 0);
}

}  // namespace
}  // namespace hamsim
