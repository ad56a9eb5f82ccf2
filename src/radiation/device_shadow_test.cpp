/*
 * Checks DeviceShadowLayout and PrepareDeviceShadow against hand-worked layouts: u ranges on each
 * wall face, heights along tilted planes, a device that cuts the element's top, rejections that
 * leave zero geometry, and a layout stored with a room entry.
 */
#include "radiation/device_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/units.h"

namespace hamsim {
namespace {

BuildingElement Element(Point3 p1, Point3 p2, float tiltDegrees = 90) {
  BuildingElement e;
  e.corner[1] = p1;
  e.corner[2] = p2;
  // Stored in radians, since the layout takes the sine and cosine of the tilt directly.
  e.tilt = tiltDegrees * kRadiansPerDegree;
  return e;
}

TEST(DeviceShadowLayoutTest, VerticalWindowUnderWideDevice) {
  // Window x 1.0..2.2, z 0.9..2.1 on face 1; device x 0.4..3.0 at 2.3 m,
  // 0.8 m deep.
  const BuildingElement e = Element({2.2f, 0, 0.9f}, {1.0f, 0, 2.1f});
  // The fields run x1, y1, z1, x2, y2, z2, and the x ends are given in reverse order, which the
  // layout sorts.
  const ShadingDevice d = {3.0f, -1, 2.3f, 0.4f, -1, 0.8f};
  DeviceShadowGeometry g;
  ASSERT_EQ(DeviceShadowLayout(e, d, 1, &g), DeviceGeometryError::kNone);
  // u1 = 1.0 - 0.4 = 0.6 and u2 = 2.2 - 0.4 = 1.8, measured from the device's lower x end;
  // deviceEnd = 3.0 - 0.4 = 2.6.
  EXPECT_NEAR(g.u1, 0.6f, 1e-6);
  EXPECT_NEAR(g.u2, 1.8f, 1e-6);
  // At 90 degrees sin is 1 and cos is 0, so heights along the plane equal the z values, and
  // deviceHeight is the device's 2.3 m.
  EXPECT_NEAR(g.zlo, 0.9f, 1e-6);
  EXPECT_NEAR(g.zhi, 2.1f, 1e-6);
  EXPECT_NEAR(g.ztop, 2.1f, 1e-6) << "the whole window is below the device";
  EXPECT_EQ(g.deviceStart, 0.0f);
  EXPECT_NEAR(g.deviceEnd, 2.6f, 1e-6);
  EXPECT_NEAR(g.deviceDepth, 0.8f, 1e-6);
  EXPECT_NEAR(g.deviceHeight, 2.3f, 1e-6);
}

TEST(DeviceShadowLayoutTest, LateralExtentFollowsTheFace) {
  // Element 1.0..2.0 along the wall under a device 0.5..3.0; on each face u
  // grows in the direction a westward-moving sun pushes the shadow.
  struct Case {
    int face;
    Point3 p1, p2;
    float u1, u2;
  };
  // Faces 3 and 2 measure back from the device's far end (3 minus the element's coordinates gives
  // 1..2), while faces 1 and 4 measure from its near end (coordinates minus 0.5 give 0.5..1.5).
  const std::vector<Case> cases = {
      {1, {1.0f, 0, 0}, {2.0f, 0, 1}, 0.5f, 1.5f},
      {3, {1.0f, 4, 0}, {2.0f, 4, 1}, 1.0f, 2.0f},
      {2, {0, 1.0f, 0}, {0, 2.0f, 1}, 1.0f, 2.0f},
      {4, {3, 1.0f, 0}, {3, 2.0f, 1}, 0.5f, 1.5f},
  };
  for (const Case& c : cases) {
    const ShadingDevice d = {0.5f, 0.5f, 1.2f, 3.0f, 3.0f, 0.6f};
    DeviceShadowGeometry g;
    ASSERT_EQ(DeviceShadowLayout(Element(c.p1, c.p2), d, c.face, &g),
              DeviceGeometryError::kNone)
        << "face " << c.face;
    EXPECT_NEAR(g.u1, c.u1, 1e-6) << "face " << c.face;
    EXPECT_NEAR(g.u2, c.u2, 1e-6) << "face " << c.face;
    EXPECT_NEAR(g.deviceEnd, 2.5f, 1e-6) << "face " << c.face;
  }
}

TEST(DeviceShadowLayoutTest, TiltedElementIsLaidOutAlongItsPlane) {
  // A roof light at 60 degrees and an upside-down one at 120 degrees.
  for (float tilt : {60.0f, 120.0f}) {
    const BuildingElement e = Element({0, 0, 1.0f}, {1.0f, 0, 2.0f}, tilt);
    const ShadingDevice d = {0, 0, 2.5f, 1.0f, 0, 0.4f};
    DeviceShadowGeometry g;
    ASSERT_EQ(DeviceShadowLayout(e, d, 1, &g), DeviceGeometryError::kNone);
    const double beta = tilt * M_PI / 180;
    EXPECT_NEAR(g.zlo, 1.0 / std::sin(beta), 1e-5) << tilt;
    EXPECT_NEAR(g.zhi, 2.0 / std::sin(beta), 1e-5) << tilt;
    EXPECT_NEAR(g.deviceHeight, 2.5 / std::sin(beta) - 0.4 * std::cos(beta),
                1e-5)
        << tilt;
    EXPECT_NEAR(g.deviceDepth, 0.4 * std::sin(beta), 1e-6) << tilt;
    EXPECT_EQ(g.ztop, std::min(g.zhi, g.deviceHeight)) << tilt;
  }
}

TEST(DeviceShadowLayoutTest, TopOfElementAboveTheDeviceInItsPlane) {
  // Leaning back at 30 degrees, the device's edge lies lower along the plane
  // than its height suggests and cuts the element.
  const BuildingElement e = Element({0, 0, 0}, {1.0f, 0, 1.0f}, 30);
  const ShadingDevice d = {0, 0, 1.0f, 1.0f, 0, 0.5f};
  DeviceShadowGeometry g;
  ASSERT_EQ(DeviceShadowLayout(e, d, 1, &g), DeviceGeometryError::kNone);
  EXPECT_LT(g.deviceHeight, g.zhi);
  EXPECT_EQ(g.ztop, g.deviceHeight);
}

TEST(DeviceShadowLayoutTest, RejectsLayoutsItCannotShade) {
  struct Case {
    const char* name;
    int face;
    Point3 p1, p2;
    float deviceHeight;
    DeviceGeometryError expected;
  };
  // The "skew" corners differ in both x and y, "below top" puts the device's 0.5 m under the
  // element's 1 m top, and "no height" gives both corners z = 1.
  const std::vector<Case> cases = {
      {"floor", 5, {0, 0, 0}, {1, 0, 1}, 2, DeviceGeometryError::kNotOnWallFace},
      {"ceiling", 6, {0, 0, 0}, {1, 0, 1}, 2,
       DeviceGeometryError::kNotOnWallFace},
      {"constant x on face 1", 1, {0, 0, 0}, {0, 1, 1}, 2,
       DeviceGeometryError::kNotOnWallFace},
      {"constant y on face 4", 4, {0, 0, 0}, {1, 0, 1}, 2,
       DeviceGeometryError::kNotOnWallFace},
      {"skew", 1, {0, 0, 0}, {1, 1, 1}, 2,
       DeviceGeometryError::kNotInWallPlane},
      {"below top", 1, {0, 0, 0}, {1, 0, 1}, 0.5f,
       DeviceGeometryError::kDeviceBelowElementTop},
      {"no height", 1, {0, 0, 1}, {1, 0, 1}, 2,
       DeviceGeometryError::kZeroElementSize},
  };
  for (const Case& c : cases) {
    const ShadingDevice d = {0, 0, c.deviceHeight, 1, 1, 0.5f};
    DeviceShadowGeometry g;
    // Presetting zhi to 7 shows that a rejected layout actively overwrites the output with zeros
    // rather than leaving it as it was.
    g.zhi = 7;
    EXPECT_EQ(DeviceShadowLayout(Element(c.p1, c.p2), d, c.face, &g),
              c.expected)
        << c.name;
    EXPECT_EQ(g.zhi, 0.0f) << c.name << ": no geometry is kept";
  }
}

TEST(PrepareDeviceShadowTest, StoresGeometryWithTheRoomEntry) {
  auto model = std::make_unique<BuildingModel>();
  model->shadingDevices[2] = {0, -1, 2.4f, 2.0f, -1, 0.6f};
  BuildingElement& window = model->elements[kWindow][3];
  window = Element({0.5f, 0, 1.0f}, {1.5f, 0, 2.2f});
  window.shadingDevice = 2;
  // Element 4 gets no device index, so its entry is expected to end with zhi 0.
  model->elements[kWindow][4] = Element({2.5f, 0, 1.0f}, {3.5f, 0, 2.2f});

  Room& room = model->rooms[5];
  room.elementCount = 2;
  room.surfaces[1] = {};
  room.surfaces[1].face = 1;
  room.surfaces[1].classification = kWindow;
  room.surfaces[1].elementNumber = 3;
  room.surfaces[2] = room.surfaces[1];
  room.surfaces[2].elementNumber = 4;

  ASSERT_EQ(PrepareDeviceShadow(*model, 5, 1), DeviceGeometryError::kNone);
  const DeviceShadowGeometry& g = room.surfaces[1].deviceShadow;
  // The device starts at x = 0, so u equals the window's own x range 0.5..1.5, and deviceEnd is
  // the device's 2.0 m length.
  EXPECT_NEAR(g.u1, 0.5f, 1e-6);
  EXPECT_NEAR(g.u2, 1.5f, 1e-6);
  EXPECT_NEAR(g.zhi, 2.2f, 1e-6);
  EXPECT_NEAR(g.deviceEnd, 2.0f, 1e-6);

  EXPECT_EQ(PrepareDeviceShadow(*model, 5, 2), DeviceGeometryError::kNone);
  EXPECT_EQ(room.surfaces[2].deviceShadow.zhi, 0.0f) << "no device, no geometry";
}

}  // namespace
}  // namespace hamsim
