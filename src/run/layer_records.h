#pragma once
// The layers' records ("layers-hourly.csv", format in
// report/layer_record_file.h): the nodes across each element the building
// file names in `[output] layer_profiles`, read off the solved room
// networks, with the moisture each node took up since the start of the
// output period carried from record to record.

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "balance/room_balance.h"
#include "model/building_model.h"
#include "model/calendar.h"
#include "report/layer_record_file.h"

namespace hamsim {

/// One row of an element: a temperature node, and the moisture node (0
/// none) that the row's humidity and moisture are of.
struct LayerNode {
  int temperatureNode = 0;
  int moistureNode = 0;
  double position = 0;   // m from side 1
  double thickness = 0;  // m
  // The half cells whose moisture capacity the node holds: layer numbers of
  // its construction, 0 for none (a surface, or a film's side).
  int leftLayer = 0, rightLayer = 0;
  double relativeBefore = 0;  // mu_r at the record before, kJ/kg
  double taken = 0;           // kg/m2 since the start of the output period
};

/// An element whose layers are recorded: entry `entry` of room `room`'s
/// list, the first that has nodes.
struct LayerElement {
  std::string elementCell;  // its name as a CSV cell
  int room = 0;
  int entry = 0;
  int construction = 0;
  std::vector<LayerNode> nodes;  // from side 1 to side 2
};

struct LayerRecords {
  std::ostream* out = nullptr;
  std::vector<LayerElement> elements;
  double kgPerStorage = 0;  // time step / 1000: a row's g/s m2 to kg/m2
  std::string line;         // rows not yet written
};

/// The elements named `profiles` (building-file names, as `names` gives
/// them by classification and number), each with its nodes from side 1 to
/// side 2. A name that names no element with nodes is left out (the
/// building file's reader refuses it). REQUIRES: the rooms' layouts are
/// built and the rooms initialised.
void SetUpLayerRecords(const BuildingModel& model, const RunParameters& run,
                       const BalanceState& balance,
                       const std::map<std::pair<int, int>, std::string>& names,
                       const std::vector<std::string>& profiles,
                       LayerRecords& records);

/// The start of the output period: the moisture taken up counts from the
/// networks' state now.
void StartLayerPeriod(const BalanceState& balance, LayerRecords& records);

/// The element's moisture taken up since the start of the output period,
/// kg/m2, as of the last record appended.
double MoistureTaken(const LayerElement& element);

/// Adds what each node took up in the sub-step just solved and appends the
/// record's rows, written out once they come to a piece.
void AppendLayerRecords(const BalanceState& balance, const Clock& clock,
                        long record, LayerRecords& records);

/// Writes the rows gathered so far to `records.out`.
void FlushLayerRecords(LayerRecords& records);

}  // namespace hamsim
