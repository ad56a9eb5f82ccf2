#include "balance/room_balance.h"

#include <algorithm>
#include <cmath>

#include "physics/cavity_convection.h"
#include "physics/psychrometrics.h"
#include "physics/surface_coefficients.h"
#include "balance/assembly.h"
#include "input/input_messages.h"

namespace hamsim {

namespace {

// The air beyond an entry that has no nodes of its own (an opening): the
// adjoining room's air, or outdoor air for an exterior classification.
void AirBeyond(const Assembly& a, const RoomSurface& entry, float* T,
               float* Tprev) {
  if (entry.adjoiningRoom >= 1 && entry.adjoiningRoom <= a.in.model.roomCount) {
    *T = AirTemperature(a.state, entry.adjoiningRoom);
    *Tprev = PreviousAirTemperature(a.state, entry.adjoiningRoom);
  } else if (IsExterior(entry.classification)) {
    *T = a.in.outdoor.OutdoorTemperature;
    *Tprev = a.in.outdoor.PreviousOutdoorTemperature;
  } else {
    *T = a.net.T[a.air];
    *Tprev = a.net.Tprev[a.air];
  }
}

// Conductance and capacity of the half cells on each side of a node.
struct HalfCells {
  float KL = 0, KR = 0, CL = 0, CR = 0;
};

float HalfConductance(const Assembly& a, const WallConstruction& c,
                      int construction, int layer, int face) {
  if (layer == 0) return 0.0f;
  if (face != 0) return c.layers[layer].cavityFaceConductance[face];
  return a.state.layers[construction][layer].cellConductance;
}

HalfCells CellsAt(const Assembly& a, const WallConstruction& c,
                  int construction, const ChainNode& node) {
  HalfCells h;
  h.KL = HalfConductance(a, c, construction, node.left, node.leftFace);
  h.KR = HalfConductance(a, c, construction, node.right, node.rightFace);
  if (node.left != 0 && node.leftCapacity) {
    h.CL = c.layers[node.left].cellHeatCapacity;
  }
  if (node.right != 0 && node.rightCapacity) {
    h.CR = c.layers[node.right].cellHeatCapacity;
  }
  return h;
}

// Convective conductance of a closed or ventilated cavity from the latest
// temperatures, before the rows around it are written.
void RefreshCavity(Assembly& a, const WallConstruction& c, int construction,
                   const ElementChain& chain, int n, const ChainNode& node) {
  if (a.in.run.FixedCoefficientFlag) return;
  const Layer& layer = c.layers[node.cavityLayer];
  float K;
  if (layer.layerType == kClosedCavity) {
    K = ClosedCavityConductance(layer.thickness, a.net.T[n],
                                a.net.T[node.cavityPartner]);
  } else if (layer.layerType == kVentilatedCavity &&
             layer.cavityClosedFlag == 0) {
    const int airNode = n + 1;
    const float velocity = static_cast<float>(CavityFlowVelocity(
        a.net.T[airNode], a.in.outdoor.OutdoorTemperature, layer.thickness,
        chain.cavityLength));
    a.net.u[airNode] = velocity;
    K = VentilatedCavityConvection(velocity, layer.thickness, a.net.T[airNode]);
  } else {
    return;  // fixed-conductance and closed type-4 cavities keep theirs
  }
  LayerCoefficients& coef = a.state.layers[construction][node.cavityLayer];
  coef.cellConductance = K / 2.0f;
  coef.cellMoistureConductance = MoistureTransferCoefficient(K) / 2.0f;
}

void CavityRadiation(Assembly& a, const WallConstruction& c, int n,
                     const ChainNode& node) {
  const Layer& layer = c.layers[node.cavityLayer];
  const int m = node.cavityPartner;
  const float h = a.in.run.FixedCoefficientFlag
                      ? layer.cavityRadiativeCoefficient
                      : CavityRadiativeCoefficient(layer.faceEmissivity[1],
                                                   layer.faceEmissivity[2],
                                                   a.net.T[n], a.net.T[m]);
  AddHeat(a, n, n, h);
  AddHeat(a, n, m, -h);
  AddHeatRhs(a, n, a.net.hrPrev[n] * (a.net.Tprev[m] - a.net.Tprev[n]));
  a.net.hr[n] = h;
}

void CavityVentilation(Assembly& a, const WallConstruction& c,
                       const ElementChain& chain, int n,
                       const ChainNode& node) {
  const Layer& layer = c.layers[node.left];
  if (layer.cavityClosedFlag != 0) return;
  const float velocity = CavityAirVelocity(a, layer, n);
  const OutdoorState& o = a.in.outdoor;
  const float G = CavityVentilationConductance(
      o.OutdoorHeatCapacity, velocity, layer.thickness, chain.cavityLength);
  AddHeat(a, n, n, G);
  AddHeatRhs(a, n, static_cast<float>(
      static_cast<double>(G) * o.OutdoorTemperature +
      static_cast<double>(a.net.Gprev[n]) *
          (o.PreviousOutdoorTemperature - a.net.Tprev[n])));
  a.net.G[n] = G;
}

// Sun absorbed in the layers of a glazing construction goes to their nodes:
// `flux` times each layer's share `perLayer`, divided among the nodes of the
// layer by the part of it each node stands for.
void SpreadOverLayers(Assembly& a, const ElementChain& chain, float flux,
                      const OneBased<float, kMaxLayers>& perLayer) {
  if (flux == 0.0f) return;
  for (int n = chain.first; n <= chain.last; ++n) {
    const ChainNode& node = a.layout.node[n];
    float share = node.solarShareLeft * perLayer[node.left] +
                  node.solarShareRight * perLayer[node.right];
    if (node.zeroLayer != 0) share += perLayer[node.zeroLayer];
    AddHeatRhs(a, n, flux * share);
  }
}

// Absorbed sun of a room-side window surface per unit of absorbed flux:
// the flux is turned back into what reached the surface, then shared by the
// layers. A surface that absorbs nothing receives nothing.
float PerAbsorbed(float absorbed, float absorptance) {
  return absorptance > 0.0f ? absorbed / absorptance : 0.0f;
}

void InteriorRow(Assembly& a, int n, const HalfCells& h) {
  RoomNetwork& net = a.net;
  AddHeat(a, n, n - 1, -h.KL);
  AddHeat(a, n, n, h.CL + h.CR + h.KL + h.KR);
  AddHeat(a, n, n + 1, -h.KR);
  const double rhs =
      static_cast<double>(net.KLprev[n]) * net.Tprev[n - 1] +
      static_cast<double>(net.KRprev[n]) * net.Tprev[n + 1] +
      (static_cast<double>(h.CL) + h.CR - net.KLprev[n] - net.KRprev[n]) *
          net.Tprev[n];
  AddHeatRhs(a, n, static_cast<float>(rhs));
}

// Long-wave conductance between the room-side surfaces of entries j (at Tj)
// and k (at Tk), halved, per m2 of j. A pair of surfaces with rows of their
// own shares one conductance, the mean of what the two directions give, so
// that what one loses the other gains even where the absorption factors of
// the pair are not reciprocal. An entry without nodes (an opening) has no
// row: j's own direction alone sets what passes through it.
//
// The pair's sum is the same from either side, so it is formed once per
// assembly, by whichever of the two surfaces has its row written first (the
// rows are written in list order, and the temperatures stay as they are
// until the solve).
float PairConductance(Assembly& a, int j, int k, float Tj, float Tk) {
  const auto& phi = a.in.model.radiation[a.r].ReciprocalViewFunction;
  const RunParameters& run = a.in.run;
  if (a.layout.chain[k].first == 0) {
    const float hj = InteriorRadiativeCoefficient(
        run, a.room.surfaces[j].emissivity, Tj, Tk);
    return hj / 2.0f * phi[j][k];
  }
  const float areaJ = a.layout.chain[j].area;
  if (areaJ <= 0.0f) return 0.0f;
  const float areaK = a.layout.chain[k].area;
  double pair;
  if (k < j && areaK > 0.0f) {
    pair = a.state.pairSum[k][j];
  } else {
    const float hj = InteriorRadiativeCoefficient(
        run, a.room.surfaces[j].emissivity, Tj, Tk);
    const float hk = InteriorRadiativeCoefficient(
        run, a.room.surfaces[k].emissivity, Tk, Tj);
    pair = static_cast<double>(areaJ) * hj * phi[j][k] +
           static_cast<double>(areaK) * hk * phi[k][j];
    if (k > j) a.state.pairSum[j][k] = pair;
  }
  return static_cast<float>(pair / (4.0 * areaJ));
}

// Long-wave exchange of the room-side surface of entry `j` with every entry
// of the room, through the room's reciprocal view function.
void LongWaveExchange(Assembly& a, int j, int s) {
  RoomNetwork& net = a.net;
  double received = 0;
  double rhs = 0;
  for (int k = 1; k <= a.room.elementCount; ++k) {
    const int t = a.layout.chain[k].first;
    float Tk, TkPrev;
    if (t != 0) {
      Tk = net.T[t];
      TkPrev = net.Tprev[t];
    } else {
      AirBeyond(a, a.room.surfaces[k], &Tk, &TkPrev);
    }
    const float g = PairConductance(a, j, k, net.T[s], Tk);
    net.g[j][k] = g;
    AddHeat(a, s, s, g);
    if (t != 0) {
      AddHeat(a, s, t, -g);
      rhs += static_cast<double>(net.gPrev[j][k]) * (TkPrev - net.Tprev[s]);
    } else {
      rhs += static_cast<double>(g) * Tk +
             static_cast<double>(net.gPrev[j][k]) * (TkPrev - net.Tprev[s]);
    }
    received += static_cast<double>(g) * (Tk - net.T[s]);
  }
  AddHeatRhs(a, s, static_cast<float>(rhs));
  net.surface[j].netLongWave = static_cast<float>(received);
}

void SurfaceRow(Assembly& a, int j, int s, const HalfCells& h) {
  RoomNetwork& net = a.net;
  const RoomSurface& entry = a.room.surfaces[j];
  SurfaceState& surface = net.surface[j];
  const float Tair = net.T[a.air];
  // Convection to the room air, weighted as the air row weighs it.
  const float hNow = a.airNow * surface.hHalf;
  const float hBefore = a.airBefore * surface.hHalfPrev;
  AddHeat(a, s, s, hNow + h.CR + h.KR);
  AddHeat(a, s, s + 1, -h.KR);
  double rhs = static_cast<double>(h.KR) * net.Tprev[s + 1] +
               (static_cast<double>(h.CR) - h.KR) * net.Tprev[s] +
               static_cast<double>(hBefore) *
                   (net.Tprev[a.air] - net.Tprev[s]);
  if (a.held) {
    rhs += static_cast<double>(hNow) * Tair;
  } else {
    AddHeat(a, s, a.air, -hNow);
  }
  // Sun through the room's windows absorbed here, this and the previous
  // sub-step, each already halved.
  const EntrySolar& sun = a.in.solar.entry[a.r][j];
  surface.shortWave = sun.AbsorbedSolarFlux + sun.AbsorbedDiffuseFlux +
                      sun.AbsorbedSolarFluxPrev + sun.AbsorbedDiffuseFluxPrev;
  const WallConstruction& c = a.in.model.constructions[entry.construction];
  if (c.kind != kGlazingKind) {
    rhs += surface.shortWave;
  } else {
    SpreadOverLayers(a, a.layout.chain[j],
                     PerAbsorbed(surface.shortWave, entry.solarAbsorptance),
                     c.glazingLayerAbsorption[1]);
  }
  // The radiant part of the internal gain, absorbed at the surface.
  if (a.radiantGainFlux != 0.0f) {
    rhs += static_cast<double>(a.radiantGainFlux) * entry.emissivity;
  }
  AddHeatRhs(a, s, static_cast<float>(rhs));
  LongWaveExchange(a, j, s);
}

void ReportMissingAdjoiningRoom(std::ostream& console, int room, int entry) {
  WriteMessageLine(console, "  Error message No.120 for room data");
  WriteMessageLine(console, "  Missing of adjoining room");
  WriteMessageLine(console, "   Room:   ", room);
  WriteMessageLine(console, "   Element:", entry);
  EndMessageGroup(console);
}

void ReportZeroCavityLength(std::ostream& console, int classification,
                            int element) {
  WriteMessageLine(console, "  Error message No.121 for cavity length");
  WriteMessageLine(console, "  Cavity length dz is zero.");
  WriteMessageLine(console, "   Element classification:", classification);
  WriteMessageLine(console, "   Building element No.  :", element);
  EndMessageGroup(console);
}

// Long-wave exchange of the exterior back surface n of entry j with the sky
// at its effective temperature and the ground at the outdoor air
// temperature, each over its view factor, at the surface's side-2
// emissivity. Linearised about the latest surface temperature, the halved
// coefficients go to the diagonal; returns the row's known part, W/m2.
double OutsideLongWave(Assembly& a, const WallConstruction& c,
                       const BuildingElement& e, int j, int n) {
  RoomNetwork& net = a.net;
  SurfaceState& surface = net.surface[j];
  const OutdoorState& o = a.in.outdoor;
  const float Ts = net.T[n];
  const float sky = e.skyViewFactor *
                    OutsideRadiativeCoefficient(c.emissivity[2], Ts,
                                                o.SkyTemperature) /
                    2.0f;
  const float ground = e.groundViewFactor *
                       OutsideRadiativeCoefficient(c.emissivity[2], Ts,
                                                   o.OutdoorTemperature) /
                       2.0f;
  surface.outsideLongWaveHalf = sky + ground;
  surface.outsideLongWaveSource = static_cast<float>(
      static_cast<double>(sky) * o.SkyTemperature +
      static_cast<double>(ground) * o.OutdoorTemperature);
  AddHeat(a, n, n, surface.outsideLongWaveHalf);
  return static_cast<double>(surface.outsideLongWaveSource) +
         surface.outsideLongWaveSourcePrev -
         static_cast<double>(surface.outsideLongWaveHalfPrev) * net.Tprev[n];
}

bool BackRow(Assembly& a, const WallConstruction& c, int j, int n,
             const HalfCells& h, std::ostream& console) {
  RoomNetwork& net = a.net;
  const RoomSurface& entry = a.room.surfaces[j];
  SurfaceState& surface = net.surface[j];
  AddHeat(a, n, n - 1, -h.KL);
  AddHeat(a, n, n, h.CL + h.KL);
  double rhs = (static_cast<double>(h.CL) - h.KL) * net.Tprev[n] +
               static_cast<double>(h.KL) * net.Tprev[n - 1];
  const int cls = entry.classification;
  if (IsExterior(cls)) {
    const BuildingElement& e = a.in.model.elements[cls][entry.elementNumber];
    const OutdoorState& o = a.in.outdoor;
    // The wind's coefficient holds for the whole sub-step.
    if (!a.state.laterSweep) {
      surface.backHalf = ExteriorConvection(a.in.run, o.WindSpeed,
                                            o.WindDirectionCode, e.tilt,
                                            e.azimuth) / 2.0f;
    }
    AddHeat(a, n, n, surface.backHalf);
    if (a.in.run.OutsideLongWaveModel == 1) {
      rhs += static_cast<double>(surface.backHalf) * o.OutdoorTemperature +
             static_cast<double>(surface.backHalfPrev) *
                 (o.PreviousOutdoorTemperature - net.Tprev[n]);
      rhs += OutsideLongWave(a, c, e, j, n);
    } else {
      // A fixed flux: the nocturnal loss over the sky, the ground term over
      // the ground, whatever the surface's temperature.
      rhs += static_cast<double>(surface.backHalf) * o.OutdoorTemperature +
             static_cast<double>(surface.backHalfPrev) *
                 (o.PreviousOutdoorTemperature - net.Tprev[n]) -
             static_cast<double>(c.emissivity[2]) * o.MeanNocturnalRadiation *
                 e.skyViewFactor +
             o.MeanGroundLongWaveTerm * e.groundViewFactor;
    }
    const EntrySolar& sun = a.in.solar.entry[a.r][j];
    if (c.kind != kGlazingKind) {
      rhs += 0.5 * (static_cast<double>(sun.total) + sun.totalPrev) *
             c.solarAbsorptance[2];
    } else {
      // Direct and diffuse sun absorbed in the panes, layer by layer.
      const ElementChain& chain = a.layout.chain[j];
      const float direct = 0.5f * (sun.directSunlit + sun.directSunlitPrev);
      const float diffuse = 0.5f * (sun.diffuse + sun.diffusePrev);
      SpreadOverLayers(a, chain, direct, sun.directLayerFraction);
      SpreadOverLayers(a, chain, diffuse, c.glazingLayerAbsorption[2]);
    }
  } else if (IsBetweenRooms(cls)) {
    const int other = entry.adjoiningRoom;
    if (other == 0) {
      ReportMissingAdjoiningRoom(console, a.r, j);
      return false;
    }
    const float Tadj = AirTemperature(a.state, other);
    const float TadjPrev = PreviousAirTemperature(a.state, other);
    // The adjoining room sees this face from the other side: a floor from
    // below is a ceiling. Both copies of the element then convect alike.
    surface.backHalf = InteriorConvection(a.in.run, FaceSeenFromBeyond(entry.face),
                                          net.T[n], Tadj) / 2.0f;
    AddHeat(a, n, n, surface.backHalf);
    rhs += static_cast<double>(surface.backHalf) * Tadj +
           static_cast<double>(surface.backHalfPrev) * (TadjPrev - net.Tprev[n]);
    // What the adjoining room's own surface of this element gathered.
    const int partner = a.layout.chain[j].partnerEntry;
    if (partner != 0) {
      const SurfaceState& seen = a.state.room[other].surface[partner];
      rhs += static_cast<double>(seen.netLongWave) + seen.netLongWavePrev;
      if (c.kind != kGlazingKind) {
        rhs += seen.shortWave;
      } else {
        const RoomSurface& otherEntry =
            a.in.model.rooms[other].surfaces[partner];
        SpreadOverLayers(a, a.layout.chain[j],
                         PerAbsorbed(seen.shortWave,
                                     otherEntry.solarAbsorptance),
                         c.glazingLayerAbsorption[1]);
      }
    }
  }
  AddHeatRhs(a, n, static_cast<float>(rhs));
  return true;
}

bool AssembleElement(Assembly& a, int j, std::ostream& console) {
  const RoomSurface& entry = a.room.surfaces[j];
  const ElementChain& chain = a.layout.chain[j];
  if (chain.first == 0) return true;
  if (chain.needsCavityLength && chain.cavityLength == 0.0f) {
    ReportZeroCavityLength(console, entry.classification, entry.elementNumber);
    return false;
  }
  const int k = chain.construction;
  const WallConstruction& c = a.in.model.constructions[k];
  for (int n = chain.first; n <= chain.last; ++n) {
    const ChainNode& node = a.layout.node[n];
    if (node.cavityStart) RefreshCavity(a, c, k, chain, n, node);
    const HalfCells h = CellsAt(a, c, k, node);
    if (n == chain.first) {
      SurfaceRow(a, j, n, h);
    } else if (n == chain.last) {
      if (!BackRow(a, c, j, n, h, console)) return false;
    } else {
      InteriorRow(a, n, h);
    }
    a.net.KL[n] = h.KL;
    a.net.KR[n] = h.KR;
    if (node.cavityLayer != 0) CavityRadiation(a, c, n, node);
    if (node.cavityAir) CavityVentilation(a, c, chain, n, node);
  }
  if (a.level == 2 && chain.moistureFlag == 2) {
    SurfaceMoistureCoefficients(a, j);
    LatentHeatAtSurface(a, j);
    LatentHeatAtBack(a, j);
    AssembleElementMoisture(a, j);
  }
  return true;
}

// Heat capacity of the room air and contents per time step, W/K.
float AirCapacity(const StepInputs& in, const Room& room, float heatCapacity) {
  return (heatCapacity + room.contentsHeatCapacity) * room.volume /
         in.run.TimeStep;
}

struct Supply {
  float T = 0, Tprev = 0, heatCapacity = 0;
};

Supply SupplyOf(const StepInputs& in, const BalanceState& state, int from) {
  Supply s;
  if (from == 0) {
    s.T = in.outdoor.OutdoorTemperature;
    s.Tprev = in.outdoor.PreviousOutdoorTemperature;
    s.heatCapacity = in.outdoor.OutdoorHeatCapacity;
  } else {
    s.T = AirTemperature(state, from);
    s.Tprev = PreviousAirTemperature(state, from);
    s.heatCapacity =
        MoistAirPropertiesAt(in.run.FixedCoefficientFlag, s.T, 0.7f,
                             in.run.SitePressure,
                             AirSaturationPressure(state.room[from], s.T))
            .heatCapacity;
  }
  return s;
}

// Whether airflow record `k` touches the air row of this sub-step: it flows
// now, or it flowed in the sub-step before and its last half is still due.
bool FlowsInto(const Assembly& a, int k) {
  const AirflowRecord& record = a.in.model.airflows[k];
  return record.toRoom == a.r &&
         (record.hourlyAirflow[a.in.clock.hour] != 0.0f ||
          a.state.airflow[k].GPrev != 0.0f);
}

// Before any row is written: the convection at every room-side surface and
// the heat every airflow into the room carries, from the latest state, and
// how the air node weighs their current and previous halves.
//
// An air stream brings its heat at the supply's heat capacity and displaces
// as much room air at the same capacity, so it carries c rho Q (Ts - Ta)
// whatever the two airs' densities; equal temperatures exchange nothing.
//
// Crank-Nicolson lets the air relax toward its surroundings by the factor
// (1 - r/2) / (1 + r/2) per step, with r its exchange conductance over its
// capacity per step: beyond r = 2 the air overshoots and swings from step
// to step. There the current half weighs 2 - 2/r and the previous 2/r, which
// makes that factor 0 (the air takes its quasi-steady value at once); below
// r = 2 both weigh 1 and the scheme stays second order. Held air is known
// and has no such mode: it keeps Crank-Nicolson, and so its load.
void AirExchange(Assembly& a) {
  const StepInputs& in = a.in;
  RoomNetwork& net = a.net;
  const float Ta = net.T[a.air];
  double exchange = 0;  // W/K, whole coefficients
  for (int j = 1; j <= a.room.elementCount; ++j) {
    const int s = a.layout.chain[j].first;
    if (s == 0) continue;
    SurfaceState& surface = net.surface[j];
    surface.hHalf =
        InteriorConvection(in.run, a.room.surfaces[j].face, net.T[s], Ta) / 2.0f;
    exchange += 2.0 * a.layout.chain[j].area * surface.hHalf;
  }
  for (int k = 1; k <= in.model.airflowRecordCount; ++k) {
    if (!FlowsInto(a, k)) continue;
    const AirflowRecord& record = in.model.airflows[k];
    const float Q = record.hourlyAirflow[in.clock.hour];
    AirflowState& flow = a.state.airflow[k];
    const Supply src = SupplyOf(in, a.state, record.fromRoom);
    flow.Gsrc = 0.5f * src.heatCapacity * Q / 3600.0f;
    flow.G = flow.Gsrc;
    exchange += 2.0 * flow.G;
  }
  const float heatCapacity =
      MoistAirPropertiesAt(in.run.FixedCoefficientFlag, Ta, 0.7f,
                           in.run.SitePressure, AirSaturationPressure(net, Ta))
          .heatCapacity;
  a.airCapacity = AirCapacity(in, a.room, heatCapacity);
  a.airNow = 1.0f;
  a.airBefore = 1.0f;
  if (!a.held && exchange > 2.0 * a.airCapacity) {
    const double before = 2.0 * a.airCapacity / exchange;
    a.airNow = static_cast<float>(2.0 - before);
    a.airBefore = static_cast<float>(before);
  }
}

// The share of the hour's internal gain that is radiated.
double RadiantGainShare(const Assembly& a) {
  return a.in.run.RadiantGainPercent / 100.0;
}

// The radiant part of the hour's internal gain reaches the room-side
// surfaces in proportion to their area and is absorbed at their long-wave
// emissivity; shared as A_j e_j / sum of A_k e_k, the surfaces absorb all of
// it. A room without an absorbing surface keeps its whole gain in the air.
void RadiantGain(Assembly& a) {
  a.radiantGainFlux = 0;
  const double share = RadiantGainShare(a);
  if (share == 0.0) return;
  double absorbing = 0;  // m2
  for (int j = 1; j <= a.room.elementCount; ++j) {
    if (a.layout.chain[j].first == 0) continue;
    absorbing += static_cast<double>(a.layout.chain[j].area) *
                 a.room.surfaces[j].emissivity;
  }
  if (!(absorbing > 0.0)) return;
  const float gain =
      a.in.model.schedules[a.r][a.in.clock.hour].internalHeatGain;
  a.radiantGainFlux = static_cast<float>(share * gain / absorbing);
}

// The room air row: capacity, gains, airflows and surface convection, each
// exchange term weighted between now and the previous sub-step.
void AirRow(Assembly& a) {
  const StepInputs& in = a.in;
  RoomNetwork& net = a.net;
  const int air = a.air;
  const float TaPrev = net.Tprev[air];
  const float C = a.airCapacity;
  const float gain =
      in.model.schedules[a.r][in.clock.hour].internalHeatGain;
  // What the surfaces do not absorb of the gain stays in the air: all of it
  // when none is radiated, and when no surface absorbs what is.
  const double airShare =
      a.radiantGainFlux != 0.0f ? 1.0 - RadiantGainShare(a) : 1.0;
  AddHeat(a, air, air, C);
  double rhs = static_cast<double>(C) * TaPrev + gain * airShare;
  net.airHeat.internalGain = gain * airShare;

  for (int k = 1; k <= in.model.airflowRecordCount; ++k) {
    if (!FlowsInto(a, k)) continue;
    const AirflowState& flow = a.state.airflow[k];
    const Supply src = SupplyOf(in, a.state, in.model.airflows[k].fromRoom);
    const float G = a.airNow * flow.G;
    const float Gsrc = a.airNow * flow.Gsrc;
    AddHeat(a, air, air, G);
    rhs += static_cast<double>(Gsrc) * src.T +
           static_cast<double>(a.airBefore * flow.GsrcPrev) * src.Tprev -
           static_cast<double>(a.airBefore * flow.GPrev) * TaPrev;
  }

  for (int j = 1; j <= a.room.elementCount; ++j) {
    const int s = a.layout.chain[j].first;
    if (s == 0) continue;
    const float area = a.layout.chain[j].area;
    const SurfaceState& surface = net.surface[j];
    const float hNow = a.airNow * surface.hHalf;
    const float hBefore = a.airBefore * surface.hHalfPrev;
    const float now = area * hNow;
    const double before =
        static_cast<double>(area) * hBefore * (net.Tprev[s] - TaPrev);
    AddHeat(a, air, air, now);
    AddHeat(a, air, s, -now);
    rhs += before;
    net.surface[j].airConvectionNow = now;
    net.surface[j].airConvectionBefore = before;
  }
  AddHeatRhs(a, air, static_cast<float>(rhs));
}

// After the solve: the heat each air stream gave the room air over the
// sub-step, as the air row counted it.
void AirflowHeat(Assembly& a) {
  const float Ta = a.net.T[a.air];
  const float TaPrev = a.net.Tprev[a.air];
  for (int k = 1; k <= a.in.model.airflowRecordCount; ++k) {
    AirflowState& flow = a.state.airflow[k];
    if (a.in.model.airflows[k].toRoom != a.r) continue;
    if (!FlowsInto(a, k)) {
      flow.heat = 0;
      continue;
    }
    const Supply src = SupplyOf(a.in, a.state, a.in.model.airflows[k].fromRoom);
    const double now = static_cast<double>(a.airNow) *
                       (static_cast<double>(flow.Gsrc) * src.T -
                        static_cast<double>(flow.G) * Ta);
    const double before = static_cast<double>(a.airBefore) *
                          (static_cast<double>(flow.GsrcPrev) * src.Tprev -
                           static_cast<double>(flow.GPrev) * TaPrev);
    flow.heat = static_cast<float>(now + before);
  }
}

// After the solve: the air row's terms with the temperatures just found,
// each as the row counted it, so that with the load they close the row.
void CountAirHeat(Assembly& a) {
  RoomNetwork& net = a.net;
  const double Ta = net.T[a.air];
  AirHeatFlows& flows = net.airHeat;
  flows.storedChange = static_cast<double>(a.airCapacity) * (Ta - net.Tprev[a.air]);
  for (int j = 1; j <= a.room.elementCount; ++j) {
    const int s = a.layout.chain[j].first;
    if (s == 0) continue;
    SurfaceState& surface = net.surface[j];
    surface.airConvection =
        static_cast<double>(surface.airConvectionNow) * (net.T[s] - Ta) +
        surface.airConvectionBefore;
  }
  flows.outdoorAir = 0;
  flows.otherRoomAir = 0;
  for (int k = 1; k <= a.in.model.airflowRecordCount; ++k) {
    const AirflowRecord& record = a.in.model.airflows[k];
    if (record.toRoom != a.r) continue;
    const double heat = a.state.airflow[k].heat;
    (record.fromRoom == 0 ? flows.outdoorAir : flows.otherRoomAir) += heat;
  }
}

// While the air temperature is held, its row is left out of the solve. The
// heat the air needed is what its row, with the held temperature and the
// surface temperatures just solved, lacks to balance: every term of the row
// exactly as assembled, so that over the run the loads and what the air
// node exchanged add up.
float HeldAirLoad(const Assembly& a) {
  const RoomSystem& heat = a.state.heat;
  double residual = -static_cast<double>(RightHandSide(heat, a.air - 1));
  for (int i = 1; i <= a.air; ++i) {
    residual +=
        static_cast<double>(Coefficient(heat, a.air - 1, i - 1)) * a.net.T[i];
  }
  return static_cast<float>(residual);
}

bool SolveTemperatures(Assembly& a, std::ostream& console) {
  RoomNetwork& net = a.net;
  const int n = a.held ? a.air - 1 : a.air;
  KeptFactors* kept = a.in.run.FixedCoefficientFlag ? &net.kept : nullptr;
  if (!SolveSystem(a.state.heat, n, a.layout.heatShape, a.in.run.Solver,
                   kept)) {
    console << " no inverse matrix for temperature\n";
    return false;
  }
  if (!SolutionIsFinite(a, a.state.heat, n, "temperature", console)) {
    return false;
  }
  for (int i = 1; i <= n; ++i) net.T[i] = Solution(a.state.heat, i - 1);
  return true;
}

}  // namespace

bool ReportNotFinite(const Assembly& a, const char* quantity,
                     std::ostream& console) {
  const Clock& clock = a.in.clock;
  console << " no finite " << quantity << " in room " << a.r << " on "
          << clock.recordMonth << "/" << clock.recordDay << " at hour "
          << clock.hour << ": the run stops\n";
  return false;
}

bool SolutionIsFinite(const Assembly& a, const RoomSystem& s, int n,
                      const char* quantity, std::ostream& console) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(Solution(s, i))) {
      return ReportNotFinite(a, quantity, console);
    }
  }
  return true;
}

