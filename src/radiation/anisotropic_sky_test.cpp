#include "radiation/anisotropic_sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/units.h"
#include "model/building_model.h"
#include "radiation/exterior_irradiance.h"
#include "radiation/test_sun.h"
#include "radiation/view_factors.h"

namespace hamsim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegD = kPi / 180.0;

// The published coefficient table as distributed in text form, read
// independently of the program's own copy.
std::vector<PerezCoefficients> ReadPublishedTable() {
  const std::string path = HAMSIM_SOURCE_DIR "/../shared/data/perez-1990.csv";
  std::ifstream in(path);
  std::vector<PerezCoefficients> rows;
  if (!in) {
    ADD_FAILURE() << "coefficient table missing: " << path;
    return rows;
  }
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {  // the column names
      header = false;
      continue;
    }
    std::stringstream s(line);
    std::string field;
    double v[8];
    for (double& x : v) {
      std::getline(s, field, ',');
      x = field == "inf" ? std::numeric_limits<double>::infinity() : std::stod(field);
    }
    rows.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
  }
  return rows;
}

TEST(PerezTableTest, MatchesThePublishedCoefficients) {
  const std::vector<PerezCoefficients> rows = ReadPublishedTable();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kPerezBinCount));
  for (int i = 0; i < kPerezBinCount; ++i) {
    const PerezCoefficients& p = PerezBin(i);
    const PerezCoefficients& r = rows[i];
    EXPECT_EQ(p.epsLow, r.epsLow) << i;
    if (std::isinf(r.epsHigh)) {
      EXPECT_TRUE(std::isinf(p.epsHigh)) << i;
    } else {
      EXPECT_EQ(p.epsHigh, r.epsHigh) << i;
    }
    EXPECT_EQ(p.f11, r.f11) << i;
    EXPECT_EQ(p.f12, r.f12) << i;
    EXPECT_EQ(p.f13, r.f13) << i;
    EXPECT_EQ(p.f21, r.f21) << i;
    EXPECT_EQ(p.f22, r.f22) << i;
    EXPECT_EQ(p.f23, r.f23) << i;
    // Each bin starts where the one before ends; the bin of a clearness
    // inside it, and of its lower bound, is its own.
    if (i > 0) {
      EXPECT_EQ(p.epsLow, PerezBin(i - 1).epsHigh) << i;
    }
    EXPECT_EQ(PerezClearnessBin(p.epsLow), i);
    const double inside = std::isinf(p.epsHigh) ? 2 * p.epsLow
                                                : (p.epsLow + p.epsHigh) / 2;
    EXPECT_EQ(PerezClearnessBin(inside), i);
  }
  EXPECT_EQ(PerezClearnessBin(0.99), 0);  // rounding below a clearness of 1
  EXPECT_EQ(PerezClearnessBin(1e9), kPerezBinCount - 1);
}

TEST(PerezAirMassTest, PlaneParallelHighSunAndAFiniteHorizon) {
  EXPECT_NEAR(RelativeAirMass(0.0), 1.0, 1e-3);
  // Well above the horizon the atmosphere is as good as flat: 1 / cos Z
  // within half a per cent.
  for (double zDeg : {20.0, 40.0, 60.0}) {
    EXPECT_NEAR(RelativeAirMass(zDeg * kDegD), 1.0 / std::cos(zDeg * kDegD),
                0.005 / std::cos(zDeg * kDegD))
        << zDeg;
  }
  // Published values of the curved, refracting atmosphere: about 5.6 at
  // 80 degrees and about 38 at the horizon, growing all the way.
  EXPECT_NEAR(RelativeAirMass(80 * kDegD), 5.60, 0.03);
  EXPECT_NEAR(RelativeAirMass(90 * kDegD), 38.0, 0.5);
  double last = 0;
  for (double zDeg = 0; zDeg <= 90; zDeg += 0.5) {
    const double m = RelativeAirMass(zDeg * kDegD);
    EXPECT_GT(m, last) << zDeg;
    last = m;
  }
}

// Skies given by their clearness, brightness and solar zenith angle; the
// irradiances that make them are worked back from those, and the
// coefficients are worked forward from the published row of the bin.
struct SkyCase {
  double eps, delta, zenithDeg;
  int bin;  // 0-based row of the published table
};

