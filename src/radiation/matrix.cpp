#include "radiation/matrix.h"

#include <cmath>
#include <utility>

namespace hamsim {
namespace {

// Gauss-Jordan inversion in place. Each exchange step eliminates the current
// first column and shifts the remaining columns one place to the left, so
// that after step k the last k columns hold the inverse built so far. Row
// interchanges are recorded in `permutation` and undone on the columns at the
// end. The multipliers of a step are kept in `multiplier` so that the
// elimination can run column by column; every entry still gets exactly one
// update a(i, j+1) - t * a(k, j) per step.
template <int LD>
int InvertInPlace(ColumnMajorMatrix<LD>& a, int n, float threshold,
                  MatrixWork<LD>& work) {
  if (n <= 0) return 1;
  if (n == 1) {
    a(1, 1) = 1.0f / a(1, 1);
    return 1;
  }
  OneBased<int, LD>& permutation = work.permutation;
  OneBased<float, LD>& multiplier = work.accumulation;
  for (int i = 1; i <= n; ++i) permutation[i] = i;

  for (int k = 1; k <= n; ++k) {
    // The first acceptable pivot, not the largest.
    int m = 0;
    for (int i = k; i <= n; ++i) {
      if (std::fabs(a(i, 1)) > threshold) {
        m = i;
        break;
      }
    }
    if (m == 0) return 1;
    if (m != k) {
      for (int j = 1; j <= n; ++j) std::swap(a(k, j), a(m, j));
      std::swap(permutation[k], permutation[m]);
    }

    const float p = a(k, 1);
    for (int j = 1; j < n; ++j) a(k, j) = a(k, j + 1) / p;
    a(k, n) = 1.0f / p;

    for (int i = 1; i <= n; ++i) multiplier[i] = a(i, 1);
    for (int j = 1; j < n; ++j) {
      const float pivotRowValue = a(k, j);
      for (int i = 1; i <= n; ++i) {
        if (i == k) continue;
        a(i, j) = a(i, j + 1) - multiplier[i] * pivotRowValue;
      }
    }
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      a(i, n) = -multiplier[i] * a(k, n);
    }
  }

  // The column now in position c belongs in position permutation(c).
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

// b := a * b over the leading n entries, accumulated column by column.
template <int LD>
void MultiplyInPlace(const ColumnMajorMatrix<LD>& a, OneBased<float, LD>& b,
                     int n, MatrixWork<LD>& work) {
  OneBased<float, LD>& sum = work.accumulation;
  for (int i = 1; i <= n; ++i) sum[i] = 0.0f;
  for (int j = 1; j <= n; ++j) {
    const float bj = b[j];
    for (int i = 1; i <= n; ++i) sum[i] += a(i, j) * bj;
  }
  for (int i = 1; i <= n; ++i) b[i] = sum[i];
}

}  // namespace

int InvertMatrix(ExchangeMatrix& a, int n, ExchangeMatrixWork& work) {
  return InvertInPlace(a, n, kExchangePivotThreshold, work);
}

int InvertAndSolve(BalanceMatrix& a, BalanceVector& b, int n,
                   BalanceMatrixWork& work) {
  if (InvertInPlace(a, n, kBalancePivotThreshold, work) != 0) return 1;
  MultiplyInPlace(a, b, n, work);
  return 0;
}

void MultiplyByMatrix(const BalanceMatrix& a, BalanceVector& b, int n,
                      BalanceMatrixWork& work) {
  if (n <= 0) return;
  MultiplyInPlace(a, b, n, work);
}

}  // namespace hamsim
