// Moisture rows of a room: element nodes with the full moisture model, the
// room air, and the node state after a solution. The unknown of a moisture
// node is its relative potential mu_r = mu - mu_sat (kJ/kg); the saturation
// part, known from the temperatures, is carried on the right-hand side.
// Rows are in g/s (per m2 for element nodes).

#include <cmath>

#include "balance/assembly.h"
#include "physics/psychrometrics.h"
#include "physics/surface_coefficients.h"

namespace hamsim {

namespace {

float RetarderConductance(const Assembly& a, const WallConstruction& c,
                          int construction, int layer) {
  if (c.layers[layer].layerType != kThinLayer8) return 0.0f;
  return a.state.layers[construction][layer].cellMoistureConductance;
}

float SideConductance(const Assembly& a, const WallConstruction& c,
                      int construction, int layer, int face, bool retarder,
                      int zeroLayer) {
  if (retarder) return RetarderConductance(a, c, construction, zeroLayer);
  if (layer == 0) return 0.0f;
  if (face != 0) return c.layers[layer].cavityFaceMoistureConductance[face];
  return a.state.layers[construction][layer].cellMoistureConductance;
}

float SideCapacity(const Assembly& a, int construction, int layer,
                   bool retarder) {
  if (retarder || layer == 0) return 0.0f;
  return a.state.layers[construction][layer].cellMoistureCapacity;
}


// The humidity ratio of air at T as a straight line in the relative
// potential about the latest state (relative humidity phi): what an air
// stream carries away then depends on the unknown with its true slope.
struct VapourLine {
  double x0 = 0;     // kg/kg at the latest state
  double slope = 0;  // kg/kg per kJ/kg
  double muR0 = 0;   // kJ/kg at the latest state
  double At(double muR) const { return x0 + slope * (muR - muR0); }
};

// `capacity` is the air's moisture capacity there (AirMoistureCapacityAt),
// which the caller has formed for the node's own row.
//
// That capacity is a slope over a window of relative humidity that never
// reaches below kDriestCapacityWindow. Air drier than that (a heated room
// ventilated with polar air holds a few tenths of a percent) would get the
// slope of wetter air, hundreds of times too steep: each sweep would then
// undo only a small part of what the sweep before got wrong, and the
// errors of the first sweeps of every sub-step (the air free-floating,
// then held) would pile up until the air had dried past single precision.
// There the line takes the slope of the humidity ratio at the state itself,
// x P / ((P - pv) R_v T).
VapourLine LineAbout(float T, float phi, float P, float ps, float capacity) {
  VapourLine line;
  const double pv = phi * static_cast<double>(ps);
  line.x0 = HumidityRatioFromVapourPressure(pv, P) / 1000.0;
  line.slope = phi < kDriestCapacityWindow
                   ? line.x0 * P / ((P - pv) * kVapourGasConstant * T)
                   : capacity / DryAirDensity(T, P);
  line.muR0 = kVapourGasConstant * T * std::log(static_cast<double>(phi));
  return line;
}

// Adds to moisture row h the vapour an air stream of `dryAir` (halved, g/s
// per kg/kg) takes away at the node's humidity ratio, and what it brought
// and took in the previous sub-step; `moistureIn` is what it brings now.
void AirStreamTerms(Assembly& a, int h, const VapourLine& line, double dryAir,
                    double moistureIn, double moistureInPrev,
                    double moistureOutPrev) {
  AddMoisture(a, h, h, static_cast<float>(dryAir * line.slope));
  AddMoistureRhs(a, h, static_cast<float>(
      moistureIn + moistureInPrev -
      dryAir * (line.x0 - line.slope * line.muR0) - moistureOutPrev));
}

// Air layers and cavities hold as much moisture as their air: refreshed
// from the node's state before its row is written. Returns the air's
// moisture capacity at the node (kg/m3 per kJ/kg), or a negative value when
// the node has no air layer beside it.
float RefreshAirCapacity(Assembly& a, const WallConstruction& c,
                         int construction, int h, const MoistureNode& m) {
  const auto type = [&](int layer) {
    return layer ? c.layers[layer].layerType : 0;
  };
  int reference = 0;
  if (m.left != 0 && m.left == m.right) {
    reference = m.left;
  } else if (IsCavityLayer(type(m.left))) {
    reference = m.left;
  } else if (IsCavityLayer(type(m.right))) {
    reference = m.right;
  }
  if (reference == 0 || !IsAirOrCavityLayer(type(reference))) return -1.0f;
  const Layer& layer = c.layers[reference];
  const float dx = layer.thickness / static_cast<float>(layer.divisions);
  const float T = a.net.T[m.temperatureNode];
  const float ps = NodeSaturationPressure(a.net, h, T);
  const float capacity =
      AirMoistureCapacityAt(T, a.net.phi[h], a.in.run.SitePressure, ps);
  const float Cm = 1000.0f * dx * capacity / a.in.run.TimeStep;
  auto& coef = a.state.layers[construction];
  coef[reference].cellMoistureCapacity = Cm;
  for (int side : {m.left, m.right}) {
    const int t = type(side);
    if (!IsAirOrCavityLayer(t)) continue;
    coef[side].cellMoistureCapacity =
        (t == kAirLayer || t == kClosedCavity) ? Cm / 2.0f : Cm;
  }
  return capacity;
}

// Outdoor air drawn through a ventilated cavity brings the outdoor humidity
// ratio in and takes the cavity's out. `capacity` is what RefreshAirCapacity
// returned for the node.
void CavityAirMoisture(Assembly& a, const WallConstruction& c,
                       const ElementChain& chain, int h, int n,
                       float capacity) {
  const ChainNode& node = a.layout.node[n];
  if (!node.cavityAir) return;
  const Layer& layer = c.layers[node.left];
  if (layer.cavityClosedFlag != 0) return;
  const float velocity = CavityAirVelocity(a, layer, n);
  const OutdoorState& o = a.in.outdoor;
  RoomNetwork& net = a.net;
  const double dryAir = 1000.0 * velocity * layer.thickness /
                        (2.0 * chain.cavityLength) *
                        DryAirDensity(o.OutdoorTemperature,
                                      a.in.run.SitePressure);
  net.cavityDryAir[h] = static_cast<float>(dryAir);
  net.cavityMoistureIn[h] =
      static_cast<float>(dryAir * o.OutdoorHumidityRatio);
  const float T = net.T[n];
  const float P = a.in.run.SitePressure;
  const float ps = NodeSaturationPressure(net, h, T);
  if (capacity < 0.0f) capacity = AirMoistureCapacityAt(T, net.phi[h], P, ps);
  AirStreamTerms(a, h, LineAbout(T, net.phi[h], P, ps, capacity), dryAir,
                 net.cavityMoistureIn[h], net.cavityMoistureInPrev[h],
                 net.cavityMoistureOutPrev[h]);
}

// Moisture exchanged by the back surface of entry `j` with what lies beyond.
void BackBoundary(Assembly& a, int j, int h) {
  const RoomSurface& entry = a.room.surfaces[j];
  const SurfaceState& surface = a.net.surface[j];
  RoomNetwork& net = a.net;
  double mu, muPrev;
  if (IsExterior(entry.classification)) {
    mu = a.in.outdoor.OutdoorPotential;
    muPrev = a.in.outdoor.PreviousOutdoorPotential;
  } else if (IsBetweenRooms(entry.classification) && entry.adjoiningRoom != 0) {
    const RoomNetwork& other = a.state.room[entry.adjoiningRoom];
    mu = other.mu[other.airMoistureNode];
    muPrev = other.muPrev[other.airMoistureNode];
  } else {
    return;  // adiabatic
  }
  AddMoisture(a, h, h, surface.backAHalf);
  AddMoistureRhs(a, h, static_cast<float>(
      static_cast<double>(surface.backAHalf) * (mu - net.muSat[h]) +
      static_cast<double>(surface.backAHalfPrev) * (muPrev - net.muPrev[h])));
}

}  // namespace

void SurfaceMoistureCoefficients(Assembly& a, int j) {
  const ElementChain& chain = a.layout.chain[j];
  const WallConstruction& c = a.in.model.constructions[chain.construction];
  SurfaceState& s = a.net.surface[j];
  const float roomFinish = c.surfaceMoistureCoefficient[chain.roomSide];
  const float backFinish = c.surfaceMoistureCoefficient[3 - chain.roomSide];
  s.aHalf = SurfaceMoistureCoefficient(
                MoistureTransferCoefficient(2.0f * s.hHalf), roomFinish) /
            2.0f;
  s.backAHalf = SurfaceMoistureCoefficient(
                    MoistureTransferCoefficient(2.0f * s.backHalf),
                    backFinish) /
                2.0f;
}

namespace {

// Evaporation from surface node n, whose moisture node h exchanges with air
// at potential muAir (muAirPrev before) through the halved coefficients
// aHalf and aHalfPrev, takes its latent heat L (kJ/kg) from the node's row;
// returns the evaporation, g/(s m2), at the last moisture solution.
//
// The surface's potential is its saturation potential plus a relative part
// that its moisture capacity makes slow, and the saturation potential rises
// by about 7 kJ/kg per kelvin near room temperature. Taken at the
// temperature of the last moisture solution alone, the latent heat swings
// the surface by kelvins from sweep to sweep: a warmer surface evaporates
// more, is cooled by it in the next sweep, then condenses. So the potential
// is carried to the temperature being solved for along its saturation
// slope: the row holds the evaporation at the new temperature, and at a
// converged sweep the two readings are the same.
double TakeLatentHeat(Assembly& a, int n, int h, float aHalf, float aHalfPrev,
                      double muAir, double muAirPrev, double L) {
  RoomNetwork& net = a.net;
  const double q = static_cast<double>(aHalf) * (net.mu[h] - muAir) +
                   static_cast<double>(aHalfPrev) * (net.muPrev[h] - muAirPrev);
  const float Tlast = net.psTemperature[h];
  const double perKelvin =
      L * aHalf * SaturationPotentialSlope(Tlast);  // W/(m2 K)
  AddHeat(a, n, n, static_cast<float>(perKelvin));
  AddHeatRhs(a, n, static_cast<float>(perKelvin * Tlast - L * q));
  return q;
}

}  // namespace

void LatentHeatAtSurface(Assembly& a, int j) {
  const ElementChain& chain = a.layout.chain[j];
  RoomNetwork& net = a.net;
  SurfaceState& s = net.surface[j];
  const double q = TakeLatentHeat(a, chain.first, chain.firstMoisture, s.aHalf,
                                  s.aHalfPrev, net.mu[a.airH],
                                  net.muPrev[a.airH], LatentHeat(net.T[a.air]));
  s.evaporation = static_cast<float>(q);
}

void LatentHeatAtBack(Assembly& a, int j) {
  const RoomSurface& entry = a.room.surfaces[j];
  if (!IsBetweenRooms(entry.classification) || entry.adjoiningRoom == 0) return;
  const ElementChain& chain = a.layout.chain[j];
  const SurfaceState& s = a.net.surface[j];
  const RoomNetwork& other = a.state.room[entry.adjoiningRoom];
  TakeLatentHeat(a, chain.last, chain.lastMoisture, s.backAHalf,
                 s.backAHalfPrev, other.mu[other.airMoistureNode],
                 other.muPrev[other.airMoistureNode],
                 LatentHeat(other.T[other.airNode]));
}

void AssembleElementMoisture(Assembly& a, int j) {
  const ElementChain& chain = a.layout.chain[j];
  const int k = chain.construction;
  const WallConstruction& c = a.in.model.constructions[k];
  RoomNetwork& net = a.net;
  for (int h = chain.firstMoisture; h <= chain.lastMoisture; ++h) {
    const MoistureNode& m = a.layout.moistureNode[h];
    const float airCapacity = RefreshAirCapacity(a, c, k, h, m);
    const float KmL = SideConductance(a, c, k, m.left, m.leftFace,
                                      m.leftIsRetarder, m.zeroLayer);
    const float KmR = SideConductance(a, c, k, m.right, m.rightFace,
                                      m.rightIsRetarder, m.zeroLayer);
    const float CmL = SideCapacity(a, k, m.left, m.leftIsRetarder);
    const float CmR = SideCapacity(a, k, m.right, m.rightIsRetarder);
    double rhs;
    if (h == chain.firstMoisture) {
      const SurfaceState& s = net.surface[j];
      AddMoisture(a, h, h, s.aHalf + CmR + KmR);
      AddMoisture(a, h, h + 1, -KmR);
      rhs = static_cast<double>(CmR) * net.muRprev[h] +
            static_cast<double>(KmR) * ((net.muSat[h + 1] - net.muSat[h]) +
                                        (net.muPrev[h + 1] - net.muPrev[h])) +
            static_cast<double>(s.aHalf) * (net.muSat[a.airH] - net.muSat[h]) +
            static_cast<double>(s.aHalfPrev) *
                (net.muPrev[a.airH] - net.muPrev[h]);
      if (a.heldH) {
        rhs += static_cast<double>(s.aHalf) * net.muR[a.airH];
      } else {
        AddMoisture(a, h, a.airH, -s.aHalf);
      }
    } else if (h == chain.lastMoisture) {
      AddMoisture(a, h, h - 1, -KmL);
      AddMoisture(a, h, h, CmL + KmL);
      rhs = static_cast<double>(CmL) * net.muRprev[h] -
            static_cast<double>(KmL) * ((net.muSat[h] - net.muSat[h - 1]) +
                                        (net.muPrev[h] - net.muPrev[h - 1]));
    } else {
      AddMoisture(a, h, h - 1, -KmL);
      AddMoisture(a, h, h, CmL + CmR + KmL + KmR);
      AddMoisture(a, h, h + 1, -KmR);
      rhs = (static_cast<double>(CmL) + CmR) * net.muRprev[h] -
            static_cast<double>(KmL) * (net.muSat[h] - net.muSat[h - 1]) -
            static_cast<double>(KmR) * (net.muSat[h] - net.muSat[h + 1]) -
            static_cast<double>(net.KmLprev[h]) *
                (net.muPrev[h] - net.muPrev[h - 1]) -
            static_cast<double>(net.KmRprev[h]) *
                (net.muPrev[h] - net.muPrev[h + 1]);
    }
    AddMoistureRhs(a, h, static_cast<float>(rhs));
    net.KmL[h] = KmL;
    net.KmR[h] = KmR;
    if (h == chain.lastMoisture) BackBoundary(a, j, h);
    CavityAirMoisture(a, c, chain, h, m.temperatureNode, airCapacity);
  }
}

namespace {

// Temperature and humidity ratio (kg/kg) of the air a record supplies.
struct MoistureSupply {
  float T = 0;
  double x = 0;
};

MoistureSupply MoistureSupplyOf(const Assembly& a, int from) {
  MoistureSupply s;
  if (from == 0) {
    s.T = a.in.outdoor.OutdoorTemperature;
    s.x = a.in.outdoor.OutdoorHumidityRatio;
  } else {
    const RoomNetwork& n = a.state.room[from];
    s.T = n.T[n.airNode];
    s.x = HumidityRatioFromVapourPressure(
              n.phi[n.airMoistureNode] *
                  static_cast<double>(AirSaturationPressure(n, s.T)),
              a.in.run.SitePressure) /
          1000.0;
  }
  return s;
}

}  // namespace

void AirMoistureRow(Assembly& a) {
  const StepInputs& in = a.in;
  RoomNetwork& net = a.net;
  const int h = a.airH;
  const float Ta = net.T[a.air];
  const float phi = net.phi[h];
  const float P = in.run.SitePressure;
  const float ps = AirSaturationPressure(net, Ta);
  const float airCapacity = AirMoistureCapacityAt(Ta, phi, P, ps);
  const float cap = 1000.0f * a.room.volume *
                    (airCapacity + a.room.contentsMoistureCapacity) /
                    in.run.TimeStep;
  if (net.capPrev == 0.0f) net.capPrev = cap;
  net.capM = (cap + net.capPrev) / 2.0f;
  // The relative potential the previous vapour content has at the new
  // temperature: the capacity acts on the change of vapour content only.
  const float relativeBefore =
      static_cast<float>(kVapourGasConstant) * Ta * std::log(net.pvPrev[h] / ps);
  const float generation =
      in.model.schedules[a.r][in.clock.hour].moistureGeneration;
  AddMoisture(a, h, h, net.capM);
  AddMoistureRhs(a, h, static_cast<float>(
      static_cast<double>(net.capM) * relativeBefore + generation));
  double rhs = 0;
  double load = static_cast<double>(net.capM) * (net.muR[h] - relativeBefore) -
                generation;

  const VapourLine line = LineAbout(Ta, phi, P, ps, airCapacity);
  for (const int k : AirflowsInto(a.state, a.r)) {
    const AirflowRecord& record = in.model.airflows[k];
    AirflowState& flow = a.state.airflow[k];
    const float Q = record.hourlyAirflow[in.clock.hour];
    if (Q == 0.0f) {
      flow.dryAir = 0;
      flow.moistureIn = 0;
      continue;
    }
    const MoistureSupply src = MoistureSupplyOf(a, record.fromRoom);
    const double dryAir = 500.0 * DryAirDensity(src.T, P) * Q / 3600.0;
    flow.dryAir = static_cast<float>(dryAir);
    flow.moistureIn = static_cast<float>(dryAir * src.x);
    AirStreamTerms(a, h, line, dryAir, flow.moistureIn, flow.moistureInPrev,
                   flow.moistureOutPrev);
    load += dryAir * line.At(net.muR[h]) + flow.moistureOutPrev -
            flow.moistureIn - flow.moistureInPrev;
  }

  if (a.level == 2) {
    for (int j = 1; j <= a.room.elementCount; ++j) {
      const ElementChain& chain = a.layout.chain[j];
      if (chain.moistureFlag != 2) continue;
      const int t = chain.firstMoisture;
      const SurfaceState& s = net.surface[j];
      const float area = chain.area;
      AddMoisture(a, h, h, area * s.aHalf);
      AddMoisture(a, h, t, -(area * s.aHalf));
      rhs -= static_cast<double>(area) *
             (static_cast<double>(s.aHalf) * (net.muSat[h] - net.muSat[t]) +
              static_cast<double>(s.aHalfPrev) * (net.muPrev[h] - net.muPrev[t]));
      load -= static_cast<double>(area) * s.evaporation;
    }
  }
  AddMoistureRhs(a, h, static_cast<float>(rhs));
  if (a.heldH) net.moistureLoad = static_cast<float>(load);
}

namespace {

void UpdateNodeState(RoomNetwork& net, int h, float T, float P) {
  const Saturated saturated = SaturatedVapour(T);
  const float ps = saturated.pressure;
  net.psAt[h] = ps;
  net.psTemperature[h] = T;
  net.muSat[h] = saturated.potential;
  net.phi[h] = std::exp(net.muR[h] / (static_cast<float>(kVapourGasConstant) * T));
  net.mu[h] = net.muSat[h] + net.muR[h];
  net.pv[h] = ps * net.phi[h];
  const double pv = net.pv[h];
  net.x[h] = HumidityRatioFromVapourPressure(pv, P);
}

}  // namespace

bool SolveMoisture(Assembly& a) {
  RoomNetwork& net = a.net;
  if (a.level == 1) {
    if (a.heldH) return true;
    // The air's row alone.
    const RoomSystem& m = a.state.moisture;
    const float muR = RightHandSide(m, a.airH - 1) /
                      Coefficient(m, a.airH - 1, a.airH - 1);
    if (!std::isfinite(muR)) {
      Fail(a, BalanceStop::kNotFinite, SolvedQuantity::kMoisturePotential);
      a.failure->node = NodeKind::kAir;
      a.failure->temperature = net.T[a.air];
      return false;
    }
    net.muR[a.airH] = muR;
    UpdateNodeState(net, a.airH, net.T[a.air], a.in.run.SitePressure);
    return true;
  }
  const int n = a.heldH ? a.airH - 1 : a.airH;
  if (!SolveSystem(a.state.moisture, n, a.layout.moistureShape,
                   a.in.run.Solver, nullptr)) {
    return Fail(a, BalanceStop::kNoSolution,
                SolvedQuantity::kMoisturePotential);
  }
  if (!SolutionIsFinite(a, a.state.moisture, n,
                        SolvedQuantity::kMoisturePotential)) {
    return false;
  }
  for (int h = 1; h <= n; ++h) {
    net.muR[h] = Solution(a.state.moisture, h - 1);
    const int t = h == a.airH ? a.air : a.layout.moistureNode[h].temperatureNode;
    UpdateNodeState(net, h, net.T[t], a.in.run.SitePressure);
  }
  return true;
}

}  // namespace hamsim
