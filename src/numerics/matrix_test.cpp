/*
 * Tests the matrix routines against their contract. The cases cover which pivot each threshold
 * selects, how failures are reported and what they leave behind, that the product with the inverse
 * is the identity, that entries outside the leading block are untouched, and that a kept inverse
 * reproduces a solution. The expected matrices are held in double and the checks are computed in
 * double. A textbook Gauss-Jordan written here is run beside the fast inversion, and the two must
 * give identical floats.
 */
#include "numerics/matrix.h"

#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <memory>
#include <vector>

namespace hamsim {
namespace {

using Rows = std::vector<std::vector<double>>;

template <int LD>
void Load(ColumnMajorMatrix<LD>& m, const Rows& rows) {
  // Only the leading square block of size rows.size() is written, so the rest of the matrix keeps
  // its values; every row must have at least that many entries.
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows.size(); ++j)
      m(int(i) + 1, int(j) + 1) = float(rows[i][j]);
}

// Largest |(A * X - I)(i, j)| over the leading n x n block, in double.
template <int LD>
double IdentityError(const Rows& a, const ColumnMajorMatrix<LD>& x) {
  const int n = int(a.size());
  double worst = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int k = 1; k <= n; ++k) s += a[i - 1][k - 1] * double(x(k, j));
      worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  }
  return worst;
}

// A linear congruential sequence gives off-diagonal values from -1 to 1 in steps of 0.001. Each
// diagonal entry is the row's absolute off-diagonal sum plus 1 to 2, so every row is strictly
// dominant and the matrix is invertible. The same seed always gives the same matrix.
Rows DiagonallyDominant(int n, unsigned seed) {
  Rows a(n, std::vector<double>(n));
  unsigned state = seed;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return double((state >> 8) % 2001) / 1000.0 - 1.0;  // -1 .. 1
  };
  for (int i = 0; i < n; ++i) {
    double off = 0;
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      a[i][j] = next();
      off += std::fabs(a[i][j]);
    }
    a[i][i] = off + 1.0 + std::fabs(next());
  }
  return a;
}

TEST(InvertMatrixTest, TakesFirstAcceptablePivotNotLargest) {
  // 2e-8 just passes the 1e-8 threshold: row 1 is used as pivot and the
  // single-precision result is visibly off (exact value -3.0000002).
  ExchangeMatrix a;
  ExchangeMatrixWork work;
  Load(a, {{2e-8, 1}, {1, 3}});
  ASSERT_EQ(InvertMatrix(a, 2, work), 0);
  // Exact equality pins the rounding of this pivot order; taking row 2 as the pivot would give
  // about -3 instead.
  EXPECT_EQ(a(1, 1), -4.0f);
}

TEST(InvertMatrixTest, SkipsPivotBelowThreshold) {
  // 1e-9 fails the threshold, so row 2 becomes the first pivot row and the
  // inverse is accurate.
  ExchangeMatrix a;
  ExchangeMatrixWork work;
  const Rows rows = {{1e-9, 1}, {1, 3}};
  Load(a, rows);
  ASSERT_EQ(InvertMatrix(a, 2, work), 0);
  EXPECT_NEAR(a(1, 1), -3.0f, 1e-6);
  EXPECT_NEAR(a(1, 2), 1.0f, 1e-6);
  EXPECT_NEAR(a(2, 1), 1.0f, 1e-6);
  EXPECT_NEAR(a(2, 2), 0.0f, 1e-6);
  EXPECT_LT(IdentityError(rows, a), 1e-6);
}

TEST(InvertMatrixTest, ReportsFailures) {
  ExchangeMatrixWork work;
  {
    ExchangeMatrix a;
    Load(a, {{1, 2}, {2, 4}});
    EXPECT_EQ(InvertMatrix(a, 2, work), 1) << "singular";
  }
  {
    ExchangeMatrix a;
    Load(a, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(InvertMatrix(a, 3, work), 1) << "singular 3x3";
  }
  {
    ExchangeMatrix a;
    a(1, 1) = 4;
    EXPECT_EQ(InvertMatrix(a, 1, work), 1) << "1x1 is always a failure";
    EXPECT_EQ(a(1, 1), 0.25f) << "but its entry is inverted";
  }
  {
    ExchangeMatrix a;
    a(1, 1) = 4;
    EXPECT_EQ(InvertMatrix(a, 0, work), 1);
    EXPECT_EQ(a(1, 1), 4.0f) << "n = 0 changes nothing";
  }
}

TEST(InvertMatrixTest, ProductWithInverseIsIdentity) {
  struct Case {
    const char* name;
    Rows rows;
    double tolerance;
  };
  // The permutation case has tolerance 0 because its inverse is its transpose, and entries of 0
  // and 1 come out exactly.
  const std::vector<Case> cases = {
      {"needs row interchanges",
       {{0, 2, 1}, {0, 1, 4}, {3, 1, 1}}, 1e-6},
      {"permutation", {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}},
       0},
      {"symmetric", {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}}, 1e-6},
      {"50 x 50 dominant", DiagonallyDominant(50, 7), 1e-5},
  };
  for (const Case& c : cases) {
    auto a = std::make_unique<ExchangeMatrix>();
    ExchangeMatrixWork work;
    Load(*a, c.rows);
    ASSERT_EQ(InvertMatrix(*a, int(c.rows.size()), work), 0) << c.name;
    EXPECT_LE(IdentityError(c.rows, *a), c.tolerance) << c.name;
  }
}

