#pragma once
// The node network of each room: where its nodes sit in the layered elements
// (the layout, fixed at start-up) and the state of every node from one
// sub-step to the next.
//
// An element with a construction becomes a chain of temperature nodes across
// its layers, walked from its room-side surface to its back surface: each
// layer with n divisions gives its first boundary and n - 1 interior points,
// and the last layer also the back surface. Nodes are numbered over the
// room's elements in list order; the room air is the node after them.
// Temperatures are in K, moisture potentials in kJ/kg; conductances and
// coefficients are held halved (Crank-Nicolson), each with its value of the
// previous sub-step.

#include <string>
#include <vector>

#include "input/building_names.h"
#include "model/building_model.h"
#include "numerics/matrix.h"
#include "numerics/room_system.h"
#include "model/run_parameters.h"

namespace hamsim {

inline constexpr int kMaxNodes = kBalanceMatrixDim;  // per room, air included

/// Where one node of an element chain sits among the construction's layers.
struct ChainNode {
  int left = 0;    // layer on the room side; 0 at the room-side surface
  int right = 0;   // layer on the far side; 0 at the back surface
  // Type-3 cavities conduct through per-face conductances: the face (1 or 2)
  // used on each side, 0 for the layer's own cell conductance.
  int leftFace = 0;
  int rightFace = 0;
  // Boundary nodes of a type-3 or type-4 cavity carry none of its capacity;
  // it all sits at the cavity's air node.
  bool leftCapacity = true;
  bool rightCapacity = true;
  int zeroLayer = 0;        // a zero-division layer at this node, if any
  int cavityPartner = 0;    // other boundary node of an adjoining cavity
  int cavityLayer = 0;      // that cavity's layer
  bool cavityStart = false; // the cavity's boundary met first
  bool cavityAir = false;   // middle node of a type-3 or type-4 cavity
  // Shares of the sun absorbed in the layers on either side that this node
  // takes: a node stands for half a cell of each neighbouring layer, or a
  // whole cell at an interior point, so every layer's absorption is counted
  // once over its nodes. A zero-division layer at the node gives it all.
  float solarShareLeft = 0;
  float solarShareRight = 0;
};

/// A moisture node of an element with the full moisture model. Every
/// temperature node of such an element has one; a node at a zero-division
/// layer (a vapour retarder) has two, joined through that layer.
struct MoistureNode {
  int temperatureNode = 0;
  int left = 0;    // layer on the room side; 0 at the room-side surface
  int right = 0;   // layer on the far side; 0 at the back surface
  int leftFace = 0, rightFace = 0;  // type-3 cavity face conductances
  int zeroLayer = 0;          // the retarder between a split node's halves
  bool leftIsRetarder = false;   // the left side is the retarder, not `left`
  bool rightIsRetarder = false;  // the right side is the retarder
};

/// An entry of the room's list seen as a chain of nodes.
struct ElementChain {
  int construction = 0;
  bool reversed = false;   // layers walked from the last to the first
  int roomSide = 1;        // construction side facing the room
  int first = 0;           // room-side surface node; 0 = no nodes
  int last = 0;            // back surface node
  float area = 0;          // m2, the area every per-area flux is scaled by
  float cavityLength = 0;  // m, height of a ventilated or fixed cavity
  bool needsCavityLength = false;  // has a type-3 or type-4 layer
  int partnerEntry = 0;    // the same element in the adjoining room's list
  int moistureFlag = 0;    // 0 none, 1 room air only, 2 full moisture model
  int firstMoisture = 0;   // room-side surface moisture node (flag 2)
  int lastMoisture = 0;    // back surface moisture node
};

struct RoomLayout {
  int elementNodes = 0;  // the air node is elementNodes + 1
  int moistureNodes = 0; // the air's moisture node is moistureNodes + 1
  int moistureLevel = 0; // largest moisture flag of the room's elements
  OneBased<ChainNode, kMaxNodes> node{};
  OneBased<MoistureNode, kMaxNodes> moistureNode{};
  OneBased<ElementChain, kMaxRoomSurfaces> chain{};  // by list entry
  // How the chains meet in the temperature and the moisture system, and
  // where the structured solver keeps each of their entries (n 0: no plan).
  SystemShape heatShape;
  SystemShape moistureShape;
  SystemPlan heatPlan;
  SystemPlan moisturePlan;
};

/// Per room-list entry, the surface coefficients and fluxes the rows use.
struct SurfaceState {
  float hHalf = 0, hHalfPrev = 0;          // room-side convection / 2
  float backHalf = 0, backHalfPrev = 0;    // back-side convection / 2
  // Coupled outside long wave of an exterior back surface: the sky and
  // ground coefficients / 2 (emissivity and view factors included) and
  // what they multiply, coefficient times sky or ground temperature, W/m2.
  float outsideLongWaveHalf = 0, outsideLongWaveHalfPrev = 0;
  float outsideLongWaveSource = 0, outsideLongWaveSourcePrev = 0;
  float netLongWave = 0, netLongWavePrev = 0;  // W/m2 received by long wave
  float shortWave = 0;                     // absorbed sun, this + last step
  float aHalf = 0, aHalfPrev = 0;          // room-side moisture coefficient / 2
  float backAHalf = 0, backAHalfPrev = 0;  // back-side moisture coefficient / 2
  float evaporation = 0;                   // g/(s m2) leaving the surface
  // Convection from this surface to the room air as the air row counts it:
  // the row's coefficient on the surface temperature now (W/K, weighted as
  // the air node weighs it) and its known part from the sub-step before (W);
  // after the solve, the heat the surface gave the air over the sub-step (W).
  float airConvectionNow = 0;
  double airConvectionBefore = 0;
  double airConvection = 0;
};

/// The heat of a room's air over one sub-step, W, term by term as its row
/// counts them after the solve; with the convection of each room-side
/// surface (SurfaceState::airConvection) they close the row:
///   sensible load = storedChange - internalGain - outdoorAir - otherRoomAir
///                   - sum of airConvection.
/// Free-floating air has no load: the terms then close on zero.
struct AirHeatFlows {
  double storedChange = 0;  // C (Ta - Ta°), into the air and its contents
  double internalGain = 0;  // the part of the hour's gain given to the air
  double outdoorAir = 0;    // brought by air streams from outdoors
  double otherRoomAir = 0;  // brought by air streams from other rooms
};

/// Set-point state of a room within a sub-step.
enum ControlCode : int {
  kFreeFloating = 0,
  kHeatingHeld = 10,             // air temperature at the heating set point
  kHeatingAndHumidityHeld = 11,  // and its humidity at the heating humidity
  kCoolingHeld = -10,
  kCoolingAndHumidityHeld = -11,
};

inline bool HumidityHeld(int code) {
  return code == kHeatingAndHumidityHeld || code == kCoolingAndHumidityHeld;
}

/// The state of one room's network.
struct RoomNetwork {
  // Temperature nodes.
  OneBased<float, kMaxNodes> T{}, Tprev{};
  OneBased<float, kMaxNodes> KL{}, KR{}, KLprev{}, KRprev{};
  OneBased<float, kMaxNodes> hr{}, hrPrev{};       // cavity radiation
  OneBased<float, kMaxNodes> G{}, Gprev{};         // cavity ventilation
  // Moisture through a ventilated cavity, at its air's moisture node: the
  // outdoor dry air drawn through (g/s m2 per kg/kg) brings the outdoor
  // humidity ratio in and takes the cavity's out.
  OneBased<float, kMaxNodes> cavityDryAir{};
  OneBased<float, kMaxNodes> cavityMoistureIn{}, cavityMoistureInPrev{};
  OneBased<float, kMaxNodes> cavityMoistureOutPrev{};
  OneBased<float, kMaxNodes> u{};                  // cavity air velocity
  // Moisture nodes.
  OneBased<float, kMaxNodes> phi{}, muSat{}, muR{}, mu{};
  // The saturation vapour pressure last found at each node, and the
  // temperature it was found for.
  OneBased<float, kMaxNodes> psAt{}, psTemperature{};
  OneBased<float, kMaxNodes> muRprev{}, muPrev{}, pv{}, pvPrev{};
  OneBased<double, kMaxNodes> x{};                 // g/kg
  OneBased<float, kMaxNodes> KmL{}, KmR{}, KmLprev{}, KmRprev{};
  OneBased<int, kMaxNodes> temperatureNodeOf{};

