#pragma once
// The geometry the building's radiation exchange rests on, prepared at
// start-up from the element and room files as read:
//   - per element: tilt in radians (interior walls and openings vertical,
//     slabs horizontal whatever is given), the azimuth of oriented exterior
//     elements turned to the building's axis, sky and ground view factors of
//     exterior elements, windows and oriented exterior elements, and the view
//     factor of every exterior element, then every window, to the shading
//     device above it, taken off its sky view factor;
//   - per room: the face view factors of its box;
//   - per room entry, as the room sees the element: net area (exterior
//     elements and interior walls less the openings they contain); tilt
//     (exterior elements and windows face the room with 180 degrees less
//     their tilt; oriented exterior elements get none); azimuth (radians,
//     from south toward west: the face's outward azimuth on the building's
//     axis, turned to look into the room; exterior elements and windows add
//     the skew of their corners against the face and keep the outward value
//     as their own azimuth); the construction and the solar absorptance,
//     reflectance, transmittance and emissivity of its side facing the room
//     (side 2 for an interior wall on face 1 or 2 and a slab on face 6, side
//     1 otherwise; black and fully transmitting without a construction); the
//     shading layout of exterior elements and windows under a device;
//   - per room, once its list is complete: the element view factors and the
//     radiant exchange tables.
// Zero-distance warnings and failed inversions are written to the console;
// geometry a device cannot be laid out over is an input error, reported on
// the line of the file that gave the device or the entry.

#include <ostream>
#include <string>

#include "input/element_file.h"
#include "input/field_places.h"
#include "model/building_model.h"
#include "model/run_parameters.h"
#include "radiation/radiant_exchange.h"

namespace hamsim {

/// Prepares the elements, rooms and devices the element file reader left in
/// `model`, in the order of the file: the box of each room of
/// `read.roomsRead` (warning of zero distances), every element, then every
/// device of `read.devicesRead` checked against the elements under it. The
/// device view factors follow only when the file was read whole. Returns
/// false at the first device that cannot be laid out over one of its
/// elements, with *err naming `fileName` and the device's line.
bool PrepareElements(const RunParameters& run, const ElementFileProgress& read,
                     const std::string& fileName, BuildingModel& model,
                     std::ostream& console, std::string* err,
                     const FieldPlaces* places = nullptr);

/// Derives entry j of room r from its element and construction. Returns
/// false when the entry's element lies under a device it cannot be laid out
/// for (it is not in the plane of a wall face 1 to 4), with *err naming
/// `fileName` and the entry's line (or its place among `places`).
bool PrepareRoomEntry(const RunParameters& run, const std::string& fileName,
                      int r, int j, BuildingModel& model, std::string* err,
                      const FieldPlaces* places = nullptr);

/// The element view factors and radiant exchange tables of room r, whose
/// entries are prepared; a failed inversion writes its console line.
void PrepareRoomRadiation(int r, BuildingModel& model,
                          RadiantExchangeWork& work, std::ostream& console);

/// Every entry of every room, then each room's radiation, room after room:
/// for a room file read whole.
bool PrepareRooms(const RunParameters& run, const std::string& fileName,
                  BuildingModel& model, std::ostream& console,
                  std::string* err);

}  // namespace hamsim
