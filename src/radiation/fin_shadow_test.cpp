#include "radiation/fin_shadow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"
#include "radiation/exterior_irradiance.h"
#include "radiation/test_sun.h"
#include "radiation/view_factors.h"

namespace hamsim {
namespace {

// A 3 m x 2 m window (sill 0.2 m, head 2.2 m) on a south wall (face 1,
// plane y = 0) or a west wall (face 2, plane x = 0), with an overhang 1 m
// deep at 2.7 m over its width and fins beside it.
struct Scene {
  int face;
  float overhangDepth;  // 0: none
  float leftDistance, leftBottom, leftTop;
  float rightDistance, rightBottom, rightTop;
  float finDepth;
};

struct World {
  double x, y, z;
};

BuildingModel SceneModel(const Scene& s, BuildingElement* e) {
  BuildingModel model;
  *e = BuildingElement{};
  if (s.face == 1) {
    e->corner[1] = Point3{0.0f, 0.0f, 0.2f};
    e->corner[2] = Point3{3.0f, 0.0f, 2.2f};
  } else {
    e->corner[1] = Point3{0.0f, 1.5f, 0.2f};
    e->corner[2] = Point3{0.0f, 4.5f, 2.2f};
  }
  if (s.overhangDepth > 0.0f) {
    model.shadingDevices.resize(1);
    ShadingDevice& d = model.shadingDevices[1];
    d.x1 = e->corner[1].x, d.y1 = e->corner[1].y;
    d.x2 = e->corner[2].x, d.y2 = e->corner[2].y;
    d.z1 = 2.7f;
    d.z2 = s.overhangDepth;
    e->shadingDevice = 1;
  }
  model.fins.resize(2);
  model.fins[1] = SideFin{kLeftFin, s.finDepth, s.leftDistance, s.leftBottom,
                          s.leftTop};
  model.fins[2] = SideFin{kRightFin, s.finDepth, s.rightDistance,
                          s.rightBottom, s.rightTop};
  e->fins = {1, 2};
  return model;
}

// Sunlit share of the window by sampling: a point of the window is sunlit
// when the ray from it toward the sun passes neither the overhang nor a
// fin, each a rectangle standing out from the wall in the world.
double SampledSunlit(const Scene& s, double altitude, double azimuth) {
  // Outward normal and the right hand of someone outside facing the wall.
  const World n = s.face == 1 ? World{0, -1, 0} : World{-1, 0, 0};
  const World right{-n.y, n.x, 0};
  const World sun{-std::cos(altitude) * std::sin(azimuth),
                  -std::cos(altitude) * std::cos(azimuth), std::sin(altitude)};
  const double sr = sun.x * right.x + sun.y * right.y;
  const double sn = sun.x * n.x + sun.y * n.y;
  const double sz = sun.z;
  // The window's lateral range along `right`.
  const double a = s.face == 1 ? 0.0 : -4.5, b = s.face == 1 ? 3.0 : -1.5;
  const double leftFin = a - s.leftDistance, rightFin = b + s.rightDistance;
  const int N = 600;
  int lit = 0;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      const double r = a + (b - a) * (i + 0.5) / N;
      const double z = 0.2 + 2.0 * (j + 0.5) / N;
      if (sn <= 0.0) continue;
      bool shaded = false;
      if (s.overhangDepth > 0.0f && sz > 0.0) {
        const double t = (2.7 - z) / sz;
        const double rr = r + t * sr, nn = t * sn;
        shaded = shaded || (rr >= a && rr <= b && nn <= s.overhangDepth);
      }
      for (const double fin : {leftFin, rightFin}) {
        if (sr == 0.0) continue;
        const double t = (fin - r) / sr;
        if (t <= 0.0) continue;
        const double zz = z + t * sz, nn = t * sn;
        const bool left = fin == leftFin;
        const double bottom = left ? s.leftBottom : s.rightBottom;
        const double top = left ? s.leftTop : s.rightTop;
        shaded = shaded || (zz >= bottom && zz <= top && nn <= s.finDepth);
      }
      lit += !shaded;
    }
  }
  return static_cast<double>(lit) / (N * N);
}

// Against sampling at suns in front, to either side, high and low: the
// fins' shadows alone, with the overhang's (meeting at the window's upper
// corners), fins standing off the window's edges and fins shorter than it.
TEST(FinShadow, SunlitFractionMatchesRaysCastFromTheWindow) {
  const Scene scenes[] = {
      {1, 1.0f, 0.0f, 0.0f, 2.7f, 0.0f, 0.0f, 2.7f, 1.0f},  // 630-like
      {2, 1.0f, 0.0f, 0.0f, 2.7f, 0.0f, 0.0f, 2.7f, 1.0f},
      {1, 0.0f, 0.0f, 0.0f, 2.7f, 0.0f, 0.0f, 2.7f, 1.0f},  // fins only
      {2, 0.5f, 0.3f, 1.0f, 2.0f, 0.6f, 0.5f, 3.0f, 0.8f},  // off, short
  };
  const float suns[][2] = {  // altitude, azimuth from the normal (deg)
      {30, 0},   {45, 30},  {20, -60}, {60, 45}, {10, 80},
      {35, -20}, {50, 10},  {15, -85}, {70, -70}, {25, 50}};
  for (const Scene& s : scenes) {
    BuildingElement e;
    const BuildingModel model = SceneModel(s, &e);
    const float normal = s.face == 1 ? 0.0f : 90.0f;
    const FinShadowLayout layout = LayoutFins(model, e, s.face);
    for (const auto& sun : suns) {
      const float azimuth = normal + sun[1];
      const double sampled =
          SampledSunlit(s, sun[0] * kRadiansPerDegree, azimuth * kRadiansPerDegree);
      const float f = SunlitFractionWithFins(
          layout, TestSun(sun[0], azimuth), normal * kRadiansPerDegree);
      EXPECT_NEAR(f, sampled, 0.004)
          << "face " << s.face << " overhang " << s.overhangDepth << " sun "
          << sun[0] << " " << sun[1];
    }
  }
}