bool PrepareBalance(const BuildingModel& model, const RunParameters& run,
                    BalanceState& state, std::string* err) {
  PrepareSolver(state.heat, run.Solver);
  PrepareSolver(state.moisture, run.Solver);
  const std::size_t rooms = static_cast<std::size_t>(model.roomCount) + 1;
  state.layout.resize(rooms);
  state.room.resize(rooms);
  for (int r = 1; r <= model.roomCount; ++r) {
    RoomLayout& layout = state.layout[r];
    if (!BuildRoomLayout(model, run, r, layout, err)) return false;
    const int heatUnknowns = layout.elementNodes + 1;
    const int moistureUnknowns = layout.moistureNodes + 1;
    const bool heatPlanned =
        PlanSystem(layout.heatShape, heatUnknowns, layout.heatPlan);
    const bool moisturePlanned =
        PlanSystem(layout.moistureShape, moistureUnknowns, layout.moisturePlan);
    ReserveSystem(state.heat, heatUnknowns,
                  heatPlanned ? &layout.heatPlan : nullptr);
    ReserveSystem(state.moisture, moistureUnknowns,
                  moisturePlanned ? &layout.moisturePlan : nullptr);
    if (run.FixedCoefficientFlag) {
      // Room for what the solve keeps, so that no sub-step allocates.
      ReserveKept(state.room[r].kept, state.layout[r].heatShape,
                  state.layout[r].elementNodes + 1);
    }
  }
  for (int k = 1; k <= kMaxConstructions; ++k) {
    for (int l = 1; l <= kMaxLayers; ++l) {
      const Layer& layer = model.constructions[k].layers[l];
      state.layers[k][l] = {layer.cellConductance,
                            layer.cellMoistureConductance,
                            layer.cellMoistureCapacity};
    }
  }
  // Elements seen from two rooms, for the agreement test.
  state.shared.clear();
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      const RoomSurface& entry = room.surfaces[j];
      if (!IsBetweenRooms(entry.classification) || entry.construction == 0 ||
          state.layout[r].chain[j].first == 0) {
        continue;
      }
      for (int r2 = 1; r2 <= model.roomCount; ++r2) {
        if (r2 == r) continue;
        const Room& other = model.rooms[r2];
        for (int j2 = 1; j2 <= other.elementCount; ++j2) {
          if (other.surfaces[j2].classification == entry.classification &&
              other.surfaces[j2].elementNumber == entry.elementNumber &&
              state.layout[r2].chain[j2].first != 0) {
            state.shared.push_back({r, j, r2, j2});
            break;
          }
        }
      }
    }
  }
  return true;
}

