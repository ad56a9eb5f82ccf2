#pragma once
// Reader of the room file: which building elements bound each room, on which
// face of the room box each lies, and which room is on the other side.
//
// Layout, for the N rooms of the element file:
//   - N count lines, one per room in room order: the entries announced per
//     face 1 to 6 in columns 6-10, 11-15, ..., 31-35 (only their sum counts);
//   - then, room after room, one line per entry: face (11-15),
//     classification (21-25), element number (26-30) and adjoining room
//     (31-35, 0 = none).
//
// Derived per entry, as the room sees the element:
//   - net area: exterior elements and interior walls less the openings they
//     contain;
//   - tilt (radians): exterior elements and windows face the room with
//     180 degrees less their tilt; oriented exterior elements get none;
//   - azimuth (radians, from south toward west): the face's outward azimuth
//     on the building's axis, turned to look into the room; exterior
//     elements and windows add the skew of their corners against the face
//     and keep the outward value as their own azimuth; oriented exterior
//     elements keep their own, turned to the building's axis with the
//     elements;
//   - construction and the solar absorptance, reflectance, transmittance and
//     emissivity of the construction side facing the room (side 2 for an
//     interior wall on face 1 or 2 and a slab on face 6, side 1 otherwise;
//     black and fully transmitting without a construction);
//   - the shading layout of exterior elements and windows under a device.
// Once a room's list is complete its element view factors and radiant
// exchange tables are built; a failed inversion writes its console line.

#include <ostream>
#include <string>

#include "common/fixed_field.h"
#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// Reads the open room file into the element lists of rooms 1 to
/// `model.roomCount`, using the run's `BuildingAxisAzimuth` (degrees), and
/// builds every room's `model.radiation`. Returns true when the run may go
/// on.
///  - A missing line, a field that is not a number, counts announcing more
///    than 50 entries for a room, or an entry outside the tables (a face
///    outside 1-6, a classification outside 1-7, an element beyond the
///    element file's records, an adjoining room beyond the rooms, a device
///    over an element that is not in the plane of a wall face 1 to 4) stops
///    at once: false with the one-line report in *err.
///  - An entry repeating the face, classification and element number of an
///    earlier entry of the file (error 122) is written to `console` as a
///    message group and processed all the same; after the last room the
///    result is false with *err left empty.
bool ReadRoomFile(InputFile& file, const RunParameters& run,
                  BuildingModel& model, std::ostream& console,
                  std::string* err);

}  // namespace hamsim
