#pragma once
// View factors between plane rectangles: the faces of a room box, the
// elements that lie on those faces, the sky and ground seen by an exterior
// element, and the underside of a shading device above an element.
//
// A view factor F(i, j) is the fraction of the diffuse radiation leaving
// surface i that reaches surface j. Lengths in m, angles in radians.
//
// Set-up order: `BoxFaceViewFactors` as each room box is read;
// `SetSkyAndGroundViewFactors` as each exterior element is read;
// `DeviceViewFactor` for every element with a device once all elements are
// read; `ElementViewFactors` per room once its element list is complete.
//
// The routines print nothing. A closed-form factor evaluated at zero distance
// c contributes 0 and adds one to `*zeroDistanceWarnings`; the caller writes
// that many `kZeroDistanceWarning` lines (`WriteZeroDistanceWarnings`).
// Geometry a device factor cannot be formed for comes back as a
// `DeviceGeometryError` for the caller to report as an input error.

#include <iosfwd>

#include "model/building_model.h"

namespace hamsim {

inline constexpr const char* kZeroDistanceWarning = "WARNING!  C IS ZERO.";

/// Writes `count` zero-distance warnings as free-form console lines.
void WriteZeroDistanceWarnings(std::ostream& console, int count);

/// From an l x b rectangle to an l x c rectangle at right angles to it that
/// shares its edge of length l.
float PerpendicularViewFactor(float l, float b, float c,
                              int* zeroDistanceWarnings);

/// Between two equal, directly opposed a x b rectangles c apart.
float ParallelViewFactor(float a, float b, float c, int* zeroDistanceWarnings);

/// The 6 x 6 face view factors of a box with edge lengths x, y and z (faces
/// 1 and 3 normal to y, 2 and 4 normal to x, 5 and 6 normal to z). The
/// diagonal is 0 and, for a box of non-zero size, each row sums to 1.
FaceViewFactorTable BoxFaceViewFactors(float x, float y, float z,
                                       int* zeroDistanceWarnings);

/// The room's element view factors V(i, j), i, j = 1..elementCount: the face
/// factor between the elements' faces, shared among the elements of the
/// receiving face by net area. Elements on one face see each other with 0.
/// Needs the room's `FaceViewFactor` and each surface's `face` (1..6) and
/// `area`. Entries beyond elementCount are cleared.
void ElementViewFactors(const Room& room, ElementViewFactorTable& v);

/// Sky and ground view factors of an exterior element from its tilt.
void SetSkyAndGroundViewFactors(BuildingElement& element);

/// Why a device view factor or shadow geometry cannot be formed.
enum class DeviceGeometryError {
  kNone,
  kNotInWallPlane,        // neither x1 = x2 nor y1 = y2, or horizontal
  kZeroElementSize,       // no width or no height
  kDeviceBelowElementTop, // the device's underside is below the element top
  kNotOnWallFace,         // shadow layout: not in the plane of face 1 to 4
  kFinsNotOnWallFace,     // the same for an element beside side fins
};

/// The words of an error, to be placed in an input-error line.
const char* DeviceGeometryErrorText(DeviceGeometryError error);

/// The checks shared by the device view factor and the shadow geometry: the
/// element lies in a vertical plane of constant x or constant y (its tilt
/// is not horizontal), has a width and a height, and the device's underside
/// is not below the element's top.
DeviceGeometryError CheckDeviceGeometry(const BuildingElement& element,
                                        const ShadingDevice& device);

/// View factor from an element to the underside of the device above it. The
/// device (x1, y1, z1, x2, y2, z2) spans x1..x2 or y1..y2 along the wall, its
/// underside at height z1, projecting z2 from the wall. A tilted element is
/// mapped onto its own plane first. On an error `*factor` is 0.
DeviceGeometryError DeviceViewFactor(const BuildingElement& element,
                                     const ShadingDevice& device,
                                     float* factor, int* zeroDistanceWarnings);

/// Keeps the device factor with the element and takes it off its sky view
/// factor (not below 0). The ground view factor is unchanged.
void TakeDeviceViewFactorFromSky(BuildingElement& element, float factor);

}  // namespace hamsim