void InitialiseRooms(const BuildingModel& model, float T, BalanceState& state) {
  const float ps = SaturationVapourPressure(T);
  const float muSat = SaturationPotential(T);
  const float mu = WaterChemicalPotential(T, 0.7f);
  for (int r = 1; r <= model.roomCount; ++r) {
    RoomNetwork& net = state.room[r];
    net.T.fill(T);
    net.Tprev.fill(T);
    net.phi.fill(0.7f);
    net.pv.fill(0.7f * ps);
    net.pvPrev.fill(0.7f * ps);
    net.muSat.fill(muSat);
    net.psAt.fill(ps);
    net.psTemperature.fill(T);
    net.mu.fill(mu);
    net.muPrev.fill(mu);
    net.muR.fill(mu - muSat);
    net.muRprev.fill(mu - muSat);
    net.airNode = kMaxNodes;
    net.airMoistureNode = kMaxNodes;
  }
}

void ResetControl(const BuildingModel& model, BalanceState& state) {
  for (int r = 1; r <= model.roomCount; ++r) {
    RoomNetwork& net = state.room[r];
    // A held room's system gains its air row back.
    if (net.controlCode != 0) Forget(net.kept);
    net.controlCode = kFreeFloating;
    net.sensibleLoad = 0;
    net.moistureLoad = 0;
  }
}

