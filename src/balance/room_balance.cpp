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