TEST(InvertMatrixTest, LeavesEntriesOutsideBlockAlone) {
  ExchangeMatrix a;
  ExchangeMatrixWork work;
  Load(a, {{2, 1, 0}, {1, 2, 0}, {0, 0, 0}});
  a(3, 3) = 9;
  a(1, 3) = 7;
  ASSERT_EQ(InvertMatrix(a, 2, work), 0);
  EXPECT_EQ(a(3, 3), 9.0f);
  EXPECT_EQ(a(1, 3), 7.0f);
  // The inverse of [[2, 1], [1, 2]] is [[2, -1], [-1, 2]] / 3, so a(1, 1) is 2/3; a(1, 3) and a(3,
  // 3) lie outside the 2 x 2 block.
  EXPECT_NEAR(a(1, 1), 2.0f / 3.0f, 1e-6);
}

class BalanceMatrixTest : public ::testing::Test {
 protected:
  // Held on the heap: a BalanceMatrix is 1 MB, and the work adds five more arrays of 500.
  std::unique_ptr<BalanceMatrix> a = std::make_unique<BalanceMatrix>();
  std::unique_ptr<BalanceMatrixWork> work =
      std::make_unique<BalanceMatrixWork>();
  BalanceVector b{};
};

TEST_F(BalanceMatrixTest, SolvesDominantSystem) {
  const int n = 30;
  const Rows rows = DiagonallyDominant(n, 11);
  Load(*a, rows);
  for (int i = 1; i <= n; ++i) b[i] = float(i % 7) - 3.0f;
  const BalanceVector rhs = b;
  ASSERT_EQ(InvertAndSolve(*a, b, n, *work), 0);
  for (int i = 1; i <= n; ++i) {
    // Residual of row i, A x - b, taken with the double-precision rows the single-precision system
    // was loaded from.
    double r = -rhs[i];
    for (int j = 1; j <= n; ++j) r += rows[i - 1][j - 1] * double(b[j]);
    EXPECT_NEAR(r, 0.0, 1e-5) << "row " << i;
  }
  EXPECT_LT(IdentityError(rows, *a), 1e-5) << "matrix holds the inverse";
}

TEST_F(BalanceMatrixTest, UsesItsOwnSmallerThreshold) {
  // 1e-9 is an acceptable pivot here, so row 1 leads and the result is off.
  Load(*a, {{1e-9, 1}, {1, 3}});
  b[1] = 1;
  b[2] = 0;
  ASSERT_EQ(InvertAndSolve(*a, b, 2, *work), 0);
  // Because 1e-9 exceeds the balance threshold of 1e-16, row 1 leads, and a(1, 1) misses the exact
  // -3 by more than 1e-3.
  EXPECT_GT(std::fabs((*a)(1, 1) + 3.0f), 1e-3f);
}

TEST_F(BalanceMatrixTest, FailureLeavesRightHandSideAlone) {
  Load(*a, {{1, 2}, {2, 4}});
  b[1] = 5;
  b[2] = 6;
  EXPECT_EQ(InvertAndSolve(*a, b, 2, *work), 1);
  EXPECT_EQ(b[1], 5.0f);
  EXPECT_EQ(b[2], 6.0f);

  (*a)(1, 1) = 4;
  // With n = 1, InvertAndSolve returns as soon as the inversion reports failure, so b is never
  // multiplied even though a(1, 1) has been replaced.
  EXPECT_EQ(InvertAndSolve(*a, b, 1, *work), 1);
  EXPECT_EQ((*a)(1, 1), 0.25f);
  EXPECT_EQ(b[1], 5.0f);
}

