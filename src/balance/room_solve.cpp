// The solution of a room's temperature system: the node temperatures it
// gives, checked to be finite, and the sensible load of held air, which is
// what the air row left out of the solve lacks to balance.

#include <cmath>

#include "balance/assembly.h"

namespace hamsim {

// While the air temperature is held, its row is left out of the solve. The
// heat the air needed is what its row, with the held temperature and the
// surface temperatures just solved, lacks to balance: every term of the row
// exactly as assembled, so that over the run the loads and what the air
// node exchanged add up.
float HeldAirLoad(const Assembly& a) {
  const RoomSystem& heat = a.state.heat;
  double residual = -static_cast<double>(RightHandSide(heat, a.air - 1));
  for (int i = 1; i <= a.air; ++i) {
    residual +=
        static_cast<double>(Coefficient(heat, a.air - 1, i - 1)) * a.net.T[i];
  }
  return static_cast<float>(residual);
}

bool SolveTemperatures(Assembly& a) {
  RoomNetwork& net = a.net;
  const int n = a.held ? a.air - 1 : a.air;
  KeptFactors* kept = a.in.run.FixedCoefficientFlag ? &net.kept : nullptr;
  if (!SolveSystem(a.state.heat, n, a.layout.heatShape, a.in.run.Solver,
                   kept)) {
    return Fail(a, BalanceStop::kNoSolution, SolvedQuantity::kTemperature);
  }
  if (!SolutionIsFinite(a, a.state.heat, n, SolvedQuantity::kTemperature)) {
    return false;
  }
  for (int i = 1; i <= n; ++i) net.T[i] = Solution(a.state.heat, i - 1);
  return true;
}

bool Fail(Assembly& a, BalanceStop stop, SolvedQuantity quantity, int entry) {
  *a.failure = BalanceFailure{};
  a.failure->stop = stop;
  a.failure->room = a.r;
  a.failure->quantity = quantity;
  a.failure->entry = entry;
  return false;
}

namespace {

// Places temperature node `t` of the room in its element, or at the air.
void PlaceNode(const Assembly& a, int t, BalanceFailure& f) {
  if (t == a.air) {
    f.node = NodeKind::kAir;
    return;
  }
  for (int j = 1; j <= a.room.elementCount; ++j) {
    const ElementChain& chain = a.layout.chain[j];
    if (chain.first == 0 || t < chain.first || t > chain.last) continue;
    f.entry = j;
    if (t == chain.first) {
      f.node = NodeKind::kRoomSurface;
    } else if (t == chain.last) {
      f.node = NodeKind::kBackSurface;
    } else {
      f.node = NodeKind::kInside;
      f.layerBefore = a.layout.node[t].left;
      f.layerAfter = a.layout.node[t].right;
    }
    return;
  }
}

}  // namespace

bool SolutionIsFinite(Assembly& a, const RoomSystem& s, int n,
                      SolvedQuantity quantity) {
  const bool moisture = quantity == SolvedQuantity::kMoisturePotential;
  const int air = moisture ? a.airH : a.air;
  int bad = 0;  // the node whose value is not finite, counted from 1
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    if (std::isfinite(Solution(s, i - 1))) continue;
    ++count;
    if (bad == 0 || i == air) bad = i;
  }
  if (bad == 0) return true;
  Fail(a, BalanceStop::kNotFinite, quantity);
  if (count == n && n > 1) {
    a.failure->node = NodeKind::kEvery;
    if (moisture) a.failure->temperature = a.net.T[a.air];
    return false;
  }
  int t = bad;  // the temperature node of the failed one
  if (moisture) {
    t = bad == a.airH ? a.air : a.layout.moistureNode[bad].temperatureNode;
    a.failure->temperature = a.net.T[t];
  }
  PlaceNode(a, t, *a.failure);
  return false;
}

}  // namespace hamsim
