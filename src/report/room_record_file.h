#pragma once
// The rooms' own record of every sub-step, beside the result file: comfort
// and the heat balance of each room's air, one CSV row per result record
// and room ("rooms-hourly.csv").
//
// The balance is that of the room air as its row in the room's temperature
// system counts it, W averaged over the sub-step, positive when the air
// gains heat: convection from the room-side surfaces of five element groups,
// the air streams from outdoors and from other rooms, the part of the
// internal gain given to the air, and the sensible load, against the change
// of the heat stored in the air and its contents. They close:
//   convection + air streams + internal gain + sensible load
//     - stored heat change = 0
// within the rounding of the written values. The sun through the windows
// and the radiant part of the gains are absorbed at the surfaces and reach
// the air only by convection; they are written for information.
//
// The run writes the rows as it goes (run/room_records.h gathers each
// room's record); the summaries and the report page read them back.

#include <array>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "model/building_model.h"
#include "model/calendar.h"

namespace hamsim {

/// The file name, in the folder of the result file.
inline constexpr const char* kRoomRecordsFile = "rooms-hourly.csv";

/// Groups of a room's elements in the balance.
enum ElementGroup : int {
  kExteriorWalls = 0,  // exterior elements on the walls (faces 1-4)
  kRoof,               // exterior elements on the ceiling (face 6)
  kFloor,              // exterior and adiabatic elements on the floor (face 5)
  kWindows,            // windows
  kInterior,           // elements between rooms, other adiabatic elements
  kElementGroups
};

/// The group of an entry of a room's element list.
ElementGroup GroupOf(const RoomSurface& entry);

/// Column names of the groups, in group order.
inline constexpr std::array<const char*, kElementGroups> kGroupColumn = {
    "convection_exterior_walls_W", "convection_roof_W", "convection_floor_W",
    "convection_windows_W", "convection_interior_W"};

/// One room in one sub-step.
struct RoomRecord {
  bool conditioned = false;  // its schedule conditions it in this hour
  float heatingSetpoint = 0;  // degC, when `heats`
  float coolingSetpoint = 0;  // degC, when `cools`
  bool heats = false, cools = false;
  bool comfortKnown = false;  // comfort is evaluated (from the second day)
  float pmv = 0, ppd = 0;     // -, %
  float meanRadiant = 0;      // degC
  float operative = 0;        // degC: the mean of air and mean radiant
  float air = 0;              // degC
  float relativeHumidity = 0; // %; NaN when the run computes no moisture
  float sensibleLoad = 0;     // W
  float latentLoad = 0;       // W
  std::array<double, kElementGroups> convection{};  // W
  double outdoorAir = 0, otherRoomAir = 0, internalGain = 0;  // W
  double storedChange = 0;    // W
  double radiantGain = 0;     // W absorbed at the surfaces, information
  double solarAbsorbed = 0;   // W absorbed at the surfaces, information
};

/// The header row of the file, with its line end.
void AppendRoomRecordHeader(std::string& out);

/// One row: the record's number in the result file (from 1), its date and
/// sub-step, room number and name, then the values.
void AppendRoomRecordRow(std::string& out, long record, const Clock& clock,
                         int r, const std::string& name,
                         const RoomRecord& room);


/// The rows of a rooms' record file read back: room r of record k (both
/// from 0 here) at [k * roomCount + r].
struct RoomRecordTable {
  int roomCount = 0;
  std::vector<RoomRecord> rows;
  const RoomRecord& At(long k, int r) const {
    return rows[static_cast<std::size_t>(k) * roomCount + (r - 1)];
  }
};

/// The file read one row at a time: a run's records stay on disk, however
/// many rooms and hours they hold.
struct RoomRecordReader {
  std::ifstream in;
  std::string path;
  int roomCount = 0;
  long firstRecord = 1;
  long lineNumber = 0;
  std::string line;
};

/// Opens the file `path` written for a run of `roomCount` rooms, whose rows
/// begin with record `firstRecord`, and checks its header.
bool OpenRoomRecords(const std::string& path, int roomCount, long firstRecord,
                     RoomRecordReader* reader, std::string* err);

/// The next row into `row`: 1, or 0 at the end of the file, or -1 with one
/// line naming the file and line when the row is not the one of the run's
/// shape that comes next.
int NextRoomRecord(RoomRecordReader& reader, RoomRecord* row,
                   std::string* err);

/// The message of a file whose last record lacks rooms.
std::string RoomsLacking(const std::string& path);

/// Reads the file `path` written for a run of `roomCount` rooms. Fails
/// with one line naming the file and line when a row is not of that run's
/// shape (rows of records firstRecord, firstRecord + 1, ... each with rooms
/// 1..roomCount).
bool ReadRoomRecords(const std::string& path, int roomCount, long firstRecord,
                     RoomRecordTable* table, std::string* err);

}  // namespace hamsim
