// The balance of every room over a sub-step: the networks laid out at
// start-up, each room's system assembled and solved in turn, sweeps of the
// rooms until the elements they share agree, and the values a sub-step hands
// on to the next.

#include "balance/room_balance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "physics/psychrometrics.h"
#include "balance/assembly.h"

namespace hamsim {

void ListAirflowsInto(const BuildingModel& model, BalanceState& state) {
  // A counting sort by receiving room, which keeps file order within a room
  // and allocates nothing once the lists have had their size.
  const auto rooms = static_cast<std::size_t>(model.roomCount);
  state.airflow.resize(static_cast<std::size_t>(model.airflowRecordCount) + 1);
  std::vector<int>& start = state.airflowStart;
  start.assign(rooms + 2, 0);
  for (int k = 1; k <= model.airflowRecordCount; ++k) {
    const int to = model.airflows[k].toRoom;
    if (to >= 1 && to <= model.roomCount) ++start[static_cast<std::size_t>(to) + 1];
  }
  for (std::size_t r = 1; r <= rooms + 1; ++r) start[r] += start[r - 1];
  state.airflowInto.assign(static_cast<std::size_t>(start[rooms + 1]), 0);
  for (int k = 1; k <= model.airflowRecordCount; ++k) {
    const int to = model.airflows[k].toRoom;
    if (to < 1 || to > model.roomCount) continue;
    state.airflowInto[static_cast<std::size_t>(start[static_cast<std::size_t>(to)]++)] = k;
  }
  // Each start has moved on to the next room's: move them back.
  for (std::size_t r = rooms; r >= 1; --r) start[r] = start[r - 1];
}

namespace {

// Elements seen from two rooms, for the agreement test: each entry between
// rooms with a chain, paired with the first entry of the same element in
// every other room, rooms in order. The entries are looked up by element,
// so that the cost grows with the building, not with its square.
void ListSharedElements(const BuildingModel& model, BalanceState& state) {
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> seenBy;
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      if (state.layout[r].chain[j].first == 0) continue;
      const RoomSurface& s = room.surfaces[j];
      seenBy[{s.classification, s.elementNumber}].push_back({r, j});
    }
  }
  state.shared.clear();
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      const RoomSurface& entry = room.surfaces[j];
      if (!IsBetweenRooms(entry.classification) || entry.construction == 0 ||
          state.layout[r].chain[j].first == 0) {
        continue;
      }
      int lastRoom = 0;
      for (const auto& [r2, j2] : seenBy[{entry.classification, entry.elementNumber}]) {
        if (r2 == r || r2 == lastRoom) continue;  // the first entry of a room
        state.shared.push_back({r, j, r2, j2});
        lastRoom = r2;
      }
    }
  }
}

}  // namespace

bool PrepareBalance(const BuildingModel& model, const RunParameters& run,
                    BalanceState& state, std::string* err,
                    const BuildingNames* names) {
  PrepareSolver(state.heat, run.Solver);
  PrepareSolver(state.moisture, run.Solver);
  const std::size_t rooms = static_cast<std::size_t>(model.roomCount) + 1;
  state.layout.resize(rooms);
  state.room.resize(rooms);
  for (int r = 1; r <= model.roomCount; ++r) {
    RoomLayout& layout = state.layout[r];
    if (!BuildRoomLayout(model, run, r, layout, err, names)) return false;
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
  state.layers.assign(static_cast<std::size_t>(model.constructions.count()) + 1, {});
  for (int k = 1; k <= model.constructions.count(); ++k) {
    const OneBasedTable<Layer>& layers = model.constructions[k].layers;
    state.layers[k].resize(static_cast<std::size_t>(layers.count()) + 1);
    for (int l = 1; l <= layers.count(); ++l) {
      const Layer& layer = layers[l];
      state.layers[k][l] = {layer.cellConductance,
                            layer.cellMoistureConductance,
                            layer.cellMoistureCapacity};
    }
  }
  ListAirflowsInto(model, state);
  ListSharedElements(model, state);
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
    net.releases = 0;
    net.sweepsHeld = 0;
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
                          BalanceFailure* failure) {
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
             .heldH = HumidityHeld(net.controlCode),
             .failure = failure};
  ClearSystem(state.heat, air, PlanOf(in, layout.heatPlan, air));
  if (level != 0) {
    ClearSystem(state.moisture, a.airH,
                PlanOf(in, layout.moisturePlan, a.airH));
  }
  AirExchange(a);
  RadiantGain(a);
  for (int j = 1; j <= a.room.elementCount; ++j) {
    if (!AssembleElement(a, j)) return false;
  }
  AirRow(a);
  if (level != 0) AirMoistureRow(a);
  if (!SolveTemperatures(a)) return false;
  if (a.held) {
    net.sensibleLoad = HeldAirLoad(a);
    ++net.sweepsHeld;
  }
  AirflowHeat(a);
  CountAirHeat(a);
  return level == 0 || SolveMoisture(a);
}

namespace {

bool Sweep(const StepInputs& in, BalanceState& state,
           BalanceFailure* failure) {
  for (int r = 1; r <= in.model.roomCount; ++r) {
    if (!AssembleAndSolveRoom(in, r, state, failure)) return false;
  }
  state.laterSweep = true;
  return true;
}

bool SweepUntilAgreed(const StepInputs& in, BalanceState& state,
                      BalanceFailure* failure) {
  if (!Sweep(in, state, failure)) return false;
  if (!in.clock.CouplingActive) return true;
  for (int sweeps = 1;; ++sweeps) {
    bool again = false;
    for (int r = 1; r <= in.model.roomCount; ++r) {
      again = ApplySetPoints(in, r, state) || again;
    }
    // A room newly held or let go gets its load only from a sweep with its
    // new control, so no sub-step ends right after a change of control; a
    // room is let go at most twice in a sub-step and then floats, so this
    // adds a few sweeps at most.
    if (sweeps > 3 && !again && (sweeps >= 10 || RoomsAgree(state))) {
      return true;
    }
    if (!Sweep(in, state, failure)) return false;
  }
}

}  // namespace

bool SweepRooms(const StepInputs& in, BalanceState& state,
                BalanceFailure* failure) {
  state.laterSweep = false;
  const bool done = SweepUntilAgreed(in, state, failure);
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
  // The airflows listed at start-up, each into its room.
  for (const int k : state.airflowInto) {
    AirflowState& f = state.airflow[static_cast<std::size_t>(k)];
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
