#include "numerics/room_system.h"

#include <algorithm>
#include <cstddef>

namespace hamsim {

namespace {

const float* Column(const BalanceMatrix& m, int j) {
  return &m.data[static_cast<std::size_t>(j - 1) * kBalanceMatrixDim];
}

// Whether the kept inverse was formed from exactly the matrix now assembled.
bool Fits(const KeptInverse& kept, const BalanceMatrix& m, int n) {
  if (kept.size != n) return false;
  for (int j = 1; j <= n; ++j) {
    const float* formed = &kept.formedFrom[static_cast<std::size_t>(j - 1) * n];
    if (!std::equal(formed, formed + n, Column(m, j))) return false;
  }
  return true;
}

// The leading n x n block of `m` into `kept`, column by column.
void KeepBlock(const BalanceMatrix& m, int n, std::vector<float>& kept) {
  kept.resize(static_cast<std::size_t>(n) * n);
  for (int j = 1; j <= n; ++j) {
    std::copy_n(Column(m, j), n, &kept[static_cast<std::size_t>(j - 1) * n]);
  }
}

}  // namespace

void ClearSystem(RoomSystem& s, int n) {
  for (int j = 1; j <= n; ++j) {
    std::fill_n(&s.A(1, j), n, 0.0f);
    s.b[j] = 0.0f;
  }
}

bool SolveSystem(RoomSystem& s, int n, KeptInverse* kept) {
  if (kept != nullptr && Fits(*kept, s.A, n)) {
    for (int j = 1; j <= n; ++j) {
      std::copy_n(&kept->inverse[static_cast<std::size_t>(j - 1) * n], n,
                  &s.A(1, j));
    }
    MultiplyByMatrix(s.A, s.b, n, s.work);
    return true;
  }
  // The matrix is inverted in place: keep what it was first.
  if (kept != nullptr) KeepBlock(s.A, n, kept->formedFrom);
  if (InvertAndSolve(s.A, s.b, n, s.work) != 0) {
    if (kept != nullptr) Forget(*kept);
    return false;
  }
  if (kept != nullptr) {
    KeepBlock(s.A, n, kept->inverse);
    kept->size = n;
  }
  return true;
}

void ReserveKept(KeptInverse& kept, int n) {
  const std::size_t size = static_cast<std::size_t>(n) * n;
  kept.inverse.reserve(size);
  kept.formedFrom.reserve(size);
}

}  // namespace hamsim
