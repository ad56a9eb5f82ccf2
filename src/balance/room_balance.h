#pragma once
// The heat (and moisture) balance of every room, sub-step by sub-step.
//
// Each room's temperature system is assembled from its element chains and
// its air node and solved by the run's room solver (by default the
// structured one, each chain eliminated onto its room-side surface); rooms
// are solved one after another in sweeps, each seeing the latest state of
// its neighbours, until the elements shared by two rooms agree. Conditioned
// rooms are held at their set points, which turns the air temperature from
// an unknown into a known value and yields the sensible load.

#include <span>
#include <string>
#include <vector>

#include "balance/room_network.h"
#include "numerics/room_system.h"
#include "model/building_model.h"
#include "radiation/solar_state.h"
#include "model/calendar.h"
#include "model/run_parameters.h"
#include "model/outdoor_state.h"

namespace hamsim {

/// Cell coefficients of a construction layer that change during the run:
/// cavity conductances follow the cavity temperatures, air-layer moisture
/// capacities the node state. Elements sharing a construction share these.
struct LayerCoefficients {
  float cellConductance = 0;
  float cellMoistureConductance = 0;
  float cellMoistureCapacity = 0;
};

/// Heat and moisture carried by one airflow record, halved, with the values
/// of the previous sub-step. The air brings the supply's humidity ratio in
/// and takes the room's out, as one stream of dry air at the supply's
/// density, so equal humidity ratios exchange no moisture.
struct AirflowState {
  float G = 0, GPrev = 0;          // W/K, displaced room air
  float Gsrc = 0, GsrcPrev = 0;    // W/K, supplied air
  float heat = 0;                  // W the stream gave the room air
  float dryAir = 0;                // g/s of dry air per kg/kg of humidity
  float moistureIn = 0, moistureInPrev = 0;  // g/s brought in
  float moistureOutPrev = 0;                 // g/s taken out last sub-step
};

/// Two list entries that are one element seen from two rooms.
struct SharedElement {
  int room = 0, entry = 0;
  int otherRoom = 0, otherEntry = 0;
};

/// Everything the balance keeps between sub-steps, and its scratch storage.
/// Large: allocate once at start-up.
struct BalanceState {
  // Per room, indexed 1 to the model's room count: PrepareBalance sizes
  // them to the building, so that a small one does not carry the tables of
  // the largest.
  std::vector<RoomLayout> layout;
  std::vector<RoomNetwork> room;
  // By construction number and by airflow record number (slot 0 spare),
  // sized to the building at start-up: read and written for every node,
  // they index without the checks of a table that grows.
  // layers[k][l]: layer l of construction k, slots 0..its layer slots.
  std::vector<std::vector<LayerCoefficients>> layers;
  std::vector<AirflowState> airflow;
  std::vector<SharedElement> shared;
  // The airflow records into each room, in file order: those of room r are
  // airflowInto[airflowStart[r]] up to (not including)
  // airflowInto[airflowStart[r + 1]]. Built at start-up so that a room's
  // air rows visit its own airflows only.
  std::vector<int> airflowStart;
  std::vector<int> airflowInto;