namespace {

// The air's moisture values move from the spare last slot (or an earlier
// place) to the node that follows the room's element moisture nodes.
void PlaceAirMoistureNode(RoomNetwork& net, int node) {
  const int from = net.airMoistureNode;
  if (from == node) return;
  net.phi[node] = net.phi[from];
  net.muSat[node] = net.muSat[from];
  net.psAt[node] = net.psAt[from];
  net.psTemperature[node] = net.psTemperature[from];
  net.muR[node] = net.muR[from];
  net.mu[node] = net.mu[from];
  net.muRprev[node] = net.muRprev[from];
  net.muPrev[node] = net.muPrev[from];
  net.pv[node] = net.pv[from];
  net.pvPrev[node] = net.pvPrev[from];
  net.x[node] = net.x[from];
  net.airMoistureNode = node;
}

}  // namespace

namespace {

// The plan a system of n unknowns is assembled by: the room's, if it has
// one and the structured solver is to solve it.
const SystemPlan* PlanOf(const StepInputs& in, const SystemPlan& plan, int n) {
  return in.run.Solver == RoomSolver::kStructured && plan.n == n ? &plan
                                                                 : nullptr;
}

}  // namespace

bool AssembleAndSolveRoom(const StepInputs& in, int r, BalanceState& state,
                          std::ostream& console) {
  const RoomLayout& layout = state.layout[r];
  RoomNetwork& net = state.room[r];
  const int air = layout.elementNodes + 1;
  if (net.airNode != air) {
    // The air's value moves from the spare last slot to its own node.
    net.T[air] = net.T[net.airNode];
    net.Tprev[air] = net.Tprev[net.airNode];
    net.airNode = air;
  }
  // No room has a moisture balance on the first simulated day.
  const int level = in.clock.CouplingActive ? layout.moistureLevel : 0;
  if (level != 0) PlaceAirMoistureNode(net, layout.moistureNodes + 1);
  Assembly a{.in = in,
             .state = state,
             .r = r,
             .room = in.model.rooms[r],
             .layout = layout,
             .net = net,
             .air = air,
             .held = net.controlCode != kFreeFloating,
             .level = level,
             .airH = net.airMoistureNode,
             .heldH = HumidityHeld(net.controlCode)};
  ClearSystem(state.heat, air, PlanOf(in, layout.heatPlan, air));
  if (level != 0) {
    ClearSystem(state.moisture, a.airH,
                PlanOf(in, layout.moisturePlan, a.airH));
  }
  AirExchange(a);
  RadiantGain(a);
  for (int j = 1; j <= a.room.elementCount; ++j) {
    if (!AssembleElement(a, j, console)) return false;
  }
  AirRow(a);
  if (level != 0) AirMoistureRow(a);
  if (!SolveTemperatures(a, console)) return false;
  if (a.held) net.sensibleLoad = HeldAirLoad(a);
  AirflowHeat(a);
  CountAirHeat(a);
  return level == 0 || SolveMoisture(a, console);
}

