#pragma once
// Checks that the building's geometry holds together, made on the model
// once the rooms' element lists are read: the boxes, the corners and the
// faces the rooms list their elements on. The radiant exchange works on
// each room's box and shares a face's view factors out among the elements
// listed on it, so a wall listed on a face it does not lie on, or a window
// outside its wall, runs without complaint and gives wrong sun and wrong
// long-wave exchange.
//
// Faults (the run must stop), each with a tolerance of kGeometryTolerance:
//   - an element that does not lie in the plane of the face a room lists it
//     on, or reaches beyond that face of the room's box. An element between
//     two rooms may also lie in the gap between the two faces (a floor
//     drawn at the middle of its thickness). An exterior wall, window or
//     adiabatic element that slopes (tilt neither 0, 90 nor 180 degrees,
//     within kSlopeTolerance) may have corners that follow the slope and is
//     not held to its face; an oriented exterior element gives only its
//     plan, which must lie within a floor's or ceiling's extent;
//   - an opening (a window in an exterior wall, an interior opening in an
//     interior wall) that reaches outside its host element, or that a room
//     lists on another face than the host;
//   - two rooms whose boxes overlap by more than the tolerance along all
//     three axes (rooms may touch).
// Warnings (the run goes on): a room's box larger than kLargeRoomDimension
// along an axis (corners in millimetres, say) or, failing that, an air
// volume above kLargeRoomVolume; a face of a room that no element is
// listed on.
//
// The corners and boxes are in the building's own frame (x toward face 4,
// y toward face 3, z up), which the building's axis turns as a whole: the
// checks need no turning. Faces 1 and 3 are the planes of the box's
// smaller and larger y, 2 and 4 of its x, 5 and 6 of its z.

#include <string>

#include "input/value_checks.h"
#include "model/building_model.h"

namespace hamsim {

inline constexpr float kGeometryTolerance = 0.01f;    // m
inline constexpr float kSlopeTolerance = 1.0f;        // degrees
inline constexpr float kLargeRoomDimension = 200.0f;  // m
inline constexpr float kLargeRoomVolume = 100000.0f;  // m3

/// The geometry of `model` after its rooms' lists are read. Each finding is
/// one line in `findings`: placed on the lines of `elementFile` (boxes,
/// corners) and `roomFile` (the face of an entry), or, when
/// `findings->places` is set, at the keys of a building file, naming other
/// rooms and elements by the file's names.
void CheckGeometry(const std::string& elementFile, const std::string& roomFile,
                   const BuildingModel& model, ValueFindings* findings);

}  // namespace hamsim
