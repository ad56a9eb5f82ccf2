#include "numerics/room_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hamsim {
namespace {

constexpr RoomSolver kSolvers[] = {RoomSolver::kStructured, RoomSolver::kDense,
                                   RoomSolver::kLongDouble};

std::string Named(RoomSolver solver) {
  switch (solver) {
    case RoomSolver::kStructured: return "structured";
    case RoomSolver::kDense: return "dense";
    case RoomSolver::kLongDouble: return "long double";
  }
  return "";
}

// How close each solver comes to the exact solution of a small system of
// whole numbers: the dense one works in single precision.
double Tolerance(RoomSolver solver) {
  return solver == RoomSolver::kDense ? 1e-5 : 1e-12;
}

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

// Its shape: the three unknowns are one chain whose head is unknown 0.
SystemShape ChainOfThree() {
  SystemShape shape;
  shape.chainCount = 1;
  shape.chain[0] = {0, 2, 1};
  return shape;
}

TEST(RoomSystemTest, SolvesTheLeadingUnknownsAndLeavesTheRestAsAssembled) {
  for (RoomSolver solver : kSolvers) {
    SCOPED_TRACE(Named(solver));
    auto s = std::make_unique<RoomSystem>();
    Assemble(*s, 3.0f);
    ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), solver, nullptr));
    // Linear between the boundary values 1 and 3 held beyond the chain.
    EXPECT_NEAR(Solution(*s, 0), 1.5f, 1e-5);
    EXPECT_NEAR(Solution(*s, 1), 2.0f, 1e-5);
    EXPECT_NEAR(Solution(*s, 2), 2.5f, 1e-5);
    EXPECT_EQ(Coefficient(*s, 3, 2), 7.0f);
    EXPECT_EQ(RightHandSide(*s, 3), 5.0f);
  }
}

// Systems of whole numbers with the solution x_i = i + 1, whose right-hand
// sides are exact in single precision: every solver must find it, whether
// the matrix has the shape it was told or not.
struct ShapeCase {
  const char* name;
  int n;
  std::vector<SystemChain> chains;
  std::vector<std::vector<int>> entries;  // row, column, value (off the
                                          // diagonal, added both ways)
  float diagonal;
  std::vector<std::vector<int>> oneWay;   // row, column, value, one way only
};

SystemShape ShapeOf(const ShapeCase& c) {
  SystemShape shape;
  for (const SystemChain& chain : c.chains) shape.chain[shape.chainCount++] = chain;
  return shape;
}

// Builds the system of a case (by `plan`, when given) and returns its exact
// solution.
std::vector<double> BuildCase(const ShapeCase& c, RoomSystem& s,
                              SystemShape& shape,
                              const SystemPlan* plan = nullptr) {
  ClearSystem(s, c.n, plan);
  std::vector<std::vector<double>> a(c.n, std::vector<double>(c.n, 0.0));
  const auto add = [&](int i, int j, float v) {
    AddCoefficient(s, i, j, v);
    a[i][j] += v;
  };
  for (int i = 0; i < c.n; ++i) add(i, i, c.diagonal);
  for (const auto& e : c.entries) {
    add(e[0], e[1], static_cast<float>(e[2]));
    add(e[1], e[0], static_cast<float>(e[2]));
  }
  for (const auto& e : c.oneWay) add(e[0], e[1], static_cast<float>(e[2]));
  std::vector<double> x(c.n);
  for (int i = 0; i < c.n; ++i) x[i] = i + 1;
  for (int i = 0; i < c.n; ++i) {
    double b = 0;
    for (int j = 0; j < c.n; ++j) b += a[i][j] * x[j];
    AddToRightHandSide(s, i, static_cast<float>(b));
  }
  shape = ShapeOf(c);
  return x;
}

