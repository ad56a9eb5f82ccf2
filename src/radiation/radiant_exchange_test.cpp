/*
 * Tests the absorption tables `RadiantExchange` derives from element view factors in a 3 x 4 x 2.5
 * m box. The fixture adds entries face by face with `Add`, then `Run` fills the element view
 * factors before building both tables, the order the set-up contract asks for. Checks cover black
 * surfaces, where both tables equal the view factors; a closed opaque room, where rows sum to 1
 * and area-weighted reciprocity holds; agreement with a double-precision solve; radiation leaving
 * through transmitting entries; zeroed tables and messages on failure; and the two inversions
 * failing independently.
 */
#include "radiation/radiant_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "radiation/view_factors.h"

namespace hamsim {
namespace {

// A 3 x 4 x 2.5 m room whose entries are added face by face.
class RadiantExchangeTest : public ::testing::Test {
 protected:
  static constexpr float kX = 3, kY = 4, kZ = 2.5f;

  // Faces 1 and 3 measure 3 x 2.5 = 7.5 m2, faces 2 and 4 are 4 x 2.5 = 10 m2, and the rest 3 x 4
  // = 12 m2.
  static float FaceArea(int face) {
    if (face == 1 || face == 3) return kX * kZ;
    if (face == 2 || face == 4) return kY * kZ;
    return kX * kY;
  }

  void SetUp() override {
    int warnings = 0;
    // The warning count is not checked.
    room->FaceViewFactor = BoxFaceViewFactors(kX, kY, kZ, &warnings);
  }

  // Appends a 1-based entry and returns its index. Its transmittance is what absorptance and
  // reflectance leave, so a + r = 1 makes it opaque.
  int Add(int face, float area, float absorptance, float reflectance,
          float emissivity) {
    const int k = ++room->elementCount;
    RoomSurface& s = room->surfaces[k];
    s.face = face;
    s.area = area;
    s.solarAbsorptance = absorptance;
    s.solarReflectance = reflectance;
    s.emissivity = emissivity;
    s.solarTransmittance = 1.0f - absorptance - reflectance;
    return k;
  }

  // Every face carried whole, face 1 split in two, with mixed properties.
  void AddClosedOpaqueRoom() {
    // Face 1 (7.5 m2) is split into 5 and 2.5 m2, so its entries cover it whole and the room is
    // closed.
    Add(1, 5.0f, 0.7f, 0.3f, 0.9f);
    Add(1, 2.5f, 0.4f, 0.6f, 0.5f);
    Add(2, FaceArea(2), 0.7f, 0.3f, 0.9f);
    Add(3, FaceArea(3), 0.8f, 0.2f, 0.95f);
    Add(4, FaceArea(4), 0.7f, 0.3f, 0.9f);
    Add(5, FaceArea(5), 0.5f, 0.5f, 0.85f);
    Add(6, FaceArea(6), 0.3f, 0.7f, 0.9f);
  }

  // Element view factors must be filled before the exchange, which reads them.
  RadiantExchangeResult Run() {
    ElementViewFactors(*room, radiation->ElementViewFactor);
    return RadiantExchange(*room, *radiation, *work);
  }

  int n() const { return room->elementCount; }
  const RoomSurface& s(int k) const { return room->surfaces[k]; }

  std::unique_ptr<Room> room = std::make_unique<Room>();
  std::unique_ptr<RoomRadiation> radiation = std::make_unique<RoomRadiation>();
  std::unique_ptr<RadiantExchangeWork> work =
      std::make_unique<RadiantExchangeWork>();
};

// (I - V diag(reflected))^-1 V diag(absorbed) in double precision, by
// Gauss-Jordan elimination with partial pivoting.
std::vector<std::vector<double>> ReferenceTable(
    int n, const ElementViewFactorTable& v, const std::vector<double>& reflected,
    const std::vector<double>& absorbed) {
  // Augmented matrix [I - V diag(reflected) | V diag(absorbed)], 0-based while `v` is 1-based,
  // hence the +1 offsets.
  std::vector<std::vector<double>> a(n, std::vector<double>(2 * n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      a[i][j] = (i == j ? 1.0 : 0.0) - v[i + 1][j + 1] * reflected[j];
      a[i][n + j] = v[i + 1][j + 1] * absorbed[j];
    }
  }
  // Each pivot clears its column from every other row, so the left half ends diagonal and the
  // right half, divided by that diagonal, is the table.
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    // Partial pivoting: the row with the largest entry in column k is swapped up before
    // eliminating.
    std::swap(a[k], a[p]);
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const double t = a[i][k] / a[k][k];
      for (int j = 0; j < 2 * n; ++j) a[i][j] -= t * a[k][j];
    }
  }
  std::vector<std::vector<double>> b(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i][j] = a[i][n + j] / a[i][i];
  return b;
}

