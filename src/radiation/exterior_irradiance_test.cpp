#include "radiation/exterior_irradiance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "common/units.h"
#include "radiation/test_sun.h"
#include "radiation/device_shadow.h"
#include "radiation/view_factors.h"

namespace hamsim {
namespace {

const float kDeg = kRadiansPerDegree;
const float kVertical = 90.0f * kDeg;

SunPosition Sun(float altitudeDeg, float azimuthDeg) {
  return TestSun(altitudeDeg, azimuthDeg);
}

// A south wall on face 1 (y = 0) from x0 to x1 and z0 to z1, under a device
// whose underside is at `deviceZ`, projecting `depth`, from dx0 to dx1.
DeviceShadowGeometry SouthWallLayout(float x0, float x1, float z0, float z1,
                                     float dx0, float dx1, float deviceZ,
                                     float depth) {
  BuildingElement e;
  e.corner[1] = {x0, 0, z0};
  e.corner[2] = {x1, 0, z1};
  e.tilt = kVertical;
  const ShadingDevice device{dx0, 0, deviceZ, dx1, 0, depth};
  DeviceShadowGeometry g;
  EXPECT_EQ(DeviceShadowLayout(e, device, 1, &g), DeviceGeometryError::kNone);
  return g;
}

// ---- Shading by a device ------------------------------------------------------

TEST(SunlitFractionTest, FortyFiveDegreeSunUnderAHalfMetreOverhang) {
  // A window 1 m high right under a 0.5 m deep device much wider than it,
  // the sun in the window's normal plane at 45 degrees: the shadow line lies
  // 0.5 m below the device.
  const DeviceShadowGeometry g = SouthWallLayout(2, 3, 1, 2, 0, 5, 2, 0.5f);
  EXPECT_NEAR(SunlitFraction(g, Sun(45, 0), kVertical, 0.0f), 0.5f, 1e-5f);
  EXPECT_NEAR(EffectiveShadowHeight(g, Sun(45, 0), kVertical, 0.0f), 1.5f, 1e-5f);
  // A device 0.25 m deep shades a quarter; one 1 m deep shades it all.
  const DeviceShadowGeometry shallow = SouthWallLayout(2, 3, 1, 2, 0, 5, 2, 0.25f);
  EXPECT_NEAR(SunlitFraction(shallow, Sun(45, 0), kVertical, 0.0f), 0.75f, 1e-5f);
  const DeviceShadowGeometry deep = SouthWallLayout(2, 3, 1, 2, 0, 5, 2, 1.0f);
  EXPECT_NEAR(SunlitFraction(deep, Sun(45, 0), kVertical, 0.0f), 0.0f, 1e-5f);
}

TEST(SunlitFractionTest, NoShadowWithoutDepthOrWithTheSunBehind) {
  // The device's underside lies 0.4 m below the top of this (hand-made)
  // layout: the part above it counts as shaded, the rest as sunlit.
  DeviceShadowGeometry g;
  g.u1 = 1;
  g.u2 = 2;
  g.zlo = 1;
  g.zhi = 2;
  g.deviceHeight = 1.6f;
  g.ztop = 1.6f;
  g.deviceEnd = 4;
  g.deviceDepth = 0;
  EXPECT_NEAR(SunlitFraction(g, Sun(45, 0), kVertical, 0.0f), 0.6f, 1e-6f);
  g.deviceDepth = 0.5f;
  EXPECT_NEAR(SunlitFraction(g, Sun(45, 180), kVertical, 0.0f), 0.6f, 1e-6f);
  EXPECT_NEAR(SunlitFraction(g, Sun(-5, 0), kVertical, 0.0f), 0.6f, 1e-6f);
  // Without a layout the element is wholly sunlit.
  EXPECT_EQ(SunlitFraction(DeviceShadowGeometry{}, Sun(45, 0), kVertical, 0.0f), 1.0f);
}

TEST(SunlitFractionTest, SidewaysSunLeavesOnlyTheShadowOfTheDeviceEnd) {
  // Window 0..0.5 m from the device's west end, 1 m high right below it;
  // low sun from the west. As the sun swings round, the overhang's shadow
  // slides east off the window and f grows; near grazing only the triangle
  // above the shadow of the device's west end, y > H' - u tan(h)/sin(psi),
  // stays shaded.
  const DeviceShadowGeometry g = SouthWallLayout(0, 0.5f, 1, 2, 0, 5, 2, 0.5f);
  const float altitude = 15.0f;
  float last = 0.0f;
  for (float psi : {0.0f, 20.0f, 40.0f, 60.0f, 80.0f, 89.0f}) {
    const float f = SunlitFraction(g, Sun(altitude, psi), kVertical, 0.0f);
    EXPECT_GT(f, last) << psi;
    last = f;
  }
  const float t = std::tan(altitude * kDeg) / std::sin(89.0f * kDeg);
  EXPECT_NEAR(last, 1.0f - t * 0.5f * 0.5f / (2.0f * 0.5f), 1e-4f);
  // The same sun from the east: the shadow slides the other way, over the
  // whole window, which keeps sunlit only below the shadow line.
  const float v = 0.5f * std::tan(altitude * kDeg) / std::cos(80.0f * kDeg);
  EXPECT_NEAR(SunlitFraction(g, Sun(altitude, -80), kVertical, 0.0f), 1.0f - v, 1e-4f);
}

// The shadow region described in words: above the shadow line and on the
// far side of the edge cast by one device end.
bool InShadow(const DeviceShadowGeometry& g, const OverhangShadow& s, float u,
              float y) {
  if (y < s.shadowLine) return false;
  const float run = (g.deviceHeight - y) * s.lateralShift / s.depth;
  return s.towardLargerU ? u >= run : u <= g.deviceEnd - run;
}

TEST(SunlitAreaTest, ClosedFormAgreesWithSamplingTheRectangle) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int n = 400;  // samples per side
  for (int trial = 0; trial < 400; ++trial) {
    DeviceShadowGeometry g;
    g.deviceEnd = 1.0f + 3.0f * unit(random);
    g.u1 = -0.5f + (g.deviceEnd + 0.5f) * unit(random);
    g.u2 = g.u1 + 0.1f + 2.0f * unit(random);  // may reach past the end
    g.zlo = 2.0f * unit(random);
    g.zhi = g.zlo + 0.2f + 2.0f * unit(random);
    g.deviceHeight = g.zhi + 0.5f * unit(random);
    g.ztop = g.zhi;
    OverhangShadow s;
    s.depth = 0.05f + 3.0f * unit(random);
    s.shadowLine = g.deviceHeight - s.depth;
    s.lateralShift = trial % 10 == 0 ? 0.0f : 3.0f * unit(random);
    s.towardLargerU = trial % 2 == 0;
    double lit = 0;
    const double du = (g.u2 - g.u1) / n, dy = (g.ztop - g.zlo) / n;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < n; ++k) {
        const float u = static_cast<float>(g.u1 + (i + 0.5) * du);
        const float y = static_cast<float>(g.zlo + (k + 0.5) * dy);
        if (!InShadow(g, s, u, y)) lit += du * dy;
      }
    }
    const double area = (g.u2 - g.u1) * (g.ztop - g.zlo);
    ASSERT_NEAR(SunlitArea(g, s), lit, 0.01 * area + 1e-4)
        << "trial " << trial << " shift " << s.lateralShift << " depth " << s.depth
        << " u " << g.u1 << " " << g.u2 << " z " << g.zlo << " " << g.ztop
        << " H' " << g.deviceHeight << " W " << g.deviceEnd << " larger "
        << s.towardLargerU;
  }
}

