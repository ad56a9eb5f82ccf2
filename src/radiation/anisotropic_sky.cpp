/*
 * Computes diffuse sky irradiance on tilted surfaces from a fixed table of Perez brightness
 * coefficients. PerezCoefficientsFor forms the clearness from Dh, In and the zenith angle and
 * picks its bin. It then combines that bin's row with the brightness Delta and the zenith angle to
 * give F1 and F2, which PerezTiltedSkyDiffuse applies to one surface. No function keeps state
 * between calls.
 */
#include "radiation/anisotropic_sky.h"

#include <algorithm>
#include <cmath>

namespace hamsim {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Brightness coefficients of the all-sites composite fit of Perez, Ineichen,
// Seals, Michalsky and Stewart, "Modeling daylight availability and
// irradiance components from direct and global irradiance", Solar Energy
// 44(5), 271-289 (1990), Table 1.
constexpr PerezCoefficients kPerezTable[kPerezBinCount] = {
    {1.000, 1.065, -0.008, 0.588, -0.062, -0.060, 0.072, -0.022},
    {1.065, 1.230, 0.130, 0.683, -0.151, -0.019, 0.066, -0.029},
    {1.230, 1.500, 0.330, 0.487, -0.221, 0.055, -0.064, -0.026},
    {1.500, 1.950, 0.568, 0.187, -0.295, 0.109, -0.152, -0.014},
    {1.950, 2.800, 0.873, -0.392, -0.362, 0.226, -0.462, 0.001},
    {2.800, 4.500, 1.132, -1.237, -0.412, 0.288, -0.823, 0.056},
    {4.500, 6.200, 1.060, -1.600, -0.359, 0.264, -1.127, 0.131},
    {6.200, HUGE_VAL, 0.678, -0.327, -0.250, 0.156, -1.377, 0.251},
};

constexpr double kClearnessZenithFactor = 1.041;  // per rad^3

}  // namespace

// There is no range check, so callers must pass 0 to 7.
const PerezCoefficients& PerezBin(int i) { return kPerezTable[i]; }

int PerezClearnessBin(double eps) {
  int i = 0;
  while (i < kPerezBinCount - 1 && eps >= kPerezTable[i].epsHigh) ++i;
  return i;
}

double PerezClearness(double Dh, double In, double zenith) {
  const double kz3 = kClearnessZenithFactor * zenith * zenith * zenith;
  // With In = 0 the result is exactly 1 at any zenith angle.
  return ((Dh + In) / Dh + kz3) / (1.0 + kz3);
}

double RelativeAirMass(double zenith) {
  // Clamping at 90 degrees keeps the base 96.07995 - zDeg positive, so the air mass stays finite
  // with the sun below the horizon.
  const double zDeg = std::min(zenith * 180.0 / kPi, 90.0);
  return 1.0 / (std::cos(zDeg * kPi / 180.0) +
                0.50572 * std::pow(96.07995 - zDeg, -1.6364));
}

PerezBrightening PerezCoefficientsFor(double Dh, double In, double zenith,
                                      double I0) {
  PerezBrightening out;
  out.bin = PerezClearnessBin(PerezClearness(Dh, In, zenith));
  const PerezCoefficients& f = kPerezTable[out.bin];
  const double delta = Dh * RelativeAirMass(zenith) / I0;
  out.F1 = std::max(0.0, f.f11 + f.f12 * delta + f.f13 * zenith);
  out.F2 = f.f21 + f.f22 * delta + f.f23 * zenith;
  return out;
}

double PerezTiltedSkyDiffuse(double Dh, const PerezBrightening& c, double tilt,
                             double cosIncidence, double cosZenith) {
  const double a = std::max(0.0, cosIncidence);
  // The floor at cos 85 degrees bounds the circumsolar ratio a / b as the sun nears the horizon.
  const double b = std::max(std::cos(85.0 * kPi / 180.0), cosZenith);
  return Dh * ((1.0 - c.F1) * (1.0 + std::cos(tilt)) / 2.0 + c.F1 * a / b +
               c.F2 * std::sin(tilt));
}

}  // namespace hamsim
