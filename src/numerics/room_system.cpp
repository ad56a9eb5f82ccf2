#include "numerics/room_system.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "numerics/vectorise.h"

namespace hamsim {

namespace {

// to[i] = from[i] for i < count, in double precision.
HAMSIM_VECTORISE void Widen(const float* from, int count, double* to) {
  for (int i = 0; i < count; ++i) to[i] = from[i];
}

// to[i] = from[i] for i < count, rounded to single precision.
HAMSIM_VECTORISE void Narrow(const double* from, int count, float* to) {
  for (int i = 0; i < count; ++i) to[i] = static_cast<float>(from[i]);
}

const float* Column(const BalanceMatrix& m, int j) {
  return &m.data[static_cast<std::size_t>(j - 1) * kBalanceMatrixDim];
}

// ---- the dense reference solver

// Whether the kept inverse was formed from exactly the matrix now assembled.
bool DenseFits(const KeptFactors& kept, const BalanceMatrix& m, int n) {
  if (kept.size != n || kept.solver != RoomSolver::kDense) return false;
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

bool SolveDense(RoomSystem& s, int n, KeptFactors* kept) {
  s.denseBlock = std::max(s.denseBlock, n);
  if (kept != nullptr && DenseFits(*kept, s.A, n)) {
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
    kept->solver = RoomSolver::kDense;
  }
  return true;
}

// ---- the structured solver

// Chains and junctions of the leading n unknowns as the shape says, with
// each unknown's chain (-1: none) and place among the junctions (-1: inside
// a chain); false when the shape does not fit them (chains outside the n
// unknowns or overlapping) or its values would not fit the storage.
bool LayOut(const SystemShape& shape, int n, StructuredLayout& l, int* chainOf,
            int* junctionAt) {
  l.n = n;
  l.chainCount = 0;
  std::fill_n(chainOf, n, -1);
  int offset = 0;
  for (int k = 0; k < shape.chainCount; ++k) {
    const SystemChain& sc = shape.chain[k];
    if (sc.head < 0 || sc.last <= sc.head || sc.last >= n || sc.band < 1) {
      return false;
    }
    for (int i = sc.head; i <= sc.last; ++i) {
      if (chainOf[i] >= 0) return false;
      chainOf[i] = l.chainCount;
    }
    ChainBlock& c = l.chain[l.chainCount++];
    c.head = sc.head;
    c.length = sc.last - sc.head;
    c.band = std::min(sc.band, c.length);
    c.offset = offset;
    offset += BandSize(c.length, c.band);
  }
  l.junctionCount = 0;
  for (int i = 0; i < n; ++i) {
    const int k = chainOf[i];
    const bool junction = k < 0 || l.chain[k].head == i;
    junctionAt[i] = junction ? l.junctionCount : -1;
    if (junction) l.junction[l.junctionCount++] = i;
  }
  for (int k = 0; k < l.chainCount; ++k) {
    l.chain[k].headPosition = junctionAt[l.chain[k].head];
  }
  l.junctionOffset = offset;
  l.valueCount = offset + l.junctionCount * l.junctionCount;
  return l.valueCount <= kMaxStructuredValues;
}

bool LayOutChains(const SystemShape& shape, int n, StructuredWork& w) {
  w.active = &w.layout;
  return LayOut(shape, n, w.layout, w.chainOf.data(), w.junctionAt.data());
}

// At least `count` values in one of the structured solver's stores.
template <typename Real>
void MakeRoom(std::vector<Real>& values, int count) {
  if (values.size() < static_cast<std::size_t>(count)) {
    values.resize(static_cast<std::size_t>(count));
  }
}

// The whole system as one junction matrix.
void LayOutWhole(int n, StructuredWork& w) {
  w.active = &w.layout;
  StructuredLayout& l = w.layout;
  l.n = n;
  l.chainCount = 0;
  l.junctionCount = n;
  for (int i = 0; i < n; ++i) l.junction[i] = i;
  l.junctionOffset = 0;
  l.valueCount = n * n;
}

// The values of every entry written within the leading n unknowns, in
// double precision, where the layout keeps them: between two junctions in
// the junction matrix, within a chain's band in the band. False when an
// entry lies elsewhere (the matrix does not have the shape it was told) or
// when more entries were written than recorded. Unwritten entries are 0.
bool GatherWithinShape(RoomSystem& s, int n) {
  if (s.writtenCount > kMaxWrittenEntries) return false;
  StructuredWork& w = s.structured;
  const StructuredLayout& l = w.layout;
  double* v = w.values.data();
  std::fill_n(v, l.valueCount, 0.0);
  double* junctions = v + l.junctionOffset;
  const int m = l.junctionCount;
  for (int e = 0; e < s.recordedCount; ++e) {
    const int r = s.written[e].row;
    const int c = s.written[e].column;
    if (r >= n || c >= n) continue;
    const double value = s.A(r + 1, c + 1);
    const int jr = w.junctionAt[r];
    const int jc = w.junctionAt[c];
    if (jr >= 0 && jc >= 0) {
      junctions[jr * m + jc] = value;
      continue;
    }
    const int k = w.chainOf[r];
    if (k < 0 || k != w.chainOf[c]) return false;
    const ChainBlock& chain = l.chain[k];
    if (std::abs(r - c) > chain.band) return false;
    BandValue(v, chain, r - chain.head, c - chain.head) = value;
  }
  return true;
}

// The whole leading n x n block, in double precision.
void GatherWhole(RoomSystem& s, int n) {
  double* v = s.structured.values.data();
  for (int j = 0; j < n; ++j) {
    const float* column = Column(s.A, j + 1);  // from row 1
    for (int i = 0; i < n; ++i) v[i * n + j] = column[i];
  }
}

bool StructuredFits(const KeptFactors& kept, const StructuredWork& w,
                    bool whole) {
  const int count = w.active->valueCount;
  return kept.size == w.active->n && kept.solver == RoomSolver::kStructured &&
         kept.whole == whole &&
         kept.values.size() == static_cast<std::size_t>(count) &&
         std::equal(w.values.begin(), w.values.begin() + count,
                    kept.values.begin());
}

// Whether the kept vectors can take `count` values without allocating.
bool RoomToKeep(const KeptFactors& kept, int count, int n) {
  const std::size_t size = static_cast<std::size_t>(count);
  return kept.values.capacity() >= size && kept.factors.capacity() >= size &&
         kept.pivots.capacity() >= static_cast<std::size_t>(n);
}

void Substitute(RoomSystem& s, const double* factors, const int* pivots) {
  StructuredWork& w = s.structured;
  const int n = w.active->n;
  Widen(&s.b[1], n, w.x.data());
  SolveStructured(*w.active, factors, pivots, w.x.data(), w.scratch.data());
  Narrow(w.x.data(), n, &s.b[1]);
}

// The planned values of the leading n unknowns, in double precision, in
// layout `l` (the plan's own, or the one without its last unknown).
void ConvertPlanned(RoomSystem& s, const StructuredLayout& l) {
  const SystemPlan& p = *s.plan;
  double* v = s.structured.values.data();
  const float* planned = s.planned.data();
  Widen(planned, l.junctionOffset, v);
  const int m = l.junctionCount;
  const int all = p.layout.junctionCount;
  const float* from = planned + p.layout.junctionOffset;
  double* to = v + l.junctionOffset;
  if (m == all) {
    Widen(from, m * m, to);
    return;
  }
  for (int i = 0; i < m; ++i) Widen(from + i * all, m, to + i * m);
}

// Whether an entry within the leading n unknowns was written outside the
// plan (or more were written than recorded).
bool WrittenOutsidePlan(const RoomSystem& s, int n) {
  if (s.writtenCount > kMaxWrittenEntries) return true;
  for (int e = 0; e < s.recordedCount; ++e) {
    if (s.written[e].row < n && s.written[e].column < n) return true;
  }
  return false;
}

// The whole leading n x n block of a planned system, in double precision.
void GatherPlannedWhole(RoomSystem& s, int n) {
  const SystemPlan& p = *s.plan;
  double* v = s.structured.values.data();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int k = p.slot[static_cast<std::size_t>(i) * p.n + j];
      v[i * n + j] = k >= 0 ? s.planned[k] : s.A(i + 1, j + 1);
    }
  }
}

void GatherAsWhole(RoomSystem& s, int n) {
  LayOutWhole(n, s.structured);
  MakeRoom(s.structured.values, n * n);
  if (s.plan != nullptr) {
    GatherPlannedWhole(s, n);
  } else {
    GatherWhole(s, n);
  }
}

// Factors the values gathered in the active layout (reusing what `kept`
// holds of the same values), solves, and keeps what it formed.
bool FactorAndSubstitute(RoomSystem& s, int n, bool whole, KeptFactors* kept) {
  StructuredWork& w = s.structured;
  for (;;) {
    if (kept != nullptr && StructuredFits(*kept, w, whole)) {
      s.solvedWhole = whole;
      Substitute(s, kept->factors.data(), kept->pivots.data());
      return true;
    }
    const int count = w.active->valueCount;
    const bool keep = kept != nullptr && RoomToKeep(*kept, count, n);
    if (keep) kept->values.assign(w.values.begin(), w.values.begin() + count);
    const FactorResult result =
        FactorStructured(*w.active, w.values.data(), w.pivots.data(),
                         w.scratch.data());
    if (result == FactorResult::kNeedsPivoting && !whole) {
      whole = true;
      GatherAsWhole(s, n);
      continue;
    }
    s.solvedWhole = whole;
    if (result != FactorResult::kFactored) {
      if (kept != nullptr) Forget(*kept);
      return false;
    }
    if (kept != nullptr) {
      Forget(*kept);
      if (keep) {
        kept->factors.assign(w.values.begin(), w.values.begin() + count);
        kept->pivots.assign(w.pivots.begin(),
                            w.pivots.begin() + w.active->junctionCount);
        kept->size = n;
        kept->solver = RoomSolver::kStructured;
        kept->whole = whole;
      }
    }
    Substitute(s, w.values.data(), w.pivots.data());
    return true;
  }
}

bool SolveStructuredSystem(RoomSystem& s, int n, const SystemShape& shape,
                           KeptFactors* kept) {
  StructuredWork& w = s.structured;
  const bool laidOut = LayOutChains(shape, n, w);
  if (laidOut) MakeRoom(w.values, w.layout.valueCount);
  const bool whole = !laidOut || !GatherWithinShape(s, n);
  if (whole) GatherAsWhole(s, n);
  return FactorAndSubstitute(s, n, whole, kept);
}

// A planned system: its values are in place; only their precision changes.
bool SolvePlannedSystem(RoomSystem& s, int n, KeptFactors* kept) {
  const SystemPlan& p = *s.plan;
  const StructuredLayout* l = nullptr;
  if (n == p.n) {
    l = &p.layout;
  } else if (n == p.n - 1 && p.lastIsJunction) {
    l = &p.heldLayout;
  }
  const bool whole = l == nullptr || WrittenOutsidePlan(s, n);
  if (whole) {
    GatherAsWhole(s, n);
  } else {
    s.structured.active = l;
    MakeRoom(s.structured.values, l->valueCount);
    ConvertPlanned(s, *l);
  }
  return FactorAndSubstitute(s, n, whole, kept);
}

// ---- the long-double check

bool SolveLongDouble(RoomSystem& s, int n) {
  PrepareSolver(s, RoomSolver::kLongDouble);
  LongDoubleWork& w = s.wide;
  for (int j = 0; j < n; ++j) {
    const float* column = Column(s.A, j + 1);
    for (int i = 0; i < n; ++i) w.a[i * n + j] = column[i];
  }
  for (int i = 0; i < n; ++i) w.x[i] = s.b[i + 1];
  if (!SolveWholeLongDouble(w.a.data(), n, w.x.data(), w.pivots.data(),
                            w.scratch.data())) {
    return false;
  }
  for (int i = 0; i < n; ++i) s.b[i + 1] = static_cast<float>(w.x[i]);
  return true;
}

// Values the structured solver keeps of a system of this shape.
int StructuredValueCount(const SystemShape& shape, int n) {
  int chained = 0, count = 0;
  for (int k = 0; k < shape.chainCount; ++k) {
    const SystemChain& c = shape.chain[k];
    const int length = c.last - c.head;
    count += BandSize(length, std::min(c.band, std::max(length, 1)));
    chained += length;
  }
  const int junctions = n - chained;
  return count + junctions * junctions;
}

}  // namespace

