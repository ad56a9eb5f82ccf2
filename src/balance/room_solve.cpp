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

bool SolveTemperatures(Assembly& a, std::ostream& console) {
  RoomNetwork& net = a.net;
  const int n = a.held ? a.air - 1 : a.air;
  KeptFactors* kept = a.in.run.FixedCoefficientFlag ? &net.kept : nullptr;
  if (!SolveSystem(a.state.heat, n, a.layout.heatShape, a.in.run.Solver,
                   kept)) {
    console << " no inverse matrix for temperature\n";
    return false;
  }
  if (!SolutionIsFinite(a, a.state.heat, n, "temperature", console)) {
    return false;
  }
  for (int i = 1; i <= n; ++i) net.T[i] = Solution(a.state.heat, i - 1);
  return true;
}

bool ReportNotFinite(const Assembly& a, const char* quantity,
                     std::ostream& console) {
  const Clock& clock = a.in.clock;
  console << " no finite " << quantity << " in room " << a.r << " on "
          << clock.recordMonth << "/" << clock.recordDay << " at hour "
          << clock.hour << ": the run stops\n";
  return false;
}

bool SolutionIsFinite(const Assembly& a, const RoomSystem& s, int n,
                      const char* quantity, std::ostream& console) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(Solution(s, i))) {
      return ReportNotFinite(a, quantity, console);
    }
  }
  return true;
}

}  // namespace hamsim
