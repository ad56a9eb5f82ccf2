/*
 * Writes layer profiles: for each requested element name, one row per node through its
 * construction, from the room side to the back surface, with position, thickness, temperature and,
 * where moisture nodes are solved, humidity and moisture taken up. SetUpLayerRecords finds each
 * profile's element, walks its chain into LayerNode rows, sets the baseline through
 * StartLayerPeriod and reserves the line buffer. AppendLayerRecords then adds one row per node
 * each record, adding to each node's taken moisture from the change in its relative potential
 * since the previous row. Rows build up in records.line and are written once they reach about a
 * mebibyte, or when FlushLayerRecords is called.
 */
#include "run/layer_records.h"

#include <algorithm>

#include "common/csv_text.h"
#include "common/units.h"
#include "run/element_records.h"

namespace hamsim {

namespace {

inline constexpr std::size_t kLayerRecordPiece = 1 << 20;

// The thickness of one cell of layer `layer`, m; 0 for none.
double CellThickness(const WallConstruction& c, int layer) {
  // Layer 0 stands for no layer, and a layer without divisions has no cells; both give 0, which
  // also avoids a division by zero. A 0.2 m layer in 4 divisions gives 0.05 m cells.
  if (layer == 0 || c.layers[layer].divisions <= 0) return 0;
  return static_cast<double>(c.layers[layer].thickness) /
         c.layers[layer].divisions;
}

// Whether the chain's moisture nodes are solved: the full moisture model in
// a room whose layout solves the whole moisture network.
bool HasMoistureNodes(const RoomLayout& layout, const ElementChain& chain) {
  return chain.moistureFlag == 2 && chain.firstMoisture != 0 &&
         layout.moistureLevel == 2;
}

// The rows of an element's chain, from its room-side surface to its back
// surface, positions measured along that way.
std::vector<LayerNode> WalkChain(const WallConstruction& c,
                                 const RoomLayout& layout,
                                 const ElementChain& chain) {
  // walked[i] is the distance to node chain.first + i, each step adding one cell of the layer to
  // the node's right; after the loop, `at` is the whole chain's length.
  std::vector<double> walked;  // by temperature node from chain.first
  double at = 0;
  for (int n = chain.first; n <= chain.last; ++n) {
    walked.push_back(at);
    at += CellThickness(c, layout.node[n].right);
  }
  // A node's row spans half a cell on each side, e.g. 0.05 m and 0.02 m cells give 0.035 m.
  const auto half = [&](int layer) { return CellThickness(c, layer) / 2; };
  std::vector<LayerNode> rows;
  // When moisture nodes are solved, rows follow them so each row has a moisture node for muR and
  // phi; their positions come from the temperature node each sits on.
  if (HasMoistureNodes(layout, chain)) {
    for (int h = chain.firstMoisture; h <= chain.lastMoisture; ++h) {
      const MoistureNode& m = layout.moistureNode[h];
      LayerNode row;
      row.temperatureNode = m.temperatureNode;
      row.moistureNode = h;
      // A retarder side counts as no layer, adding neither thickness nor storage.
      row.leftLayer = m.leftIsRetarder ? 0 : m.left;
      row.rightLayer = m.rightIsRetarder ? 0 : m.right;
      row.position = walked[static_cast<std::size_t>(m.temperatureNode -
                                                     chain.first)];
      row.thickness = half(row.leftLayer) + half(row.rightLayer);
      rows.push_back(row);
    }
  } else {
    for (int n = chain.first; n <= chain.last; ++n) {
      const ChainNode& t = layout.node[n];
      LayerNode row;
      row.temperatureNode = n;
      row.leftLayer = t.left;
      row.rightLayer = t.right;
      row.position = walked[static_cast<std::size_t>(n - chain.first)];
      row.thickness = half(t.left) + half(t.right);
      rows.push_back(row);
    }
  }
  if (chain.reversed) {
    // Walked from side 2: turned to run from side 1.
    std::reverse(rows.begin(), rows.end());
    // Positions are mirrored over the whole length: with a 0.3 m chain, a node walked at 0.1 m
    // sits at 0.2 m.
    for (LayerNode& row : rows) row.position = at - row.position;
  }
  return rows;
}

// The moisture capacity the node's own row holds, g/(s m2) per kJ/kg.
double Storage(const BalanceState& balance, int construction,
               const LayerNode& n) {
  double storage = 0;
  for (int layer : {n.leftLayer, n.rightLayer}) {
    if (layer != 0) {
      storage += balance.layers[construction][layer].cellMoistureCapacity;
    }
  }
  return storage;
}

}  // namespace

void SetUpLayerRecords(const BuildingModel& model, const RunParameters& run,
                       const BalanceState& balance,
                       const std::map<std::pair<int, int>, std::string>& names,
                       const std::vector<std::string>& profiles,
                       LayerRecords& records) {
  records.elements.clear();
  // Capacity in g/(s m2) per kJ/kg, times a change in kJ/kg and the time step in s, gives g/m2;
  // dividing by 1000 makes it kg/m2.
  records.kgPerStorage = run.TimeStep / 1000.0;
  // Each profile takes only the first element whose name matches, in room and list order; a name
  // that matches nothing adds no element, and a repeated name adds the same element again.
  for (const std::string& profile : profiles) {
    bool found = false;
    for (int r = 1; r <= model.roomCount && !found; ++r) {
      const Room& room = model.rooms[r];
      for (int j = 1; j <= room.elementCount && !found; ++j) {
        const ElementChain& chain = balance.layout[r].chain[j];
        // chain.first of 0 marks an element without nodes, which cannot be profiled.
        if (chain.first == 0 || ElementName(room.surfaces[j], names) != profile) {
          continue;
        }
        found = true;
        LayerElement element;
        element.elementCell = CsvText(profile);
        element.room = r;
        element.entry = j;
        element.construction = chain.construction;
        element.nodes = WalkChain(model.constructions[chain.construction],
                                  balance.layout[r], chain);
        records.elements.push_back(element);
      }
    }
  }
  StartLayerPeriod(balance, records);
  std::size_t record = 0;
  for (const LayerElement& element : records.elements) {
    // About 96 bytes per row plus the element's name, so the buffer holds a full piece and one
    // more record without growing.
    record += element.nodes.size() * (element.elementCell.size() + 96);
  }
  records.line.clear();
  records.line.reserve(kLayerRecordPiece + record);
}

void StartLayerPeriod(const BalanceState& balance, LayerRecords& records) {
  for (LayerElement& element : records.elements) {
    const RoomNetwork& net = balance.room[element.room];
    for (LayerNode& n : element.nodes) {
      // Each period's moisture taken starts from zero, measured from the potentials at its start.
      n.taken = 0;
      if (n.moistureNode != 0) n.relativeBefore = net.muR[n.moistureNode];
    }
  }
}

double MoistureTaken(const LayerElement& element) {
  double taken = 0;
  for (const LayerNode& n : element.nodes) taken += n.taken;
  return taken;
}

void AppendLayerRecords(const BalanceState& balance, const Clock& clock,
                        long record, LayerRecords& records) {
  for (LayerElement& element : records.elements) {
    const RoomNetwork& net = balance.room[element.room];
    for (std::size_t k = 0; k < element.nodes.size(); ++k) {
      LayerNode& n = element.nodes[k];
      LayerNodeRecord row;
      row.node = static_cast<int>(k + 1);
      row.position = n.position;
      row.thickness = n.thickness;
      row.temperature = net.T[n.temperatureNode] - kKelvinOffset;
      if (n.moistureNode != 0) {
        const double relative = net.muR[n.moistureNode];
        // The change in relative potential since the last row, times the row's capacity and
        // kgPerStorage, adds to the kg/m2 taken since the period began.
        n.taken += Storage(balance, element.construction, n) *
                   (relative - n.relativeBefore) * records.kgPerStorage;
        n.relativeBefore = relative;
        row.humidityKnown = true;
        row.relativeHumidity = 100.0f * net.phi[n.moistureNode];
        // Taken per metre of the row's thickness; a row without thickness reports 0.
        row.moistureChange = n.thickness > 0 ? n.taken / n.thickness : 0;
      }
      AppendLayerRecordRow(records.line, record, clock, element.elementCell,
                           row);
    }
  }
  // The check comes after a whole record, so a piece may run past kLayerRecordPiece by up to one
  // record.
  if (records.line.size() >= kLayerRecordPiece) FlushLayerRecords(records);
}

void FlushLayerRecords(LayerRecords& records) {
  // Without a stream the rows are dropped, yet the buffer is still cleared so it never grows.
  if (records.out != nullptr && !records.line.empty()) {
    records.out->write(records.line.data(),
                       static_cast<std::streamsize>(records.line.size()));
  }
  records.line.clear();
}

}  // namespace hamsim
