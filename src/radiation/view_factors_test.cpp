#include "radiation/view_factors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <vector>

#include "common/units.h"

namespace hamsim {
namespace {

// ---- Independent reference: numerical integration in double precision ----
//
// The view factor from a point with unit normal n to a polygon follows from
// the polygon's contour (Lambert): F = |sum_k theta_k n.(R_k x R_k+1)| /
// (2 pi |R_k x R_k+1|), R_k running from the point to vertex k. Integrating
// it over the emitting rectangle with composite Gauss-Legendre gives the
// rectangle-to-polygon factor.

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(Vec a) { return std::sqrt(Dot(a, a)); }

using Quad = std::array<Vec, 4>;  // vertices in order round the edge

double PointToPolygon(Vec p, Vec n, const Quad& polygon) {
  double sum = 0;
  for (int k = 0; k < 4; ++k) {
    const Vec r1 = polygon[k] - p;
    const Vec r2 = polygon[(k + 1) % 4] - p;
    const Vec c = Cross(r1, r2);
    const double theta =
        std::acos(std::clamp(Dot(r1, r2) / (Norm(r1) * Norm(r2)), -1.0, 1.0));
    sum += theta * Dot(n, c) / Norm(c);
  }
  return std::fabs(sum) / (2 * M_PI);
}

// Emitter: origin + s*u + t*v, s, t in [0, 1], unit normal n.
double RectangleToPolygon(Vec origin, Vec u, Vec v, Vec n,
                          const Quad& receiver) {
  const double node[4] = {-0.8611363115940526, -0.3399810435848563,
                          0.3399810435848563, 0.8611363115940526};
  const double weight[4] = {0.3478548451374538, 0.6521451548625461,
                            0.6521451548625461, 0.3478548451374538};
  const int panels = 48;
  double total = 0;
  for (int ps = 0; ps < panels; ++ps) {
    for (int gs = 0; gs < 4; ++gs) {
      const double s = (ps + 0.5 + 0.5 * node[gs]) / panels;
      for (int pt = 0; pt < panels; ++pt) {
        for (int gt = 0; gt < 4; ++gt) {
          const double t = (pt + 0.5 + 0.5 * node[gt]) / panels;
          const Vec p = origin + s * u + t * v;
          total += weight[gs] * weight[gt] * PointToPolygon(p, n, receiver);
        }
      }
    }
  }
  return total / (4.0 * panels * panels);
}

// l x b rectangle in the plane y = 0 (normal +y) to the l x c rectangle in
// z = 0 (normal +z); common edge along x.
double NumericPerpendicular(double l, double b, double c) {
  const Quad receiver = {Vec{0, 0, 0}, Vec{l, 0, 0}, Vec{l, c, 0},
                         Vec{0, c, 0}};
  return RectangleToPolygon({0, 0, 0}, {l, 0, 0}, {0, 0, b}, {0, 1, 0},
                            receiver);
}

double NumericParallel(double a, double b, double c) {
  const Quad receiver = {Vec{0, 0, c}, Vec{a, 0, c}, Vec{a, b, c},
                         Vec{0, b, c}};
  return RectangleToPolygon({0, 0, 0}, {a, 0, 0}, {0, b, 0}, {0, 0, 1},
                            receiver);
}

// ---- Closed forms ----

TEST(ClosedFormViewFactorTest, AgreesWithNumericalIntegration) {
  struct Case {
    double p, q, r;
  };
  const std::vector<Case> cases = {
      {1, 1, 1}, {3, 2.5, 4}, {0.5, 4, 1.2}, {6, 0.8, 2.5}, {2, 2, 0.3}};
  for (const Case& c : cases) {
    int warnings = 0;
    EXPECT_NEAR(PerpendicularViewFactor(float(c.p), float(c.q), float(c.r),
                                        &warnings),
                NumericPerpendicular(c.p, c.q, c.r), 2e-5)
        << "perpendicular " << c.p << " " << c.q << " " << c.r;
    EXPECT_NEAR(
        ParallelViewFactor(float(c.p), float(c.q), float(c.r), &warnings),
        NumericParallel(c.p, c.q, c.r), 2e-5)
        << "parallel " << c.p << " " << c.q << " " << c.r;
    EXPECT_EQ(warnings, 0);
  }
}

TEST(ClosedFormViewFactorTest, ZeroDistanceWarnsAndZeroSideDoesNot) {
  int warnings = 0;
  EXPECT_EQ(PerpendicularViewFactor(1, 1, 0, &warnings), 0.0f);
  EXPECT_EQ(ParallelViewFactor(1, 1, 0, &warnings), 0.0f);
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(PerpendicularViewFactor(0, 1, 1, &warnings), 0.0f);
  EXPECT_EQ(PerpendicularViewFactor(1, 0, 1, &warnings), 0.0f);
  EXPECT_EQ(ParallelViewFactor(1, 0, 1, &warnings), 0.0f);
  EXPECT_EQ(warnings, 2);

  std::ostringstream console;
  WriteZeroDistanceWarnings(console, 2);
  EXPECT_EQ(console.str(), " WARNING!  C IS ZERO.\n WARNING!  C IS ZERO.\n");
}

// ---- Room boxes ----

float FaceArea(int face, float x, float y, float z) {
  if (face == 1 || face == 3) return x * z;
  if (face == 2 || face == 4) return y * z;
  return x * y;
}

TEST(BoxFaceViewFactorsTest, CubeAndExampleRoom) {
  int warnings = 0;
  const FaceViewFactorTable cube = BoxFaceViewFactors(2, 2, 2, &warnings);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      if (i == j) continue;
      const bool opposite = (i <= 4 && j <= 4 && std::abs(i - j) == 2) ||
                            (i >= 5 && j >= 5);
      EXPECT_NEAR(cube[i][j], opposite ? 0.1998f : 0.2000f, 5e-5)
          << i << "," << j;
    }
  }