  int airNode = kMaxNodes;
  int airMoistureNode = kMaxNodes;
  int moistureLevel = 0;  // 0 none, 1 air only, 2 whole network

  OneBased<SurfaceState, kMaxRoomSurfaces> surface{};
  // Long-wave coefficients g = hr / 2 * Phi between entries, [s][j].
  OneBased<OneBased<float, kMaxRoomSurfaces>, kMaxRoomSurfaces> g{}, gPrev{};

  float capM = 0, capPrev = 0;  // averaged air moisture capacity

  int controlCode = kFreeFloating;  // a ControlCode
  int releases = 0;    // holds given up in this sub-step (load of the other sign)
  int sweepsHeld = 0;  // sweeps solved under the present control code
  float sensibleLoad = 0;   // W
  float moistureLoad = 0;   // g/s
  float meanRadiantTemperature = 0;  // K
  AirHeatFlows airHeat;  // of the latest solve

  // Fixed-coefficient mode: the factors (or the dense solver's inverse) of
  // the temperature system, reused while the room's matrix is the one they
  // were formed from.
  KeptFactors kept;
};

/// Builds the node layout of room `room`. Fails with one line naming the
/// room entry when the room cannot be modelled (too many nodes, a cavity
/// height that has no rule). With the building file's `names`, a room
/// whose elements need more nodes than it holds is named by its key.
bool BuildRoomLayout(const BuildingModel& model, const RunParameters& run,
                     int room, RoomLayout& layout, std::string* err,
                     const BuildingNames* names = nullptr);

/// Height of the air column in a type-3 or type-4 cavity of an entry; sets
/// *known to false for a classification and face that have no rule.
float CavityLength(const BuildingModel& model, const RunParameters& run,
                   const RoomSurface& entry, bool* known);

}  // namespace hamsim
