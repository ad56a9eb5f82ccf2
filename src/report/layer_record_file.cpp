/*
 * Writes the rows of the layers' records and reads the file back in one pass into per-element
 * tallies. TallyLayerRecords buffers the values of the record being read in T, RH and change,
 * indexed by element and node. It folds them into the profiles through close() whenever the next
 * record number appears, and once more at the end. The first record fixes the elements, their
 * nodes, positions and thicknesses; every later record must repeat that layout in the same order,
 * and record numbers must rise by one from firstRecord.
 */
#include "report/layer_record_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "common/csv_text.h"
#include "report/record_time.h"

namespace hamsim {

namespace {

// Columns of the file, in order.
enum Column : int {
  // The enumerators index the split cells, and kColumns, 12, is the count every row must have.
  kRecordColumn = 0, kMonthColumn, kDayColumn, kHourColumn, kStepColumn,
  kElementColumn, kNodeColumn, kPositionColumn, kThicknessColumn,
  kTemperatureColumn, kHumidityColumn, kChangeColumn, kColumns
};

constexpr double kDaysPerYear = 365;

}  // namespace

void AppendLayerRecordHeader(std::string& out) {
  out +=
      "record,month,day,hour,step,element,node,position_m,thickness_m,"
      "temperature_C,relative_humidity_pct,moisture_change_kg_per_m3\n";
}

void AppendLayerRecordRow(std::string& out, long record, const Clock& clock,
                          std::string_view elementCell,
                          const LayerNodeRecord& n) {
  // Only the comma after the record time is written here, so each AppendCsvField adds its own
  // separator, and elementCell goes in as an already formed CSV cell.
  AppendRecordTime(out, record, clock);
  out += ',';
  out += elementCell;
  AppendCsvField(out, static_cast<long>(n.node));
  AppendCsvField(out, n.position, 4);
  AppendCsvField(out, n.thickness, 4);
  AppendCsvField(out, n.temperature, 2);
  if (n.humidityKnown) {
    AppendCsvField(out, n.relativeHumidity, 2);
    AppendCsvField(out, n.moistureChange, 4);
  } else {
    // Two empty cells keep the column count, and the reader takes them back as NaN.
    out += ",,";
  }
  out += '\n';
}

bool TallyLayerRecords(const std::string& path, long firstRecord,
                       int stepsPerHour, std::vector<LayerProfile>* profiles,
                       std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path + ": cannot read the layers' records";
    return false;
  }
  profiles->clear();
  // The number of records in a year, for example 365 x 24 x 2 = 17520 at two steps an hour; a
  // steps-per-hour below 1 counts as 1.
  const long perYear =
      static_cast<long>(kDaysPerYear) * 24 * std::max(stepsPerHour, 1);
  std::string text;
  std::vector<std::string> cells;
  // A record of 0 stands for no record read yet, so the file's record numbers must start from 1.
  long line = 0, record = 0;
  RecordTime time;
  std::size_t element = 0;  // index of the element being read in the record
  int node = 0;             // last node read of it
  bool first = true;        // within the file's first record
  // The values of the record being read, by element and node, taken into
  // the tallies once it is whole.
  std::vector<std::vector<double>> T, RH, change;
  const auto fault = [&](const std::string& problem) {
    *err = path + ":" + std::to_string(line) + ": " + problem;
    return false;
  };
  const auto close = [&]() {
    for (std::size_t e = 0; e < profiles->size(); ++e) {
      LayerProfile& p = (*profiles)[e];
      const std::vector<double>& t = T[e];
      // The record's coldest node, starting from node 1; an element without nodes gives 0.
      double coldest = t.empty() ? 0 : t[0];
      double stored = 0;
      for (std::size_t n = 0; n < t.size(); ++n) {
        LayerNodeTally& tally = p.nodes[n];
        coldest = std::min(coldest, t[n]);
        // Summing the change in kg/m3 times each node's thickness gives the moisture the element
        // has taken up, in kg/m2.
        stored += change[e][n] * tally.thickness;
        // The first record seeds the least and greatest values so that the zero defaults never
        // count.
        if (p.records == 0) {
          tally.temperatureMin = tally.temperatureMax = t[n];
          tally.humidityMin = tally.humidityMax = RH[e][n];
        }
        tally.temperatureMin = std::min(tally.temperatureMin, t[n]);
        tally.temperatureMax = std::max(tally.temperatureMax, t[n]);
        tally.temperatureSum += t[n];
        tally.humidityMin = std::min(tally.humidityMin, RH[e][n]);
        tally.humidityMax = std::max(tally.humidityMax, RH[e][n]);
        tally.humiditySum += RH[e][n];
      }
      // Only a strictly colder record replaces the held one, so among equal minima the earliest
      // record stays.
      if (p.records == 0 || coldest < p.coldest) {
        p.coldest = coldest;
        p.coldestAt = time;
        for (std::size_t n = 0; n < t.size(); ++n) {
          p.nodes[n].coldTemperature = t[n];
          p.nodes[n].coldHumidity = RH[e][n];
        }
      }
      // For example, with 8760 records a year, record firstRecord + 8760 opens the second year.
      const long k = record - firstRecord;  // from 0
      const std::size_t year = static_cast<std::size_t>(k / perYear);
      if (year >= p.years.size()) {
        LayerYear y;
        // A new year starts where the previous one ended, the first at a change of 0.
        y.start = p.years.empty() ? 0.0 : p.years.back().end;
        p.years.push_back(y);
      }
      p.years.back().end = stored;
      LayerYear& current = p.years.back();
      ++current.records;
      // For example, 8760 records at one step an hour give 365.0 days; the last year may count
      // fewer.
      current.days = static_cast<double>(current.records) /
                     (24.0 * std::max(stepsPerHour, 1));
      ++p.records;
    }
  };
  std::getline(in, text);  // the header
  ++line;
  while (std::getline(in, text)) {
    ++line;
    // Lines ending in CR LF lose the CR, and blank lines are skipped but still counted for
    // messages.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) continue;
    SplitCsvLine(text, cells);
    if (cells.size() != kColumns) {
      return fault("a row of " + std::to_string(cells.size()) +
                   " cells; the layers' records have " +
                   std::to_string(static_cast<int>(kColumns)));
    }
    double v[kColumns] = {};
    for (int c = 0; c < kColumns; ++c) {
      if (c == kElementColumn) continue;
      // Only the humidity and moisture-change cells may be empty; they are taken as NaN.
      if (cells[c].empty() &&
          (c == kHumidityColumn || c == kChangeColumn)) {
        v[c] = std::nan("");
        continue;
      }
      if (!CsvNumber(cells[c], &v[c])) {
        return fault("cell " + std::to_string(c + 1) + " is not a number");
      }
    }
    const long r = std::lround(v[kRecordColumn]);
    const int n = static_cast<int>(std::lround(v[kNodeColumn]));
    // A new record number closes the previous record, which must have reached the last element's
    // last node.
    if (r != record) {
      if (record != 0) {
        // The end of the first record freezes the layout, and rows after it are only checked
        // against it.
        if (first) first = false;
        if (element + 1 != profiles->size() ||
            node != static_cast<int>((*profiles)[element].nodes.size())) {
          return fault("record " + std::to_string(r) +
                       " begins before record " + std::to_string(record) +
                       " has every element's nodes");
        }
        close();
      }
      // Numbers below firstRecord fail, and after the first record each number must be the
      // previous one plus one.
      if (r < firstRecord || (record != 0 && r != record + 1)) {
        return fault("record " + std::to_string(r) + " out of order");
      }
      record = r;
      time = {static_cast<int>(v[kMonthColumn]), static_cast<int>(v[kDayColumn]),
              static_cast<int>(v[kHourColumn])};
      element = 0;
      node = 0;
    }
    // The next node of this element, or the first of the next.
    if (n != node + 1) {
      // For example, nodes 1, 2, 3, 1, 2 read as two elements of 3 and 2 nodes; at a record's
      // start node is 0, so a 1 there counts as the next node of element 0.
      if (n != 1 || node == 0) {
        return fault("node " + std::to_string(n) + " out of order");
      }
      ++element;
    }
    if (first) {
      // During the first record, reaching one past the known elements adds a profile and its three
      // buffers.
      if (element == profiles->size()) {
        LayerProfile p;
        p.element = cells[kElementColumn];
        profiles->push_back(p);
        T.emplace_back();
        RH.emplace_back();
        change.emplace_back();
      }
      LayerProfile& p = (*profiles)[element];
      LayerNodeTally tally;
      tally.position = v[kPositionColumn];
      tally.thickness = v[kThicknessColumn];
      tally.humidityKnown = !std::isnan(v[kHumidityColumn]);
      // An element counts as knowing humidity if any of its nodes does.
      p.humidityKnown = p.humidityKnown || tally.humidityKnown;
      p.nodes.push_back(tally);
      T[element].push_back(0);
      RH[element].push_back(0);
      change[element].push_back(0);
    } else if (element >= profiles->size() ||
               n > static_cast<int>((*profiles)[element].nodes.size()) ||
               cells[kElementColumn] != (*profiles)[element].element) {
      // Later records must name the same element at each position and stay within its node count.
      return fault("element " + cells[kElementColumn] + ", node " +
                   std::to_string(n) + " is not one of the first record's");
    }
    node = n;
    const std::size_t k = static_cast<std::size_t>(n - 1);
    T[element][k] = v[kTemperatureColumn];
    // Missing humidity and change are buffered as 0, so elements without moisture nodes tally
    // zeros.
    RH[element][k] = std::isnan(v[kHumidityColumn]) ? 0 : v[kHumidityColumn];
    change[element][k] = std::isnan(v[kChangeColumn]) ? 0 : v[kChangeColumn];
  }
  // A file holding only its header ends with no profiles and still succeeds.
  if (record != 0) {
    if (element + 1 != profiles->size() ||
        node != static_cast<int>((*profiles)[element].nodes.size())) {
      return fault("the last record lacks nodes of its elements");
    }
    close();
  }
  return true;
}

}  // namespace hamsim
