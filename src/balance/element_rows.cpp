// Heat rows of a room's element chains: the interior nodes of each layer,
// the room-side surface (convection to the room air, absorbed sun and
// internal radiant gain, long-wave exchange with the other surfaces of the
// room) and the back surface (outdoor air, sky and ground, or the air and
// surfaces of the adjoining room), with the convection and radiation across
// closed cavities and the outdoor air drawn through ventilated ones. Rows
// are in W/m2 of the element.

#include "model/calendar.h"
#include "physics/cavity_convection.h"
#include "physics/ground_temperature.h"
#include "physics/psychrometrics.h"
#include "physics/surface_coefficients.h"
#include "balance/assembly.h"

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
                      const OneBasedTable<float>& perLayer) {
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

// The undisturbed ground temperature at the depth of a floor's soil, K, at
// the end of the sub-step and at the end of the one before.
void GroundAtDepth(const Assembly& a, const BuildingElement& e, float* T,
                   float* Tprev) {
  const Clock& clock = a.in.clock;
  const double day = DaysBefore365(clock.recordMonth) + clock.recordDay - 1 +
                     static_cast<double>(clock.time) / 24.0;
  const double step = static_cast<double>(a.in.run.TimeStep) / 86400.0;
  const AnnualWave& wave = a.in.outdoor.airTemperatureWave;
  *T = static_cast<float>(
      GroundTemperature(wave, e.groundDepth, e.soilDiffusivity, day));
  *Tprev = static_cast<float>(
      GroundTemperature(wave, e.groundDepth, e.soilDiffusivity, day - step));
}

bool BackRow(Assembly& a, const WallConstruction& c, int j, int n,
             const HalfCells& h) {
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
      return Fail(a, BalanceStop::kMissingAdjoiningRoom,
                  SolvedQuantity::kTemperature, j);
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
  } else if (cls == kAdiabaticElement) {
    // A floor on the ground: its soil's far side is held at the ground's
    // temperature at that depth; an adiabatic element exchanges nothing.
    const BuildingElement& e = a.in.model.elements[cls][entry.elementNumber];
    if (e.onGround) {
      float Tg = 0, TgPrev = 0;
      GroundAtDepth(a, e, &Tg, &TgPrev);
      const float half = e.groundConductance / 2.0f;
      AddHeat(a, n, n, half);
      rhs += static_cast<double>(half) * Tg +
             static_cast<double>(half) * (TgPrev - net.Tprev[n]);
    }
  }
  AddHeatRhs(a, n, static_cast<float>(rhs));
  return true;
}

}  // namespace

bool AssembleElement(Assembly& a, int j) {
  const ElementChain& chain = a.layout.chain[j];
  if (chain.first == 0) return true;
  if (chain.needsCavityLength && chain.cavityLength == 0.0f) {
    return Fail(a, BalanceStop::kZeroCavityLength,
                SolvedQuantity::kTemperature, j);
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
      if (!BackRow(a, c, j, n, h)) return false;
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

}  // namespace hamsim
