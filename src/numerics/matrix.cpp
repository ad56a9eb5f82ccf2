#include "numerics/matrix.h"

#include <cmath>
#include <utility>

#include "numerics/vectorise.h"

namespace hamsim {
namespace {

// target[i] -= multiplier[i] * value for i in [low, high]: element by
// element, so vectorising it changes no result.
HAMSIM_VECTORISE void SubtractMultiple(float* target, const float* multiplier, float value, int low,
                 int high) {
  for (int i = low; i <= high; ++i) {
    target[i] = target[i] - multiplier[i] * value;
  }
}

// Gauss-Jordan inversion in place. Each exchange step eliminates the current
// first column and shifts the remaining columns one place to the left, so
// that after step k the last k columns hold the inverse built so far. Row
// interchanges are recorded in `permutation` and undone on the columns at the
// end.
//
// Every entry gets exactly the update a(i, j+1) - t * a(k, j) of the textbook
// step, in the same single-precision arithmetic; three things make it fast
// without changing a result:
//  1. the shift is not carried out: `column` maps each column to where it is
//     stored, the eliminated first column's storage taking the new last one;
//  2. a row whose multiplier t is 0 keeps its values (x - 0 * y is x);
//  3. a column whose pivot-row value is 0 keeps its values likewise.
// The systems of rooms are sparse chains of wall nodes, so most multipliers
// are 0 and a step touches few rows. (Zero entries may come out as -0
// instead of +0; no other value differs.)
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
  OneBased<int, LD>& column = work.column;
  OneBased<int, LD>& rows = work.rows;
  for (int i = 1; i <= n; ++i) {
    permutation[i] = i;
    column[i] = i;
  }

  for (int k = 1; k <= n; ++k) {
    const int first = column[1];
    // The first acceptable pivot, not the largest.
    int m = 0;
    for (int i = k; i <= n; ++i) {
      if (std::fabs(a(i, first)) > threshold) {
        m = i;
        break;
      }
    }
    if (m == 0) return 1;
    if (m != k) {
      for (int j = 1; j <= n; ++j) std::swap(a(k, j), a(m, j));
      std::swap(permutation[k], permutation[m]);
    }

    const float p = a(k, first);
    for (int j = 2; j <= n; ++j) a(k, column[j]) = a(k, column[j]) / p;
    a(k, first) = 1.0f / p;

    int changed = 0;
    for (int i = 1; i <= n; ++i) {
      multiplier[i] = a(i, first);
      if (i != k && multiplier[i] != 0.0f) rows[++changed] = i;
    }
    const bool dense = 4 * changed > n;
    for (int j = 2; j <= n; ++j) {
      const int c = column[j];
      const float pivotRowValue = a(k, c);
      if (pivotRowValue == 0.0f) continue;
      float* target = &a(1, c) - 1;
      if (dense) {
        // Rows with a zero multiplier come out unchanged either way.
        SubtractMultiple(target, multiplier.data(), pivotRowValue, 1, k - 1);
        SubtractMultiple(target, multiplier.data(), pivotRowValue, k + 1, n);
      } else {
        for (int r = 1; r <= changed; ++r) {
          const int i = rows[r];
          target[i] = target[i] - multiplier[i] * pivotRowValue;
        }
      }
    }
    const float last = a(k, first);
    for (int i = 1; i <= n; ++i) {
      if (i != k) a(i, first) = -multiplier[i] * last;
    }
    for (int j = 1; j < n; ++j) column[j] = column[j + 1];
    column[n] = first;
  }

  // Columns into their places: first where the shifts would have left them
  // (column j is stored at column[j]), one cycle of the mapping at a time,
  // then where the row interchanges say.
  OneBased<float, LD>& spare = work.spare;
  for (int j = 1; j <= n; ++j) {
    if (column[j] == j) continue;
    for (int i = 1; i <= n; ++i) spare[i] = a(i, j);
    int at = j;
    while (column[at] != j) {
      const int from = column[at];
      for (int i = 1; i <= n; ++i) a(i, at) = a(i, from);
      column[at] = at;
      at = from;
    }
    for (int i = 1; i <= n; ++i) a(i, at) = spare[i];
    column[at] = at;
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