namespace {

bool Sweep(const StepInputs& in, BalanceState& state, std::ostream& console) {
  for (int r = 1; r <= in.model.roomCount; ++r) {
    if (!AssembleAndSolveRoom(in, r, state, console)) return false;
  }
  state.laterSweep = true;
  return true;
}

bool SweepUntilAgreed(const StepInputs& in, BalanceState& state,
                      std::ostream& console) {
  if (!Sweep(in, state, console)) return false;
  if (!in.clock.CouplingActive) return true;
  for (int sweeps = 1;; ++sweeps) {
    bool again = false;
    for (int r = 1; r <= in.model.roomCount; ++r) {
      again = ApplySetPoints(in, r, state) || again;
    }
    // A room newly held gets its load only from a sweep with the held air,
    // so no sub-step ends right after a change of control; each room changes
    // at most twice in a sub-step, so this adds a few sweeps at most.
    if (sweeps > 3 && !again && (sweeps >= 10 || RoomsAgree(state))) {
      return true;
    }
    if (!Sweep(in, state, console)) return false;
  }
}

}  // namespace

bool SweepRooms(const StepInputs& in, BalanceState& state,
                std::ostream& console) {
  state.laterSweep = false;
  const bool done = SweepUntilAgreed(in, state, console);
  state.laterSweep = false;
  return done;
}

