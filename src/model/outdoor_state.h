#pragma once
// The outdoor air, sun and sky of the current sub-step, derived from the
// hourly weather and read by every room solution.

namespace hamsim {

/// The year's wave of the outdoor air's daily mean temperature: its first
/// harmonic, Tm + A cos(2 pi (t - peakDay) / 365) with t in days from the
/// start of 1 January.
struct AnnualWave {
  double mean = 0;       // K
  double amplitude = 0;  // K
  double peakDay = 0;    // days from the start of 1 January to the peak
};

/// Outdoor quantities of the current sub-step, read by every room solution.
struct OutdoorState {
  float OutdoorTemperature = 0;        // K
  double OutdoorHumidityRatio = 0;     // kg/kg
  float OutdoorRelativeHumidity = 0;   // fraction
  float OutdoorHeatCapacity = 0;       // J/(m3 K)
  float OutdoorPotential = 0;          // kJ/kg
  float DirectNormalRadiation = 0;     // W/m2
  float DiffuseSkyRadiation = 0;       // W/m2
  double MeanNocturnalRadiation = 0;   // W/m2, mean of this and the last sub-step
  double MeanGroundLongWaveTerm = 0;   // W/m2, mean of this and the last sub-step
  // K: the sky's effective temperature, sigma Tsky^4 = sigma To^4 - RN with
  // the interpolated nocturnal radiation RN of the sub-step, and that of the
  // sub-step before.
  float SkyTemperature = 0;
  float PreviousSkyTemperature = 0;
  float WindSpeed = 0;                 // m/s
  float WindDirectionCode = 0;         // 0 to below 16
  float PreviousOutdoorTemperature = 0;   // K, of the sub-step before
  double PreviousOutdoorPotential = 0;    // kJ/kg, of the sub-step before
  double interpolatedNocturnal = 0;    // W/m2, this sub-step
  float groundLongWaveTerm = 0;        // W/m2, (eps - 1) sigma To^4, this sub-step
  double previousNocturnal = 0;        // carried from the sub-step before
  double previousGroundLongWave = 0;   // carried from the sub-step before
  // Fitted at start-up to the weather's year when the building has a floor
  // on the ground; the soil's far side follows it.
  AnnualWave airTemperatureWave{};
};

}  // namespace hamsim
