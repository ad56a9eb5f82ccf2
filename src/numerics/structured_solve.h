#pragma once
// A room's system solved by its structure, in double precision.
//
// The unknowns of a room fall into chains and junctions. A chain is the
// run of nodes across one element, from its room-side surface to its back
// surface; it meets the rest of the system only at its first unknown, its
// head. Within a chain an unknown couples only to unknowns at most `band`
// places away (1 for plain conduction, more where a cavity couples its two
// faces). The junctions are the heads and every unknown outside a chain
// (the room air): they couple to one another in any pattern.
//
// The solve:
//  1. each chain is eliminated onto its head from its far end, without
//     pivoting (conduction rows are diagonally dominant); the head's row
//     gains what the chain contributes;
//  2. the dense system of the junctions is factored by LU with partial
//     pivoting;
//  3. the junctions are solved, then each chain back from its head.
// The cost is linear in the chain nodes and cubic only in the junctions.
//
// The values sit in one array: each chain's band, row by row, the head's
// row first; then the junction matrix, row by row. Factoring overwrites
// them with the factors, which then solve any right-hand side.

#include <array>

#include "model/building_model.h"
#include "numerics/matrix.h"

namespace hamsim {

inline constexpr int kMaxSystemChains = kMaxRoomSurfaces;

/// Where one chain's values sit.
struct ChainBlock {
  int head = 0;          // system index of the chain's head
  int length = 0;        // unknowns after the head, head + 1 .. head + length
  int band = 1;          // largest distance between two coupled unknowns
  int offset = 0;        // first value of the chain's band
  int headPosition = 0;  // the head among the junctions
};

/// Where the values of a system sit: its chains and its junctions.
struct StructuredLayout {
  int n = 0;  // unknowns
  int chainCount = 0;
  std::array<ChainBlock, kMaxSystemChains> chain{};
  int junctionCount = 0;
  std::array<int, kBalanceMatrixDim> junction{};  // system index of each
  int junctionOffset = 0;  // first value of the junction matrix
  int valueCount = 0;
};

/// Value of chain `c` at row p, column q (0 the head, |p - q| <= band).
/// The head's own diagonal slot holds what the chain adds to it.
inline int BandIndex(const ChainBlock& c, int p, int q) {
  return c.offset + p * (2 * c.band + 1) + (q - p + c.band);
}
inline double& BandValue(double* values, const ChainBlock& c, int p, int q) {
  return values[BandIndex(c, p, q)];
}
inline double BandValue(const double* values, const ChainBlock& c, int p,
                        int q) {
  return values[BandIndex(c, p, q)];
}

/// Values of a chain's band.
inline int BandSize(int length, int band) {
  return (length + 1) * (2 * band + 1);
}

enum class FactorResult {
  kFactored,
  kSingular,       // the junction system has no usable pivot
  kNeedsPivoting,  // a chain pivot is not clearly non-zero
};

/// Factors the values in place; `pivots` receives the junction row
/// interchanges (one per junction). `scratch` holds one value per junction.
FactorResult FactorStructured(const StructuredLayout& l, double* values,
                              int* pivots, double* scratch);

/// Replaces x (the right-hand side by system index, n entries) by the
/// solution, from factors of FactorStructured. `scratch` holds one value
/// per junction.
void SolveStructured(const StructuredLayout& l, const double* factors,
                     const int* pivots, double* x, double* scratch);

/// Solves the n x n row-major system `a` (overwritten) for the right-hand
/// side x (replaced by the solution) by LU with partial pivoting in long
/// double: a check of the other solvers. False when singular, by the rule
/// of the junction system. `scratch` holds one value per unknown.
bool SolveWholeLongDouble(long double* a, int n, long double* x, int* pivots,
                          long double* scratch);

}  // namespace hamsim