TEST_F(BalanceMatrixTest, MultipliesVector) {
  Load(*a, {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}});
  b[1] = b[2] = b[3] = 1;
  MultiplyByMatrix(*a, b, 3, *work);
  EXPECT_EQ(b[1], 6.0f);
  EXPECT_EQ(b[2], 15.0f);
  EXPECT_EQ(b[3], 25.0f);

  MultiplyByMatrix(*a, b, 0, *work);
  EXPECT_EQ(b[1], 6.0f) << "n = 0 does nothing";
}

TEST_F(BalanceMatrixTest, KeptInverseReproducesSolution) {
  const int n = 12;
  const Rows rows = DiagonallyDominant(n, 3);
  Load(*a, rows);
  for (int i = 1; i <= n; ++i) b[i] = float(i);
  const BalanceVector rhs = b;
  ASSERT_EQ(InvertAndSolve(*a, b, n, *work), 0);
  BalanceVector again = rhs;
  MultiplyByMatrix(*a, again, n, *work);
  // Exact equality holds because InvertAndSolve and MultiplyByMatrix form the same product, in the
  // same order, from the same inverse.
  for (int i = 1; i <= n; ++i) EXPECT_EQ(again[i], b[i]);
}

// The inversion written the textbook way: every entry of every column
// shifted and updated at every step. The fast inversion must give the same
// numbers, bit for bit.
int ReferenceInvert(BalanceMatrix& a, int n, float threshold) {
  std::vector<int> permutation(n + 1);
  std::vector<float> t(n + 1);
  for (int i = 1; i <= n; ++i) permutation[i] = i;
  for (int k = 1; k <= n; ++k) {
    int m = 0;
    for (int i = k; i <= n && m == 0; ++i) {
      if (std::fabs(a(i, 1)) > threshold) m = i;
    }
    if (m == 0) return 1;
    for (int j = 1; j <= n; ++j) std::swap(a(k, j), a(m, j));
    std::swap(permutation[k], permutation[m]);
    const float p = a(k, 1);
    // The pivot row is divided by p and shifted one column left, and its new last column takes 1 /
    // p.
    for (int j = 1; j < n; ++j) a(k, j) = a(k, j + 1) / p;
    a(k, n) = 1.0f / p;
    for (int i = 1; i <= n; ++i) t[i] = a(i, 1);
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      // Every other row becomes its shifted self minus t times the updated pivot row; its last
      // column gets -t / p, since a(k, n) now holds 1 / p.
      for (int j = 1; j < n; ++j) a(i, j) = a(i, j + 1) - t[i] * a(k, j);
      a(i, n) = -t[i] * a(k, n);
    }
  }
  for (int j = 1; j <= n; ++j) {
    int c = j;
    while (permutation[c] != j) ++c;
    if (c != j) {
      for (int i = 1; i <= n; ++i) std::swap(a(i, j), a(i, c));
      permutation[c] = permutation[j];
    }
  }
  return 0;
}

TEST(FastInversionTest, MatchesTheTextbookStepsBitForBit) {
  auto a = std::make_unique<BalanceMatrix>();
  auto reference = std::make_unique<BalanceMatrix>();
  auto b = std::make_unique<BalanceVector>();
  auto work = std::make_unique<BalanceMatrixWork>();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int n : {2, 3, 7, 40, 123}) {
    for (int kind = 0; kind < 3; ++kind) {
      // Dense, sparse chain-like, and a zero first diagonal (row swaps).
      for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) {
          float v = value(random);
          // Kind 1 keeps only the three central diagonals plus the last row and column, like a
          // chain of nodes with one shared node. Kind 2 cancels a(1, 1), so the first step must
          // interchange rows. Every other diagonal entry gets 4 added.
          if (kind == 1 && std::abs(i - j) > 1 && i != n && j != n) v = 0;
          (*a)(i, j) = v;
        }
        (*a)(j, j) += kind == 2 && j == 1 ? -(*a)(1, 1) : 4.0f;
      }
      *reference = *a;
      ASSERT_EQ(ReferenceInvert(*reference, n, kBalancePivotThreshold), 0);
      for (int i = 1; i <= n; ++i) (*b)[i] = 0;
      // b is all zeros; only the inverse left in a is compared.
      ASSERT_EQ(InvertAndSolve(*a, *b, n, *work), 0);
      for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) {
          // Float == treats -0 and +0 as equal, so the zero-sign differences the fast inversion
          // may produce do not fail this check.
          ASSERT_EQ((*a)(i, j), (*reference)(i, j))
              << "n " << n << " kind " << kind << " at " << i << "," << j;
        }
      }
    }
  }
}

}  // namespace
}  // namespace hamsim
