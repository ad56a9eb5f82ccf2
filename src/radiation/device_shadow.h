#pragma once
// The set-up half of overhang shading: where an exterior element and the
// shading device above it lie, laid out in the element's own plane, so that
// the shadow of the device can be found every sub-step from the sun's
// position alone.
//
// Coordinates of the layout (m): u runs along the wall from the device's
// reference end (the device spans 0..W), heights run along the element's
// plane from the ground line. The element's lateral extent is taken from the
// wall face it lies on, so that a sun further round to the west (a positive
// azimuth difference) moves the shadow toward larger u.
//
// Prints nothing: geometry that cannot be laid out comes back as a
// `DeviceGeometryError` for the caller to report as an input error, and the
// entry then keeps no device geometry (zhi = 0).

#include "model/building_model.h"
#include "radiation/view_factors.h"

namespace hamsim {

/// The layout of an element (with its own tilt) under a device, for the
/// element lying on wall face 1 to 4. Besides the checks of
/// `CheckDeviceGeometry`, the element must lie in the plane of its face:
/// constant y on faces 1 and 3, constant x on faces 2 and 4. On an error
/// `*geometry` is all zero.
DeviceGeometryError DeviceShadowLayout(const BuildingElement& element,
                                       const ShadingDevice& device, int face,
                                       DeviceShadowGeometry* geometry);

/// Stores the layout for entry `position` of room `room` in the entry's
/// `deviceShadow`. The entry is of classification 1 or 6 and its element
/// names a device within the device table; an element without a device
/// leaves the entry without geometry.
DeviceGeometryError PrepareDeviceShadow(BuildingModel& model, int room,
                                        int position);

}  // namespace hamsim
