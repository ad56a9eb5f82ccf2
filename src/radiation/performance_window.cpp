/*
 * Turns a window given by U-value and solar heat gain coefficient into an equivalent glazing
 * construction. The construction holds one or two clear panes, an air gap that takes the
 * resistance the glass leaves, and a thin film as the last layer whose transmittance is tuned. The
 * U-value is the sum of the layer resistances plus the standard films. The SHGC is the direct-beam
 * transmittance at normal incidence from side 2 plus the inward share of each absorbed fraction.
 * BuildEquivalentGlazing picks the pane count and the thickness whose film range reaches the SHGC,
 * then bisects the film; BuildPerformanceWindows runs it for each window and stops at the first
 * refusal, with a located message.
 */
#include "radiation/performance_window.h"

#include <algorithm>
#include <cstdio>

#include "radiation/glazing_optics.h"

namespace hamsim {

namespace {

// Resistance of the two surface films; the layers must supply 1/U minus this.
constexpr double kStandardFilms =
    kStandardInsideResistance + kStandardOutsideResistance;

// The panes: clear float glass.
constexpr float kGlassConductivity = 1.0f;  // W/(m K)
constexpr float kGlassDensity = 2500.0f;    // kg/m3
constexpr float kGlassSpecificHeat = 840.0f;
// Tried in this order; the first thickness that can reach the SHGC is kept.
constexpr float kClearPaneThicknesses[2] = {0.003f, 0.0025f};  // m

// The gap: still air of a usual width.
constexpr float kGapThickness = 0.012f;  // m
constexpr float kAirDensity = 1.2f;
constexpr float kAirSpecificHeat = 1005.0f;

// Long-wave emissivity of uncoated glass, on both outer faces.
constexpr float kGlassEmissivity = 0.84f;

// Of what the film does not transmit, the share it reflects.
constexpr float kFilmReflectedShare = 2.0f / 3.0f;

// Two panes by default below this U-value, W/(m2 K).
constexpr double kDoubleBelowU = 4.5;

double LayerResistance(const Layer& layer) {
  // Layers without divisions (the film) or without conductivity add nothing, so the film never
  // changes the U-value.
  if (layer.divisions <= 0 || layer.conductivity <= 0) return 0;
  return static_cast<double>(layer.thickness) / layer.conductivity;
}

std::string Fixed3(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string General(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

Layer Pane(float thickness, float conductivity) {
  Layer pane;
  pane.layerType = kGlassPane;
  pane.divisions = 1;
  pane.thickness = thickness;
  pane.conductivity = conductivity;
  pane.capacityFactorA = kGlassDensity;
  pane.capacityFactorB = kGlassSpecificHeat;
  return pane;
}

// The construction of `panes` clear panes of `thickness` whose layers make
// up `resistance`, with a film of transmittance `filmTau`. False when two
// panes of glass alone resist more than `resistance`.
bool Assemble(int panes, float thickness, double resistance, float filmTau,
              WallConstruction& c) {
  c = WallConstruction{};
  c.kind = kGlazingKind;
  c.fixedPartComplete = true;
  for (int side = 1; side <= kSides; ++side) {
    c.emissivity[side] = kGlassEmissivity;
    c.surfaceMoistureCoefficientRead[side] = 1;  // glass: impermeable
  }
  int k = 0;
  if (panes == 1) {
    // One pane carries all of the resistance: 3 mm and 0.03 m2 K/W give a conductivity of 0.1 W/(m
    // K).
    c.layers[++k] = Pane(thickness, static_cast<float>(thickness / resistance));
  } else {
    // The gap takes what two panes at conductivity 1 leave: with resistance 0.2 and 3 mm panes,
    // 0.194, so the 12 mm of air gets 0.012 / 0.194 = 0.0619 W/(m K). !(gap > 0) also refuses a
    // NaN.
    const double gap = resistance - 2.0 * thickness / kGlassConductivity;
    if (!(gap > 0)) return false;
    c.layers[++k] = Pane(thickness, kGlassConductivity);
    Layer& air = c.layers[++k];
    air.layerType = kAirLayer;
    air.divisions = 1;
    air.thickness = kGapThickness;
    air.conductivity = static_cast<float>(kGapThickness / gap);
    air.capacityFactorA = kAirDensity;
    air.capacityFactorB = kAirSpecificHeat;
    c.layers[++k] = Pane(thickness, kGlassConductivity);
  }
  // The film is always the last layer, where SetFilm looks for it, and with 0 divisions it adds no
  // resistance. Its absorptance is a third of what it does not transmit, the rest being reflected:
  // tau 0.4 gives A 0.2 and reflectance 0.4.
  Layer& film = c.layers[++k];
  film.layerType = kThinLayer8;
  film.divisions = 0;
  film.glazingDataB = filmTau;
  film.glazingDataA = (1.0f - filmTau) * (1.0f - kFilmReflectedShare);
  c.layerCount = k;
  return true;
}

void SetFilm(float filmTau, WallConstruction& c) {
  Layer& film = c.layers[c.layerCount];
  film.glazingDataB = filmTau;
  film.glazingDataA = (1.0f - filmTau) * (1.0f - kFilmReflectedShare);
}

// The film transmittance in [0, 1] that gives `shgc`, by bisection (the
// SHGC rises with it); `c` is left with it.
float SolveFilm(double shgc, WallConstruction& c) {
  // 40 halvings shrink [0, 1] below float resolution. When shgc lies outside the film's range the
  // result settles at the nearer end, so callers check the range first.
  float lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    SetFilm(mid, c);
    if (NormalSolarHeatGain(c) < shgc) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const float best = 0.5f * (lo + hi);
  SetFilm(best, c);
  return best;
}

// The SHGC range a construction of `panes` panes of `thickness` reaches by
// its film.
void Range(WallConstruction& c, double* low, double* high) {
  // Leaves c with film transmittance 1.
  SetFilm(0, c);
  *low = NormalSolarHeatGain(c);
  SetFilm(1, c);
  *high = NormalSolarHeatGain(c);
}

const char* PanesWords(int panes) {
  return panes == 1 ? "one clear pane" : "two clear panes";
}

}  // namespace

double StandardThermalTransmittance(const WallConstruction& c) {
  double r = kStandardFilms;
  for (int k = 1; k <= c.layerCount && k <= c.layers.count(); ++k) {
    r += LayerResistance(c.layers[k]);
  }
  return 1.0 / r;
}

double NormalSolarHeatGain(const WallConstruction& c) {
  GlazingOptics optics;
  // Direct beam at normal incidence arriving on side 2, the outdoor side.
  EvaluateGlazing(c, SolarMode::kDirect, 1.0f, 2, optics);
  const double total = 1.0 / StandardThermalTransmittance(c);
  // From outdoors (the last layer) inward.
  double outside = kStandardOutsideResistance;
  double gain = optics.transmittance;
  // Heat absorbed in a layer is placed at its mid-plane, and the inward part is the resistance
  // from there to outdoors over the total. A single pane of r 0.03, with outside resistance 0.04
  // and total 0.2, sends (0.04 + 0.015) / 0.2 = 0.275 of its share inward. Gas layers add
  // resistance but absorb nothing.
  for (int k = optics.layerCount; k >= 1; --k) {
    const double r = LayerResistance(c.layers[k]);
    gain += optics.LayerAbsorbedFraction[k] * (outside + r / 2) / total;
    outside += r;
  }
  return gain;
}

bool BuildEquivalentGlazing(const WindowPerformance& w, WallConstruction& c,
                            EquivalentGlazing* built, std::string* reason,
                            const SourcePlace** at, double* value) {
  const double u = w.uValue;
  const double resistance = 1.0 / u - kStandardFilms;
  // A U at or above 1 / kStandardFilms leaves no resistance for the layers.
  if (!(resistance > 0)) {
    *at = &w.uAt;
    *value = u;
    *reason = "with the standard films (inside 0.13, outside 0.04 m2 K/W) a "
              "window's U is below " + Fixed2(1.0 / kStandardFilms) +
              " W/(m2 K)";
    return false;
  }
  int panes = w.profile == WindowAngularProfile::kSingleClear   ? 1
              : w.profile == WindowAngularProfile::kDoubleClear ? 2
              : u < kDoubleBelowU                               ? 2
                                                                : 1;
  WallConstruction trial;
  // Checks with 3 mm panes whether two panes fit the resistance; outside the double profile, one
  // pane is used when they do not.
  if (!Assemble(panes, kClearPaneThicknesses[0], resistance, 1, trial)) {
    if (w.profile == WindowAngularProfile::kDoubleClear) {
      *at = &w.uAt;
      *value = u;
      *reason = "two panes of 3 mm glass between the standard films give a U "
                "of at most " +
                Fixed2(1.0 / (kStandardFilms + 0.006)) +
                " W/(m2 K); give a lower U or angular_profile = \"single "
                "clear\"";
      return false;
    }
    panes = 1;
  }
  const double shgc = w.shgc;
  double low = 0, high = 0;
  float thickness = 0;
  // At most two passes, the second only after dropping from two panes to one under the by-U
  // profile. low and high start inverted so that min and max take the first thickness that
  // assembles.
  for (int attempt = 0; attempt < 2 && thickness == 0; ++attempt) {
    // What the panes of either thickness reach, for a refusal to tell.
    low = 1;
    high = 0;
    for (const float t : kClearPaneThicknesses) {
      if (!Assemble(panes, t, resistance, 1, trial)) continue;
      double paneLow = 0, paneHigh = 0;
      Range(trial, &paneLow, &paneHigh);
      low = std::min(low, paneLow);
      high = std::max(high, paneHigh);
      // The first thickness whose range top reaches shgc is taken, while the message reports the
      // ranges of both thicknesses.
      if (thickness == 0 && shgc <= paneHigh) thickness = t;
    }
    // By default, where two clear panes cannot transmit enough, one.
    if (thickness == 0 && panes == 2 &&
        w.profile == WindowAngularProfile::kByUValue) {
      panes = 1;
    } else {
      break;
    }
  }
  WallConstruction chosen;
  if (thickness != 0) {
    Assemble(panes, thickness, resistance, 1, chosen);
    double paneLow = 0, paneHigh = 0;
    Range(chosen, &paneLow, &paneHigh);
    // A chosen thickness whose range bottom lies above shgc is refused as well.
    if (shgc < paneLow) thickness = 0;
  }
  if (thickness == 0) {
    *at = &w.shgcAt;
    *value = shgc;
    *reason = std::string("with U ") + General(u) + " W/(m2 K) an equivalent of " +
              PanesWords(panes) + " gives an SHGC from " + Fixed3(low) +
              " to " + Fixed3(high) +
              (panes == 2 && shgc > high &&
                       w.profile == WindowAngularProfile::kDoubleClear
                   ? "; angular_profile = \"single clear\" may reach it"
                   : "");
    return false;
  }
  // trial may still hold the other thickness from the range loop, so it is rebuilt with the chosen
  // one before the film is solved.
  Assemble(panes, thickness, resistance, 1, trial);
  const float tau = SolveFilm(shgc, trial);
  // c is written only here; every refusal leaves it as it was.
  c = trial;
  built->panes = panes;
  built->paneThickness = thickness;
  built->filmTransmittance = tau;
  built->filmAbsorptance = c.layers[c.layerCount].glazingDataA;
  // Recomputed from the built construction, so they report what the bisection actually reached.
  built->uValue = StandardThermalTransmittance(c);
  built->shgc = NormalSolarHeatGain(c);
  return true;
}

bool BuildPerformanceWindows(const std::vector<WindowPerformance>& windows,
                             const std::string& fileName, BuildingModel& model,
                             std::string* err) {
  // Each window overwrites its construction in the model; windows before a refusal stay built.
  for (const WindowPerformance& w : windows) {
    EquivalentGlazing built;
    std::string reason;
    const SourcePlace* at = nullptr;
    double value = 0;
    // Every refusal sets at, value and reason, which make up the message file:line:column: path =
    // value: reason.
    if (!BuildEquivalentGlazing(w, model.constructions[w.construction], &built,
                                &reason, &at, &value)) {
      *err = fileName + ":" + std::to_string(at->line) + ":" +
             std::to_string(at->column) + ": " + at->path + " = " +
             General(value) + ": " + reason;
      return false;
    }
  }
  return true;
}

}  // namespace hamsim
