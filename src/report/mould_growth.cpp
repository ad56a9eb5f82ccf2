/*
 * Evaluates the mould-index model the header describes, for one surface. SensitivityOf supplies a
 * class's constants. CriticalHumidity and MouldGrows decide whether conditions favour growth.
 * AdvanceMould then integrates growth through MouldGrowthRate and MouldCeiling, or subtracts the
 * phased decline, and keeps the length of the current unfavourable spell in MouldState from one
 * call to the next.
 */
#include "report/mould_growth.h"

#include <algorithm>
#include <cmath>

namespace hamsim {

MouldSensitivity SensitivityOf(int cls) {
  // Each brace list fills MouldSensitivity in field order (k1Below1, k1From1, A, B, C, rhMin); any
  // other class number gets the sensitive class's constants.
  switch (cls) {
    case kMouldVerySensitive:
      return {1.0, 2.0, 1.0, 7.0, 2.0, 80.0};
    case kMouldMediumResistant:
      return {0.072, 0.097, 0.0, 5.0, 1.5, 85.0};
    case kMouldResistant:
      return {0.033, 0.014, 0.0, 3.0, 1.0, 85.0};
    case kMouldSensitive:
    default:
      return {0.578, 0.386, 0.3, 6.0, 1.0, 80.0};
  }
}

double CriticalHumidity(double T, const MouldSensitivity& s) {
  const double curve = ((-0.00267 * T + 0.160) * T - 3.13) * T + 100.0;
  return std::max(curve, s.rhMin);
}

bool MouldGrows(double T, double RH, const MouldSensitivity& s) {
  return T > 0.0 && T < 50.0 && std::min(RH, 100.0) >= CriticalHumidity(T, s);
}

double MouldCeiling(double T, double RH, const MouldSensitivity& s) {
  const double critical = CriticalHumidity(T, s);
  if (critical >= 100.0) return s.A + s.B - s.C;  // growth only at 100 %
  // x is 0 at the critical humidity and 1 at 100 %, so the ceiling runs from A up to A + B - C.
  const double x = (critical - std::min(RH, 100.0)) / (critical - 100.0);
  return std::max(s.A + s.B * x - s.C * x * x, 0.0);
}

double MouldGrowthRate(double M, double T, double RH,
                       const MouldSensitivity& s) {
  const double rh = std::min(RH, 100.0);
  const double k1 = M < 1.0 ? s.k1Below1 : s.k1From1;
  const double k2 =
      std::max(1.0 - std::exp(2.3 * (M - MouldCeiling(T, rh, s))), 0.0);
  return k1 * k2 /
         (7.0 * std::exp(-0.68 * std::log(T) - 13.9 * std::log(rh) + 66.02));
}

namespace {

// Hours of [from, to] within [lo, hi].
double Overlap(double from, double to, double lo, double hi) {
  return std::max(std::min(to, hi) - std::max(from, lo), 0.0);
}

}  // namespace

void AdvanceMould(MouldState& state, double T, double RH, double hours,
                  const MouldSensitivity& s, double decline) {
  if (MouldGrows(T, RH, s)) {
    state.unfavourableHours = 0;
    const double days = hours / 24.0;
    const double M = state.index;
    // Midpoint rule: the rate at M moves the index half a step, and the rate at that midpoint
    // advances the whole step.
    const double half = M + 0.5 * days * MouldGrowthRate(M, T, RH, s);
    state.index = M + days * MouldGrowthRate(half, T, RH, s);
    return;
  }
  const double from = state.unfavourableHours;
  const double to = from + hours;
  state.unfavourableHours = to;
  // The second overlap counts every hour of this step past 24. For example, a step from 4 to 30
  // unfavourable hours gives 2 hours at 0.032 and 6 hours at 0.016 per day.
  const double loss = decline / 24.0 *
                      (0.032 * Overlap(from, to, 0.0, 6.0) +
                       0.016 * Overlap(from, to, 24.0, to + 1.0));
  state.index = std::max(state.index - loss, 0.0);
}

}  // namespace hamsim