  const FaceViewFactorTable f = BoxFaceViewFactors(3, 4, 2.5f, &warnings);
  EXPECT_NEAR(f[5][6], 0.2921f, 5e-5);
  EXPECT_NEAR(f[2][4], 0.2090f, 5e-5);
  EXPECT_NEAR(f[1][3], 0.1151f, 5e-5);
  EXPECT_NEAR(f[5][1], 0.1504f, 5e-5);
  EXPECT_NEAR(f[1][5], 0.2407f, 5e-5);
  EXPECT_EQ(warnings, 0);
}

TEST(BoxFaceViewFactorsTest, RowsSumToOneAndFactorsAreReciprocal) {
  const std::vector<std::array<float, 3>> boxes = {
      {2, 2, 2}, {3, 4, 2.5f}, {10, 1, 3}, {20, 15, 2.4f}, {0.5f, 8, 0.5f}};
  for (const auto& box : boxes) {
    const float x = box[0], y = box[1], z = box[2];
    int warnings = 0;
    const FaceViewFactorTable f = BoxFaceViewFactors(x, y, z, &warnings);
    for (int i = 1; i <= 6; ++i) {
      float sum = 0;
      for (int j = 1; j <= 6; ++j) {
        sum += f[i][j];
        EXPECT_NEAR(FaceArea(i, x, y, z) * f[i][j],
                    FaceArea(j, x, y, z) * f[j][i],
                    2e-6f * FaceArea(i, x, y, z))
            << x << "x" << y << "x" << z << " faces " << i << "," << j;
      }
      EXPECT_EQ(f[i][i], 0.0f);
      EXPECT_NEAR(sum, 1.0f, 2e-5f) << x << "x" << y << "x" << z << " row " << i;
    }
  }
}

TEST(BoxFaceViewFactorsTest, AgreesWithNumericalIntegration) {
  // Floor (face 5, z = 0) of a 3 x 4 x 2.5 box to its wall at y = 0 (face 1).
  const double x = 3, y = 4, z = 2.5;
  int warnings = 0;
  const FaceViewFactorTable f = BoxFaceViewFactors(3, 4, 2.5f, &warnings);
  const Quad wall = {Vec{0, 0, 0}, Vec{x, 0, 0}, Vec{x, 0, z}, Vec{0, 0, z}};
  EXPECT_NEAR(f[5][1],
              RectangleToPolygon({0, 0, 0}, {x, 0, 0}, {0, y, 0}, {0, 0, 1},
                                 wall),
              5e-5);
  // Wall at x = 0 (face 2) to the wall at y = 0 (face 1).
  const Quad side = {Vec{0, 0, 0}, Vec{0, y, 0}, Vec{0, y, z}, Vec{0, 0, z}};
  EXPECT_NEAR(f[1][2],
              RectangleToPolygon({0, 0, 0}, {x, 0, 0}, {0, 0, z}, {0, 1, 0},
                                 side),
              5e-5);
}

