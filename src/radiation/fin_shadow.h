#pragma once
// Side fins beside a vertical exterior wall or window: the sky and ground
// they hide from it, and the sun they take off it together with an
// overhang above it.
//
// Layout in the element's plane (m): u runs along the wall to the right as
// seen from outside (the same direction as the overhang layout of
// device_shadow.h, so a sun west of the element's normal moves shadows
// toward larger u), heights are the building's. A left fin stands at
// u = (element's left edge) - distance, a right fin at (right edge) +
// distance; each reaches `depth` out from the wall between its bottom and
// top heights.
//
// The shadow of a plane rectangle standing out from the wall, cast along
// the sun's direction onto the wall's plane, is a parallelogram; the shadow
// of the fins and the overhang together is the union of theirs (each
// device blocks the ray by itself), so where a fin's shadow and the
// overhang's meet, at the window's upper corner, neither is counted twice.
// The sunlit area is the element's rectangle less the union, found by
// inclusion and exclusion over the convex pieces. With an overhang and no
// fin the overhang's closed form of exterior_irradiance.h applies alone.
//
// Nothing here allocates or prints.

#include <array>

#include "model/building_model.h"
#include "radiation/solar_position.h"

namespace hamsim {

/// One fin in the element's plane.
struct FinInPlane {
  float u = 0;       // along the wall, where it meets the wall
  float depth = 0;   // out from the wall
  float bottom = 0;  // heights of its ends
  float top = 0;
};

/// An element with its fins and overhang, laid out in its plane.
struct FinShadowLayout {
  float u1 = 0, u2 = 0;    // element's lateral extent
  float zlo = 0, zhi = 0;  // element's lower and upper edge
  bool overhang = false;
  float overhangStart = 0, overhangEnd = 0;  // lateral extent
  float overhangHeight = 0;  // of its underside
  float overhangDepth = 0;   // out from the wall
  int finCount = 0;
  std::array<FinInPlane, kMaxFinsPerElement> fins{};
};

/// The layout of a vertical element on wall face `face` (1 to 4) with the
/// fins it lists and its overhang (if any). A face other than 1 to 4 gives
/// no fins.
FinShadowLayout LayoutFins(const BuildingModel& model,
                           const BuildingElement& element, int face);

/// Whether an element listing fins lies in the plane of wall face `face`:
/// constant y on faces 1 and 3, constant x on faces 2 and 4. An element
/// without fins always passes.
bool FinsOnWallFace(const BuildingElement& element, int face);

/// Sunlit fraction of the element of `layout` (vertical, outward azimuth
/// `azimuth`) for the sun at `sun`: its area outside the shadows of the fins
/// and the overhang over its whole area. The part above the overhang's
/// underside counts as shaded, as under an overhang alone; with the sun
/// behind the element or down that is all the shading there is.
float SunlitFractionWithFins(const FinShadowLayout& layout,
                             const SunPosition& sun, float azimuth);

/// View factors from a vertical element to a fin beside it.
struct FinViewFactors {
  float total = 0;  // to the whole fin
  float sky = 0;    // to the part of the fin above each point's own height
};

/// The factors of element (lateral width `width`, from height `zlo` to
/// `zhi`) to a fin `distance` from its side edge, `depth` deep, from
/// `bottom` to `top`. The part above the horizon of each point of the
/// element is found by summing horizontal strips of the element.
FinViewFactors FinViewFactor(float width, float zlo, float zhi, float distance,
                             float depth, float bottom, float top);

/// Takes the factors of every fin the element lists off its sky view factor
/// (the part above the horizon) and its ground view factor (the rest),
/// neither below 0.
void TakeFinViewFactors(const BuildingModel& model, BuildingElement& element);

}  // namespace hamsim
