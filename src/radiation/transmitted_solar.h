#pragma once
// The sun that a room's glazing lets in, and where the room absorbs it.
//
// The direct beam through a sunlit window forms sun patches on the room's
// elements. They are found by sampling: each element is covered with points
// 0.1 m apart, and a point is lit when its ray toward the sun leaves the
// room through the window's `SunPatchAperture` (the sunlit part of the
// window, seen in the plane of the room-box face that holds it). The
// window's transmitted direct power is shared among the elements in
// proportion to their lit points times the cosine of incidence on them
// (`SunPatchWeight`); a wall's weight is net of the openings it holds, so a
// patch is not counted on a wall and again on its window. No element shades
// another.
//
// What the patches reflect, and the diffuse sun the glazing transmits, are
// spread by the room's short-wave table B (B(j, c): the share of what leaves
// entry j that entry c finally absorbs): entry c absorbs
// (W leaving j) * B(j, c) / A_c per m2, from each entry j's own side.
//
// The power is conserved: what a room's entries absorb plus what leaves
// through its glazing (and openings) equals what its windows transmit, as
// far as the room's view factors close. Where no sun patch can be formed
// the window's direct beam enters as if it left the window's room side
// diffusely, spread by B like the diffuse part:
//  - windows on the horizontal faces 5 and 6 and glazed oriented exterior
//    elements (classification 4, which has no corners in the room);
//  - a window whose beam, as sampled, reaches no element of the room.
// Oriented exterior elements get no sun patch of their own; entries without
// area, or on face 6, get none either.
//
// Results per entry (`RoomSolar`): `AbsorbedSolarFlux` from the direct beam
// and `AbsorbedDiffuseFlux` from the diffuse sun, W/m2 of the entry's area,
// already halved for the average of two sub-steps. Lengths in m, angles in
// radians. Nothing here allocates; the caller owns the work storage.

#include "model/building_model.h"
#include "radiation/entry_solar.h"
#include "radiation/solar_position.h"

namespace hamsim {

/// Spacing of the sample points on the room's elements, m.
inline constexpr float kSunPatchSpacing = 0.1f;

/// The sunlit part of a window as the direct beam reaches the plane of the
/// room-box face that holds it, for one sun position.
struct SunPatchAperture {
  int face = 0;              // 1..4
  float plane = 0;           // the face's x or y coordinate
  float sign = 0;            // direction of lateral travel toward the face
  float tanPsi = 0;          // of the sun's azimuth relative to the face
  float cosPsi = 0;
  float tanAltitude = 0;
  float lateralLow = 0, lateralHigh = 0;  // L_lo, L_hi in the face plane
  float pathLow = 0, pathHigh = 0;        // horizontal path to the window there
  float zLow = 0, zTop = 0;  // the window's lower edge, its sunlit top
};

/// Work storage of `TransmittedSolar`, per entry of the room being solved.
struct TransmittedSolarWork {
  OneBased<float, kMaxRoomSurfaces> cosIncidence{};  // sun on the room side
  OneBased<float, kMaxRoomSurfaces> SunPatchWeight{};  // of the current window
  OneBased<float, kMaxRoomSurfaces> SunPatchIrradiance{};  // q, W/m2
  OneBased<float, kMaxRoomSurfaces> leaving{};  // W leaving the room side diffusely
};

/// Builds the aperture of entry `window` of room `room` (a glazed entry on
/// face 1 to 4 with corners) for the sun of the sub-step; the top of the
/// sunlit part under a shading device follows the device's shadow on the
/// window taken as upright. `axisAzimuthDeg` is the building's axis.
/// Returns false when no aperture can be formed: another face or
/// classification 4, or the sun not in front of the face.
bool BuildSunPatchAperture(const BuildingModel& model, int room, int window,
                           const SunPosition& sun, float axisAzimuthDeg,
                           SunPatchAperture* aperture);

/// Number of sample points of entry `position` of room `room` whose ray
/// toward the sun passes through `aperture`: walls on faces 1 to 4 and
/// floors on face 5; 0 for other entries and entries without corners.
int LitSamplePoints(const BuildingModel& model, int room, int position,
                    const SunPatchAperture& aperture);

/// `SunPatchWeight` of every entry of the room for `aperture`: the cosine of
/// incidence (from `work.cosIncidence`) times the lit points, net of the
/// openings a wall holds and never below 0. Returns their sum.
float SunPatchWeights(const BuildingModel& model, int room,
                      const SunPatchAperture& aperture,
                      TransmittedSolarWork& work);

/// The absorbed direct and diffuse sun of every entry of room `room` for the
/// sub-step. Reads per entry of `solar` the direct transmittance, the sunlit
/// direct and the diffuse irradiance of exterior glazing, and writes
/// `AbsorbedSolarFlux` and `AbsorbedDiffuseFlux`.
void TransmittedSolar(const BuildingModel& model, int room,
                      const SunPosition& sun, float axisAzimuthDeg,
                      RoomSolar& solar, TransmittedSolarWork& work);

}  // namespace hamsim