bool PlanSystem(const SystemShape& shape, int n, SystemPlan& plan) {
  plan.n = 0;
  if (n < 1 || n > kBalanceMatrixDim) return false;
  std::vector<int> chainOf(n), junctionAt(n);
  const StructuredLayout& l = plan.layout;
  if (!LayOut(shape, n, plan.layout, chainOf.data(), junctionAt.data())) {
    return false;
  }
  plan.slot.assign(static_cast<std::size_t>(n) * n, -1);
  const int m = l.junctionCount;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      int k;
      if (junctionAt[r] >= 0 && junctionAt[c] >= 0) {
        k = l.junctionOffset + junctionAt[r] * m + junctionAt[c];
      } else {
        const int chain = chainOf[r];
        if (chain < 0 || chain != chainOf[c]) continue;
        const ChainBlock& b = l.chain[chain];
        if (std::abs(r - c) > b.band) continue;
        k = BandIndex(b, r - b.head, c - b.head);
      }
      plan.slot[static_cast<std::size_t>(r) * n + c] = k;
    }
  }
  plan.lastIsJunction =
      n >= 2 && junctionAt[n - 1] >= 0 &&
      LayOut(shape, n - 1, plan.heldLayout, chainOf.data(), junctionAt.data());
  plan.n = n;
  return true;
}

