#pragma once
// What the surfaces go through, beside the result file: one CSV row per
// result record and element side that faces a room ("elements-hourly.csv"),
// the sides in the order of the rooms and of each room's element list.
//
// Per side: the room-side surface temperature, its relative humidity and
// vapour pressure, the room air's dew point, condensation, the temperature
// factor f_Rsi and the mould growth index. An element with a moisture node
// at its surface (the full moisture model) gives the node's humidity; any
// other takes the room air's vapour pressure at the surface temperature
// (`rh_from_room_air` 1). A run without moisture leaves the humidity
// columns, condensation and the mould index empty.
//
// Condensation, g/(m2 h), is the vapour the room air carries onto the
// surface while the surface's vapour pressure is at or above saturation:
//  - surface without a moisture node: beta (p_air - p_sat(theta_si)) when
//    the air's vapour pressure is above saturation at the surface, with
//    beta the surface's vapour transfer coefficient (the balance's surface
//    moisture coefficient, finish included, divided by the slope of vapour
//    pressure with respect to the moisture potential at the reference
//    state by which that coefficient was formed);
//  - surface with a moisture node: the flow from the air into the node
//    that the balance computed (its evaporation, counted the other way) in
//    a sub-step that leaves the node at or above saturation: the model has
//    no liquid phase at a surface, so what it drives into a saturated node
//    is taken as condensed.
//
// f_Rsi = (theta_si - theta_e) / (theta_i - theta_e), theta_i the room
// air's and theta_e the outdoor air's temperature, for elements toward
// outdoors while theta_i - theta_e >= 5 K; empty otherwise.

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/calendar.h"

namespace hamsim {

/// The file name, in the folder of the result file.
inline constexpr const char* kElementRecordsFile = "elements-hourly.csv";

/// One element side in one sub-step.
struct ElementRecord {
  float surfaceTemperature = 0;  // degC
  bool humidityKnown = false;    // the run computes moisture
  bool fromRoomAir = false;      // humidity of the room air's vapour
  float relativeHumidity = 0;    // %
  float vapourPressure = 0;      // Pa
  float roomDewPoint = 0;        // degC
  float condensation = 0;        // g/(m2 h)
  bool hasTemperatureFactor = false;
  float temperatureFactor = 0;   // f_Rsi
  float mouldIndex = 0;
};

/// The header row, with its line end.
void AppendElementRecordHeader(std::string& out);

/// One row: the record's number in the result file (from 1), its date and
/// sub-step, the element's and the room's names as CSV cells (CsvText of
/// each, formed once), then the values.
void AppendElementRecordRow(std::string& out, long record, const Clock& clock,
                            std::string_view elementCell,
                            std::string_view roomCell, const ElementRecord& e);

/// The file read back for the summaries: side s of record k (both from 0)
/// at [k * sideCount + s], with the values they use (humidity,
/// condensation, f_Rsi, mould index, where the humidity came from); the
/// sides' names from the first record. The dates are the result file's.
struct ElementRecordTable {
  int sideCount = 0;
  std::vector<std::string> elements, rooms;  // by side
  std::vector<ElementRecord> rows;
  const ElementRecord& At(long k, int s) const {
    return rows[static_cast<std::size_t>(k) * sideCount + s];
  }
};

/// The file read one row at a time, in blocks: a run's records stay on
/// disk, however many sides and hours they hold.
struct ElementRecordReader {
  std::ifstream in;
  std::string path;
  int sideCount = 0;
  long firstRecord = 1;
  long lineNumber = 0;
  std::string buffer;   // read ahead, from the next row on at `at`
  std::size_t at = 0;
  std::string element, room;  // the names of the last row read with names
};

/// Opens the file `path`, whose records begin at `firstRecord` with
/// `sideCount` rows each, and checks its header.
bool OpenElementRecords(const std::string& path, int sideCount,
                        long firstRecord, ElementRecordReader* reader,
                        std::string* err);

/// The next row into `row` (and its element's and room's names into the
/// reader when `names`): 1, or 0 at the end of the file, or -1 with one
/// line naming the file and line when the row is not one of that shape.
int NextElementRecord(ElementRecordReader& reader, ElementRecord* row,
                      bool names, std::string* err);

/// Passes over the next row without reading its values: 1, or 0 at the end
/// of the file.
int SkipElementRecord(ElementRecordReader& reader);

/// The message of a file whose last record lacks element sides.
std::string ElementSidesLacking(const std::string& path);

/// Reads the file `path`, whose records begin at `firstRecord`, with
/// `sideCount` rows each. Fails with one line naming the file and line
/// when a row is not of that shape.
bool ReadElementRecords(const std::string& path, int sideCount,
                        long firstRecord, ElementRecordTable* table,
                        std::string* err);

}  // namespace hamsim