bool RoomsAgree(const BalanceState& state) {
  for (const SharedElement& e : state.shared) {
    const RoomNetwork& here = state.room[e.room];
    const RoomNetwork& there = state.room[e.otherRoom];
    const ElementChain& a = state.layout[e.room].chain[e.entry];
    const ElementChain& b = state.layout[e.otherRoom].chain[e.otherEntry];
    const int count = std::min(a.last - a.first, b.last - b.first) + 1;
    for (int i = 0; i < count; ++i) {
      if (std::abs(here.T[a.first + i] - there.T[b.last - i]) > 0.3f) {
        return false;
      }
    }
  }
  return true;
}

void ShiftAirflows(const BuildingModel& model, BalanceState& state) {
  for (int k = 1; k <= model.airflowRecordCount; ++k) {
    AirflowState& f = state.airflow[k];
    f.GPrev = f.G;
    f.GsrcPrev = f.Gsrc;
    const RoomNetwork& room = state.room[model.airflows[k].toRoom];
    f.moistureInPrev = f.moistureIn;
    f.moistureOutPrev = static_cast<float>(
        f.dryAir * room.x[room.airMoistureNode] / 1000.0);
  }
}

void UpdateMeanRadiantTemperature(const BuildingModel& model, int r,
                                  bool gather, BalanceState& state) {
  RoomNetwork& net = state.room[r];
  const RoomLayout& layout = state.layout[r];
  const Room& room = model.rooms[r];
  net.meanRadiantTemperature = 0;
  if (!gather) return;
  double weighted = 0, area = 0;
  for (int j = 1; j <= room.elementCount; ++j) {
    const ElementChain& chain = layout.chain[j];
    if (chain.first == 0) continue;
    weighted += static_cast<double>(chain.area) * net.T[chain.first];
    area += chain.area;
  }
  if (area > 0) net.meanRadiantTemperature = static_cast<float>(weighted / area);
}