const ShapeCase kShapeCases[] = {
    {"one chain and the air", 5, {{0, 3, 1}},
     {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}, {0, 4, -1}}, 4.0f, {}},
    {"a cavity couples two faces within the chain", 6, {{0, 4, 2}},
     {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}, {1, 3, -2},
      {0, 5, -1}},
     6.0f, {}},
    {"a cavity at the surface node", 5, {{0, 3, 3}},
     {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}, {0, 3, -1}, {0, 4, -1}}, 5.0f, {}},
    {"two chains meet at their surfaces and the air", 8,
     {{0, 2, 1}, {3, 6, 1}},
     {{0, 1, -1}, {1, 2, -1}, {3, 4, -1}, {4, 5, -1}, {5, 6, -1},
      {0, 3, -1}, {0, 7, -2}, {3, 7, -1}},
     5.0f, {}},
    {"an unknown outside every chain", 8, {{0, 2, 1}, {4, 6, 1}},
     {{0, 1, -1}, {1, 2, -1}, {4, 5, -1}, {5, 6, -1}, {3, 0, -1},
      {3, 4, -1}, {0, 7, -1}, {4, 7, -1}},
     4.0f, {}},
    {"held air: the surfaces see it on their right-hand sides", 4,
     {{0, 1, 1}, {2, 3, 1}},
     {{0, 1, -1}, {2, 3, -1}, {0, 2, -1}}, 3.0f, {}},
    {"a coupling between two chains the shape does not know", 8,
     {{0, 2, 1}, {3, 6, 1}},
     {{0, 1, -1}, {1, 2, -1}, {3, 4, -1}, {4, 5, -1}, {5, 6, -1},
      {1, 5, -1}, {0, 7, -1}, {3, 7, -1}},
     5.0f, {}},
    {"a coupling wider than the chain's band", 6, {{0, 4, 1}},
     {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}, {1, 4, -1},
      {0, 5, -1}},
     5.0f, {}},
    {"a chain node that needs pivoting", 5, {{0, 3, 1}},
     {{0, 1, -1}, {1, 2, 2}, {2, 3, -1}, {0, 4, -1}}, 4.0f,
     {{3, 3, -4}}},
    {"plain chains of unequal lengths around a cavity's chain", 15,
     {{0, 4, 1}, {5, 6, 1}, {7, 10, 2}, {11, 13, 1}},
     {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 4, -1}, {5, 6, -1},
      {7, 8, -1}, {8, 9, -1}, {9, 10, -1}, {8, 10, -2}, {11, 12, -1},
      {12, 13, -1}, {0, 5, -1}, {5, 7, -1}, {7, 11, -1}, {0, 11, -1},
      {0, 14, -1}, {5, 14, -1}, {7, 14, -1}, {11, 14, -1}},
     6.0f, {}},
    {"the second of two plain chains needs pivoting", 8,
     {{0, 2, 1}, {3, 6, 1}},
     {{0, 1, -1}, {1, 2, -1}, {3, 4, -1}, {4, 5, -1}, {5, 6, -1},
      {0, 3, -1}, {0, 7, -1}, {3, 7, -1}},
     5.0f, {{6, 6, -5}}},
    {"a shape that does not fit the unknowns", 4, {{0, 5, 1}},
     {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}}, 4.0f, {}},
    {"rows that are not symmetric", 6, {{0, 2, 1}, {3, 4, 1}},
     {{0, 1, -1}, {3, 4, -1}, {0, 5, -1}, {3, 5, -1}}, 5.0f,
     {{1, 2, -2}, {2, 1, -1}, {5, 3, 2}, {0, 3, 1}}},
};

TEST(RoomSystemTest, EverySolverFindsTheExactSolutionOfEveryShape) {
  for (const ShapeCase& c : kShapeCases) {
    for (RoomSolver solver : kSolvers) {
      SCOPED_TRACE(std::string(c.name) + ", " + Named(solver));
      auto s = std::make_unique<RoomSystem>();
      SystemShape shape;
      const std::vector<double> x = BuildCase(c, *s, shape);
      ASSERT_TRUE(SolveSystem(*s, c.n, shape, solver, nullptr));
      for (int i = 0; i < c.n; ++i) {
        EXPECT_NEAR(Solution(*s, i), x[i], Tolerance(solver) * x[i]) << i;
      }
    }
  }
}

// A system assembled by its plan (each entry added up where the structured
// solver keeps it) is solved to the same bits as one gathered from the
// matrix, on every shape: those that fit it, and those that fall back to a
// solve of the whole (entries outside the plan, a chain that needs
// pivoting). Its entries read back as assembled.
TEST(RoomSystemTest, APlannedSystemSolvesAsTheGatheredOne) {
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.name);
    auto plan = std::make_unique<SystemPlan>();
    if (!PlanSystem(ShapeOf(c), c.n, *plan)) {
      EXPECT_STREQ(c.name, "a shape that does not fit the unknowns");
      continue;
    }
    auto gathered = std::make_unique<RoomSystem>();
    auto planned = std::make_unique<RoomSystem>();
    SystemShape shape;
    BuildCase(c, *gathered, shape);
    const std::vector<double> x = BuildCase(c, *planned, shape, plan.get());
    for (int i = 0; i < c.n; ++i) {
      for (int j = 0; j < c.n; ++j) {
        ASSERT_EQ(Coefficient(*planned, i, j), Coefficient(*gathered, i, j));
      }
    }
    ASSERT_TRUE(SolveSystem(*gathered, c.n, shape, RoomSolver::kStructured,
                            nullptr));
    ASSERT_TRUE(SolveSystem(*planned, c.n, shape, RoomSolver::kStructured,
                            nullptr));
    EXPECT_EQ(planned->solvedWhole, gathered->solvedWhole);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_EQ(Solution(*planned, i), Solution(*gathered, i)) << i;
      EXPECT_NEAR(Solution(*planned, i), x[i], 1e-12 * x[i]) << i;
    }
  }
}

