#pragma once
// What goes on across the elements named in the building file's
// `[output] layer_profiles`, beside the result file: "layers-hourly.csv",
// one row per result record, element and node, the elements in the order
// named and each element's nodes from its side 1 to its side 2.
//
// Per node: its position (m from side 1, along the layers with divisions:
// a layer of no divisions, a film, has no thickness in the model's grid),
// the thickness it stands for (half a cell of the layer on each side of
// it; the two halves of a node split by a film each take their own side),
// its temperature, relative humidity and the change of its moisture content
// since the start of the output period, kg/m3:
//     dw = sum over the sub-steps of C (mu_r - mu_r before) / thickness
// with mu_r = R_v T ln(phi) the node's relative moisture potential (kJ/kg)
// and C = xi_L d_L / 2 + xi_R d_R / 2 (kg/m2 per kJ/kg) the moisture
// capacity of the half cells beside it, xi the layer's moisture capacity
// on the potential scale (kg/m3 per kJ/kg) and d its cell's thickness: the
// storage term of the node's own moisture row, so that dw times the
// thickness summed over the nodes is the moisture the element took up,
// kg/m2. The model has no sorption curve, so the content is known only
// as a change.
//
// Only an element with the full moisture model (moisture_inside, moisture
// model "room air and elements") has moisture nodes; any other gives its
// temperatures with the humidity and the moisture change left empty.

#include <string>
#include <string_view>
#include <vector>

#include "model/calendar.h"
#include "report/result_records.h"

namespace hamsim {

/// The file name, in the folder of the result file.
inline constexpr const char* kLayerRecordsFile = "layers-hourly.csv";

/// One node of an element in one sub-step.
struct LayerNodeRecord {
  int node = 0;            // from 1 at side 1
  double position = 0;     // m from side 1
  double thickness = 0;    // m
  float temperature = 0;   // degC
  bool humidityKnown = false;
  float relativeHumidity = 0;  // %
  double moistureChange = 0;   // kg/m3 since the start of the output period
};

/// The header row, with its line end.
void AppendLayerRecordHeader(std::string& out);

/// One row: the record's number in the result file (from 1), its date and
/// sub-step, the element's name as a CSV cell, then the node's values.
void AppendLayerRecordRow(std::string& out, long record, const Clock& clock,
                          std::string_view elementCell,
                          const LayerNodeRecord& n);

/// Per node of an element, over the output period: the least, mean and
/// greatest temperature and humidity, and both at the coldest record.
struct LayerNodeTally {
  double position = 0, thickness = 0;  // m
  bool humidityKnown = false;
  double temperatureMin = 0, temperatureSum = 0, temperatureMax = 0;
  double humidityMin = 0, humiditySum = 0, humidityMax = 0;
  double coldTemperature = 0, coldHumidity = 0;  // at the coldest record
  double moistureChange = 0;  // kg/m3, of the record being read
};

/// The moisture an element holds at the start and end of a year of the
/// output period (kg/m2, as a change since the period's start): years of
/// 365 days counted from the first record; the last may be shorter.
struct LayerYear {
  long records = 0;
  double days = 0;  // records / records a day
  double start = 0, end = 0;
};

struct LayerProfile {
  std::string element;
  std::vector<LayerNodeTally> nodes;
  long records = 0;
  bool humidityKnown = false;
  // The coldest record: the one in which the element's coldest node is
  // coldest.
  double coldest = 0;   // degC
  RecordTime coldestAt;
  std::vector<LayerYear> years;
};

/// Reads `path` row by row (nothing of it is kept but the tallies), its
/// records beginning at `firstRecord`, `stepsPerHour` to an hour. Fails
/// with one line naming the file and line when a row is not of the file's
/// shape or its elements and nodes are not those of its first record.
bool TallyLayerRecords(const std::string& path, long firstRecord,
                       int stepsPerHour, std::vector<LayerProfile>* profiles,
                       std::string* err);

}  // namespace hamsim