TEST(BoxFaceViewFactorsTest, FlatBoxWarnsAndStaysFinite) {
  int warnings = 0;
  const FaceViewFactorTable f = BoxFaceViewFactors(3, 0, 2.5f, &warnings);
  // Faces 1 and 3 touch: the parallel and one perpendicular factor see c = 0.
  EXPECT_EQ(warnings, 2);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_TRUE(std::isfinite(f[i][j]));
}

// ---- Elements of a room ----

class ElementViewFactorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int warnings = 0;
    room.FaceViewFactor = BoxFaceViewFactors(x, y, z, &warnings);
  }
  void Add(int face, float area) {
    RoomSurface& s = room.surfaces[++room.elementCount];
    s.face = face;
    s.area = area;
  }

  const float x = 3, y = 4, z = 2.5f;
  Room room;
  ElementViewFactorTable v;
};

TEST_F(ElementViewFactorsTest, WholeFacesGiveTheBoxFactors) {
  for (int face = 1; face <= 6; ++face) Add(face, FaceArea(face, x, y, z));
  ElementViewFactors(room, v);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      EXPECT_FLOAT_EQ(v[i][j], room.FaceViewFactor[i][j]);
}

TEST_F(ElementViewFactorsTest, FaceFactorIsSharedByArea) {
  // Face 1 split 2 : 1 in elements 1 and 2; floor whole; window on face 3
  // beside a wall.
  Add(1, 5.0f);
  Add(1, 2.5f);
  Add(5, 12.0f);
  Add(3, 1.5f);
  Add(3, 6.0f);
  ElementViewFactors(room, v);
  const FaceViewFactorTable& f = room.FaceViewFactor;
  EXPECT_EQ(v[1][2], 0.0f) << "same face";
  EXPECT_EQ(v[2][1], 0.0f) << "same face";
  EXPECT_EQ(v[4][5], 0.0f) << "same face";
  EXPECT_FLOAT_EQ(v[3][1], f[5][1] * 5.0f / 7.5f);
  EXPECT_FLOAT_EQ(v[3][2], f[5][1] * 2.5f / 7.5f);
  EXPECT_FLOAT_EQ(v[1][4], f[1][3] * 1.5f / 7.5f);
  EXPECT_FLOAT_EQ(v[4][3], f[3][5]);
  // Faces 2, 4 and 6 carry nothing: the rows miss their share.
  EXPECT_NEAR(v[3][1] + v[3][2] + v[3][4] + v[3][5], f[5][1] + f[5][3], 1e-6);
  // The split elements of whole faces stay reciprocal.
  EXPECT_NEAR(5.0f * v[1][3], 12.0f * v[3][1], 1e-5);
  EXPECT_NEAR(1.5f * v[4][1], 5.0f * v[1][4], 1e-5);
  EXPECT_EQ(v[6][1], 0.0f) << "beyond the list";
}

TEST_F(ElementViewFactorsTest, FaceWithoutAreaReceivesNothing) {
  Add(1, 7.5f);
  Add(3, 0.0f);  // a wall wholly taken up by its windows
  ElementViewFactors(room, v);
  EXPECT_EQ(v[1][2], 0.0f);
  EXPECT_EQ(v[2][1], room.FaceViewFactor[3][1]);
}

// ---- Sky, ground and shading devices ----

TEST(SkyViewFactorTest, FollowsTilt) {
  BuildingElement e;
  e.tilt = 90 * kRadiansPerDegree;
  SetSkyAndGroundViewFactors(e);
  EXPECT_NEAR(e.skyViewFactor, 0.5f, 1e-6);
  EXPECT_NEAR(e.groundViewFactor, 0.5f, 1e-6);
  e.tilt = 0;
  SetSkyAndGroundViewFactors(e);
  EXPECT_EQ(e.skyViewFactor, 1.0f);
  EXPECT_EQ(e.groundViewFactor, 0.0f);

  e.tilt = 90 * kRadiansPerDegree;
  SetSkyAndGroundViewFactors(e);
  TakeDeviceViewFactorFromSky(e, 0.7f);
  EXPECT_EQ(e.deviceViewFactor, 0.7f);
  EXPECT_EQ(e.skyViewFactor, 0.0f) << "never below 0";
  EXPECT_NEAR(e.groundViewFactor, 0.5f, 1e-6) << "unchanged";
}

// A vertical element in the plane y = 0 from x0 to x1 and z0 to z1, under a
// device from dx0 to dx1 with its underside at h, d deep.
struct WallAndDevice {
  BuildingElement element;
  ShadingDevice device;
};

