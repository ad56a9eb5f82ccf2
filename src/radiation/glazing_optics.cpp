#include "radiation/glazing_optics.h"

#include <algorithm>
#include <array>

namespace hamsim {

namespace {

constexpr int kGlassRows = 8;

// Tabulated pane thicknesses, mm.
constexpr std::array<float, kGlassRows> kGlassThicknessMm = {
    2.5f, 3.0f, 5.0f, 6.0f, 10.0f, 12.0f, 19.0f, 25.0f};

// Direct beam: transmittance t1 x + t2 x^2 + t3 x^3 + t4 x^4 and absorptance
// a1 x + ... + a4 x^4 of clear glass, x = cos(incidence angle).
struct GlassAngleRow {
  float t1, t2, t3, t4;
  float a1, a2, a3, a4;
};
constexpr std::array<GlassAngleRow, kGlassRows> kGlassAngleTable = {{
    {2.770874f, -2.889648f, 0.7363281f, 0.2382813f,
     0.6682892f, -1.798462f, 1.946777f, -0.7504272f},
    {2.666504f, -2.698242f, 0.578125f, 0.2900391f,
     0.8467102f, -2.250732f, 2.423096f, -0.9324341f},
    {2.47644f, -2.389648f, 0.3740234f, 0.340332f,
     1.163147f, -3.016479f, 3.188721f, -1.20874f},
    {2.363159f, -2.238281f, 0.3154297f, 0.3369141f,
     1.360229f, -3.495239f, 3.689453f, -1.401611f},
    {2.032959f, -1.765625f, 0.04882813f, 0.3896484f,
     1.879456f, -4.633057f, 4.76123f, -1.776855f},
    {1.845459f, -1.557129f, 0.0f, 0.3657227f,
     2.16925f, -5.203125f, 5.25293f, -1.938232f},
    {1.492554f, -1.156738f, -0.1201172f, 0.34375f,
     2.662781f, -6.092773f, 5.964355f, -2.153809f},
    {1.259399f, -0.9140625f, -0.1904297f, 0.3325195f,
     2.991089f, -6.662598f, 6.425781f, -2.299316f},
}};

// Diffuse radiation: fixed transmittance and absorptance of clear glass.
constexpr std::array<float, kGlassRows> kGlassDiffuseTransmittance = {
    0.782f, 0.762f, 0.724f, 0.699f, 0.624f, 0.577f, 0.486f, 0.42f};
constexpr std::array<float, kGlassRows> kGlassDiffuseAbsorptance = {
    0.075f, 0.098f, 0.141f, 0.169f, 0.251f, 0.302f, 0.4f, 0.47f};


// Panes and ordinary layers keep the radiation they absorb.
bool KeepsOwnShare(int type) {
  return type == kOrdinaryLayer || (type >= kGlassPane && !IsThinLayer(type));
}

bool TakesPart(int type, const LayerSolarProperties& p) {
  if (IsAirOrCavityLayer(type)) return false;
  return p.transmittance != 0 || p.absorptance != 0 || p.reflectance != 0;
}

int EvaluatedLayers(const WallConstruction& construction) {
  return std::clamp(construction.layerCount, 0, construction.layers.count());
}

// Transmittance and absorptance of one table row.
void GlassRow(int row, SolarMode mode, float x, float* tau, float* alpha) {
  if (mode == SolarMode::kDiffuse) {
    *tau = kGlassDiffuseTransmittance[row];
    *alpha = kGlassDiffuseAbsorptance[row];
    return;
  }
  if (x <= 0) {
    *tau = 0;
    *alpha = 0;
    return;
  }
  const GlassAngleRow& r = kGlassAngleTable[row];
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float x4 = x3 * x;
  *tau = r.t1 * x + r.t2 * x2 + r.t3 * x3 + r.t4 * x4;
  *alpha = r.a1 * x + r.a2 * x2 + r.a3 * x3 + r.a4 * x4;
}

// Position of the i-th layer (1-based) met by radiation arriving on `side`.
int WalkPosition(int i, int side, int n) { return side == 1 ? i : n + 1 - i; }

}  // namespace

LayerSolarProperties GlassPaneOptics(float thicknessM, SolarMode mode,
                                     float cosIncidence) {
  const float w = 1000.0f * thicknessM;  // mm
  int lower = 0;
  int upper = 0;
  float weight = 0;
  if (w >= kGlassThicknessMm[kGlassRows - 1]) {
    lower = upper = kGlassRows - 1;
  } else if (w >= kGlassThicknessMm[0]) {
    while (!(w < kGlassThicknessMm[lower + 1])) ++lower;
    upper = lower + 1;
    weight = (w - kGlassThicknessMm[lower]) /
             (kGlassThicknessMm[upper] - kGlassThicknessMm[lower]);
  }
  float tauLower, alphaLower, tauUpper, alphaUpper;
  GlassRow(lower, mode, cosIncidence, &tauLower, &alphaLower);
  GlassRow(upper, mode, cosIncidence, &tauUpper, &alphaUpper);
  const float tau = tauLower + weight * (tauUpper - tauLower);
  const float alpha = alphaLower + weight * (alphaUpper - alphaLower);

  LayerSolarProperties pane;
  if (alpha <= 0 || tau <= 0) return pane;
  pane.transmittance = tau;
  pane.absorptance = alpha;
  pane.reflectance = 1 - tau - alpha;
  return pane;
}

void SizeGlazingOptics(int layers, GlazingOptics& optics) {
  if (optics.layer.count() >= layers) return;
  optics.layer.resize(layers);
  optics.stackPosition.resize(layers);
  optics.stackAbsorbed.resize(layers);
  optics.LayerAbsorbedFraction.resize(layers);
  optics.backAbsorbed.resize(layers);
}

void LayerOptics(const WallConstruction& construction, SolarMode mode,
                 float cosIncidence, GlazingOptics& optics) {
  const int n = EvaluatedLayers(construction);
  optics.layerCount = n;
  SizeGlazingOptics(n, optics);
  for (int k = 1; k <= optics.layer.count(); ++k) {
    LayerSolarProperties& p = optics.layer[k];
    p = LayerSolarProperties{};
    if (k > n) continue;
    const Layer& layer = construction.layers[k];
    if (IsAirOrCavityLayer(layer.layerType)) continue;
    if (layer.layerType == kGlassPane && layer.glazingDataA == 0) {
      p = GlassPaneOptics(layer.thickness, mode, cosIncidence);
      continue;
    }
    p.absorptance = layer.glazingDataA;
    p.transmittance = layer.glazingDataB;
    p.reflectance = 1 - p.absorptance - p.transmittance;
  }
}

// The stack is built by adding one layer at a time behind the layers
// already combined. For the stack so far we keep, for radiation arriving at
// its front: T (transmitted), R (reflected), A[j] (absorbed in layer j); and
// for radiation arriving at its back: Tb, Rb, Ab[j]. A layer (tau, alpha,
// rho) added behind it exchanges radiation with the stack through the gap
// between them; the series of reflections across the gap sums to 1 / D with
// D = 1 - Rb rho.
void CombineLayers(const WallConstruction& construction, int side,
                   GlazingOptics& optics) {
  const int n = optics.layerCount;
  float T = 0, R = 0, Tb = 0, Rb = 0;
  int m = 0;
  for (int i = 1; i <= n; ++i) {
    const int k = WalkPosition(i, side, n);
    const LayerSolarProperties& p = optics.layer[k];
    if (!TakesPart(construction.layers[k].layerType, p)) continue;
    const float tau = p.transmittance;
    const float alpha = p.absorptance;
    const float rho = p.reflectance;
    ++m;
    optics.stackPosition[m] = k;
    if (m == 1) {
      T = Tb = tau;
      R = Rb = rho;
      optics.stackAbsorbed[1] = alpha;
      optics.backAbsorbed[1] = alpha;
      continue;
    }
    const float D = 1 - Rb * rho;
    // Front incidence: what the new layer reflects back falls on the stack's
    // back and is partly absorbed there.
    const float backArrival = T * rho / D;
    for (int j = 1; j < m; ++j) {
      optics.stackAbsorbed[j] += backArrival * optics.backAbsorbed[j];
    }
    optics.stackAbsorbed[m] = T * alpha / D;
    R = R + T * Tb * rho / D;
    T = T * tau / D;
    // Back incidence: what the new layer lets through reaches the stack.
    for (int j = 1; j < m; ++j) {
      optics.backAbsorbed[j] = tau * optics.backAbsorbed[j] / D;
    }
    optics.backAbsorbed[m] = alpha * (1 + tau * Rb / D);
    Rb = rho + tau * Rb * tau / D;
    Tb = tau * Tb / D;
  }
  optics.stackCount = m;
  for (int j = m + 1; j <= optics.stackPosition.count(); ++j) {
    optics.stackPosition[j] = 0;
    optics.stackAbsorbed[j] = 0;
    optics.backAbsorbed[j] = 0;
  }
  optics.transmittance = T;
  optics.reflectance = R;
}

void ShareAbsorbed(const WallConstruction& construction, int side,
                   GlazingOptics& optics) {
  const int n = optics.layerCount;
  for (int k = 1; k <= optics.LayerAbsorbedFraction.count(); ++k) {
    optics.LayerAbsorbedFraction[k] = 0;
  }
  auto typeAt = [&](int i) {
    return construction.layers[WalkPosition(i, side, n)].layerType;
  };
  for (int j = 1; j <= optics.stackCount; ++j) {
    const int k = optics.stackPosition[j];
    int receiver = k;
    if (IsThinLayer(construction.layers[k].layerType)) {
      // A thin layer lies on a pane or ordinary layer; its share goes to
      // that layer, once: the one after it in the walk, else the one before.
      const int i = side == 1 ? k : n + 1 - k;
      int after = i + 1;
      while (after <= n && IsThinLayer(typeAt(after))) ++after;
      int before = i - 1;
      while (before >= 1 && IsThinLayer(typeAt(before))) --before;
      if (after <= n && KeepsOwnShare(typeAt(after))) {
        receiver = WalkPosition(after, side, n);
      } else if (before >= 1 && KeepsOwnShare(typeAt(before))) {
        receiver = WalkPosition(before, side, n);
      }
    }
    optics.LayerAbsorbedFraction[receiver] += optics.stackAbsorbed[j];
  }
}

void EvaluateGlazing(const WallConstruction& construction, SolarMode mode,
                     float cosIncidence, int side, GlazingOptics& optics) {
  LayerOptics(construction, mode, cosIncidence, optics);
  CombineLayers(construction, side, optics);
  ShareAbsorbed(construction, side, optics);
}

void SetUpGlazingSolarFields(WallConstruction& construction,
                             GlazingOptics& optics) {
  LayerOptics(construction, SolarMode::kDiffuse, 0, optics);
  for (int side = 1; side <= kSides; ++side) {
    CombineLayers(construction, side, optics);
    ShareAbsorbed(construction, side, optics);
    construction.solarAbsorptance[side] =
        1 - optics.transmittance - optics.reflectance;
    construction.solarReflectance[side] = optics.reflectance;
    construction.glazingLayerAbsorption[side] = optics.LayerAbsorbedFraction;
  }
  construction.solarTransmittance = optics.transmittance;
}

}  // namespace hamsim
