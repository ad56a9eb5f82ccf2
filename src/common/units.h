#pragma once
// Unit conversions shared by the input files and the physics.

namespace hamsim {

inline constexpr float kRadiansPerDegree = 0.01745329f;  // pi / 180
inline constexpr double kZeroCelsius = 273.15;            // 0 degC in K
inline constexpr float kKelvinOffset = static_cast<float>(kZeroCelsius);
/// Radiation and coefficients in kcal/(m2 h) become W/m2 when divided by this.
inline constexpr float kKcalPerHourPerWatt = 0.8598f;
inline constexpr float kStefanBoltzmann = 5.67e-8f;       // W/(m2 K4)
/// One standard atmosphere, mmHg and kPa: the total pressure of moist air at
/// sea level, the default site pressure of a run.
inline constexpr float kStandardPressure = 760.0f;
inline constexpr double kStandardPressureKPa = 101.325;

}  // namespace hamsim