WallAndDevice MakeWall(float x0, float x1, float z0, float z1, float dx0,
                       float dx1, float h, float d, float tiltDegrees = 90) {
  WallAndDevice w;
  w.element.corner[1] = {x0, 0, z0};
  w.element.corner[2] = {x1, 0, z1};
  w.element.tilt = tiltDegrees * kRadiansPerDegree;
  w.device = {dx0, -1, h, dx1, -1, d};
  return w;
}

double NumericDeviceFactor(double x0, double x1, double z0, double z1,
                           double dx0, double dx1, double h, double d) {
  // The device projects toward -y; the element faces it with normal -y.
  const Quad device = {Vec{dx0, 0, h}, Vec{dx1, 0, h}, Vec{dx1, -d, h},
                       Vec{dx0, -d, h}};
  return RectangleToPolygon({x0, 0, z0}, {x1 - x0, 0, 0}, {0, 0, z1 - z0},
                            {0, -1, 0}, device);
}

TEST(DeviceViewFactorTest, ExamplesAndNumericalIntegration) {
  struct Case {
    const char* name;
    float x0, x1, z0, z1, dx0, dx1, h, d;
    double expected;  // < 0: numerical integration only
  };
  const std::vector<Case> cases = {
      {"centred, no gap", 0.5f, 1.5f, 0, 1, 0, 2, 1, 0.6f, 0.2034},
      {"centred, gap 0.3", 0.5f, 1.5f, 0, 1, 0, 2, 1.3f, 0.6f, 0.1033},
      {"flush left, gap", 0, 2, 0.8f, 1.8f, 0, 2.5f, 2.1f, 0.6f, 0.1010},
      {"off centre, raised", 1.2f, 2.0f, 0.9f, 2.1f, 0.3f, 4.0f, 2.4f, 0.9f,
       -1},
      {"device exactly over", 0, 1.5f, 0, 2, 0, 1.5f, 2, 0.5f, -1},
  };
  for (const Case& c : cases) {
    const WallAndDevice w =
        MakeWall(c.x0, c.x1, c.z0, c.z1, c.dx0, c.dx1, c.h, c.d);
    float f = -1;
    int warnings = 0;
    ASSERT_EQ(DeviceViewFactor(w.element, w.device, &f, &warnings),
              DeviceGeometryError::kNone)
        << c.name;
    EXPECT_EQ(warnings, 0);
    if (c.expected >= 0) {
      EXPECT_NEAR(f, c.expected, 5e-5) << c.name;
    }
    EXPECT_NEAR(f, NumericDeviceFactor(c.x0, c.x1, c.z0, c.z1, c.dx0, c.dx1,
                                       c.h, c.d),
                1e-4)
        << c.name;
  }
}

TEST(DeviceViewFactorTest, ElementBeyondDeviceEndSeesWidenedDevice) {
  const WallAndDevice shorter = MakeWall(0, 2, 0, 1, 0.5f, 2.5f, 1.3f, 0.6f);
  const WallAndDevice wider = MakeWall(0, 2, 0, 1, 0, 2.5f, 1.3f, 0.6f);
  float a = 0, b = 0;
  int warnings = 0;
  DeviceViewFactor(shorter.element, shorter.device, &a, &warnings);
  DeviceViewFactor(wider.element, wider.device, &b, &warnings);
  EXPECT_EQ(a, b);
  EXPECT_NEAR(a, 0.1010f, 5e-5);
}

TEST(DeviceViewFactorTest, WallOfConstantXMatchesWallOfConstantY) {
  const WallAndDevice alongX = MakeWall(0.5f, 1.5f, 0, 1, 0, 2.2f, 1.3f, 0.6f);
  // The same wall turned to lie along y; lateral positions are measured from
  // the device's far end, so mirror the layout.
  BuildingElement e;
  e.corner[1] = {4, 2.2f - 0.5f, 0};
  e.corner[2] = {4, 2.2f - 1.5f, 1};
  e.tilt = 90 * kRadiansPerDegree;
  const ShadingDevice d = {5, 0, 1.3f, 5, 2.2f, 0.6f};
  float a = 0, b = 0;
  int warnings = 0;
  DeviceViewFactor(alongX.element, alongX.device, &a, &warnings);
  ASSERT_EQ(DeviceViewFactor(e, d, &b, &warnings), DeviceGeometryError::kNone);
  EXPECT_NEAR(a, b, 1e-6);
}

