#pragma once
// Shared by the writers of a room's rows: the room being assembled and the
// neighbours' air it sees. Internal to the balance.

#include "balance/room_balance.h"
#include "physics/psychrometrics.h"

namespace hamsim {

// One room's assembly: what the row writers share.
struct Assembly {
  const StepInputs& in;
  BalanceState& state;
  int r;
  const Room& room;
  const RoomLayout& layout;
  RoomNetwork& net;
  int air;        // air temperature node
  bool held;      // the air temperature is held at a set point
  int level;      // moisture level of this assembly: 0, 1 or 2
  int airH;       // air moisture node
  bool heldH;     // the air humidity is held at a set point
  BalanceFailure* failure;  // filled when the room cannot be solved
  float airCapacity = 0;  // W/K, room air and contents per time step
  // Weights of the current and the previous halves of the air node's
  // exchange terms (its surface convection and its airflows): 1 and 1 is
  // Crank-Nicolson. Where the exchange is stiff against the air's capacity
  // the current half weighs more, so the air never overshoots.
  float airNow = 1.0f;
  float airBefore = 1.0f;
  // The radiant part of the hour's internal gain absorbed per m2 of a
  // room-side surface and per unit of its emissivity, W/m2.
  float radiantGainFlux = 0;
};

// The rows are written by node number, counted from 1 like the nodes; the
// room's systems count their unknowns from 0.
inline void AddHeat(Assembly& a, int row, int node, float value) {
  AddCoefficient(a.state.heat, row - 1, node - 1, value);
}
inline void AddHeatRhs(Assembly& a, int row, float value) {
  AddToRightHandSide(a.state.heat, row - 1, value);
}
inline void AddMoisture(Assembly& a, int row, int node, float value) {
  AddCoefficient(a.state.moisture, row - 1, node - 1, value);
}
inline void AddMoistureRhs(Assembly& a, int row, float value) {
  AddToRightHandSide(a.state.moisture, row - 1, value);
}

inline float AirTemperature(const BalanceState& state, int room) {
  const RoomNetwork& n = state.room[room];
  return n.T[n.airNode];
}

/// Saturation vapour pressure at T (mmHg) for moisture node h: each node
/// keeps the one it last found and the temperature it found it for.
inline float NodeSaturationPressure(const RoomNetwork& n, int h, float T) {
  return n.psTemperature[h] == T ? n.psAt[h] : SaturationVapourPressure(T);
}

/// The same for the air of a room.
inline float AirSaturationPressure(const RoomNetwork& n, float T) {
  return NodeSaturationPressure(n, n.airMoistureNode, T);
}

inline float PreviousAirTemperature(const BalanceState& state, int room) {
  const RoomNetwork& n = state.room[room];
  return n.Tprev[n.airNode];
}

/// Velocity of the air drawn through the ventilated cavity whose air node
/// is `n`; 0 for a closed one. Buoyancy sets it in a type-4 cavity unless
/// coefficients are fixed; otherwise the layer's own velocity holds.
inline float CavityAirVelocity(const Assembly& a, const Layer& layer, int n) {
  if (layer.cavityClosedFlag != 0) return 0.0f;
  const bool computed = layer.layerType == kVentilatedCavity &&
                        !a.in.run.FixedCoefficientFlag;
  return computed ? a.net.u[n] : layer.cavityAirVelocity;
}

/// The heat rows of entry `j`'s element chain, and its moisture rows where
/// it has the full moisture model. False (failure noted) when the element
/// cannot be modelled.
bool AssembleElement(Assembly& a, int j);

/// Notes why room `a.r` cannot be solved; returns false.
bool Fail(Assembly& a, BalanceStop stop, SolvedQuantity quantity,
          int entry = 0);

/// Before any row is written: the surface convection and the airflow
/// conductances from the latest state, the air's capacity, and the weights
/// of the air node's current and previous exchange terms.
void AirExchange(Assembly& a);

/// Before any row is written: the radiant part of the hour's internal gain
/// that each room-side surface absorbs.
void RadiantGain(Assembly& a);

/// The room air's temperature row.
void AirRow(Assembly& a);

/// After the solve: the heat each airflow into the room gave its air.
void AirflowHeat(Assembly& a);

/// After the solve: the terms of the air row with the temperatures found.
void CountAirHeat(Assembly& a);

/// Solves the temperature system and takes the node temperatures. False
/// (failure noted) when it cannot be solved.
bool SolveTemperatures(Assembly& a);

/// After the solve of a room with held air: the heat its air needed, W.
float HeldAirLoad(const Assembly& a);

/// Checks a solution of n unknowns before it enters the node state: a value
/// that is not a finite number would spread through every room and into the
/// result file. When one is not, notes the node where it shows: the air if
/// its value is not finite, else the first such node; or that every node's
/// value failed, when no one node can be pointed at.
bool SolutionIsFinite(Assembly& a, const RoomSystem& s, int n,
                      SolvedQuantity quantity);

/// The moisture rows of entry `j` (full moisture model), and the latent
/// heat its room-side surface gives to its temperature row.
void AssembleElementMoisture(Assembly& a, int j);

/// The room air's moisture row, and the moisture load while it is held.
void AirMoistureRow(Assembly& a);

/// Solves the moisture system and updates the node state. False (failure
/// noted) when it cannot be solved.
bool SolveMoisture(Assembly& a);

/// Moisture coefficients of entry `j`'s two surfaces from their current
/// heat transfer coefficients.
void SurfaceMoistureCoefficients(Assembly& a, int j);

/// Latent heat taken from the room-side surface of entry `j` by evaporation.
void LatentHeatAtSurface(Assembly& a, int j);

/// The same at the back surface of an element between two rooms, toward the
/// adjoining room's air: its copy in that room takes the same heat at its
/// room-side surface, and the two copies agree only if both take it.
void LatentHeatAtBack(Assembly& a, int j);

}  // namespace hamsim
