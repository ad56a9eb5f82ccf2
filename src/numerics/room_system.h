#pragma once
// One room's linear system, for its temperatures or its moisture potentials,
// and how it is solved.
//
// The rows of a room are written through this seam and nothing else: clear
// it for n unknowns, add to coefficients and to the right-hand side, solve.
// Unknowns are numbered from 0 here. Two solvers sit behind it:
//  1. structured (the default): the room's shape, known from its layout,
//     groups the unknowns into element chains that meet at their room-side
//     surfaces; each chain is eliminated onto its surface and the small
//     system of surfaces and air is solved by LU, in double precision (see
//     structured_solve.h). A room's system is planned once (SystemPlan):
//     each entry it can write is added up where the structured solver keeps
//     it, so a solve only turns the values into double precision. Without a
//     plan, the entries written since the last clear are recorded, so that a
//     clear zeroes only them and a solve can check that the matrix has the
//     shape it was told; where it has not (or an entry falls outside the
//     plan), or where a chain would need pivoting, the whole system is solved
//     by LU instead.
//  2. dense: the Gauss-Jordan inversion of the whole matrix in single
//     precision, kept as the reference;
//  3. long double: the whole matrix by LU in long double, a slow check of
//     the other two.
// A room whose coefficients are fixed for the run may keep what it solved
// with (the factors, or the dense solver's inverse) and reuse it while its
// matrix is, entry for entry, the matrix it was formed from; `Forget` drops
// it.
//
// A solve of the leading n unknowns leaves every row and column beyond them
// as assembled, so a row left out of the solve (air held at a set point) can
// still be evaluated with the solution. The structured solver leaves the
// whole matrix as assembled (so does the long-double one); the dense one
// overwrites the leading n x n.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/run_parameters.h"
#include "numerics/matrix.h"
#include "numerics/structured_solve.h"