TEST(DeviceViewFactorTest, ZeroDepthWarnsOncePerEvaluation) {
  // With a gap every strip needs two evaluations; both ends overhang.
  WallAndDevice w = MakeWall(0.5f, 1.5f, 0, 1, 0, 2, 1.3f, 0);
  float f = -1;
  int warnings = 0;
  DeviceViewFactor(w.element, w.device, &f, &warnings);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(warnings, 10);

  w = MakeWall(0.5f, 1.5f, 0, 1, 0, 2, 1.0f, 0);  // no gap
  warnings = 0;
  DeviceViewFactor(w.element, w.device, &f, &warnings);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(warnings, 5);
}

TEST(DeviceViewFactorTest, TiltedElementIsMappedOntoItsPlane) {
  float vertical = 0;
  int warnings = 0;
  const WallAndDevice upright = MakeWall(0.5f, 1.5f, 0, 1, 0, 2, 1.3f, 0.6f);
  DeviceViewFactor(upright.element, upright.device, &vertical, &warnings);

  // Within half a degree of vertical nothing is mapped.
  for (float tilt : {89.6f, 90.4f}) {
    const WallAndDevice w = MakeWall(0.5f, 1.5f, 0, 1, 0, 2, 1.3f, 0.6f, tilt);
    float f = 0;
    DeviceViewFactor(w.element, w.device, &f, &warnings);
    EXPECT_EQ(f, vertical) << tilt;
  }
  // The mapping is continuous through vertical from either side, and covers
  // the leaning-out branch and both leaning-in branches (deep and shallow
  // device compared with the set-back of the element's plane).
  struct Case {
    float tilt, depth, tolerance;
  };
  for (const Case& c : {Case{89, 0.6f, 0.01f}, Case{91, 0.6f, 0.01f},
                        Case{60, 1.2f, 1}, Case{60, 0.3f, 1},
                        Case{120, 0.6f, 1}}) {
    const WallAndDevice w =
        MakeWall(0.5f, 1.5f, 0, 1, 0, 2, 1.3f, c.depth, c.tilt);
    float f = 0;
    ASSERT_EQ(DeviceViewFactor(w.element, w.device, &f, &warnings),
              DeviceGeometryError::kNone);
    EXPECT_TRUE(std::isfinite(f)) << c.tilt;
    EXPECT_GT(f, 0.0f) << c.tilt << " " << c.depth;
    EXPECT_LT(f, 1.0f) << c.tilt << " " << c.depth;
    EXPECT_NEAR(f, vertical, c.tolerance) << c.tilt;
  }
  EXPECT_EQ(warnings, 0);
}

TEST(DeviceViewFactorTest, RejectsGeometryItCannotHandle) {
  struct Case {
    const char* name;
    Point3 p1, p2;
    float tiltDegrees;
    float deviceHeight;
    DeviceGeometryError expected;
  };
  const std::vector<Case> cases = {
      {"skew plan", {0, 0, 0}, {1, 1, 1}, 90, 2,
       DeviceGeometryError::kNotInWallPlane},
      {"horizontal", {0, 0, 0}, {1, 0, 1}, 0, 2,
       DeviceGeometryError::kNotInWallPlane},
      {"facing down", {0, 0, 0}, {1, 0, 1}, 180, 2,
       DeviceGeometryError::kNotInWallPlane},
      {"no width", {1, 0, 0}, {1, 0, 1}, 90, 2,
       DeviceGeometryError::kZeroElementSize},
      {"no height", {0, 0, 1}, {1, 0, 1}, 90, 2,
       DeviceGeometryError::kZeroElementSize},
      {"device below top", {0, 0, 0}, {1, 0, 1}, 90, 0.9f,
       DeviceGeometryError::kDeviceBelowElementTop},
      {"device at top", {0, 0, 0}, {1, 0, 1}, 90, 1,
       DeviceGeometryError::kNone},
      {"constant x", {2, 0, 0}, {2, 1, 1}, 90, 1, DeviceGeometryError::kNone},
  };
  for (const Case& c : cases) {
    BuildingElement e;
    e.corner[1] = c.p1;
    e.corner[2] = c.p2;
    e.tilt = c.tiltDegrees * kRadiansPerDegree;
    const ShadingDevice d = {0, 0, c.deviceHeight, 1, 1, 0.5f};
    float f = -1;
    int warnings = 0;
    EXPECT_EQ(DeviceViewFactor(e, d, &f, &warnings), c.expected) << c.name;
    EXPECT_TRUE(std::isfinite(f)) << c.name;
    if (c.expected != DeviceGeometryError::kNone) {
      EXPECT_EQ(f, 0.0f) << c.name;
      EXPECT_EQ(warnings, 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace hamsim
