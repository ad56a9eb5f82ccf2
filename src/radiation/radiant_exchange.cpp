#include "radiation/radiant_exchange.h"

#include <ostream>

namespace hamsim {
namespace {

// One absorption table: M = V diag(reflected) - I is inverted in place, then
// column j of the table is M^-1 times the column -V(., j) absorbed(j),
// accumulated column by column of M^-1. `reflected` and `absorbed` give the
// two properties of entry k. Returns the inversion's failure indicator; on
// failure the table is left all zero.
template <class Reflected, class Absorbed>
int AbsorptionTable(int n, const ElementViewFactorTable& v,
                    Reflected reflected, Absorbed absorbed,
                    ElementViewFactorTable& table, RadiantExchangeWork& work) {
  table = ElementViewFactorTable{};
  ExchangeMatrix& m = work.matrix;
  for (int j = 1; j <= n; ++j) {
    const float rj = reflected(j);
    for (int i = 1; i <= n; ++i) m(i, j) = v[i][j] * rj;
  }
  for (int i = 1; i <= n; ++i) m(i, i) = -1.0f;

  if (InvertMatrix(m, n, work.inversion) != 0) return 1;

  OneBased<float, kMaxRoomSurfaces>& share = work.absorbedShare;
  for (int j = 1; j <= n; ++j) {
    const float aj = absorbed(j);
    for (int i = 1; i <= n; ++i) share[i] = -v[i][j] * aj;
    for (int k = 1; k <= n; ++k) {
      const float sk = share[k];
      for (int i = 1; i <= n; ++i) table[i][j] += m(i, k) * sk;
    }
  }
  return 0;
}

}  // namespace

RadiantExchangeResult RadiantExchange(const Room& room,
                                      RoomRadiation& radiation,
                                      RadiantExchangeWork& work) {
  const int n = room.elementCount;
  const auto& s = room.surfaces;
  const ElementViewFactorTable& v = radiation.ElementViewFactor;
  RadiantExchangeResult result;
  result.solarFailure = AbsorptionTable(
      n, v, [&s](int k) { return s[k].solarReflectance; },
      [&s](int k) { return s[k].solarAbsorptance; },
      radiation.SolarAbsorptionFactor, work);
  result.longWaveFailure = AbsorptionTable(
      n, v, [&s](int k) { return 1.0f - s[k].emissivity; },
      [&s](int k) { return s[k].emissivity; }, radiation.ReciprocalViewFunction,
      work);
  return result;
}

void WriteRadiantExchangeFailures(std::ostream& console,
                                  const RadiantExchangeResult& result) {
  if (result.solarFailure != 0) console << ' ' << kNoSolarInverseMessage << '\n';
  if (result.longWaveFailure != 0) {
    console << ' ' << kNoLongWaveInverseMessage << '\n';
  }
}

}  // namespace hamsim