TEST(PerezCoefficientsTest, FollowThePublishedRowOfTheSkysClearness) {
  const std::vector<PerezCoefficients> rows = ReadPublishedTable();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kPerezBinCount));
  const SkyCase cases[] = {
      {1.02, 0.10, 50, 0},  // overcast
      {1.15, 0.25, 35, 1},  {1.40, 0.30, 60, 2}, {1.70, 0.20, 45, 3},
      {2.30, 0.18, 30, 4},  {3.50, 0.15, 30, 5}, {5.00, 0.12, 70, 6},
      {8.00, 0.08, 20, 7},  // very clear
      {10.0, 0.05, 84, 7},  // clear, sun near the horizon
  };
  const double I0 = 1367.0;
  const double k = 1.041;
  for (const SkyCase& c : cases) {
    const double Z = c.zenithDeg * kDegD;
    const double Dh = c.delta * I0 / RelativeAirMass(Z);
    const double In = Dh * (c.eps - 1.0) * (1.0 + k * Z * Z * Z);
    ASSERT_NEAR(PerezClearness(Dh, In, Z), c.eps, 1e-9 * c.eps);
    const PerezCoefficients& r = rows[c.bin];
    const double F1 = std::max(0.0, r.f11 + r.f12 * c.delta + r.f13 * Z);
    const double F2 = r.f21 + r.f22 * c.delta + r.f23 * Z;
    const PerezBrightening got = PerezCoefficientsFor(Dh, In, Z, I0);
    EXPECT_EQ(got.bin, c.bin) << c.eps;
    EXPECT_NEAR(got.F1, F1, 1e-9) << c.eps;
    EXPECT_NEAR(got.F2, F2, 1e-9) << c.eps;
    // A south wall with the sun due south, and a roof tilted 30 degrees
    // toward the sun.
    for (double tiltDeg : {90.0, 30.0}) {
      const double beta = tiltDeg * kDegD;
      const double cosInc = std::cos(Z - beta);
      const double b = std::max(std::cos(85 * kDegD), std::cos(Z));
      const double expected =
          Dh * ((1 - F1) * (1 + std::cos(beta)) / 2 + F1 * cosInc / b +
                F2 * std::sin(beta));
      EXPECT_NEAR(PerezTiltedSkyDiffuse(Dh, got, beta, cosInc, std::cos(Z)),
                  expected, 1e-9 * Dh)
          << c.eps << " " << tiltDeg;
    }
  }
}

TEST(PerezCoefficientsTest, AWorkedClearSkyOnASouthWall) {
  // Bin 2.8-4.5, Delta = 0.15, Z = 30 deg = 0.5236 rad:
  //   F1 = 1.132 - 1.237 * 0.15 - 0.412 * 0.5236 = 0.73073
  //   F2 = 0.288 - 0.823 * 0.15 + 0.056 * 0.5236 = 0.19387
  // On a south wall with the sun due south at 60 degrees (cos i = 0.5,
  // b = cos 30 deg = 0.86603):
  //   (1 - 0.73073) / 2 + 0.73073 * 0.5 / 0.86603 + 0.19387 = 0.75039 Dh,
  // half as much again as the isotropic 0.5 Dh.
  const double Z = 30 * kDegD;
  const double Dh = 0.15 * 1367.0 / RelativeAirMass(Z);
  const double In = Dh * 2.5 * (1 + 1.041 * Z * Z * Z);  // eps = 3.5
  const PerezBrightening c = PerezCoefficientsFor(Dh, In, Z, 1367.0);
  EXPECT_NEAR(c.F1, 0.73073, 5e-5);
  EXPECT_NEAR(c.F2, 0.19387, 5e-5);
  EXPECT_NEAR(PerezTiltedSkyDiffuse(Dh, c, kPi / 2, 0.5, std::cos(Z)) / Dh,
              0.75039, 5e-5);
}

// ---- The sky on exterior elements ---------------------------------------------

BuildingElement Element(float tiltDeg, float azimuthDeg) {
  BuildingElement e;
  e.tilt = tiltDeg * kRadiansPerDegree;
  e.azimuth = azimuthDeg * kRadiansPerDegree;
  SetSkyAndGroundViewFactors(e);
  return e;
}

float Isotropic(const BuildingElement& e, const SkyRadiation& sky) {
  return sky.diffuseHorizontal * e.skyViewFactor;
}

float Anisotropic(const BuildingElement& e, const SunPosition& sun,
                  SkyRadiation sky) {
  sky.skyModel = 1;
  return SkyDiffuse(e, sun, CosIncidence(sun, e.tilt, e.azimuth), sky);
}

struct SunAndSky {
  float altitudeDeg, azimuthDeg, directNormal, diffuseHorizontal;
};

const SunAndSky kSkies[] = {
    {60, 0, 850, 90},    {30, -50, 500, 150}, {10, 80, 200, 120},
    {45, 20, 0, 250},    {6, 120, 50, 40},    {75, 170, 900, 60},
};

TEST(AnisotropicSkyTest, AHorizontalSurfaceGetsTheDiffuseHorizontal) {
  // The whole sky in view, no horizon band (sin 0 = 0) and the circumsolar
  // disc seen at the zenith angle (a / b = 1 while the sun stands at least
  // 5 degrees high).
  const BuildingElement roof = Element(0, 30);
  for (const SunAndSky& s : kSkies) {
    const SkyRadiation sky{s.directNormal, s.diffuseHorizontal, 0.8f};
    EXPECT_NEAR(Anisotropic(roof, TestSun(s.altitudeDeg, s.azimuthDeg), sky),
                s.diffuseHorizontal, 1e-4f * s.diffuseHorizontal)
        << s.altitudeDeg;
  }
}