// With a = 1, r = 0 and e = 1 nothing is reflected: both matrices reduce to I, so both tables
// equal V.
TEST_F(RadiantExchangeTest, BlackSurfacesAbsorbWhatTheySee) {
  AddClosedOpaqueRoom();
  // An entry of zero area sees nothing and is seen by nothing; the inversions must still succeed
  // with it.
  Add(5, 0.0f, 1, 0, 1);  // an entry of no area beside the floor
  for (int k = 1; k <= n(); ++k) {
    room->surfaces[k].solarAbsorptance = 1;
    room->surfaces[k].solarReflectance = 0;
    room->surfaces[k].emissivity = 1;
  }
  const RadiantExchangeResult r = Run();
  EXPECT_EQ(r.solarFailure, 0);
  EXPECT_EQ(r.longWaveFailure, 0);
  const ElementViewFactorTable& v = radiation->ElementViewFactor;
  for (int i = 1; i <= n(); ++i) {
    for (int j = 1; j <= n(); ++j) {
      EXPECT_FLOAT_EQ(radiation->SolarAbsorptionFactor[i][j], v[i][j]);
      EXPECT_FLOAT_EQ(radiation->ReciprocalViewFunction[i][j], v[i][j]);
    }
  }
}

// Nothing transmits, so all radiation leaving an entry is absorbed somewhere: each row sums to 1,
// and a(i) A(i) B(i, j) = a(j) A(j) B(j, i).
TEST_F(RadiantExchangeTest, ClosedOpaqueRoomAbsorbsEverythingReciprocally) {
  AddClosedOpaqueRoom();
  const RadiantExchangeResult r = Run();
  ASSERT_EQ(r.solarFailure, 0);
  ASSERT_EQ(r.longWaveFailure, 0);
  const ElementViewFactorTable& b = radiation->SolarAbsorptionFactor;
  const ElementViewFactorTable& phi = radiation->ReciprocalViewFunction;
  for (int i = 1; i <= n(); ++i) {
    float solarSum = 0, longWaveSum = 0;
    for (int j = 1; j <= n(); ++j) {
      solarSum += b[i][j];
      longWaveSum += phi[i][j];
      const float ai = s(i).solarAbsorptance * s(i).area;
      const float aj = s(j).solarAbsorptance * s(j).area;
      EXPECT_NEAR(ai * b[i][j], aj * b[j][i], 1e-5f) << i << "," << j;
      const float ei = s(i).emissivity * s(i).area;
      const float ej = s(j).emissivity * s(j).area;
      EXPECT_NEAR(ei * phi[i][j], ej * phi[j][i], 1e-5f) << i << "," << j;
    }
    EXPECT_NEAR(solarSum, 1.0f, 1e-5f) << "row " << i;
    EXPECT_NEAR(longWaveSum, 1.0f, 1e-5f) << "row " << i;
  }
}

// The single-precision tables must match the double-precision solve within 2e-6 per entry.
TEST_F(RadiantExchangeTest, AgreesWithDoublePrecisionSolution) {
  AddClosedOpaqueRoom();
  ASSERT_EQ(Run().solarFailure, 0);
  std::vector<double> rho, alpha, dark, eps;
  for (int k = 1; k <= n(); ++k) {
    rho.push_back(s(k).solarReflectance);
    alpha.push_back(s(k).solarAbsorptance);
    // One minus emissivity is the long-wave reflectance of a grey surface.
    dark.push_back(1.0 - s(k).emissivity);
    eps.push_back(s(k).emissivity);
  }
  const auto b = ReferenceTable(n(), radiation->ElementViewFactor, rho, alpha);
  const auto phi = ReferenceTable(n(), radiation->ElementViewFactor, dark, eps);
  for (int i = 1; i <= n(); ++i) {
    for (int j = 1; j <= n(); ++j) {
      EXPECT_NEAR(radiation->SolarAbsorptionFactor[i][j], b[i - 1][j - 1],
                  2e-6);
      EXPECT_NEAR(radiation->ReciprocalViewFunction[i][j], phi[i - 1][j - 1],
                  2e-6);
    }
  }
}

