#include "radiation/exterior_irradiance.h"

#include <algorithm>
#include <cmath>

#include "radiation/anisotropic_sky.h"
#include "radiation/fin_shadow.h"

namespace hamsim {

namespace {

float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

// Sunlit area of a band of height D right above the shadow line, width w,
// where the sunlit length at height s above the line is G - s / t, limited
// to 0..w.
float BandSunlitArea(float w, float D, float G, float t) {
  if (G <= 0.0f) return 0.0f;
  if (G <= w) {
    if (G * t <= D) return G * G * t / 2.0f;
    return (G + (G * t - D) / t) * D / 2.0f;
  }
  const float full = (G - w) * t;  // height up to which the whole width is lit
  if (D <= full) return w * D;
  if (D <= G * t) return w * D - (D - full) * (D - full) / (2.0f * t);
  return w * G * t - w * w * t / 2.0f;
}

// Sunlit area of the element when the shadow line lies below its lower
// edge: y0 is the height above zlo where the shadow edge leaves the
// element's side, D the element's height.
float RaisedEdgeSunlitArea(float w, float D, float y0, float t) {
  if (D >= y0) {
    if (w >= y0 / t) return y0 * y0 / (2.0f * t);
    return (2.0f * y0 - w * t) * w / 2.0f;
  }
  if (w >= y0 / t) return (y0 / t + (y0 - D) / t) * D / 2.0f;
  if (D <= y0 - w * t) return w * D;
  const float over = D - (y0 - w * t);
  return w * D - over * over / (2.0f * t);
}

constexpr double kHalfPi = 1.57079632679489662;

// The anisotropic sky needs the sun up and some diffuse; otherwise the sky
// counts as isotropic.
bool UsesAnisotropicSky(const SunPosition& sun, const SkyRadiation& sky) {
  return sky.skyModel == 1 && sun.up && sky.diffuseHorizontal > 0.0f;
}

}  // namespace

float SunlitArea(const DeviceShadowGeometry& g, const OverhangShadow& shadow) {
  const float w = g.u2 - g.u1;
  const float d = shadow.lateralShift;
  const float H2 = shadow.shadowLine;
  // G: width, from the element's side nearest the shadow edge, that is
  // sunlit right at the shadow line.
  const float G = shadow.towardLargerU ? d - g.u1 : g.u2 - g.deviceEnd + d;
  // Slope of the shadow edge; an edge that stands straight up (the sun in
  // the element's normal plane) has none.
  const float slope = d > 0.0f ? shadow.depth / d : 0.0f;
  const bool upright = !(slope > 0.0f) || !std::isfinite(slope);
  const float t = upright ? 0.0f : slope;
  if (H2 >= g.ztop) return w * (g.ztop - g.zlo);
  if (H2 >= g.zlo) {
    const float D = g.ztop - H2;
    const float band = upright ? Clamp(G, 0.0f, w) * D : BandSunlitArea(w, D, G, t);
    return w * (H2 - g.zlo) + band;
  }
  const float D = g.ztop - g.zlo;
  if (G <= 0.0f) return 0.0f;
  if (upright) return Clamp(G, 0.0f, w) * D;
  const float Y = H2 + G * t;
  if (Y <= g.zlo) return 0.0f;
  return RaisedEdgeSunlitArea(w, D, Y - g.zlo, t);
}

float EffectiveShadowHeight(const DeviceShadowGeometry& g,
                            const SunPosition& sun, float tilt, float azimuth) {
  const float depth = g.deviceDepth;
  if (depth == 0.0f || CosIncidence(sun, tilt, azimuth) <= 0.0f) return g.ztop;
  const float c = SunNormalProjection(sun, tilt, azimuth);
  const float psi = sun.azimuth - azimuth;
  OverhangShadow shadow;
  shadow.lateralShift = std::fabs(depth * sun.cosAltitude * std::sin(psi)) / c;
  shadow.depth = depth * sun.sinAltitude *
                 (std::sin(tilt) - sun.cosAltitude * std::cos(tilt) * std::cos(psi)) / c;
  if (shadow.depth <= 0.0f) return g.ztop;
  shadow.shadowLine = g.deviceHeight - shadow.depth;
  if (shadow.shadowLine >= g.ztop) return g.ztop;
  shadow.towardLargerU = psi > 0.0f;
  return g.zlo + SunlitArea(g, shadow) / (g.u2 - g.u1);
}

float SunlitFraction(const DeviceShadowGeometry& g, const SunPosition& sun,
                     float tilt, float azimuth) {
  if (g.zhi == 0.0f) return 1.0f;
  const float ye = EffectiveShadowHeight(g, sun, tilt, azimuth);
  return ye > g.zlo ? (ye - g.zlo) / (g.zhi - g.zlo) : 0.0f;
}

float SkyDiffuse(const BuildingElement& e, const SunPosition& sun,
                 float cosTheta, const SkyRadiation& sky) {
  if (!UsesAnisotropicSky(sun, sky)) {
    return sky.diffuseHorizontal * e.skyViewFactor;
  }
  const double unobstructed = (1.0 + std::cos(double{e.tilt})) / 2.0;
  // A surface facing straight down sees no sky at all.
  if (!(unobstructed > 1e-6) || !(e.skyViewFactor > 0.0f)) return 0.0f;
  const double zenith = kHalfPi - double{sun.altitude};
  const PerezBrightening c =
      PerezCoefficientsFor(sky.diffuseHorizontal, sky.directNormal, zenith,
                           sky.extraterrestrialNormal);
  const double whole = PerezTiltedSkyDiffuse(
      sky.diffuseHorizontal, c, e.tilt, cosTheta, sun.sinAltitude);
  const double seen = std::min(1.0, e.skyViewFactor / unobstructed);
  return static_cast<float>(std::max(0.0, whole) * seen);
}

void ExteriorIrradiance(const BuildingModel& model, int room, int position,
                        const SunPosition& sun, const SkyRadiation& sky,
                        EntrySolar& out) {
  const RoomSurface& entry = model.rooms[room].surfaces[position];
  const BuildingElement& e =
      model.elements[entry.classification][entry.elementNumber];
  const float cosTheta = CosIncidence(sun, e.tilt, e.azimuth);
  const float direct = sun.up ? sky.directNormal * cosTheta : 0.0f;
  const float groundReflectance = 1.0f - sky.groundAbsorptance;
  float diffuse;
  if (!UsesAnisotropicSky(sun, sky)) {
    diffuse = sky.diffuseHorizontal *
              (e.skyViewFactor + groundReflectance * e.groundViewFactor);
  } else {
    diffuse = SkyDiffuse(e, sun, cosTheta, sky) +
              sky.diffuseHorizontal * groundReflectance * e.groundViewFactor;
  }
  if (sun.up) {
    diffuse += sky.directNormal * sun.sinAltitude * groundReflectance *
               e.groundViewFactor;
  }
  float f = 1.0f;
  if (entry.classification == kOrientedExteriorElement) {
    // always wholly sunlit
  } else if (!e.fins.empty()) {
    f = SunlitFractionWithFins(LayoutFins(model, e, entry.face), sun, e.azimuth);
  } else {
    f = SunlitFraction(entry.deviceShadow, sun, e.tilt, e.azimuth);
  }
  out.cosIncidence = cosTheta;
  out.sunlitFraction = f;
  out.directSunlit = f * direct;
  out.diffuse = diffuse;
  out.total = diffuse + f * direct;
}

}  // namespace hamsim
