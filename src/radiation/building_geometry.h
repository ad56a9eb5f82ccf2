#pragma once
// The geometry the building's radiation exchange rests on, prepared at
// start-up from the element file as read:
//   - per element: tilt in radians (interior walls and openings vertical,
//     slabs horizontal whatever is given), the azimuth of oriented exterior
//     elements turned to the building's axis, sky and ground view factors of
//     exterior elements, windows and oriented exterior elements, and the view
//     factor of every exterior element, then every window, to the shading
//     device above it, taken off its sky view factor;
//   - per room: the face view factors of its box;
// Zero-distance warnings are written to the console; geometry a device
// cannot be laid out over is an input error, reported on the line of the
// file that gave the device.

#include <ostream>
#include <string>

#include "input/element_file.h"
#include "model/building_model.h"
#include "model/run_parameters.h"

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
                     std::ostream& console, std::string* err);

}  // namespace hamsim
