#pragma once
// Radiant exchange inside a room: what each element finally absorbs of the
// radiation leaving another, once all reflections between the room's
// elements are followed.
//
// With V the room's element view factors, the short-wave table uses each
// element's solar absorptance a and reflectance r,
//   SolarAbsorptionFactor  B = (I - V diag(r))^-1 V diag(a),
// and the long-wave table treats the elements as grey with emissivity e,
//   ReciprocalViewFunction R = (I - V diag(1 - e))^-1 V diag(e).
// Entry (i, j) is the fraction of the radiation leaving entry i that entry j
// absorbs; a row sums to less than 1 where part of the radiation leaves the
// room through transmitting elements or faces without elements.
//
// Contract: built once per room at set-up, right after `ElementViewFactors`.
// Prints nothing: a failed inversion is returned, the room's table of that
// kind is then all zero (never left over from another room), and the caller
// writes the message line. A room of fewer than two elements always reports
// both failures, its tables being zero.

#include <iosfwd>

#include "model/building_model.h"
#include "numerics/matrix.h"

namespace hamsim {

inline constexpr const char* kNoSolarInverseMessage = "no inverse matrix";
inline constexpr const char* kNoLongWaveInverseMessage =
    "no inverse matrix of reciprocal view function";

/// Which of the two inversions failed (1) or succeeded (0).
struct RadiantExchangeResult {
  int solarFailure = 0;
  int longWaveFailure = 0;
};

/// Scratch storage for `RadiantExchange`, owned by the caller.
struct RadiantExchangeWork {
  ExchangeMatrix matrix;
  ExchangeMatrixWork inversion;
  OneBased<float, kMaxRoomSurfaces> absorbedShare{};  // -V(i, j) a(j), per i
};

/// Fills `radiation.SolarAbsorptionFactor` and `.ReciprocalViewFunction`
/// from `radiation.ElementViewFactor` and the solar absorptance, solar
/// reflectance and emissivity of the room's surfaces.
RadiantExchangeResult RadiantExchange(const Room& room,
                                      RoomRadiation& radiation,
                                      RadiantExchangeWork& work);

/// Writes the message line of each failed inversion, short-wave first, as
/// free-form console lines.
void WriteRadiantExchangeFailures(std::ostream& console,
                                  const RadiantExchangeResult& result);

}  // namespace hamsim