void ClearSystem(RoomSystem& s, int n, const SystemPlan* plan) {
  s.plan = plan;
  if (plan != nullptr) {
    MakeRoom(s.planned, plan->layout.valueCount);
    std::fill_n(s.planned.begin(), plan->layout.valueCount, 0.0f);
  }
  const int block = s.writtenCount > kMaxWrittenEntries ? kBalanceMatrixDim
                                                        : s.denseBlock;
  for (int j = 1; j <= block; ++j) std::fill_n(&s.A(1, j), block, 0.0f);
  for (int e = 0; e < s.recordedCount; ++e) {
    s.A(s.written[e].row + 1, s.written[e].column + 1) = 0.0f;
  }
  s.recordedCount = 0;
  s.writtenCount = 0;
  s.denseBlock = 0;
  for (int i = 1; i <= n; ++i) s.b[i] = 0.0f;
}

bool SolveSystem(RoomSystem& s, int n, const SystemShape& shape,
                 RoomSolver solver, KeptFactors* kept) {
  if (solver == RoomSolver::kDense) return SolveDense(s, n, kept);
  if (n < 2) {
    if (kept != nullptr) Forget(*kept);
    return false;
  }
  if (solver == RoomSolver::kLongDouble) {
    if (kept != nullptr) Forget(*kept);
    return SolveLongDouble(s, n);
  }
  if (s.plan != nullptr) return SolvePlannedSystem(s, n, kept);
  return SolveStructuredSystem(s, n, shape, kept);
}

void PrepareSolver(RoomSystem& s, RoomSolver solver) {
  if (solver != RoomSolver::kLongDouble) return;
  s.wide.a.resize(static_cast<std::size_t>(kBalanceMatrixDim) * kBalanceMatrixDim);
}

void ReserveSystem(RoomSystem& s, int n, const SystemPlan* plan) {
  int count = n * n;
  if (plan != nullptr) {
    count = std::max(count, plan->layout.valueCount);
    MakeRoom(s.planned, plan->layout.valueCount);
  }
  MakeRoom(s.structured.values, count);
}

void ReserveKept(KeptFactors& kept, const SystemShape& shape, int n) {
  const std::size_t dense = static_cast<std::size_t>(n) * n;
  kept.inverse.reserve(dense);
  kept.formedFrom.reserve(dense);
  const std::size_t values =
      static_cast<std::size_t>(StructuredValueCount(shape, n));
  kept.values.reserve(values);
  kept.factors.reserve(values);
  kept.pivots.reserve(static_cast<std::size_t>(n));
}

}  // namespace hamsim