// With the fins left off the layout the general polygon path gives what
// the overhang's own closed form gives.
TEST(FinShadow, WithoutFinsTheOverhangAloneIsTheClosedForm) {
  Scene s{1, 1.0f, 0, 0, 2.7f, 0, 0, 2.7f, 1.0f};
  BuildingElement e;
  BuildingModel model = SceneModel(s, &e);
  FinShadowLayout layout = LayoutFins(model, e, 1);
  layout.finCount = 0;
  e.tilt = 90.0f * kRadiansPerDegree;
  DeviceShadowGeometry g;
  g.u1 = 0, g.u2 = 3, g.zlo = 0.2f, g.zhi = 2.2f, g.ztop = 2.2f;
  g.deviceEnd = 3, g.deviceDepth = 1, g.deviceHeight = 2.7f;
  for (float alt : {20.0f, 45.0f, 70.0f}) {
    for (float az : {-60.0f, -10.0f, 0.0f, 25.0f, 80.0f}) {
      const SunPosition sun = TestSun(alt, az);
      EXPECT_NEAR(SunlitFractionWithFins(layout, sun, 0.0f),
                  SunlitFraction(g, sun, e.tilt, 0.0f), 1e-5)
          << alt << " " << az;
    }
  }
}

// A W x H window between two fins D deep, flush with its sides and as
// tall as it: each fin takes the closed-form factor of a rectangle to a
// perpendicular one sharing its edge, half of it from the sky and half
// from the ground by symmetry about the window's mid-height.
TEST(FinShadow, WindowBetweenTwoFinsSeesTheClosedFormLessOfTheSky) {
  for (const auto& [W, H, D] : {std::array<float, 3>{3, 2, 1},
                                std::array<float, 3>{1, 2, 0.5f},
                                std::array<float, 3>{2, 1, 2}}) {
    int warnings = 0;
    const float closed = PerpendicularViewFactor(H, W, D, &warnings);
    const FinViewFactors f = FinViewFactor(W, 0.5f, 0.5f + H, 0, D, 0.5f, 0.5f + H);
    EXPECT_NEAR(f.total, closed, 2e-5) << W << " " << H << " " << D;
    EXPECT_NEAR(f.sky, closed / 2, 2e-3) << W << " " << H << " " << D;

    BuildingModel model;
    model.fins.resize(2);
    model.fins[1] = SideFin{kLeftFin, D, 0, 0.5f, 0.5f + H};
    model.fins[2] = SideFin{kRightFin, D, 0, 0.5f, 0.5f + H};
    BuildingElement e;
    e.corner[1] = Point3{0, 0, 0.5f};
    e.corner[2] = Point3{W, 0, 0.5f + H};
    e.skyViewFactor = 0.5f;
    e.groundViewFactor = 0.5f;
    e.fins = {1, 2};
    TakeFinViewFactors(model, e);
    EXPECT_NEAR(e.skyViewFactor, 0.5f - closed, 4e-3);
    EXPECT_NEAR(e.groundViewFactor, 0.5f - closed, 4e-3);
    EXPECT_NEAR(e.skyViewFactor + e.groundViewFactor, 1.0f - 2 * closed, 1e-4);
  }
}

// A fin set off the window's edge by g sees it as the strip from the fin
// out to g + W less the strip out to g; a fin wholly above the window's
// head hides only sky.
TEST(FinShadow, FinOffTheEdgeAndAboveTheWindow) {
  int warnings = 0;
  const float W = 2, H = 1.5f, D = 0.8f, g = 0.4f;
  const float expected = ((g + W) * PerpendicularViewFactor(H, g + W, D, &warnings) -
                          g * PerpendicularViewFactor(H, g, D, &warnings)) /
                         W;
  EXPECT_NEAR(FinViewFactor(W, 0, H, g, D, 0, H).total, expected, 2e-5);
  const FinViewFactors above = FinViewFactor(W, 0, H, 0, D, H, H + 1);
  EXPECT_GT(above.total, 0.0f);
  EXPECT_FLOAT_EQ(above.sky, above.total);
}

// The factor to a fin is the sum of the factors to its pieces, whether a
// piece lies beside the window, reaches past its head or lies wholly below
// it; and what each piece hides of the sky and of the ground adds up the
// same way.
TEST(FinShadow, FinPiecesAddUpToTheWholeFin) {
  const float W = 1.5f, zlo = 1.0f, zhi = 2.5f, g = 0.2f, D = 0.7f;
  const float cuts[][3] = {{0.0f, 1.8f, 3.2f}, {1.2f, 2.0f, 2.4f},
                           {0.2f, 0.6f, 3.0f}, {1.0f, 2.5f, 4.0f}};
  for (const auto& c : cuts) {
    const FinViewFactors whole = FinViewFactor(W, zlo, zhi, g, D, c[0], c[2]);
    const FinViewFactors low = FinViewFactor(W, zlo, zhi, g, D, c[0], c[1]);
    const FinViewFactors high = FinViewFactor(W, zlo, zhi, g, D, c[1], c[2]);
    EXPECT_NEAR(low.total + high.total, whole.total, 1e-5) << c[0] << " " << c[1];
    EXPECT_NEAR(low.sky + high.sky, whole.sky, 1e-4) << c[0] << " " << c[1];
    EXPECT_GE(whole.sky, 0.0f);
    EXPECT_LE(whole.sky, whole.total);
  }
}

}  // namespace
}  // namespace hamsim