  RoomSystem heat;      // the temperatures of the room being solved
  RoomSystem moisture;  // its moisture potentials
  // Within the sweeps of a sub-step, past the first: what holds for the
  // whole sub-step (the wind's coefficients) is already in place.
  bool laterSweep = false;
  // Long-wave sums of the pairs of surfaces of the room being assembled,
  // A_j h_j Phi_jk + A_k h_k Phi_kj (W/K), [j][k] with j < k.
  OneBased<OneBased<double, kMaxRoomSurfaces>, kMaxRoomSurfaces> pairSum{};
};

/// The airflow records into room r, in file order.
inline std::span<const int> AirflowsInto(const BalanceState& state, int r) {
  const auto first = static_cast<std::size_t>(state.airflowStart[static_cast<std::size_t>(r)]);
  const auto last = static_cast<std::size_t>(state.airflowStart[static_cast<std::size_t>(r) + 1]);
  return std::span<const int>(state.airflowInto).subspan(first, last - first);
}

/// What one sub-step of a room's solution reads.
struct StepInputs {
  const RunParameters& run;
  const BuildingModel& model;
  const Clock& clock;
  const OutdoorState& outdoor;
  const SolarState& solar;
};

/// What stopped the balance of a room. The balance writes nothing: the run
/// words the failure and decides what to do.
enum class BalanceStop {
  kNone,
  kMissingAdjoiningRoom,  // an entry between rooms with no room beyond it
  kZeroCavityLength,      // a ventilated or fixed cavity in an element of no height
  kNoSolution,            // the room's system is singular
  kNotFinite,             // its solution holds an infinite or undefined value
};

/// The unknowns of a room's two systems.
enum class SolvedQuantity { kTemperature, kMoisturePotential };

/// Where a node lies in the room's network.
enum class NodeKind {
  kNone,
  kAir,          // the room air
  kRoomSurface,  // the room-side surface of an element
  kBackSurface,  // the element's far surface
  kInside,       // a node between or inside the element's layers
  kEvery,        // every node of the system: no one place to point at
};

struct BalanceFailure {
  BalanceStop stop = BalanceStop::kNone;
  int room = 0;
  SolvedQuantity quantity = SolvedQuantity::kTemperature;
  NodeKind node = NodeKind::kNone;
  // The entry of the room's element list whose element holds the node, or
  // which cannot be assembled; 0 for the air.
  int entry = 0;
  // For a node inside an element: the construction layer on its room side
  // and on its far side (the same layer for a node inside a layer).
  int layerBefore = 0;
  int layerAfter = 0;
  // Moisture: the temperature of the node (of the air for every node), K.
  // A temperature far outside the weather's range points at the heat
  // balance as the cause.
  float temperature = 0;
};

/// Each room's airflow records, in file order, as one list cut by room.
/// PrepareBalance makes it; make it again when the model's airflows change.
void ListAirflowsInto(const BuildingModel& model, BalanceState& state);

/// Lays out every room's network at start-up. Fails with one line when a
/// room cannot be modelled.
bool PrepareBalance(const BuildingModel& model, const RunParameters& run,
                    BalanceState& state, std::string* err,
                    const BuildingNames* names = nullptr);

/// Every node of every room at the outdoor temperature `T` and relative
/// humidity 0.7, current and previous.
void InitialiseRooms(const BuildingModel& model, float T, BalanceState& state);

/// Start of a sub-step: every room free-floating, loads 0.
void ResetControl(const BuildingModel& model, BalanceState& state);

/// Assembles and solves room `r`. Returns false when the run must stop;
/// *failure then says why.
bool AssembleAndSolveRoom(const StepInputs& in, int r, BalanceState& state,
                          BalanceFailure* failure);

/// The sweeps of one sub-step: one on the first simulated day; from the
/// second day at least 4 and at most 10, with set-point control after each
/// and until shared elements agree. False when the run must stop; *failure
/// then says why.
bool SweepRooms(const StepInputs& in, BalanceState& state,
                BalanceFailure* failure);

/// After a sweep: whether every element shared by two rooms has the same
/// node temperatures (within 0.3 K) in both.
bool RoomsAgree(const BalanceState& state);

/// After a sweep from the second day on: holds a conditioned room at its set
/// points. Returns true when its control changed, which asks for another
/// sweep.
bool ApplySetPoints(const StepInputs& in, int r, BalanceState& state);

/// After the last sweep: airflow coefficients become previous values.
void ShiftAirflows(const BuildingModel& model, BalanceState& state);

/// After the last sweep: the area-weighted mean of the room-side surface
/// temperatures; 0 when not `gather`ed (the first simulated day).
void UpdateMeanRadiantTemperature(const BuildingModel& model, int r,
                                  bool gather, BalanceState& state);

/// End of a sub-step for room `r`: every current value becomes the
/// previous one.
void ShiftRoomState(const BuildingModel& model, int r, BalanceState& state);

}  // namespace hamsim
