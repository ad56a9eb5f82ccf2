#pragma once
// Dense square matrices and their in-place inversion.
//
// Two users, two sizes:
//  1. the radiant exchange tables of a room (at most 50 elements), inverted
//     once at set-up with `InvertMatrix`;
//  2. the heat and moisture systems of a room (at most 500 nodes), inverted
//     and solved every sub-step with `InvertAndSolve`, or solved again with a
//     kept inverse through `MultiplyByMatrix`.
//
// Matrices are single-precision, stored column by column with a fixed leading
// dimension; only the leading n x n block is used. Rows and columns are
// numbered from 1. The inversion is Gauss-Jordan in place with row
// interchanges, taking as pivot the first row whose entry exceeds a fixed
// threshold (not the largest entry), so results follow that order exactly.
//
// Contract: the routines write nothing and allocate nothing. Their scratch
// vectors live in a `MatrixWork` that the caller owns and passes in; it holds
// nothing between calls. A failure comes back as 1 (success 0); after a
// failure the matrix may hold partly transformed values and must not be used.
// A 1 x 1 matrix is inverted but still reported as a failure.

#include <array>

#include "model/building_model.h"

namespace hamsim {

inline constexpr int kExchangeMatrixDim = 50;  // radiant exchange of a room
inline constexpr int kBalanceMatrixDim = 500;  // heat or moisture system

/// A square matrix of leading dimension `LD`, stored column by column.
/// `m(i, j)` is row i, column j, both counted from 1.
template <int LD>
struct ColumnMajorMatrix {
  std::array<float, LD * LD> data{};

  float& operator()(int i, int j) { return data[(i - 1) + (j - 1) * LD]; }
  float operator()(int i, int j) const { return data[(i - 1) + (j - 1) * LD]; }
};

using ExchangeMatrix = ColumnMajorMatrix<kExchangeMatrixDim>;  // 10 kB
using BalanceMatrix = ColumnMajorMatrix<kBalanceMatrixDim>;    // 1 MB

/// Scratch storage of the matrix routines; overwritten by every call.
template <int LD>
struct MatrixWork {
  OneBased<int, LD> permutation{};     // row order during an inversion
  OneBased<float, LD> accumulation{};  // a matrix-vector product being formed
  OneBased<int, LD> column{};          // storage column of each column
  OneBased<int, LD> rows{};            // rows an elimination step changes
  OneBased<float, LD> spare{};         // one column while columns are sorted
};

using ExchangeMatrixWork = MatrixWork<kExchangeMatrixDim>;
using BalanceMatrixWork = MatrixWork<kBalanceMatrixDim>;

/// A right-hand side or solution of a balance system, entries 1..n.
using BalanceVector = OneBased<float, kBalanceMatrixDim>;

/// Pivots must exceed these in magnitude.
inline constexpr float kExchangePivotThreshold = 1e-8f;
inline constexpr float kBalancePivotThreshold = 1e-16f;

/// Replaces the leading n x n block (n <= 50) by its inverse. Returns 0 on
/// success, 1 when n <= 0 (nothing changed), when n = 1 (the entry is
/// replaced by its reciprocal) or when no pivot is found.
int InvertMatrix(ExchangeMatrix& a, int n, ExchangeMatrixWork& work);

/// Inverts the leading n x n block (n <= 500) in place as `InvertMatrix`
/// does, then replaces b(1..n) by inverse * b. Returns 0 on success, 1 on
/// failure; on failure b is unchanged.
int InvertAndSolve(BalanceMatrix& a, BalanceVector& b, int n,
                   BalanceMatrixWork& work);

/// Replaces b(1..n) by a * b. Does nothing when n <= 0.
void MultiplyByMatrix(const BalanceMatrix& a, BalanceVector& b, int n,
                      BalanceMatrixWork& work);

}  // namespace hamsim
