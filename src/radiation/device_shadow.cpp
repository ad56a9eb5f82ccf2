/*
 * Lays out an exterior element and its shading device in the element's own tilted plane, once at
 * set-up. DeviceShadowLayout checks the pair, turns corner and device heights into distances along
 * the plane, and places the element on a u axis that starts at one end of the device.
 * PrepareDeviceShadow finds the entry's element and device in the model and stores that layout in
 * the room entry.
 */
#include "radiation/device_shadow.h"

#include <algorithm>
#include <cmath>

namespace hamsim {

DeviceGeometryError DeviceShadowLayout(const BuildingElement& element,
                                       const ShadingDevice& device, int face,
                                       DeviceShadowGeometry* geometry) {
  *geometry = DeviceShadowGeometry{};
  // The output was zeroed just above, so this return and every later early return leave *geometry
  // all zero.
  const DeviceGeometryError error = CheckDeviceGeometry(element, device);
  if (error != DeviceGeometryError::kNone) return error;

  const Point3& p1 = element.corner[1];
  const Point3& p2 = element.corner[2];
  const bool constantY = p1.y == p2.y;
  const bool constantX = p1.x == p2.x;
  // Faces 1 and 3 need both corners at one y, and faces 2 and 4 need them at one x; any other face
  // number, such as 5 or 6, fails here.
  const bool onWallFace = ((face == 1 || face == 3) && constantY) ||
                          ((face == 2 || face == 4) && constantX);
  if (!onWallFace) return DeviceGeometryError::kNotOnWallFace;

  const float beta = element.tilt;
  const float height = device.z1;  // of the device's underside
  const float depth = device.z2;   // projection away from the wall
  const float s = std::sin(beta);

  DeviceShadowGeometry g;
  // The device as seen in the element's plane.
  g.deviceHeight = height / s - depth * std::cos(beta);
  g.deviceDepth = depth * s;
  g.zlo = std::min(p1.z, p2.z) / s;
  g.zhi = std::max(p1.z, p2.z) / s;
  // At 30 degrees tilt, a device 1 m high and 0.5 m deep gives deviceHeight = 1/0.5 - 0.5*cos 30 ≈
  // 1.567, while a 1 m top corner gives zhi = 2, so ztop is cut to 1.567.
  g.ztop = std::min(g.zhi, g.deviceHeight);

  const float dxMin = std::min(device.x1, device.x2);
  const float dxMax = std::max(device.x1, device.x2);
  const float dyMin = std::min(device.y1, device.y2);
  const float dyMax = std::max(device.y1, device.y2);
  g.deviceStart = 0.0f;
  g.deviceEnd = constantY ? dxMax - dxMin : dyMax - dyMin;

  const float exMin = std::min(p1.x, p2.x);
  const float exMax = std::max(p1.x, p2.x);
  const float eyMin = std::min(p1.y, p2.y);
  const float eyMax = std::max(p1.y, p2.y);
  // u grows with x on face 1, against y on face 2, against x on face 3 and with y on face 4. An
  // element at x 1..2 under a device at 0.5..3 gets u 0.5..1.5 on face 1 and u 1..2 on face 3.
  switch (face) {
    case 1:
      g.u1 = exMin - dxMin;
      g.u2 = exMax - dxMin;
      break;
    case 2:
      g.u1 = dyMax - eyMax;
      g.u2 = dyMax - eyMin;
      break;
    case 3:
      g.u1 = dxMax - exMax;
      g.u2 = dxMax - exMin;
      break;
    case 4:
      g.u1 = eyMin - dyMin;
      g.u2 = eyMax - dyMin;
      break;
  }
  *geometry = g;
  return DeviceGeometryError::kNone;
}

DeviceGeometryError PrepareDeviceShadow(BuildingModel& model, int room,
                                        int position) {
  RoomSurface& entry = model.rooms[room].surfaces[position];
  // Reset first, so an element without a device keeps zhi at 0, which SunlitFraction reads as
  // wholly sunlit.
  entry.deviceShadow = DeviceShadowGeometry{};
  const BuildingElement& element =
      model.elements[entry.classification][entry.elementNumber];
  if (element.shadingDevice == 0) return DeviceGeometryError::kNone;
  return DeviceShadowLayout(element, model.shadingDevices[element.shadingDevice],
                            entry.face, &entry.deviceShadow);
}

}  // namespace hamsim