TEST(AnisotropicSkyTest, AnOvercastSkyIsNearlyIsotropic) {
  // No beam: the clearness is 1 and the sky falls into the first bin, whose
  // circumsolar and horizon coefficients are small.
  for (float tilt : {30.0f, 60.0f, 90.0f, 120.0f}) {
    for (float azimuth : {-90.0f, 0.0f, 90.0f, 180.0f}) {
      const BuildingElement e = Element(tilt, azimuth);
      for (float altitude : {15.0f, 35.0f, 60.0f}) {
        const SkyRadiation sky{0.0f, 80.0f, 0.8f};
        const SunPosition sun = TestSun(altitude, 10);
        EXPECT_NEAR(Anisotropic(e, sun, sky), Isotropic(e, sky), 0.1f * 80.0f)
            << tilt << " " << azimuth << " " << altitude;
      }
    }
  }
}

TEST(AnisotropicSkyTest, AClearSkyBrightensTheSideFacingTheSun) {
  // A clear sky, the sun due south at 50 degrees: the circumsolar disc lies
  // in front of a south wall and behind a north wall.
  const SkyRadiation sky{800.0f, 100.0f, 0.8f};
  const SunPosition sun = TestSun(50, 0);
  const BuildingElement south = Element(90, 0);
  const BuildingElement north = Element(90, 180);
  EXPECT_GT(Anisotropic(south, sun, sky), 1.5f * Isotropic(south, sky));
  EXPECT_LT(Anisotropic(north, sun, sky), Isotropic(north, sky));
  EXPECT_GT(Anisotropic(south, sun, sky), Anisotropic(north, sun, sky) + 30.0f);
}

TEST(AnisotropicSkyTest, FallsBackToIsotropicWithoutSunOrDiffuse) {
  const BuildingElement wall = Element(90, 0);
  const SkyRadiation night{0.0f, 20.0f, 0.8f};
  EXPECT_EQ(Anisotropic(wall, TestSun(-5, 0), night), Isotropic(wall, night));
  const SkyRadiation noDiffuse{700.0f, 0.0f, 0.8f};
  EXPECT_EQ(Anisotropic(wall, TestSun(40, 0), noDiffuse), 0.0f);
  // Model 0 is the isotropic sky whatever the sun.
  const SkyRadiation clear{800.0f, 100.0f, 0.8f};
  EXPECT_EQ(SkyDiffuse(wall, TestSun(50, 0), 0.64f, clear),
            Isotropic(wall, clear));
}

TEST(AnisotropicSkyTest, ADeviceTakesItsShareOfTheSkySeen) {
  // A device that hides a fifth of the wall's half sky leaves it 0.4 of the
  // vault: the anisotropic sky diffuse drops in the same proportion.
  const SkyRadiation sky{800.0f, 100.0f, 0.8f};
  const SunPosition sun = TestSun(50, 20);
  const BuildingElement open = Element(90, 0);
  BuildingElement shaded = open;
  shaded.skyViewFactor = 0.4f;
  EXPECT_NEAR(Anisotropic(shaded, sun, sky), 0.8f * Anisotropic(open, sun, sky),
              1e-3f);
  shaded.skyViewFactor = 0.0f;
  EXPECT_EQ(Anisotropic(shaded, sun, sky), 0.0f);
}

TEST(AnisotropicSkyTest, OnlyTheSkyPartChangesOnAnElement) {
  // Entry 1 of room 1: a wall facing south-west. Its ground-reflected part
  // and its direct beam are those of the isotropic sky.
  auto model = std::make_unique<BuildingModel>();
  Room& room = model->rooms[1];
  room.elementCount = 1;
  room.surfaces[1].classification = kExteriorElement;
  room.surfaces[1].elementNumber = 1;
  room.surfaces[1].face = 1;
  BuildingElement& e = model->elements[kExteriorElement][1];
  e = Element(90, 45);
  const SunPosition sun = TestSun(40, 30);
  SkyRadiation sky{600.0f, 100.0f, 0.8f};
  EntrySolar iso, aniso;
  ExteriorIrradiance(*model, 1, 1, sun, sky, iso);
  sky.skyModel = 1;
  ExteriorIrradiance(*model, 1, 1, sun, sky, aniso);
  EXPECT_EQ(aniso.directSunlit, iso.directSunlit);
  EXPECT_NEAR(aniso.diffuse - SkyDiffuse(e, sun, aniso.cosIncidence, sky),
              iso.diffuse - 100.0f * e.skyViewFactor, 1e-3f);
  EXPECT_GT(aniso.diffuse, iso.diffuse + 10.0f);
  EXPECT_EQ(aniso.total, aniso.diffuse + aniso.directSunlit);
}

}  // namespace
}  // namespace hamsim