TEST(SunlitFractionTest, VerticalElementsAgreeWithTracingRaysToTheDevice) {
  // Rays from points of a south wall toward the sun; a point is shaded when
  // its ray meets the device plate (underside at H', depth c', 0..W).
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int n = 200;
  for (int trial = 0; trial < 300; ++trial) {
    const float W = 1.0f + 3.0f * unit(random);
    const float x0 = W * 0.8f * unit(random);
    const float x1 = x0 + 0.1f + (W - x0 - 0.1f) * unit(random);
    const float z0 = 2.0f * unit(random);
    const float z1 = z0 + 0.2f + 2.0f * unit(random);
    const float H = z1 + 0.5f * unit(random);
    const float depth = 0.1f + 1.5f * unit(random);
    const DeviceShadowGeometry g = SouthWallLayout(x0, x1, z0, z1, 0, W, H, depth);
    const SunPosition sun = Sun(3.0f + 82.0f * unit(random), -85.0f + 170.0f * unit(random));
    const float psi = sun.azimuth;
    double lit = 0;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < n; ++k) {
        const double u = g.u1 + (i + 0.5) * (g.u2 - g.u1) / n;
        const double y = g.zlo + (k + 0.5) * (g.zhi - g.zlo) / n;
        const double s = (H - y) / std::sin(sun.altitude);
        const double out = s * std::cos(sun.altitude) * std::cos(psi);
        const double along = u - s * std::cos(sun.altitude) * std::sin(psi);
        const bool shaded = out <= depth && along >= 0 && along <= W;
        if (!shaded) lit += 1;
      }
    }
    ASSERT_NEAR(SunlitFraction(g, sun, kVertical, 0.0f), lit / (n * n), 0.01)
        << "trial " << trial;
  }
}

