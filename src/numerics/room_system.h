#pragma once
// One room's linear system, for its temperatures or its moisture potentials,
// and how it is solved.
//
// The rows of a room are written through this seam and nothing else: clear
// it for n unknowns, add to coefficients and to the right-hand side, solve.
// Unknowns are numbered from 0 here. Behind it sits the dense Gauss-Jordan
// inversion in single precision. A room whose coefficients are fixed for the
// run may keep the inverse and reuse it while its matrix is, entry for entry,
// the matrix the inverse was formed from; `Forget` drops it.
//
// A solve of the leading n unknowns leaves every row and column beyond them
// as assembled, so a row left out of the solve (air held at a set point) can
// still be evaluated with the solution.

#include <vector>

#include "numerics/matrix.h"

namespace hamsim {

/// The system being assembled. Large: allocate once.
struct RoomSystem {
  BalanceMatrix A;
  BalanceVector b;  // right-hand side, then the solution
  BalanceMatrixWork work;
};

/// An inverse a room keeps between solves, and the matrix it belongs to.
struct KeptInverse {
  std::vector<float> inverse;
  std::vector<float> formedFrom;
  int size = 0;  // 0: nothing kept
};

/// Zeroes the leading n x n coefficients and n right-hand sides.
void ClearSystem(RoomSystem& s, int n);

inline void AddCoefficient(RoomSystem& s, int row, int column, float value) {
  s.A(row + 1, column + 1) += value;
}

inline void AddToRightHandSide(RoomSystem& s, int row, float value) {
  s.b[row + 1] += value;
}

inline float Coefficient(const RoomSystem& s, int row, int column) {
  return s.A(row + 1, column + 1);
}

inline float RightHandSide(const RoomSystem& s, int row) {
  return s.b[row + 1];
}

/// Unknown `i` after a successful solve.
inline float Solution(const RoomSystem& s, int i) { return s.b[i + 1]; }

/// Solves for the leading n unknowns. With `kept`, an inverse formed from
/// the same matrix is reused, and a new inverse is kept. Returns false when
/// the matrix is singular (fewer than two unknowns count as singular); the
/// solution is then not to be used.
bool SolveSystem(RoomSystem& s, int n, KeptInverse* kept);

/// Drops a kept inverse: the next solve inverts afresh.
inline void Forget(KeptInverse& kept) { kept.size = 0; }

/// Room for an inverse of n unknowns, so that no solve allocates.
void ReserveKept(KeptInverse& kept, int n);

}  // namespace hamsim
