#pragma once
// Sun on the outer side of an exterior element (classifications 1, 4 and 6)
// in one sub-step: the direct beam, the sky-diffuse and the ground-reflected
// irradiance, and the part of the element left sunlit by a horizontal
// shading device above it.
//
// The shadow of a device is found in the element's own plane, on the layout
// `DeviceShadowLayout` prepared at set-up (u along the wall from the device's
// reference end, heights along the plane). The device casts a shadow line at
// H'' = H' - v, and its shadow reaches sideways to the shadow edge of one of
// its ends: the edge runs from (0, H') to (d, H'') when the sun stands to the
// west of the element's normal (A - azimuth > 0), the shadow lying at larger
// u; otherwise from (W, H') to (W - d, H''), the shadow at smaller u. The
// shadow of the other end is not followed. What the rectangle
// [u1, u2] x [zlo, ztop] keeps outside that shadow is its sunlit area S, and
// the element counts as sunlit up to the height zlo + S / (u2 - u1).
//
// Irradiances in W/m2, lengths in m, angles in radians. Nothing here keeps
// state or allocates.

#include "model/building_model.h"
#include "radiation/entry_solar.h"
#include "radiation/solar_position.h"

namespace hamsim {

/// The shadow of a device on the element's plane for one sun position.
struct OverhangShadow {
  float shadowLine = 0;     // H'': height of the shadow of the device's edge
  float lateralShift = 0;   // d >= 0: how far the shadow moves along u
  float depth = 0;          // v > 0: how far below the device it reaches
  bool towardLargerU = false;  // sun west of the normal: shadow moves to +u
};

/// The sunlit area of the element's rectangle [u1, u2] x [zlo, ztop] of `g`
/// outside `shadow`, in closed form. A shadow edge that stands upright
/// (d = 0) leaves the strip beside the device's end sunlit.
float SunlitArea(const DeviceShadowGeometry& g, const OverhangShadow& shadow);

/// Height along the element's plane up to which the element counts as
/// sunlit: ztop when the device casts no shadow on it (no depth, sun behind
/// the element or at or above the device's shadow line reaching no lower
/// than ztop), otherwise zlo + S / (u2 - u1). `tilt` and `azimuth` are the
/// element's own (outward).
float EffectiveShadowHeight(const DeviceShadowGeometry& g,
                            const SunPosition& sun, float tilt, float azimuth);

/// Sunlit fraction of an element under a device: (y_e - zlo) / (zhi - zlo),
/// 0 when nothing is sunlit, 1 for a layout without device (zhi = 0).
float SunlitFraction(const DeviceShadowGeometry& g, const SunPosition& sun,
                     float tilt, float azimuth);

/// The sky and the ground seen by all exterior elements in a sub-step.
struct SkyRadiation {
  float directNormal = 0;       // W/m2
  float diffuseHorizontal = 0;  // W/m2
  float groundAbsorptance = 0;  // the ground reflects 1 - this
  // How the sky's diffuse is spread over the sky vault: 0 evenly
  // (isotropic), 1 with circumsolar and horizon brightening (anisotropic,
  // see anisotropic_sky.h).
  int skyModel = 0;
  // Extraterrestrial normal irradiance of the day, W/m2; only the
  // anisotropic sky uses it.
  float extraterrestrialNormal = 1367.0f;
};

/// The sky-diffuse part of the irradiance on the outer side of `e`, with
/// the sun at `sun` and the cosine of incidence `cosTheta` on `e`:
/// - isotropic sky (`sky.skyModel` 0), or the sun not above the horizon, or
///   no diffuse: I_d * SkyViewFactor;
/// - anisotropic sky (1): the diffuse of the whole sky the element faces,
///   from the circumsolar and horizon brightening, times SkyViewFactor /
///   ((1 + cos tilt) / 2), the share of that sky a shading device leaves
///   in view. The circumsolar part stays diffuse here.
float SkyDiffuse(const BuildingElement& e, const SunPosition& sun,
                 float cosTheta, const SkyRadiation& sky);

/// Irradiance on the outer side of entry `position` of room `room` (of
/// classification 1, 4 or 6), from the element's own tilt and outward
/// azimuth; the diffuse is the sky's (`SkyDiffuse`) plus what the ground
/// reflects of the diffuse and the beam. Sets `cosIncidence`, `sunlitFraction`, `directSunlit`,
/// `diffuse` and `total` of `out`. Oriented exterior elements
/// (classification 4) are always wholly sunlit.
void ExteriorIrradiance(const BuildingModel& model, int room, int position,
                        const SunPosition& sun, const SkyRadiation& sky,
                        EntrySolar& out);

}  // namespace hamsim