TEST_F(RadiantExchangeTest, TransmittingSurfacesLetRadiationOut) {
  Add(1, 6.0f, 0.7f, 0.3f, 0.9f);
  // Transmittance 1 - 0.1 - 0.08 = 0.82.
  const int window = Add(1, 1.5f, 0.1f, 0.08f, 0.84f);  // glazing, tau 0.82
  Add(2, FaceArea(2), 0.7f, 0.3f, 0.9f);
  // Black for both tables; its transmittance, 0 from `Add`, is set to 1 below.
  const int opening = Add(3, 2.0f, 1, 0, 1);  // no construction, tau 1
  Add(3, FaceArea(3) - 2.0f, 0.6f, 0.4f, 0.9f);
  Add(4, FaceArea(4), 0.7f, 0.3f, 0.9f);
  Add(5, FaceArea(5), 0.5f, 0.5f, 0.85f);
  Add(6, FaceArea(6), 0.3f, 0.7f, 0.9f);
  room->surfaces[opening].solarTransmittance = 1;
  ASSERT_EQ(Run().solarFailure, 0);

  // Whatever the room does not keep leaves through the window or the
  // opening. The opening takes in all that reaches it, as a black surface;
  // of what reaches the window, B(i, window) / a(window), the share t passes.
  const ElementViewFactorTable& b = radiation->SolarAbsorptionFactor;
  // B(i, window) / a(window) is what reaches the window; 0.82 / 0.1 = 8.2 turns the absorbed
  // fraction into the fraction transmitted.
  const float windowPasses =
      s(window).solarTransmittance / s(window).solarAbsorptance;
  for (int i = 1; i <= n(); ++i) {
    float kept = 0;
    for (int j = 1; j <= n(); ++j) {
      if (j != opening) kept += b[i][j];
    }
    const float leaves = b[i][opening] + b[i][window] * windowPasses;
    // At least 5 % of every row must leave, so the leaks are not negligible.
    EXPECT_LT(kept, 0.95f) << "row " << i;
    EXPECT_NEAR(kept + leaves, 1.0f, 1e-5f) << "row " << i;
  }
  // Entry 5, the remainder of face 3, must send part of its radiation into the window.
  EXPECT_GT(b[5][window], 0.0f);
}

TEST_F(RadiantExchangeTest, SingleElementRoomGetsZeroTables) {
  // Values of an earlier room must not survive.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      radiation->SolarAbsorptionFactor[i][j] =
          radiation->ReciprocalViewFunction[i][j] = 0.25f;
  // Fewer than two entries: both inversions are reported failed, per the exchange's contract.
  Add(5, FaceArea(5), 0.7f, 0.3f, 0.9f);
  const RadiantExchangeResult r = Run();
  EXPECT_EQ(r.solarFailure, 1);
  EXPECT_EQ(r.longWaveFailure, 1);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(radiation->SolarAbsorptionFactor[i][j], 0.0f);
      EXPECT_EQ(radiation->ReciprocalViewFunction[i][j], 0.0f);
    }
  }
  std::ostringstream console;
  WriteRadiantExchangeFailures(console, r);
  // Exact console text: short-wave message first, each line led by a space.
  EXPECT_EQ(console.str(),
            " no inverse matrix\n"
            " no inverse matrix of reciprocal view function\n");
}

// No entries at all: both inversions fail as for one entry.
TEST_F(RadiantExchangeTest, EmptyRoomReportsBothFailures) {
  const RadiantExchangeResult r = Run();
  EXPECT_EQ(r.solarFailure, 1);
  EXPECT_EQ(r.longWaveFailure, 1);
}

TEST_F(RadiantExchangeTest, EachTableFailsOnItsOwn) {
  // Two entries that see each other by half; a reflectance of 2 (bad data)
  // makes the short-wave matrix exactly singular, the long-wave one is fine.
  Add(5, 1, -1.0f, 2.0f, 0.9f);
  Add(6, 1, -1.0f, 2.0f, 0.9f);
  // View factors are set by hand, so `Run` is not used here.
  radiation->ElementViewFactor = ElementViewFactorTable{};
  radiation->ElementViewFactor[1][2] = radiation->ElementViewFactor[2][1] = 0.5f;
  // A leftover value that the failed short-wave table must overwrite with 0.
  radiation->SolarAbsorptionFactor[1][2] = 0.25f;
  const RadiantExchangeResult r =
      RadiantExchange(*room, *radiation, *work);
  EXPECT_EQ(r.solarFailure, 1);
  EXPECT_EQ(r.longWaveFailure, 0);
  EXPECT_EQ(radiation->SolarAbsorptionFactor[1][2], 0.0f);
  // The long-wave table is built despite the short-wave failure.
  EXPECT_GT(radiation->ReciprocalViewFunction[1][2], 0.0f);

  std::ostringstream console;
  WriteRadiantExchangeFailures(console, r);
  // Only the failed short-wave inversion writes a line.
  EXPECT_EQ(console.str(), " no inverse matrix\n");
}

}  // namespace
}  // namespace hamsim
