#include "numerics/room_system.h"

#include <gtest/gtest.h>

#include <memory>

namespace hamsim {
namespace {

// A chain of three unknowns, 2 x_i - x_(i-1) - x_(i+1) = b_i, with a fourth
// row left out of the solve.
void Assemble(RoomSystem& s, float end) {
  ClearSystem(s, 4);
  for (int i = 0; i < 3; ++i) {
    AddCoefficient(s, i, i, 2.0f);
    if (i > 0) AddCoefficient(s, i, i - 1, -1.0f);
    if (i < 2) AddCoefficient(s, i, i + 1, -1.0f);
  }
  AddToRightHandSide(s, 0, 1.0f);
  AddToRightHandSide(s, 2, end);
  AddCoefficient(s, 3, 2, 7.0f);
  AddToRightHandSide(s, 3, 5.0f);
}

TEST(RoomSystemTest, SolvesTheLeadingUnknownsAndLeavesTheRestAsAssembled) {
  auto s = std::make_unique<RoomSystem>();
  Assemble(*s, 3.0f);
  ASSERT_TRUE(SolveSystem(*s, 3, {}, RoomSolver::kDense, nullptr));
  // Linear between the boundary values 1 and 3 held beyond the chain.
  EXPECT_NEAR(Solution(*s, 0), 1.5f, 1e-5);
  EXPECT_NEAR(Solution(*s, 1), 2.0f, 1e-5);
  EXPECT_NEAR(Solution(*s, 2), 2.5f, 1e-5);
  EXPECT_EQ(Coefficient(*s, 3, 2), 7.0f);
  EXPECT_EQ(RightHandSide(*s, 3), 5.0f);
}

TEST(RoomSystemTest, KeptInverseServesOnlyItsOwnMatrix) {
  auto s = std::make_unique<RoomSystem>();
  KeptFactors kept;
  Assemble(*s, 3.0f);
  ASSERT_TRUE(SolveSystem(*s, 3, {}, RoomSolver::kDense, &kept));
  EXPECT_EQ(kept.size, 3);
  // The same matrix with another right-hand side: the kept inverse solves it.
  Assemble(*s, 5.0f);
  ASSERT_TRUE(SolveSystem(*s, 3, {}, RoomSolver::kDense, &kept));
  EXPECT_NEAR(Solution(*s, 2), 4.0f, 1e-5);
  // Another matrix: a fresh inversion, whatever was kept.
  Assemble(*s, 3.0f);
  AddCoefficient(*s, 1, 1, 2.0f);
  ASSERT_TRUE(SolveSystem(*s, 3, {}, RoomSolver::kDense, &kept));
  const float fresh = Solution(*s, 1);
  auto t = std::make_unique<RoomSystem>();
  Assemble(*t, 3.0f);
  AddCoefficient(*t, 1, 1, 2.0f);
  ASSERT_TRUE(SolveSystem(*t, 3, {}, RoomSolver::kDense, nullptr));
  EXPECT_EQ(fresh, Solution(*t, 1));
  Forget(kept);
  EXPECT_EQ(kept.size, 0);
}

TEST(RoomSystemTest, SingularSystemFailsAndKeepsNothing) {
  auto s = std::make_unique<RoomSystem>();
  KeptFactors kept;
  ClearSystem(*s, 2);
  AddCoefficient(*s, 0, 0, 1.0f);
  AddCoefficient(*s, 0, 1, 2.0f);
  AddCoefficient(*s, 1, 0, 2.0f);
  AddCoefficient(*s, 1, 1, 4.0f);
  EXPECT_FALSE(SolveSystem(*s, 2, {}, RoomSolver::kDense, &kept));
  EXPECT_EQ(kept.size, 0);
}

}  // namespace
}  // namespace hamsim
