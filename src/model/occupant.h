#pragma once
// The occupant whose comfort a run evaluates in every room: how much heat
// the body makes, how much of it leaves as work, how fast the room air moves
// past it, and the clothing worn in each month. The defaults are a seated,
// quiet person (1 met) in still room air, in winter clothing from December
// to March, light clothing from June to September and between the two in
// April, May, October and November.
//
// The accepted ranges are those over which the body's heat balance of the
// comfort model is meant to hold; the building file reader refuses values
// outside them.

#include "common/one_based.h"

namespace hamsim {

inline constexpr int kMonthsPerYear = 12;

inline constexpr float kDefaultMetabolicRate = 58.2f;  // W/m2 of body surface
inline constexpr float kDefaultExternalWork = 0.0f;    // W/m2
inline constexpr float kDefaultAirSpeed = 0.1f;        // m/s

/// Clothing insulation worn in each month, clo, indexed 1..12 (slot 0 unused).
inline constexpr OneBased<float, kMonthsPerYear> kDefaultMonthlyClothing = {
    0.0f, 1.1f, 1.1f, 1.1f, 0.8f, 0.8f, 0.5f,
    0.5f, 0.5f, 0.5f, 0.8f, 0.8f, 1.1f};

// Metabolic rates from 0.8 met (reclining) to 4 met (heavy work).
inline constexpr float kLowestMetabolicRate = 46.0f;    // W/m2
inline constexpr float kHighestMetabolicRate = 232.0f;  // W/m2
// The body turns at most about a quarter of its metabolism into work.
inline constexpr float kHighestWorkShare = 0.25f;
inline constexpr float kHighestAirSpeed = 1.0f;  // m/s
// Clothing conducts heat with 1 / (0.155 Icl): it must insulate somewhat.
inline constexpr float kHighestClothing = 2.0f;  // clo

struct Occupant {
  float metabolicRate = kDefaultMetabolicRate;  // W/m2 of body surface
  float externalWork = kDefaultExternalWork;    // W/m2
  float airSpeed = kDefaultAirSpeed;            // m/s, room air past the body
  OneBased<float, kMonthsPerYear> clothing = kDefaultMonthlyClothing;  // clo

  bool operator==(const Occupant&) const = default;
};

}  // namespace hamsim
