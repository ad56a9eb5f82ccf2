/*
 * Evaluates the surface and cavity transfer coefficients declared in the header from node
 * temperatures in kelvin, one independent function per coefficient. Convection correlations are
 * computed in kcal/(m2 h K) and converted to watts on return. Where RunParameters fixes a
 * coefficient, that value is returned before any correlation is evaluated.
 */
#include "physics/surface_coefficients.h"

#include <cmath>

#include "physics/psychrometrics.h"
#include "common/units.h"

namespace hamsim {

namespace {

// Taken as two square roots, so x must not be negative; callers pass an absolute value or a
// checked non-negative difference.
float FourthRoot(float x) { return std::sqrt(std::sqrt(x)); }

}  // namespace

float InteriorConvection(const RunParameters& run, int face, float Ts,
                         float Ta) {
  // Any non-zero inside coefficient overrides the correlation on every face.
  if (run.InsideConvectiveCoefficient != 0.0f) {
    return run.InsideConvectiveCoefficient;
  }
  float h;
  if (face <= 4) {
    h = 1.53f * FourthRoot(std::abs(Ts - Ta));
  } else {
    // Warm floors and cold ceilings drive stronger convection.
    const float d = face == 5 ? Ts - Ta : Ta - Ts;
    // Example: a floor 16 K warmer than the air gives d = 16, fourth root 2, h = 4.30 kcal, about
    // 5.0012 W/(m2 K).
    h = d >= 0.0f ? 2.15f * FourthRoot(d) : 1.13f * FourthRoot(std::abs(d));
  }
  return h / kKcalPerHourPerWatt;
}

float ExteriorConvection(const RunParameters& run, float windSpeed,
                         float windDirectionCode, float tilt, float azimuth) {
  if (run.FixedCoefficientFlag) return run.OutsideConvectiveCoefficient;
  const double v = windSpeed;
  // Back to degrees in single precision, the precision the angle was turned
  // into radians with: a roof given as 30 degrees must come back as 30.
  const double tiltDegrees = tilt / kRadiansPerDegree;
  const double azimuthDegrees = azimuth / kRadiansPerDegree;
  double h;
  if (tiltDegrees <= 30.0) {
    h = 7.5 + 2.0 * (0.3 + 0.05 * v);
  } else {
    // Angle between the wind's origin and the surface's facing. A south wall (azimuth 0) in wind
    // code 8 gives 0 and is windward; code 0 gives 180 and is leeward; code 4 gives exactly 90,
    // still windward.
    double d = std::abs(180.0 - 22.5 * windDirectionCode + azimuthDegrees);
    if (d > 180.0) d = 360.0 - d;
    if (d > 90.0) {
      h = 5.95 + 0.325 * v;  // leeward
    } else {
      // At 2 m/s both branches give 7.25, so h is continuous in v.
      h = v < 2.0 ? 7.25 : 4.0 + 1.625 * v;  // windward
    }
  }
  return static_cast<float>(h / 0.8598);
}

float SkyTemperature(float To, double nocturnalRadiation) {
  const double T = To;
  const double skyEmission =
      static_cast<double>(kStefanBoltzmann) * (T * T) * (T * T) -
      nocturnalRadiation;
  // The negated test also sends NaN, or a loss at least equal to black emission, to 0 K.
  if (!(skyEmission > 0.0)) return 0.0f;
  return static_cast<float>(
      std::sqrt(std::sqrt(skyEmission / static_cast<double>(kStefanBoltzmann))));
}

float OutsideRadiativeCoefficient(float emissivity, float Ts, float Tx) {
  const float tm = (Ts + Tx) / 2.0f;
  return 4.0f * kStefanBoltzmann * emissivity * tm * tm * tm;
}

float CavityRadiativeCoefficient(float e1, float e2, float Tn, float Tm) {
  const float e12 = e1 * e2;
  const float denominator = e1 + e2 - e12;
  if (denominator == 0.0f) return 0.0f;  // two non-emitting faces
  const float tm = (Tn + Tm) / 2.0f;
  return 1.134e-07f * (e12 / denominator) * tm * tm * tm;
}

double CavityFlowVelocity(float Tc, float To, float d, float dz) {
  // Equal temperatures would otherwise divide by a zero dT below.
  if (Tc == To) return 0.0;
  const double rhoC = 353.0 / Tc;
  const double rhoO = 353.0 / To;
  const double nu = AirKinematicViscosity(Tc);
  const double dT = static_cast<double>(Tc) - To;
  const double dd = d;
  const double gr =
      9.80665 * dT * ((rhoO - rhoC) / (rhoC * dT)) * dd * dd * dd / (nu * nu);
  if (gr == 0.0) return 0.0;
  const double exponent =
      0.371504 + 0.37237 * std::log10(0.71 * std::abs(gr) * dd / dz);
  return std::pow(10.0, exponent) * 0.0001 / dd;
}

float CavityVentilationConductance(float outdoorHeatCapacity, float velocity,
                                   float d, float dz) {
  return outdoorHeatCapacity * velocity * d / (2.0f * dz);
}

float SurfaceMoistureCoefficient(float a, float q) {
  if (q >= 1.0f) return 0.0f;
  if (q == 0.0f) return a;
  // Example: a = 2, q = 0.5 gives 1 / (0.5 + 2) = 0.4.
  return 1.0f / (1.0f / a + 1.0f / q);
}

}  // namespace hamsim
