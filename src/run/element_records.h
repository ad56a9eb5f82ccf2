#pragma once
// What every element side that faces a room reports for the elements'
// records ("elements-hourly.csv", format in report/element_record_file.h),
// read off the solved room networks, and the mould growth on each of those
// surfaces, carried from record to record.

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "balance/room_balance.h"
#include "model/building_model.h"
#include "model/calendar.h"
#include "report/element_record_file.h"
#include "report/mould_growth.h"

namespace hamsim {

/// One element side facing a room: entry `entry` of room `room`'s list.
struct ElementSide {
  int room = 0;
  int entry = 0;
  std::string element;  // its name
  std::string elementCell;  // the name as a CSV cell
  MouldSensitivity sensitivity;
  double decline = 0.5;
  MouldState mould;
};

/// The sides of a run and what writing their records needs; sized at
/// set-up.
struct ElementRecords {
  std::ostream* out = nullptr;
  std::vector<ElementSide> sides;
  std::vector<float> dewPoint;  // by room from 1, degC, of the record
  std::vector<std::string> roomCells;  // by room from 1: names as CSV cells
  // The rows not yet written: a year of a house is tens of megabytes,
  // written in pieces of about kElementRecordPiece bytes.
  std::string line;
  float slopeAtReference = 0;   // Pa per kJ/kg, see GatherElementRecord
};

/// The name of the element of `entry`: the building file's name, or its
/// classification and number.
std::string ElementName(const RoomSurface& entry,
                        const std::map<std::pair<int, int>, std::string>& names);

/// The room-side surfaces with nodes of every room, in room and list
/// order, each with the mould finish of its construction's room side.
/// REQUIRES: the rooms' layouts are built.
void SetUpElementSides(const BuildingModel& model, const BalanceState& balance,
                       const std::map<std::pair<int, int>, std::string>& names,
                       const std::vector<std::string>& roomNames,
                       ElementRecords& records);

/// The dew point, degC, of air at vapour pressure `pv` (mmHg): the
/// temperature at which it saturates.
float DewPoint(float pv);

/// What side `side` of room `net` reports once the sub-step is solved,
/// the mould index left as it is. `outdoor`: the outdoor air, K;
/// `moisture`: whether the run computes moisture; `slopeAtReference`: the
/// slope of vapour pressure (Pa) with respect to the moisture potential at
/// the reference state, which turns the surface moisture coefficient into a
/// vapour transfer coefficient.
ElementRecord GatherElementRecord(const BuildingModel& model,
                                  const RoomNetwork& net,
                                  const RoomLayout& layout,
                                  const ElementSide& side, float outdoor,
                                  bool moisture, float slopeAtReference,
                                  float roomDewPoint);

inline constexpr std::size_t kElementRecordPiece = 1 << 20;

/// Writes the rows gathered so far to `records.out`.
void FlushElementRecords(ElementRecords& records);

/// Gathers every side's record of the sub-step, moves its mould on by
/// `hours`, appends its row to `records.line` and writes them out once
/// they come to a piece.
void AppendElementRecords(const BuildingModel& model,
                          const BalanceState& balance, const Clock& clock,
                          long record, float outdoor, bool moisture,
                          double hours, ElementRecords& records);

}  // namespace hamsim
