// Node layout of a room: the chains of its elements and what each chain
// needs from the geometry (area, cavity height, the adjoining room's entry).

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "balance/room_network.h"
#include "common/units.h"

namespace hamsim {

namespace {

bool IsFlowCavity(int type) {
  return type == kFixedConductanceCavity || type == kVentilatedCavity;
}

// Interior walls and openings on faces 1 and 2, and slabs on face 6, are
// walked from their last layer.
bool Reversed(const RoomSurface& entry) {
  const int c = entry.classification;
  const int f = entry.face;
  return (c == kInteriorSlab && f == 6) ||
         ((c == kInteriorWall || c == kInteriorOpening) && (f == 1 || f == 2));
}

// Temperature nodes of a construction's chain: one per division of each
// layer that has divisions, and the far surface.
int ChainNodes(const WallConstruction& c) {
  int nodes = 0;
  for (int k = 1; k <= std::min(c.layerCount, c.layers.count()); ++k) {
    if (c.layers[k].divisions > 0) nodes += c.layers[k].divisions;
  }
  return nodes == 0 ? 0 : nodes + 1;
}

// The node limit of room r in the building file's words: the room's key,
// the nodes its elements need, the limit, and the element whose chain goes
// beyond it.
std::string NodeLimitError(const BuildingModel& model, const BuildingNames& names,
                           int r, int entry, bool moisture) {
  const Room& room = model.rooms[r];
  const RoomSurface& s = room.surfaces[entry];
  const std::string element = ElementNameOf(names, s.classification, s.elementNumber);
  std::string text = "rooms." + RoomNameOf(names, r) + ": ";
  if (moisture) {
    text += "the moisture nodes of the room's elements";
  } else {
    int nodes = 0;
    for (int j = 1; j <= room.elementCount; ++j) {
      const int k = room.surfaces[j].construction;
      if (k != 0) nodes += ChainNodes(model.constructions[k]);
    }
    text += "the room's elements need " + std::to_string(nodes) + " nodes";
  }
  return text + ", and a room holds at most " + std::to_string(kMaxNodes - 1) +
         " (the air's aside); they run out at element \"" + element +
         "\"; use fewer layer divisions in the constructions of its elements";
}

std::string EntryError(int room, int entry, const RoomSurface& s,
                       const std::string& problem) {
  return "room " + std::to_string(room) + ", entry " + std::to_string(entry) +
         " (classification " + std::to_string(s.classification) +
         ", element " + std::to_string(s.elementNumber) + "): " + problem;
}

// Appends the chain of one entry to the layout; false when the room would
// exceed its node capacity.
bool AppendChain(const WallConstruction& c, bool reversed, RoomLayout& layout,
                 ElementChain& chain) {
  const int count = std::min(c.layerCount, c.layers.count());
  const int nearFace = reversed ? 2 : 1;
  const int farFace = reversed ? 1 : 2;
  int previous = 0;     // last layer that had divisions
  int pendingZero = 0;  // zero-division layer met since then
  const int start = layout.elementNodes + 1;
  auto add = [&](int left, int right) -> ChainNode* {
    if (layout.elementNodes + 1 >= kMaxNodes) return nullptr;  // air needs one
    ChainNode& n = layout.node[++layout.elementNodes];
    n = ChainNode{};
    n.left = left;
    n.right = right;
    return &n;
  };
  for (int i = 1; i <= count; ++i) {
    const int k = reversed ? count + 1 - i : i;
    const Layer& layer = c.layers[k];
    if (layer.divisions <= 0) {
      if (previous != 0 && pendingZero == 0) pendingZero = k;
      continue;
    }
    ChainNode* boundary = add(previous, k);
    if (boundary == nullptr) return false;
    boundary->zeroLayer = pendingZero;
    pendingZero = 0;
    for (int d = 1; d < layer.divisions; ++d) {
      if (add(k, k) == nullptr) return false;
    }
    previous = k;
  }
  if (previous == 0) return true;  // no layer with divisions: no nodes
  if (add(previous, 0) == nullptr) return false;
  chain.first = start;
  chain.last = layout.elementNodes;

  // Cavity roles and the capacities and conductances next to cavities.
  for (int n = chain.first; n <= chain.last; ++n) {
    ChainNode& node = layout.node[n];
    const auto cells = [&](int layer) {
      return static_cast<float>(c.layers[layer].divisions);
    };
    if (node.left != 0 && node.left == node.right) {
      node.solarShareLeft = 1.0f / cells(node.left);
    } else {
      if (node.left != 0) node.solarShareLeft = 0.5f / cells(node.left);
      if (node.right != 0) node.solarShareRight = 0.5f / cells(node.right);
    }
    const int leftType = node.left ? c.layers[node.left].layerType : 0;
    const int rightType = node.right ? c.layers[node.right].layerType : 0;
    if (node.left != 0 && node.left == node.right) {
      if (IsFlowCavity(leftType)) node.cavityAir = true;
      if (leftType == kFixedConductanceCavity) {
        node.leftFace = nearFace;
        node.rightFace = farFace;
      }
      continue;
    }
    if (IsCavityLayer(rightType)) {
      node.cavityStart = true;
      node.cavityLayer = node.right;
      node.cavityPartner = n + c.layers[node.right].divisions;
      if (IsFlowCavity(rightType)) node.rightCapacity = false;
      if (rightType == kFixedConductanceCavity) node.rightFace = nearFace;
    }
    if (IsCavityLayer(leftType)) {
      node.cavityLayer = node.left;
      node.cavityPartner = n - c.layers[node.left].divisions;
      if (IsFlowCavity(leftType)) node.leftCapacity = false;
      if (leftType == kFixedConductanceCavity) node.leftFace = farFace;
    }
  }
  for (int k = 1; k <= count; ++k) {
    if (IsFlowCavity(c.layers[k].layerType) && c.layers[k].divisions > 0) {
      chain.needsCavityLength = true;
    }
  }
  return true;
}

// Which moisture model an element follows: none without a moisture balance,
// the full model for switched elements of mode 2, else the room air only.
int MoistureFlag(const RunParameters& run, const BuildingElement& element) {
  if (run.MoistureMode == 1) return 1;
  if (run.MoistureMode == 2) return element.moistureSwitch != 0 ? 2 : 1;
  return 0;
}

// Moisture nodes of a flag-2 chain, in the order of its temperature nodes.
bool AppendMoistureChain(const WallConstruction& c, RoomLayout& layout,
                         ElementChain& chain) {
  chain.firstMoisture = layout.moistureNodes + 1;
  for (int n = chain.first; n <= chain.last; ++n) {
    const ChainNode& t = layout.node[n];
    const int leftType = t.left ? c.layers[t.left].layerType : 0;
    const int rightType = t.right ? c.layers[t.right].layerType : 0;
    const bool split = t.zeroLayer != 0 && !IsCavityLayer(leftType) &&
                       !IsCavityLayer(rightType);
    if (layout.moistureNodes + (split ? 2 : 1) >= kMaxNodes) return false;
    MoistureNode& h = layout.moistureNode[++layout.moistureNodes];
    h = MoistureNode{};
    h.temperatureNode = n;
    h.left = t.left;
    h.right = t.right;
    h.leftFace = t.leftFace;
    h.rightFace = t.rightFace;
    if (split) {
      h.zeroLayer = t.zeroLayer;
      h.rightIsRetarder = true;
      MoistureNode& h2 = layout.moistureNode[++layout.moistureNodes];
      h2 = h;
      h2.rightIsRetarder = false;
      h2.leftIsRetarder = true;
    }
  }
  chain.lastMoisture = layout.moistureNodes;
  return true;
}

int FindEntry(const Room& room, int classification, int element) {
  for (int j = 1; j <= room.elementCount; ++j) {
    if (room.surfaces[j].classification == classification &&
        room.surfaces[j].elementNumber == element) {
      return j;
    }
  }
  return 0;
}

// Each chain meets the rest of its system at its room-side surface node;
// within it a node couples to its neighbours and, across a cavity, to the
// cavity's other face.
void DescribeShapes(const Room& room, RoomLayout& layout) {
  layout.heatShape.chainCount = 0;
  layout.moistureShape.chainCount = 0;
  for (int j = 1; j <= room.elementCount; ++j) {
    const ElementChain& chain = layout.chain[j];
    if (chain.first == 0 || chain.last <= chain.first) continue;
    int band = 1;
    for (int n = chain.first; n <= chain.last; ++n) {
      const int partner = layout.node[n].cavityPartner;
      if (partner != 0) band = std::max(band, std::abs(partner - n));
    }
    SystemShape& heat = layout.heatShape;
    heat.chain[heat.chainCount++] = {chain.first - 1, chain.last - 1, band};
    if (chain.moistureFlag == 2 && chain.lastMoisture > chain.firstMoisture) {
      SystemShape& moisture = layout.moistureShape;
      moisture.chain[moisture.chainCount++] = {chain.firstMoisture - 1,
                                               chain.lastMoisture - 1, 1};
    }
  }
}

}  // namespace

float CavityLength(const BuildingModel& model, const RunParameters& run,
                   const RoomSurface& entry, bool* known) {
  const BuildingElement& e =
      model.elements[entry.classification][entry.elementNumber];
  const Point3& a = e.corner[1];
  const Point3& b = e.corner[2];
  const int c = entry.classification;
  *known = true;
  if (entry.face >= 1 && entry.face <= 4) {
    if (c == kExteriorElement || c == kWindow) {
      return std::abs(a.z - b.z) / std::sin(e.tilt);
    }
    if (c == kInteriorWall || c == kAdiabaticElement) return std::abs(a.z - b.z);
  } else {
    if (c == kInteriorSlab || c == kAdiabaticElement) {
      return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    }
    if (c == kOrientedExteriorElement) {
      // Which plan dimension runs up the slope follows from the element's
      // orientation relative to the building's axes.
      // Quarter turns taken modulo 4 keep their parity and stay within what
      // rounding to an integer can hold, whatever the azimuth given.
      float quarter =
          (e.azimuth / kRadiansPerDegree - run.BuildingAxisAzimuth) / 90.0f;
      quarter = std::isfinite(quarter) ? std::fmod(quarter, 4.0f) : 0.0f;
      const long n = std::lround(quarter);
      const float run_ = (std::labs(n) % 2 == 1) ? std::abs(a.x - b.x)
                                                 : std::abs(a.y - b.y);
      return run_ / std::cos(e.tilt);
    }
  }
  *known = false;
  return 0.0f;
}

bool BuildRoomLayout(const BuildingModel& model, const RunParameters& run,
                     int r, RoomLayout& layout, std::string* err,
                     const BuildingNames* names) {
  layout.elementNodes = 0;
  layout.moistureNodes = 0;
  layout.moistureLevel = 0;
  const Room& room = model.rooms[r];
  for (int j = 1; j <= room.elementCount; ++j) {
    const RoomSurface& entry = room.surfaces[j];
    ElementChain& chain = layout.chain[j];
    chain = ElementChain{};
    chain.construction = entry.construction;
    chain.reversed = Reversed(entry);
    chain.roomSide = chain.reversed ? 2 : 1;
    // The entry's net area, the one the view factors and the sun use: every
    // per-area flux of the element is turned into a room total with it.
    chain.area = entry.area;
    const int c = entry.classification;
    if (entry.adjoiningRoom >= 1 && entry.adjoiningRoom <= model.roomCount) {
      chain.partnerEntry = FindEntry(model.rooms[entry.adjoiningRoom], c,
                                     entry.elementNumber);
    }
    if (entry.construction == 0) continue;
    const WallConstruction& construction =
        model.constructions[entry.construction];
    if (!AppendChain(construction, chain.reversed, layout, chain)) {
      if (names != nullptr) {
        *err = NodeLimitError(model, *names, r, j, false);
        return false;
      }
      *err = EntryError(r, j, entry,
                        "the room's elements need more than " +
                            std::to_string(kMaxNodes - 1) +
                            " nodes; use fewer layer divisions");
      return false;
    }
    if (chain.first != 0) {
      chain.moistureFlag =
          MoistureFlag(run, model.elements[c][entry.elementNumber]);
      layout.moistureLevel = std::max(layout.moistureLevel, chain.moistureFlag);
      if (chain.moistureFlag == 2 &&
          !AppendMoistureChain(construction, layout, chain)) {
        if (names != nullptr) {
          *err = NodeLimitError(model, *names, r, j, true);
          return false;
        }
        *err = EntryError(r, j, entry,
                          "the room's elements need more than " +
                              std::to_string(kMaxNodes - 1) +
                              " moisture nodes; use fewer layer divisions");
        return false;
      }
    }
    if (chain.needsCavityLength) {
      bool known = false;
      chain.cavityLength = CavityLength(model, run, entry, &known);
      if (!known) {
        *err = EntryError(r, j, entry,
                          "a ventilated or fixed-conductance cavity needs the "
                          "height of its air column, which is known only for "
                          "classifications 1, 2, 5 and 6 on walls (faces 1-4) "
                          "and 3, 4 and 5 on floors and ceilings (faces 5-6)");
        return false;
      }
    }
  }
  DescribeShapes(room, layout);
  return true;
}

}  // namespace hamsim