// A planned system solved without its last unknown (held air: its row is
// evaluated afterwards) matches the gathered solve of the same leading
// unknowns, and a clear leaves no planned value behind.
TEST(RoomSystemTest, APlannedSystemLeavesOutItsLastUnknown) {
  const ShapeCase& c = kShapeCases[3];  // two chains and the air
  auto plan = std::make_unique<SystemPlan>();
  ASSERT_TRUE(PlanSystem(ShapeOf(c), c.n, *plan));
  ASSERT_TRUE(plan->lastIsJunction);
  auto gathered = std::make_unique<RoomSystem>();
  auto planned = std::make_unique<RoomSystem>();
  SystemShape shape;
  BuildCase(c, *gathered, shape);
  BuildCase(c, *planned, shape, plan.get());
  ASSERT_TRUE(SolveSystem(*gathered, c.n - 1, shape, RoomSolver::kStructured,
                          nullptr));
  ASSERT_TRUE(SolveSystem(*planned, c.n - 1, shape, RoomSolver::kStructured,
                          nullptr));
  EXPECT_FALSE(planned->solvedWhole);
  for (int i = 0; i < c.n - 1; ++i) {
    EXPECT_EQ(Solution(*planned, i), Solution(*gathered, i)) << i;
  }
  EXPECT_EQ(Coefficient(*planned, 7, 0), -2.0f);  // the air row, as assembled
  ClearSystem(*planned, c.n, plan.get());
  for (int i = 0; i < c.n; ++i) {
    for (int j = 0; j < c.n; ++j) ASSERT_EQ(Coefficient(*planned, i, j), 0.0f);
  }
}

// A solve that used the structure leaves the matrix as it was assembled:
// only the right-hand side becomes the solution.
TEST(RoomSystemTest, StructuredSolveLeavesTheMatrixAsAssembled) {
  auto s = std::make_unique<RoomSystem>();
  SystemShape shape;
  BuildCase(kShapeCases[3], *s, shape);
  auto before = std::make_unique<RoomSystem>(*s);
  ASSERT_TRUE(SolveSystem(*s, 8, shape, RoomSolver::kStructured, nullptr));
  EXPECT_EQ(s->A.data, before->A.data);
}

// A clear must zero every entry written since the last one, whatever the
// solver did with the matrix and however many entries there were.
TEST(RoomSystemTest, ClearLeavesNothingOfTheSystemBefore) {
  for (RoomSolver solver : kSolvers) {
    SCOPED_TRACE(Named(solver));
    auto s = std::make_unique<RoomSystem>();
    SystemShape shape;
    BuildCase(kShapeCases[3], *s, shape);
    // More writes than are recorded: the clear zeroes the whole matrix.
    for (int k = 0; k < kMaxWrittenEntries; ++k) AddCoefficient(*s, 9, 9, 0.0f);
    AddCoefficient(*s, 12, 40, 1.0f);
    ASSERT_TRUE(SolveSystem(*s, 8, shape, solver, nullptr));
    ClearSystem(*s, 8);
    for (int i = 0; i < 50; ++i) {
      for (int j = 0; j < 50; ++j) ASSERT_EQ(Coefficient(*s, i, j), 0.0f);
    }
    // A smaller system next: the one before leaves nothing behind.
    const std::vector<double> x = BuildCase(kShapeCases[0], *s, shape);
    ASSERT_TRUE(SolveSystem(*s, 5, shape, solver, nullptr));
    EXPECT_NEAR(Solution(*s, 4), x[4], Tolerance(solver) * x[4]);
    ClearSystem(*s, 5);
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 8; ++j) ASSERT_EQ(Coefficient(*s, i, j), 0.0f);
    }
  }
}

