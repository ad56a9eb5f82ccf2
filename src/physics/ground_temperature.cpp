/*
 * Fits the first annual harmonic to a year of daily mean temperatures and carries it into the soil
 * as a cosine that is damped and delayed with depth. GroundTemperature calls DampingDepth to scale
 * depth. The slab functions give a steady ground-floor U-value from an equivalent thickness.
 */
#include "physics/ground_temperature.h"

#include <cmath>
#include <numbers>

namespace hamsim {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Angular frequency of the year, per day.
constexpr double kYearFrequency = 2.0 * std::numbers::pi / kDaysPerYear;

}  // namespace

AnnualWave FitAnnualWave(const double* daily) {
  const int n = static_cast<int>(kDaysPerYear);
  double sum = 0, c = 0, s = 0;
  for (int k = 0; k < n; ++k) {
    // Each day is sampled at its middle, so day 0 sits at t = 0.5.
    const double phase = kYearFrequency * (k + 0.5);
    sum += daily[k];
    c += daily[k] * std::cos(phase);
    s += daily[k] * std::sin(phase);
  }
  // The 2/n scale turns the sums into cosine and sine amplitudes, while the mean keeps 1/n.
  c *= 2.0 / n;
  s *= 2.0 / n;
  AnnualWave wave;
  wave.mean = sum / n;
  wave.amplitude = std::hypot(c, s);
  double peak = std::atan2(s, c) / kYearFrequency;
  // atan2 can give a negative day; for example, -10 wraps to 355.
  if (peak < 0) peak += kDaysPerYear;
  wave.peakDay = peak;
  return wave;
}

double DampingDepth(double diffusivity) {
  // The rate is per second here because diffusivity is in m2/s.
  const double perSecond = kYearFrequency / kSecondsPerDay;
  return std::sqrt(2.0 * diffusivity / perSecond);
}

double GroundTemperature(const AnnualWave& wave, double depth,
                         double diffusivity, double day) {
  const double z = depth / DampingDepth(diffusivity);
  return wave.mean + wave.amplitude * std::exp(-z) *
                         std::cos(kYearFrequency * (day - wave.peakDay) - z);
}

double SlabEquivalentThickness(double wallThickness, double soilConductivity,
                               double slabResistance) {
  return wallThickness +
         soilConductivity * (kGroundFloorInsideResistance + slabResistance +
                             kGroundFloorOutsideResistance);
}

double SlabOnGroundU(double soilConductivity, double characteristic,
                     double equivalentThickness) {
  const double b = characteristic;
  const double dt = equivalentThickness;
  // For example, B' = 10 and d_t = 0.92 take the logarithmic form, while B' = 2 and d_t = 3 fall
  // through to the linear form.
  if (dt < b) {
    const double pi = std::numbers::pi;
    return 2.0 * soilConductivity / (pi * b + dt) * std::log(pi * b / dt + 1.0);
  }
  return soilConductivity / (0.457 * b + dt);
}

}  // namespace hamsim
