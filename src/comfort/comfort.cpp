#include "comfort/comfort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "common/units.h"

namespace hamsim {
namespace {

// Effective radiating area fraction, emissivity and linearised radiative
// coefficient of the clothed body, W/(m2 K).
constexpr float kBodyRadiativeCoefficient = 0.71f * 0.97f * 6.0f;

// Clothing surface temperature search.
constexpr float kClothingStartGuess = 30.0f;  // degC
constexpr float kClothingTolerance = 0.05f;   // K
constexpr int kClothingMaxSteps = 50;

// Equivalent uniform temperature search.
constexpr float kEquivalentStep = 0.1f;       // K, forward difference
constexpr float kEquivalentTolerance = 0.05f; // K
constexpr int kEquivalentMaxSteps = 50;

// x^(1/4) as two square roots.
float FourthRoot(float x) { return std::sqrt(std::sqrt(x)); }

// The thermal load of the occupant, in clothing of Icl, in the standard
// uniform environment at te.
float StandardLoad(const Occupant& occupant, float Icl, float te,
                   int* clothingFailures) {
  return ThermalLoad(occupant.metabolicRate, occupant.externalWork, Icl, te, te,
                     kStandardAirVelocity, kStandardRelativeHumidity,
                     clothingFailures);
}

// Conductance of the clothing, W/(m2 K).
float ClothingConductance(float Icl) { return 1.0f / (0.155f * Icl); }

}  // namespace

float ClothingAreaFactor(float Icl) {
  return Icl < 0.5f ? 1.0f + 0.2f * Icl : 1.05f + 0.1f * Icl;
}

float ClothingTemperature(float Icl, float tsk, float ta, float tr, float v,
                          bool* converged) {
  const float fcl = ClothingAreaFactor(Icl);
  const float Kcl = ClothingConductance(Icl);
  const float hf = 12.1f * std::sqrt(v) * fcl;  // forced convection
  const float Hr = kBodyRadiativeCoefficient * fcl;

  // The surface balance solved with the natural convection of guess g.
  auto estimate = [&](float g) {
    const float hc = std::max(hf, 2.38f * fcl * FourthRoot(std::fabs(g - ta)));
    return (ta * hc + tsk * Kcl + tr * Hr) / (hc + Hr + Kcl);
  };

  *converged = true;
  float tcl = estimate(kClothingStartGuess);
  if (std::fabs(tcl - kClothingStartGuess) >= kClothingTolerance) {
    float g = kClothingStartGuess;
    for (int i = 2;; ++i) {
      g = (g + tcl) / 2.0f;
      if (i > kClothingMaxSteps) {
        *converged = false;
        break;
      }
      tcl = estimate(g);
      if (std::fabs(tcl - g) < kClothingTolerance) break;
    }
  }
  return tcl;
}

float ThermalLoad(float M, float W, float Icl, float ta, float tr, float v,
                  float phi, int* clothingFailures) {
  // Water vapour pressure of the air, Pa.
  const float pa = std::exp(16.654f - 4030.18f / (235.0f + ta)) * 1000.0f * phi;
  const float MW = M - W;
  const float tsk = 35.7f - 0.028f * MW;  // skin temperature, degC

  bool converged;
  const float tcl = ClothingTemperature(Icl, tsk, ta, tr, v, &converged);
  if (!converged) {
    if (clothingFailures != nullptr) ++*clothingFailures;
    return kComfortFailureValue;
  }

  // Metabolic heat less skin diffusion, sweating, latent and dry respiration
  // and the dry heat through the clothing.
  return MW - 0.00305f * (5733.0f - pa - 6.99f * MW) -
         std::max(0.0f, 0.42f * (MW - 58.15f)) -
         (1.7e-05f * (5867.0f - pa) + 0.0014f * (34.0f - ta)) * M -
         ClothingConductance(Icl) * (tsk - tcl);
}

float PredictedMeanVote(float L, float M) {
  const double factor =
      0.303 * std::exp(-0.036 * static_cast<double>(M)) + 0.028;
  return static_cast<float>(static_cast<double>(L) * factor);
}

float PredictedPercentDissatisfied(float pmv) {
  const float pmv2 = pmv * pmv;
  return 100.0f - 95.0f * std::exp(-0.03353f * (pmv2 * pmv2) - 0.2179f * pmv2);
}

ComfortMessages EvaluateComfort(const Occupant& occupant, float airTemperature,
                                float meanRadiantTemperature,
                                float airRelativeHumidity, int month,
                                RoomComfort& comfort) {
  ComfortMessages messages;
  const float Icl = occupant.clothing[month];
  const float ta = airTemperature - kKelvinOffset;
  const float tr = meanRadiantTemperature - kKelvinOffset;

  const float L = ThermalLoad(occupant.metabolicRate, occupant.externalWork,
                              Icl, ta, tr, occupant.airSpeed,
                              airRelativeHumidity, &messages.clothingFailures);
  if (L == kComfortFailureValue) {
    comfort.equivalentUniformTemperature = kFailedComfortIndex;
    comfort.predictedMeanVote = kFailedComfortIndex;
    comfort.predictedPercentDissatisfied = kFailedComfortIndex;
    return messages;
  }

  // Newton search for the uniform temperature with the room's load; a failed
  // load inside the search is used as it is.
  float te = static_cast<float>(
      (static_cast<double>(ta) + static_cast<double>(tr)) / 2.0);
  for (int k = 1; k <= kEquivalentMaxSteps; ++k) {
    const float L1 =
        StandardLoad(occupant, Icl, te, &messages.clothingFailures);
    const float L2 = StandardLoad(occupant, Icl, te + kEquivalentStep,
                                  &messages.clothingFailures);
    const float next = te - (L - L1) / ((L1 - L2) / kEquivalentStep);
    if (std::fabs(next - te) < kEquivalentTolerance) {
      comfort.equivalentUniformTemperature = next;
      comfort.predictedMeanVote = PredictedMeanVote(L, occupant.metabolicRate);
      comfort.predictedPercentDissatisfied =
          PredictedPercentDissatisfied(comfort.predictedMeanVote);
      return messages;
    }
    te = next;
  }

  comfort.equivalentUniformTemperature = kFailedComfortIndex;
  messages.equivalentTemperatureFailed = true;
  return messages;
}

std::string OccupantWords(const Occupant& occupant) {
  // Floats shown as the decimals they were given as.
  auto shown = [](float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return std::string(text);
  };
  std::string words = "metabolic rate " + shown(occupant.metabolicRate) +
                      " W/m2, external work " + shown(occupant.externalWork) +
                      " W/m2, air speed " + shown(occupant.airSpeed) +
                      " m/s, clothing";
  for (int m = 1; m <= kMonthsPerYear; ++m) {
    words += ' ' + shown(occupant.clothing[m]);
  }
  return words + " clo (January to December)";
}

void WriteComfortMessages(std::ostream& console,
                          const ComfortMessages& messages) {
  for (int i = 0; i < messages.clothingFailures; ++i) {
    console << ' ' << kClothingFailureText1 << kClothingFailureText2 << '\n';
  }
  if (messages.equivalentTemperatureFailed) {
    console << ' ' << kEquivalentFailureText1 << kEquivalentFailureText2 << '\n';
  }
}

}  // namespace hamsim