TEST(RoomSystemTest, KeptFactorsServeOnlyTheirOwnMatrix) {
  for (RoomSolver solver : {RoomSolver::kStructured, RoomSolver::kDense}) {
    SCOPED_TRACE(Named(solver));
    auto s = std::make_unique<RoomSystem>();
    KeptFactors kept;
    ReserveKept(kept, ChainOfThree(), 3);
    Assemble(*s, 3.0f);
    ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), solver, &kept));
    EXPECT_EQ(kept.size, 3);
    // The same matrix with another right-hand side: what was kept solves it.
    Assemble(*s, 5.0f);
    ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), solver, &kept));
    EXPECT_NEAR(Solution(*s, 2), 4.0f, 1e-5);
    // Another matrix: a fresh solve, whatever was kept.
    Assemble(*s, 3.0f);
    AddCoefficient(*s, 1, 1, 2.0f);
    ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), solver, &kept));
    const float fresh = Solution(*s, 1);
    auto t = std::make_unique<RoomSystem>();
    Assemble(*t, 3.0f);
    AddCoefficient(*t, 1, 1, 2.0f);
    ASSERT_TRUE(SolveSystem(*t, 3, ChainOfThree(), solver, nullptr));
    EXPECT_EQ(fresh, Solution(*t, 1));
    Forget(kept);
    EXPECT_EQ(kept.size, 0);
  }
}

// The kept factors are used, not formed again, while the matrix stays the
// same: spoiled factors show in the solution until a coefficient changes.
TEST(RoomSystemTest, StructuredSolveReusesItsFactorsUntilACoefficientChanges) {
  auto s = std::make_unique<RoomSystem>();
  KeptFactors kept;
  ReserveKept(kept, ChainOfThree(), 3);
  Assemble(*s, 3.0f);
  ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), RoomSolver::kStructured, &kept));
  for (double& f : kept.factors) f *= 2.0;
  Assemble(*s, 3.0f);
  ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), RoomSolver::kStructured, &kept));
  EXPECT_GT(std::abs(Solution(*s, 1) - 2.0f), 0.1f);
  Assemble(*s, 3.0f);
  AddCoefficient(*s, 0, 0, 0.0f);  // written, but the same matrix
  ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), RoomSolver::kStructured, &kept));
  EXPECT_GT(std::abs(Solution(*s, 1) - 2.0f), 0.1f);
  Assemble(*s, 3.0f);
  AddCoefficient(*s, 2, 2, 1.0f);  // x = (8/7, 9/7, 10/7)
  ASSERT_TRUE(SolveSystem(*s, 3, ChainOfThree(), RoomSolver::kStructured, &kept));
  EXPECT_NEAR(Solution(*s, 1), 9.0f / 7.0f, 1e-6);
}

TEST(RoomSystemTest, SingularSystemFailsAndKeepsNothing) {
  for (RoomSolver solver : kSolvers) {
    SCOPED_TRACE(Named(solver));
    auto s = std::make_unique<RoomSystem>();
    KeptFactors kept;
    ClearSystem(*s, 2);
    AddCoefficient(*s, 0, 0, 1.0f);
    AddCoefficient(*s, 0, 1, 2.0f);
    AddCoefficient(*s, 1, 0, 2.0f);
    AddCoefficient(*s, 1, 1, 4.0f);
    EXPECT_FALSE(SolveSystem(*s, 2, {}, solver, &kept));
    EXPECT_EQ(kept.size, 0);
  }
}

// A wall whose nodes all float, tied to nothing at either end: its
// temperatures are known only up to a constant.
TEST(RoomSystemTest, ChainTiedToNothingIsSingular) {
  for (RoomSolver solver : kSolvers) {
    SCOPED_TRACE(Named(solver));
    auto s = std::make_unique<RoomSystem>();
    ClearSystem(*s, 5);
    for (int i = 0; i < 3; ++i) {
      AddCoefficient(*s, i, i, 1.0f);
      AddCoefficient(*s, i, i + 1, -1.0f);
      AddCoefficient(*s, i + 1, i + 1, 1.0f);
      AddCoefficient(*s, i + 1, i, -1.0f);
    }
    AddCoefficient(*s, 4, 4, 1.0f);
    SystemShape shape;
    shape.chainCount = 1;
    shape.chain[0] = {0, 3, 1};
    EXPECT_FALSE(SolveSystem(*s, 5, shape, solver, nullptr));
  }
}

TEST(RoomSystemTest, FewerThanTwoUnknownsCountAsSingular) {
  for (RoomSolver solver : kSolvers) {
    SCOPED_TRACE(Named(solver));
    auto s = std::make_unique<RoomSystem>();
    ClearSystem(*s, 1);
    AddCoefficient(*s, 0, 0, 4.0f);
    AddToRightHandSide(*s, 0, 1.0f);
    EXPECT_FALSE(SolveSystem(*s, 1, {}, solver, nullptr));
    EXPECT_FALSE(SolveSystem(*s, 0, {}, solver, nullptr));
  }
}

}  // namespace
}  // namespace hamsim