namespace {

// The live part of a node table: the room's nodes and the spare last slot
// that holds the air's values until its node is placed. The slots between
// are never written, so current and previous values there stay equal.
template <class T>
void ShiftLive(OneBased<T, kMaxNodes>& previous,
               const OneBased<T, kMaxNodes>& current, int top) {
  std::copy(current.begin() + 1, current.begin() + top + 1,
            previous.begin() + 1);
  previous[kMaxNodes] = current[kMaxNodes];
}

}  // namespace

void ShiftRoomState(const BuildingModel& model, int r, BalanceState& state) {
  RoomNetwork& net = state.room[r];
  const Room& room = model.rooms[r];
  const RoomLayout& layout = state.layout[r];
  net.capPrev = net.capM;
  for (int j = 1; j <= room.elementCount; ++j) {
    SurfaceState& s = net.surface[j];
    s.hHalfPrev = s.hHalf;
    s.backHalfPrev = s.backHalf;
    s.outsideLongWaveHalfPrev = s.outsideLongWaveHalf;
    s.outsideLongWaveSourcePrev = s.outsideLongWaveSource;
    s.netLongWavePrev = s.netLongWave;
    s.aHalfPrev = s.aHalf;
    s.backAHalfPrev = s.backAHalf;
    net.gPrev[j] = net.g[j];
  }
  const int top = std::min(kMaxNodes, std::max(layout.elementNodes,
                                               layout.moistureNodes) + 1);
  ShiftLive(net.Tprev, net.T, top);
  ShiftLive(net.KLprev, net.KL, top);
  ShiftLive(net.KRprev, net.KR, top);
  ShiftLive(net.hrPrev, net.hr, top);
  ShiftLive(net.Gprev, net.G, top);
  ShiftLive(net.cavityMoistureInPrev, net.cavityMoistureIn, top);
  for (int h = 1; h <= top; ++h) {
    net.cavityMoistureOutPrev[h] =
        static_cast<float>(net.cavityDryAir[h] * net.x[h] / 1000.0);
  }
  net.cavityMoistureOutPrev[kMaxNodes] = static_cast<float>(
      net.cavityDryAir[kMaxNodes] * net.x[kMaxNodes] / 1000.0);
  ShiftLive(net.KmLprev, net.KmL, top);
  ShiftLive(net.KmRprev, net.KmR, top);
  ShiftLive(net.muRprev, net.muR, top);
  ShiftLive(net.muPrev, net.mu, top);
  ShiftLive(net.pvPrev, net.pv, top);
}

}  // namespace hamsim