// ---- Irradiance of exterior elements ------------------------------------------

struct ExteriorIrradianceTest : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  SkyRadiation sky{600.0f, 100.0f, 0.8f};

  // Entry `position` of room 1 for element `number` of `classification`.
  BuildingElement& Entry(int position, int classification, int number,
                         float tiltDeg, float azimuthDeg) {
    Room& room = model->rooms[1];
    room.elementCount = std::max(room.elementCount, position);
    RoomSurface& s = room.surfaces[position];
    s.classification = classification;
    s.elementNumber = number;
    s.face = 1;
    BuildingElement& e = model->elements[classification][number];
    e.tilt = tiltDeg * kDeg;
    e.azimuth = azimuthDeg * kDeg;
    SetSkyAndGroundViewFactors(e);
    return e;
  }
  EntrySolar Evaluate(int position, const SunPosition& sun) {
    EntrySolar out;
    ExteriorIrradiance(*model, 1, position, sun, sky, out);
    return out;
  }
};

TEST_F(ExteriorIrradianceTest, DirectSkyAndGroundOnAVerticalWall) {
  Entry(1, kExteriorElement, 1, 90, 0);
  const SunPosition sun = Sun(40, 30);
  const EntrySolar out = Evaluate(1, sun);
  const float cosTheta = std::cos(40 * kDeg) * std::cos(30 * kDeg);
  EXPECT_NEAR(out.cosIncidence, cosTheta, 1e-6f);
  EXPECT_EQ(out.sunlitFraction, 1.0f);
  EXPECT_NEAR(out.directSunlit, 600.0f * cosTheta, 1e-3f);
  // Half the sky, half the ground, which reflects 20 % of what falls on it.
  const float ground = 100.0f + 600.0f * std::sin(40 * kDeg);
  EXPECT_NEAR(out.diffuse, 100.0f * 0.5f + 0.2f * 0.5f * ground, 1e-3f);
  EXPECT_NEAR(out.total, out.diffuse + out.directSunlit, 1e-3f);
}

TEST_F(ExteriorIrradianceTest, SunBelowTheHorizonLeavesTheSkyAndGround) {
  Entry(1, kExteriorElement, 1, 90, 0);
  Entry(2, kOrientedExteriorElement, 1, 30, 0);
  for (int position : {1, 2}) {
    const EntrySolar out = Evaluate(position, Sun(-3, 100));
    const BuildingElement& e =
        model->elements[model->rooms[1].surfaces[position].classification][1];
    EXPECT_EQ(out.directSunlit, 0.0f);
    EXPECT_NEAR(out.diffuse,
                100.0f * (e.skyViewFactor + 0.2f * e.groundViewFactor), 1e-4f);
    EXPECT_EQ(out.total, out.diffuse);
  }
}

TEST_F(ExteriorIrradianceTest, DevicesShadeWallsAndWindowsButNotOrientedElements) {
  Entry(1, kWindow, 1, 90, 0);
  Entry(2, kOrientedExteriorElement, 1, 90, 0);
  const DeviceShadowGeometry g = SouthWallLayout(2, 3, 1, 2, 0, 5, 2, 0.5f);
  model->rooms[1].surfaces[1].deviceShadow = g;
  model->rooms[1].surfaces[2].deviceShadow = g;  // never used for class 4
  const SunPosition sun = Sun(45, 0);
  const EntrySolar window = Evaluate(1, sun);
  EXPECT_NEAR(window.sunlitFraction, 0.5f, 1e-5f);
  EXPECT_NEAR(window.directSunlit, 0.5f * 600.0f * std::cos(45 * kDeg), 1e-3f);
  const EntrySolar oriented = Evaluate(2, sun);
  EXPECT_EQ(oriented.sunlitFraction, 1.0f);
  EXPECT_NEAR(oriented.directSunlit, 600.0f * std::cos(45 * kDeg), 1e-3f);
}

}  // namespace
}  // namespace hamsim