namespace hamsim {

/// One element's chain of unknowns: its head (the room-side surface) and
/// the unknowns after it up to `last`, each coupled to others of the chain
/// at most `band` places away.
struct SystemChain {
  int head = 0;
  int last = 0;
  int band = 1;
};

/// What a room's layout says of the shape of one of its systems. Every
/// unknown outside the chains (the room air) is a junction.
struct SystemShape {
  int chainCount = 0;
  std::array<SystemChain, kMaxSystemChains> chain{};
};

/// A room's system laid out once for the structured solver: where each
/// entry the room can write sits among the solver's values, so that the
/// rows are added up in place and need no gathering. Formed at set-up.
struct SystemPlan {
  int n = 0;  // unknowns
  StructuredLayout layout;      // of all n unknowns
  bool lastIsJunction = false;  // the last unknown (the air) is no chain's
  StructuredLayout heldLayout;  // of the leading n - 1, when it is
  // Row-major n x n: the value of each entry, -1 where the shape has none.
  std::vector<int> slot;
};

/// Plans a system of n unknowns with this shape; false when the shape does
/// not fit them or its values would not fit the solver's storage (the
/// system is then solved as assembled, without a plan).
bool PlanSystem(const SystemShape& shape, int n, SystemPlan& plan);

/// Entries whose writes a system records between clears; beyond them a
/// clear zeroes the whole matrix and the structured solver solves densely.
inline constexpr int kMaxWrittenEntries = 16384;

/// Double-precision values of the structured solver: the chains' bands and
/// the junction matrix, up to a whole system solved as one junction matrix.
inline constexpr int kMaxStructuredValues =
    kBalanceMatrixDim * kBalanceMatrixDim + 32 * kBalanceMatrixDim;

/// Scratch storage of the structured solver. Large.
struct StructuredWork {
  StructuredLayout layout;
  // The layout of the values being solved: `layout`, or a plan's.
  const StructuredLayout* active = nullptr;
  // Per unknown: the chain whose head-to-last range holds it (-1: none),
  // and its place among the junctions (-1: inside a chain).
  std::array<int, kBalanceMatrixDim> chainOf{};
  std::array<int, kBalanceMatrixDim> junctionAt{};
  // Up to kMaxStructuredValues, as many as the systems solved need
  // (ReserveSystem sizes them before a run).
  std::vector<double> values;
  std::array<int, kBalanceMatrixDim> pivots{};
  std::array<double, kBalanceMatrixDim> x{};
  std::array<double, kBalanceMatrixDim> scratch{};
};

/// Scratch storage of the long-double solve; its matrix (4 MB) is sized
/// only for a run that uses it (PrepareSolver).
struct LongDoubleWork {
  std::vector<long double> a;
  std::array<long double, kBalanceMatrixDim> x{};
  std::array<long double, kBalanceMatrixDim> scratch{};
  std::array<int, kBalanceMatrixDim> pivots{};
};

struct WrittenEntry {
  std::uint16_t row = 0, column = 0;
};

/// The system being assembled. Large: allocate once.
///
/// With a plan (ClearSystem), every entry the plan has a place for is added
/// up there, in single precision as the dense matrix would hold it; only an
/// entry outside the plan goes to the dense matrix.
struct RoomSystem {
  const SystemPlan* plan = nullptr;
  std::vector<float> planned;  // as many as the plans need
  BalanceMatrix A;
  BalanceVector b;  // right-hand side, then the solution
  BalanceMatrixWork work;
  // Entries written since the last clear, each recorded at its first write
  // (while it still held 0); writes past the capacity are only counted.
  std::array<WrittenEntry, kMaxWrittenEntries> written{};
  int recordedCount = 0;
  int writtenCount = 0;  // every write, repeated ones included
  int denseBlock = 0;  // leading block a dense solve overwrote
  // The last structured solve found the matrix outside its shape, or a
  // chain that needed pivoting, and solved it whole.
  bool solvedWhole = false;
  StructuredWork structured;
  LongDoubleWork wide;
};

/// What a room keeps between solves, and the matrix it belongs to.
struct KeptFactors {
  int size = 0;  // unknowns; 0: nothing kept
  RoomSolver solver = RoomSolver::kStructured;
  // Dense: the inverse and its matrix, column by column.
  std::vector<float> inverse;
  std::vector<float> formedFrom;
  // Structured: the values as gathered, their factors and pivots, and
  // whether the system was solved whole.
  bool whole = false;
  std::vector<double> values;
  std::vector<double> factors;
  std::vector<int> pivots;
};

/// Zeroes the coefficients written since the last clear (and whatever a
/// dense solve overwrote) and the first n right-hand sides. With `plan` (of
/// n unknowns) the system is then assembled by it until the next clear.
void ClearSystem(RoomSystem& s, int n, const SystemPlan* plan = nullptr);

/// Where the plan keeps an entry: -1 without a plan or outside its shape.
/// A planned system is written only within its n unknowns.
inline int PlannedSlot(const RoomSystem& s, int row, int column) {
  const SystemPlan* p = s.plan;
  if (p == nullptr) return -1;
  assert(row >= 0 && row < p->n && column >= 0 && column < p->n);
  return p->slot[static_cast<std::size_t>(row) * p->n + column];
}

// Every entry not recorded since the last clear holds 0, so an entry that
// holds anything else was recorded already and need not be again.
inline void AddCoefficient(RoomSystem& s, int row, int column, float value) {
  const int k = PlannedSlot(s, row, column);
  if (k >= 0) {
    s.planned[k] += value;
    return;
  }
  float& entry = s.A(row + 1, column + 1);
  if (entry == 0.0f && s.writtenCount < kMaxWrittenEntries) {
    s.written[s.recordedCount++] = {static_cast<std::uint16_t>(row),
                                    static_cast<std::uint16_t>(column)};
  }
  entry += value;
  ++s.writtenCount;
}

inline void AddToRightHandSide(RoomSystem& s, int row, float value) {
  s.b[row + 1] += value;
}

inline float Coefficient(const RoomSystem& s, int row, int column) {
  const int k = PlannedSlot(s, row, column);
  return k >= 0 ? s.planned[k] : s.A(row + 1, column + 1);
}

inline float RightHandSide(const RoomSystem& s, int row) {
  return s.b[row + 1];
}

/// Unknown `i` after a successful solve.
inline float Solution(const RoomSystem& s, int i) { return s.b[i + 1]; }

/// Solves for the leading n unknowns with `solver`; `shape` serves the
/// structured solver (a planned system follows its plan, and may leave out
/// only its last unknown). With `kept`, what was kept from the same matrix is
/// reused, and what a fresh solve formed is kept (the long-double solver
/// keeps nothing). Returns false when the
/// matrix is singular (fewer than two unknowns count as singular); the
/// solution is then not to be used.
bool SolveSystem(RoomSystem& s, int n, const SystemShape& shape,
                 RoomSolver solver, KeptFactors* kept);

/// Storage the solver needs beyond what every system has, so that no solve
/// allocates: the long-double solver's matrix. (A long-double solve of an
/// unprepared system makes room at its first solve.)
void PrepareSolver(RoomSystem& s, RoomSolver solver);

/// Room for the structured solver's values of a system of n unknowns
/// (with its plan, if any), so that no solve of it allocates. A system not
/// made room for grows at its first solve.
void ReserveSystem(RoomSystem& s, int n, const SystemPlan* plan);

/// Drops what was kept: the next solve factors afresh.
inline void Forget(KeptFactors& kept) { kept.size = 0; }

/// Room for what either solver keeps of a system of n unknowns with this
/// shape, so that no solve allocates.
void ReserveKept(KeptFactors& kept, const SystemShape& shape, int n);

}  // namespace hamsim
