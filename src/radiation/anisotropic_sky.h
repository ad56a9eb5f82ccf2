#pragma once
// The anisotropic sky: diffuse sky irradiance on a tilted surface with a
// brightened circumsolar disc and a brightened band along the horizon, as
// modelled by Perez et al. (1990). The sky's clearness eps sorts the sky
// into one of eight bins, each with its six brightness coefficients; with
// the sky's brightness Delta and the solar zenith angle Z they give the
// circumsolar coefficient F1 and the horizon coefficient F2, and the
// diffuse on a surface of tilt beta is
//   Dh [(1 - F1) (1 + cos beta) / 2 + F1 a / b + F2 sin beta],
// a = max(0, cos incidence), b = max(cos 85 deg, cos Z).
//
// Irradiances in W/m2, angles in radians. Nothing here keeps state.

namespace hamsim {

/// Extraterrestrial irradiance normal to the sun at the mean sun-earth
/// distance (W/m2).
inline constexpr double kSolarConstant = 1367.0;

/// Brightness coefficients of one sky-clearness bin: the bin holds the
/// clearness values epsLow <= eps < epsHigh.
struct PerezCoefficients {
  double epsLow, epsHigh;
  double f11, f12, f13;
  double f21, f22, f23;
};

inline constexpr int kPerezBinCount = 8;

/// Bin `i` (0 to 7) of the coefficient table.
const PerezCoefficients& PerezBin(int i);

/// The bin (0 to 7) of clearness `eps`; values below 1 fall into the first
/// bin, values beyond the last bound into the last.
int PerezClearnessBin(double eps);

/// Sky clearness ((Dh + In) / Dh + k Z^3) / (1 + k Z^3), k = 1.041, from the
/// diffuse horizontal `Dh` (> 0), the direct normal `In` and the zenith
/// angle `zenith`.
double PerezClearness(double Dh, double In, double zenith);

/// Relative optical air mass at `zenith`, Kasten and Young (1989):
/// 1 / (cos Z + 0.50572 (96.07995 - Z[deg])^-1.6364); 1 in the zenith,
/// about 38 at the horizon, finite down to the horizon.
double RelativeAirMass(double zenith);

/// The circumsolar (F1) and horizon (F2) brightening coefficients of one
/// sky, and the clearness bin they came from.
struct PerezBrightening {
  double F1 = 0;
  double F2 = 0;
  int bin = 0;
};

/// F1 = max(0, f11 + f12 Delta + f13 Z) and F2 = f21 + f22 Delta + f23 Z for
/// the bin of the sky's clearness, with Delta = Dh m / I0; `I0` is the
/// extraterrestrial normal irradiance of the day. Needs Dh > 0.
PerezBrightening PerezCoefficientsFor(double Dh, double In, double zenith,
                                      double I0);

/// Diffuse sky irradiance on a surface of `tilt` whose cosine of incidence
/// is `cosIncidence` (limited at 0 here) with the sun at cosine of zenith
/// `cosZenith`, for a sky of diffuse horizontal `Dh` and coefficients `c`.
/// It counts the whole sky the surface faces, (1 + cos tilt) / 2 of it.
double PerezTiltedSkyDiffuse(double Dh, const PerezBrightening& c, double tilt,
                             double cosIncidence, double cosZenith);

}  // namespace hamsim
