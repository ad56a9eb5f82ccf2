#pragma once
// Thermal comfort of an occupant in a room.
//
// An occupant (`Occupant`: metabolic rate, external work, the air speed past
// the body; by default a seated person, 58.2 W/m2, no work, 0.1 m/s) wears
// the clothing of the month. From the room's air temperature, mean radiant
// temperature and relative humidity the model finds:
//  1. the thermal load L of the body (W/m2): the heat the body would have to
//     lose or gain to be in balance at its comfortable skin temperature, with
//     the clothing surface temperature found by a damped fixed-point search
//     and the radiant exchange linearised;
//  2. the predicted mean vote PMV (proportional to L) and the predicted
//     percentage of dissatisfied PPD (%, at least 5);
//  3. the equivalent uniform temperature EUT (degC): the temperature of a
//     uniform environment (air = radiant, 50 % relative humidity, air at
//     0.1 m/s whatever the room's air speed) that gives the same occupant
//     the same thermal load, found by a Newton search.
//
// Arithmetic is single precision apart from the start of the EUT search and
// the PMV factor, which are formed in double and stored single.
//
// Contract: the routines are pure apart from the `RoomComfort` they update and
// print nothing. Each failed clothing-temperature search is counted, and a
// failed EUT search flagged, in the returned `ComfortMessages`; the caller
// writes them with `WriteComfortMessages` and the run goes on.

#include <iosfwd>
#include <string>

#include "model/occupant.h"

namespace hamsim {

/// The thermal load returned when the clothing temperature does not converge;
/// the room's evaluation then fails at once.
inline constexpr float kComfortFailureValue = 10000.0f;

/// The value a comfort index takes when it cannot be computed.
inline constexpr float kFailedComfortIndex = 100.0f;

// The standard environment of the equivalent uniform temperature.
inline constexpr float kStandardAirVelocity = 0.1f;     // m/s
inline constexpr float kStandardRelativeHumidity = 0.5f;

// The two console lines, each written as one blank and its two texts.
inline constexpr const char* kClothingFailureText1 = "Clothing temperature cannot be ";
inline constexpr const char* kClothingFailureText2 = "computed successfully.";
inline constexpr const char* kEquivalentFailureText1 = "Equivalent uniform temperature ";
inline constexpr const char* kEquivalentFailureText2 = "cannot be computed successfully.";

/// Ratio of the clothed to the nude body surface at insulation Icl (clo).
float ClothingAreaFactor(float Icl);

/// Surface temperature of the clothing, degC: the temperature at which the
/// heat conducted from the skin (at tsk, degC) through clothing of Icl clo
/// leaves the clothing surface by convection to air at ta and linearised
/// radiation to surroundings at tr (degC), in air moving at v (m/s). The
/// convection coefficient is the larger of forced and natural convection,
/// the latter depending on the clothing temperature itself; the search starts
/// at 30 degC, keeps a first estimate within 0.05 K of it, and otherwise
/// averages guess and estimate until they agree within 0.05 K. After 50
/// steps `*converged` is false and the result must not be used.
float ClothingTemperature(float Icl, float tsk, float ta, float tr, float v,
                          bool* converged);

/// Thermal load of the body, W/m2 (positive: too warm), or
/// `kComfortFailureValue` when the clothing temperature has not converged in
/// 50 steps; each such failure adds one to `*clothingFailures` (if given).
///   M, W     metabolic rate and external work, W/m2
///   Icl      clothing insulation, clo (> 0)
///   ta, tr   air and mean radiant temperature, degC
///   v        air velocity, m/s
///   phi      relative humidity of the air, fraction
float ThermalLoad(float M, float W, float Icl, float ta, float tr, float v,
                  float phi, int* clothingFailures = nullptr);

/// Predicted mean vote of an occupant of metabolic rate M (W/m2) under
/// thermal load L (W/m2): the more heat the body makes, the less a W/m2 of
/// load is felt.
float PredictedMeanVote(float L, float M);

/// Predicted percentage of dissatisfied at a mean vote, %; 5 at a vote of 0.
float PredictedPercentDissatisfied(float pmv);

/// The comfort indices of one room, overwritten at every evaluation.
struct RoomComfort {
  float equivalentUniformTemperature = 0.0f;  // degC
  float predictedMeanVote = 0.0f;
  float predictedPercentDissatisfied = 0.0f;  // %
};

/// The console lines one evaluation owes, in the order they fall due: one
/// clothing line per `ThermalLoad` call whose clothing temperature failed
/// (the room's own load and every load of the EUT search), then the EUT line
/// when that search did not converge.
struct ComfortMessages {
  int clothingFailures = 0;
  bool equivalentTemperatureFailed = false;
};

/// Evaluates the comfort of one room and updates `comfort`:
///  - the room's thermal load fails: all three indices become 100;
///  - the EUT search does not converge in 50 steps: the EUT becomes 100 and
///    the vote and percentage keep their previous values;
///  - otherwise all three are set.
/// Temperatures in K, `airRelativeHumidity` a fraction, `month` 1..12 (the
/// occupant's clothing of that month).
ComfortMessages EvaluateComfort(const Occupant& occupant, float airTemperature,
                                float meanRadiantTemperature,
                                float airRelativeHumidity, int month,
                                RoomComfort& comfort);

/// The occupant in words, for the reports: "metabolic rate 58.2 W/m2,
/// external work 0 W/m2, air speed 0.1 m/s, clothing 1.1 1.1 ... 1.1 clo
/// (January to December)".
std::string OccupantWords(const Occupant& occupant);

/// Writes the lines `messages` owes as free-form console lines.
void WriteComfortMessages(std::ostream& console,
                          const ComfortMessages& messages);

}  // namespace hamsim
