#include "physics/cavity_convection.h"

#include <algorithm>
#include <cmath>

#include "physics/psychrometrics.h"

namespace hamsim {
namespace {

constexpr float kGravity = 9.81f;         // m/s2
constexpr float kPrandtl = 0.71f;         // air
constexpr float kLaminarNusselt = 3.65f;  // fully developed laminar channel flow

// Below this Reynolds number the turbulent channel correlation is not used.
// Its denominator 1 - 0.5771 Re^-1/8 vanishes at Re = 0.0123, where it would
// give an unbounded Nusselt number; everywhere between that pole and Re of
// about 430 it lies below the laminar value, so the cut-off at 1 changes
// nothing but the pole.
constexpr float kMinTurbulentReynolds = 1.0f;

}  // namespace

// Natural convection across a vertical gas gap, Nu = 0.035 (Gr Pr)^0.38, the
// correlation of glazing standards for insulating glass units. It reaches
// Nu = 1 near Ra = 6800; below that the air of a narrow gap only conducts,
// which the still-air floor of ClosedCavityConductance provides.
float ClosedCavityConvection(float thickness, float T1, float T2) {
  const float d = thickness;
  const float meanT = (T1 + T2) / 2.0f;
  const float nu = AirKinematicViscosity(meanT);
  const float lambda = AirThermalConductivity(meanT);
  const float rayleigh =
      std::fabs(T1 - T2) * kGravity * (d * d * d) / (meanT * (nu * nu)) * kPrandtl;
  return lambda * 0.035f * std::pow(rayleigh, 0.38f) / d;
}

float ClosedCavityConductance(float thickness, float T1, float T2) {
  const float still = static_cast<float>(kStillAirConductivity / thickness);
  return std::max(ClosedCavityConvection(thickness, T1, T2), still);
}

float VentilatedCavityConvection(float velocity, float thickness, float T) {
  const float d = thickness;
  const float nu = AirKinematicViscosity(T);
  const float lambda = AirThermalConductivity(T);
  float nusselt = kLaminarNusselt;
  if (velocity != 0.0f) {
    const float reynolds = 2.0f * velocity * d / nu;
    if (reynolds >= kMinTurbulentReynolds) {
      const float turbulent = 0.028045f * std::pow(reynolds, 0.75f) /
                              (1.0f - 0.57710004f * std::pow(reynolds, -0.125f));
      nusselt = std::max(turbulent, kLaminarNusselt);
    }
  }
  return lambda * nusselt / (2.0f * d);
}

}  // namespace hamsim
