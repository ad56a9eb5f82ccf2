#include "numerics/structured_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/vectorise.h"

namespace hamsim {

namespace {

// A chain pivot smaller than this share of the largest entry left in its
// row is not trusted without pivoting.
constexpr double kChainPivotShare = 1e-8;
// A junction pivot at or below this share of the largest entry of its row
// counts as zero: the system is singular.
constexpr double kSingularShare = 1e-13;

// A chain of plain conduction (band 1) as EliminateChain does it, with
// the same arithmetic, written out for the common case.
bool EliminateTridiagonal(const ChainBlock& c, double* v) {
  double* row = v + c.offset;  // row p at row + 3 p: left, diagonal, right
  for (int p = c.length; p >= 1; --p) {
    const double pivot = row[3 * p + 1];
    const double left = row[3 * p];
    if (!(std::fabs(pivot) > kChainPivotShare * std::fabs(left))) return false;
    double& entry = row[3 * (p - 1) + 2];
    if (entry == 0.0) continue;
    const double multiplier = entry / pivot;
    entry = multiplier;
    row[3 * (p - 1) + 1] -= multiplier * left;
  }
  return true;
}

// Eliminates the unknowns of chain `c` onto its head, from the far end:
// the multipliers go where the eliminated entries were, each row keeps its
// entries toward the head, and the head's diagonal slot gathers what the
// chain adds to the head's row.
bool EliminateChain(const ChainBlock& c, double* v) {
  const int w = c.band;
  if (w == 1) return EliminateTridiagonal(c, v);
  for (int p = c.length; p >= 1; --p) {
    const int low = std::max(0, p - w);
    const double pivot = BandValue(v, c, p, p);
    double largest = 0;
    for (int q = low; q < p; ++q) {
      largest = std::max(largest, std::fabs(BandValue(v, c, p, q)));
    }
    if (!(std::fabs(pivot) > kChainPivotShare * largest)) return false;
    for (int q = low; q < p; ++q) {
      double& entry = BandValue(v, c, q, p);
      if (entry == 0.0) continue;
      const double multiplier = entry / pivot;
      entry = multiplier;
      for (int r = low; r < p; ++r) {
        BandValue(v, c, q, r) -= multiplier * BandValue(v, c, p, r);
      }
    }
  }
  return true;
}

// LU with partial pivoting of the m x m row-major matrix `a`. A pivot
// counts as zero against the largest finite entry of its own row as
// assembled (`scale`, one per row): rows of a room differ in scale by
// orders of magnitude, and an infinite entry leads to a solution that is
// not finite rather than to a matrix called singular.
// row[j] -= multiplier * pivotRow[j] for j in [from, to).
template <typename Real>
HAMSIM_VECTORISE void SubtractScaledRow(Real* row, const Real* pivotRow,
                                        Real multiplier, int from, int to) {
  for (int j = from; j < to; ++j) row[j] -= multiplier * pivotRow[j];
}

template <typename Real>
bool FactorJunctions(Real* a, int m, int* pivots, Real* scale) {
  for (int i = 0; i < m; ++i) {
    Real largest = 0;
    for (int j = 0; j < m; ++j) {
      const Real entry = std::fabs(a[i * m + j]);
      if (std::isfinite(entry)) largest = std::max(largest, entry);
    }
    scale[i] = largest;
  }
  for (int k = 0; k < m; ++k) {
    int best = k;
    for (int i = k + 1; i < m; ++i) {
      if (std::fabs(a[i * m + k]) > std::fabs(a[best * m + k])) best = i;
    }
    if (!(std::fabs(a[best * m + k]) > kSingularShare * scale[best])) {
      return false;
    }
    pivots[k] = best;
    if (best != k) {
      std::swap_ranges(a + k * m, a + (k + 1) * m, a + best * m);
      std::swap(scale[k], scale[best]);
    }
    const Real* pivotRow = a + k * m;
    const Real pivot = pivotRow[k];
    for (int i = k + 1; i < m; ++i) {
      Real* row = a + i * m;
      if (row[k] == 0) continue;
      const Real multiplier = row[k] / pivot;
      row[k] = multiplier;
      SubtractScaledRow(row, pivotRow, multiplier, k + 1, m);
    }
  }
  return true;
}

template <typename Real>
void SolveJunctions(const Real* a, int m, const int* pivots, Real* y) {
  for (int k = 0; k < m; ++k) {
    if (pivots[k] != k) std::swap(y[k], y[pivots[k]]);
  }
  for (int i = 1; i < m; ++i) {
    const Real* row = a + i * m;
    Real sum = y[i];
    for (int j = 0; j < i; ++j) sum -= row[j] * y[j];
    y[i] = sum;
  }
  for (int i = m - 1; i >= 0; --i) {
    const Real* row = a + i * m;
    Real sum = y[i];
    for (int j = i + 1; j < m; ++j) sum -= row[j] * y[j];
    y[i] = sum / row[i];
  }
}

}  // namespace

FactorResult FactorStructured(const StructuredLayout& l, double* values,
                              int* pivots, double* scratch) {
  const int m = l.junctionCount;
  double* junctions = values + l.junctionOffset;
  for (int k = 0; k < l.chainCount; ++k) {
    const ChainBlock& c = l.chain[k];
    if (!EliminateChain(c, values)) return FactorResult::kNeedsPivoting;
    junctions[c.headPosition * m + c.headPosition] += BandValue(values, c, 0, 0);
  }
  return FactorJunctions(junctions, m, pivots, scratch) ? FactorResult::kFactored
                                               : FactorResult::kSingular;
}

void SolveStructured(const StructuredLayout& l, const double* factors,
                     const int* pivots, double* x, double* scratch) {
  // The right-hand sides of the chains carried onto their heads.
  for (int k = 0; k < l.chainCount; ++k) {
    const ChainBlock& c = l.chain[k];
    double* chain = x + c.head;
    if (c.band == 1) {
      const double* row = factors + c.offset;
      for (int p = c.length; p >= 1; --p) {
        chain[p - 1] -= row[3 * (p - 1) + 2] * chain[p];
      }
      continue;
    }
    for (int p = c.length; p >= 1; --p) {
      const double value = chain[p];
      for (int q = std::max(0, p - c.band); q < p; ++q) {
        chain[q] -= BandValue(factors, c, q, p) * value;
      }
    }
  }
  const int m = l.junctionCount;
  for (int k = 0; k < m; ++k) scratch[k] = x[l.junction[k]];
  SolveJunctions(factors + l.junctionOffset, m, pivots, scratch);
  for (int k = 0; k < m; ++k) x[l.junction[k]] = scratch[k];
  // Each chain back from its head.
  for (int k = 0; k < l.chainCount; ++k) {
    const ChainBlock& c = l.chain[k];
    double* chain = x + c.head;
    if (c.band == 1) {
      const double* row = factors + c.offset;
      for (int p = 1; p <= c.length; ++p) {
        chain[p] = (chain[p] - row[3 * p] * chain[p - 1]) / row[3 * p + 1];
      }
      continue;
    }
    for (int p = 1; p <= c.length; ++p) {
      double sum = chain[p];
      for (int q = std::max(0, p - c.band); q < p; ++q) {
        sum -= BandValue(factors, c, p, q) * chain[q];
      }
      chain[p] = sum / BandValue(factors, c, p, p);
    }
  }
}

bool SolveWholeLongDouble(long double* a, int n, long double* x, int* pivots,
                          long double* scratch) {
  if (!FactorJunctions(a, n, pivots, scratch)) return false;
  SolveJunctions(a, n, pivots, x);
  return true;
}

}  // namespace hamsim
