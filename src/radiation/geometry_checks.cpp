/*
 * Checks a building model's geometry and reports each problem as a finding: room boxes of
 * plausible size that do not overlap, every element a room lists lying in the plane of its listed
 * face and within it, every face of a room listing some element, and every opening lying within
 * its host. Each check takes a Checking that bundles the two file names, the model and the
 * findings. Each finding is placed either on a room's box or an element's corners in the element
 * file, or on an entry's face in the room file. Spans are compared allowing kGeometryTolerance at
 * each end.
 */
#include "radiation/geometry_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/fixed_field.h"
#include "input/building_words.h"
#include "input/element_file.h"
#include "input/field_places.h"

namespace hamsim {

namespace {

// Indexed by axis (0 x, 1 y, kZ z) to start the words of a span.
constexpr char kAxisLetter[3] = {'x', 'y', 'z'};
constexpr int kZ = 2;

// The stretch a box or a rectangle covers along one axis.
struct Span {
  // SpanOf keeps low <= high; a span with low == high is a single plane.
  float low = 0;
  float high = 0;
};

// Along x, y and z.
using Extent = std::array<Span, 3>;

// Orders its ends, so corners given in either order give the same span: SpanOf(5, 2) is {2, 5}.
Span SpanOf(float a, float b) { return {std::min(a, b), std::max(a, b)}; }

// Corners 1 and 2 are opposite corners of a box or rectangle, so each axis spans between them.
Extent ExtentOf(const OneBased<Point3, 2>& corner) {
  return {SpanOf(corner[1].x, corner[2].x), SpanOf(corner[1].y, corner[2].y),
          SpanOf(corner[1].z, corner[2].z)};
}

// Both ends may overshoot by the tolerance, so an element flush with a face still passes after
// rounding.
bool Within(const Span& inner, const Span& outer) {
  return inner.low >= outer.low - kGeometryTolerance &&
         inner.high <= outer.high + kGeometryTolerance;
}

// The axis a face is normal to: faces 1 and 3 y, 2 and 4 x, 5 and 6 z.
int FaceAxis(int face) {
  // Faces above 4 all map to z here, so callers check the face's range first.
  if (face == 1 || face == 3) return 1;
  return face <= 4 ? 0 : kZ;
}

// Where the face's plane crosses its axis: faces 1, 2 and 5 at the box's
// smaller coordinate, 3, 4 and 6 at its larger.
float FacePlane(const Extent& box, int face) {
  // For example, face 3 of a box spanning y 0 to 4 lies at y = 4.
  const Span& s = box[static_cast<std::size_t>(FaceAxis(face))];
  return face == 1 || face == 2 || face == 5 ? s.low : s.high;
}

// "y 0 m", "x 0 to 5 m".
std::string SpanWords(int axis, const Span& s) {
  std::string words(1, kAxisLetter[axis]);
  words += " " + ValueWords(s.low);
  // A flat span prints one value, which AtWords relies on.
  if (s.high != s.low) words += " to " + ValueWords(s.high);
  return words + " m";
}

std::string AtWords(int axis, float value) {
  return SpanWords(axis, {value, value});
}

// The spans along every axis but `skip` (-1: along all three).
std::string ExtentWords(const Extent& e, int skip = -1) {
  // Passing the face's axis as `skip` leaves only the spans that lie in the face.
  std::string words;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == skip) continue;
    if (!words.empty()) words += ", ";
    words += SpanWords(axis, e[static_cast<std::size_t>(axis)]);
  }
  return words;
}

// What is checked and where its findings go.
struct Checking {
  // References to CheckGeometry's arguments; a Checking lives only for that call.
  const std::string& elementFile;
  const std::string& roomFile;
  const BuildingModel& model;
  ValueFindings* findings;
};

// A room or element as the messages name it: by the building file's name,
// or by its number in the column files.
std::string RoomWords(const Checking& k, int r) {
  const FieldPlaces* places = k.findings->places;
  // Rooms past the building file's names fall back to their number.
  if (places != nullptr && r <= static_cast<int>(places->names.rooms.size())) {
    return "room \"" + RoomNameOf(places->names, r) + "\"";
  }
  return "room " + std::to_string(r);
}

std::string ElementWords(const Checking& k, int c, int n) {
  if (const FieldPlaces* places = k.findings->places) {
    // An empty name falls back to the class name and number.
    const std::string name = ElementNameOf(places->names, c, n);
    if (!name.empty()) return "\"" + name + "\"";
  }
  return std::string(ElementClassName(c)) + " " + std::to_string(n);
}

std::string FaceWords(const Checking& k, int f) {
  // Indexed directly by face, so f must be 1 to kBoxFaces.
  const std::string& word = kFaceWords[static_cast<std::size_t>(f)];
  if (k.findings->places != nullptr) {
    return f <= 4 ? "the " + word + " face" : "the " + word;
  }
  return "face " + std::to_string(f) + " (" + word + ")";
}

Extent RoomExtent(const Checking& k, int r) {
  return ExtentOf(k.model.rooms[r].boxCorner);
}

// ---- where the findings are placed ----

void AtBox(const Checking& k, int r, bool fault, const std::string& problem) {
  // `fault` is false for the size and bare-face warnings and true for overlaps.
  const Room& room = k.model.rooms[r];
  AddFinding(k.findings, fault,
             {k.elementFile, room.fileLine, 14, 61,
              FieldName{"box of room", r}, &room.boxCorner},
             problem);
}

// A misplaced entry is always reported as a fault, on the entry's face field in the room file.
void AtEntry(const Checking& k, int r, int j, const std::string& problem) {
  const RoomSurface& s = k.model.rooms[r].surfaces[j];
  AddFinding(k.findings, true,
             {k.roomFile, s.fileLine, 11, 15,
              FieldName{"face of entry", j, "of room", r}, &s.face},
             problem);
}

void AtCorners(const Checking& k, int c, int n, const std::string& problem) {
  const BuildingElement& e = k.model.elements[c][n];
  const std::string name = std::string("corners of ") + ElementClassName(c);
  AddFinding(k.findings, true,
             {k.elementFile, e.fileLine, 14, 61, FieldName{name.c_str(), n},
              &e.corner},
             problem);
}

// ---- rooms ----

void CheckRoomSize(const Checking& k, int r) {
  const Room& room = k.model.rooms[r];
  const Extent box = RoomExtent(k, r);
  // The axis check comes first; the volume is looked at only when no axis is too long, so a room
  // gets at most one of the two.
  float largest = 0;
  for (const Span& s : box) largest = std::max(largest, s.high - s.low);
  if (largest > kLargeRoomDimension) {
    AtBox(k, r, false,
          "the box measures " + ValueWords(box[0].high - box[0].low) +
              " m by " + ValueWords(box[1].high - box[1].low) + " m by " +
              ValueWords(box[2].high - box[2].low) + " m, more than " +
              ValueWords(kLargeRoomDimension) +
              " m along an axis; check that the corners are in metres");
  } else if (room.volume > kLargeRoomVolume) {
    AddFinding(k.findings, false,
               {k.elementFile, room.fileLine, 62, 71,
                FieldName{"volume of room", r}, &room.volume},
               ValueWords(room.volume) + " m3 of air is more than " +
                   ValueWords(kLargeRoomVolume) +
                   " m3; check that the volume is in m3");
  }
}

// Rooms may share a face; reported on the later room of the two.
void CheckOverlaps(const Checking& k, int r) {
  const Extent box = RoomExtent(k, r);
  // Each room is compared only with earlier ones, so each pair is reported once, on the later
  // room.
  for (int q = 1; q < r; ++q) {
    const Extent other = RoomExtent(k, q);
    Extent common;
    bool overlap = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      common[axis] = {std::max(box[axis].low, other[axis].low),
                      std::min(box[axis].high, other[axis].high)};
      // Overlap needs a common stretch longer than the tolerance on all three axes; boxes x 0 to 5
      // and x 5 to 8 share only x 5 to 5, so they merely touch.
      overlap = overlap &&
                common[axis].high - common[axis].low > kGeometryTolerance;
    }
    if (!overlap) continue;
    AtBox(k, r, true,
          "the box overlaps the box of " + RoomWords(k, q) + " in " +
              ExtentWords(common) +
              "; rooms may touch but not overlap (to 1 cm)");
  }
}

// ---- the elements each room lists ----

int HostClass(int c) {
  // Windows sit in exterior elements, interior openings in interior walls; other classes have no
  // host.
  if (c == kWindow) return kExteriorElement;
  if (c == kInteriorOpening) return kInteriorWall;
  return 0;
}

// The element that holds opening (c, n) in its openings, or 0.
int HostOf(const BuildingModel& m, int c, int n) {
  const int hc = HostClass(c);
  if (hc == 0) return 0;
  // A linear search over every host's slots; the first host listing n wins.
  for (int h = 1; h <= m.elementCount[hc]; ++h) {
    const OneBasedTable<int>& openings = m.elements[hc][h].openings;
    for (int slot = 1; slot <= openings.count(); ++slot) {
      if (openings[slot] == n) return h;
    }
  }
  return 0;
}

// An exterior wall, window or adiabatic element set at a slope, whose
// corners may follow it out of any face's plane.
bool Slopes(int c, const BuildingElement& e) {
  // Only these three classes can slope.
  if (c != kExteriorElement && c != kWindow && c != kAdiabaticElement) {
    return false;
  }
  for (float level : {0.0f, 90.0f, 180.0f}) {
    // A tilt within kSlopeTolerance of 0, 90 or 180 degrees counts as level or upright, so the
    // element is checked against its face.
    if (std::fabs(e.tiltDegrees - level) <= kSlopeTolerance) return false;
  }
  return true;
}

// The face normal to `axis` on which `room` lists element (c, n); 0 when it
// lists it on none.
int FaceListing(const Room& room, int c, int n, int axis) {
  for (int i = 1; i <= room.elementCount; ++i) {
    const RoomSurface& s = room.surfaces[i];
    // Returns the first such entry; the face must be normal to `axis`, so it is parallel to the
    // face being checked.
    if (s.classification == c && s.elementNumber == n &&
        s.face >= 1 && s.face <= kBoxFaces && FaceAxis(s.face) == axis) {
      return s.face;
    }
  }
  return 0;
}

// An opening that room r lists together with its host: on the host's face.
// True when the room lists the host, whose corners then stand for the
// opening's (they are checked against each other).
bool CheckedWithHost(const Checking& k, int r, int j) {
  const Room& room = k.model.rooms[r];
  const RoomSurface& s = room.surfaces[j];
  const int host = HostOf(k.model, s.classification, s.elementNumber);
  // An opening without a host, or whose host this room does not list, is checked on its own
  // corners.
  if (host == 0) return false;
  const int hc = HostClass(s.classification);
  int hostFace = 0;
  for (int i = 1; i <= room.elementCount; ++i) {
    const RoomSurface& t = room.surfaces[i];
    if (t.classification != hc || t.elementNumber != host) continue;
    if (t.face == s.face) return true;
    // With the host listed on several other faces, the last one names it in the message.
    hostFace = t.face;
  }
  if (hostFace == 0) return false;
  AtEntry(k, r, j,
          ElementWords(k, s.classification, s.elementNumber) +
              " is listed on " + FaceWords(k, s.face) + " of " +
              RoomWords(k, r) + ", its host " + ElementWords(k, hc, host) +
              " on " + FaceWords(k, hostFace) +
              "; an opening lies on its host's face");
  // True after the finding too, so CheckEntry does not also report the opening's corners against
  // the face.
  return true;
}

// An oriented exterior element gives its plan: within the floor or the
// ceiling it is listed on.
void CheckPlan(const Checking& k, int r, const RoomSurface& s) {
  // Only floors and ceilings are checked; on a wall face this class passes unchecked.
  if (FaceAxis(s.face) != kZ) return;
  const BuildingElement& e = k.model.elements[s.classification][s.elementNumber];
  const Extent plan = ExtentOf(e.corner);
  const Extent box = RoomExtent(k, r);
  // Only x and y are compared; z is left free.
  if (Within(plan[0], box[0]) && Within(plan[1], box[1])) return;
  AtCorners(k, s.classification, s.elementNumber,
            "the plan " + ExtentWords(plan, kZ) + " reaches beyond " +
                FaceWords(k, s.face) + " of " + RoomWords(k, r) + ", " +
                ExtentWords(box, kZ) +
                "; an element lies within the face it is listed on (to 1 cm)");
}

void CheckEntry(const Checking& k, int r, int j) {
  const BuildingModel& m = k.model;
  const RoomSurface& s = m.rooms[r].surfaces[j];
  const int c = s.classification;
  const int n = s.elementNumber;
  if (s.face < 1 || s.face > kBoxFaces || c < 1 || c > kElementClasses ||
      n < 1 || n > m.elementCount[c]) {
    // Entries with out-of-range face, class or number are skipped without a finding.
    return;  // the room file's reader refuses these
  }
  if (c == kOrientedExteriorElement) {
    CheckPlan(k, r, s);
    return;
  }
  const BuildingElement& e = m.elements[c][n];
  // Openings checked with their host and sloped elements skip both the plane and the extent
  // checks.
  if (CheckedWithHost(k, r, j) || Slopes(c, e)) return;

  const Extent box = RoomExtent(k, r);
  const Extent corners = ExtentOf(e.corner);
  const int axis = FaceAxis(s.face);
  const float plane = FacePlane(box, s.face);
  // By default the element must lie in the face's own plane.
  Span allowed{plane, plane};
  // An element between two rooms may lie anywhere between their faces.
  const int q = s.adjoiningRoom;
  int otherFace = 0;
  // Only between-room classes with a valid adjoining room other than r may widen it; when that
  // room lists the element on no parallel face the plane stays as it is.
  if (IsBetweenRooms(c) && q >= 1 && q <= m.roomCount && q != r) {
    otherFace = FaceListing(m.rooms[q], c, n, axis);
    if (otherFace != 0) {
      // For example, face 3 of room r at y = 4 and face 1 of room q at y = 4.3 allow y 4 to 4.3,
      // so a wall in the gap passes.
      allowed = SpanOf(plane, FacePlane(RoomExtent(k, q), otherFace));
    }
  }
  const Span& across = corners[static_cast<std::size_t>(axis)];
  // The element must lie within the allowed span and also be flat across it, at most the tolerance
  // thick.
  if (!Within(across, allowed) ||
      across.high - across.low > kGeometryTolerance) {
    std::string problem = ElementWords(k, c, n) + " lies at " +
                          SpanWords(axis, across) + ", off the plane of " +
                          FaceWords(k, s.face) + " of " + RoomWords(k, r) +
                          " at " + AtWords(axis, plane);
    // Equal ends mean no adjoining face widened the span.
    if (allowed.low == allowed.high) {
      problem += "; an element lies in the plane of the face it is listed on "
                 "(to 1 cm)";
    } else {
      problem += " and the gap up to " + FaceWords(k, otherFace) + " of " +
                 RoomWords(k, q) + " at " +
                 AtWords(axis, plane == allowed.low ? allowed.high
                                                    : allowed.low) +
                 "; an element between two rooms lies on their faces or in "
                 "the gap between them (to 1 cm)";
    }
    AtEntry(k, r, j, problem);
    return;
  }
  // Checks the two axes in the face; only the first one found beyond the box is reported.
  for (int along = 0; along < 3; ++along) {
    const std::size_t a = static_cast<std::size_t>(along);
    if (along == axis || Within(corners[a], box[a])) continue;
    AtCorners(k, c, n,
              ExtentWords(corners, axis) + " reaches beyond " +
                  FaceWords(k, s.face) + " of " + RoomWords(k, r) + ", " +
                  ExtentWords(box, axis) +
                  "; an element lies within the face it is listed on (to 1 "
                  "cm)");
    return;
  }
}

// A face no element is listed on sends the radiation of the others nowhere.
void CheckFacesListed(const Checking& k, int r) {
  const Room& room = k.model.rooms[r];
  // Entries with faces outside 1 to kBoxFaces mark nothing.
  OneBased<bool, kBoxFaces> listed{};
  for (int j = 1; j <= room.elementCount; ++j) {
    const int f = room.surfaces[j].face;
    if (f >= 1 && f <= kBoxFaces) listed[f] = true;
  }
  std::vector<int> bare;
  for (int f = 1; f <= kBoxFaces; ++f) {
    if (!listed[f]) bare.push_back(f);
  }
  if (bare.empty()) return;
  std::string faces;
  for (std::size_t i = 0; i < bare.size(); ++i) {
    // Joins the names as "A, B and C".
    if (i > 0) faces += i + 1 == bare.size() ? " and " : ", ";
    faces += FaceWords(k, bare[i]);
  }
  AtBox(k, r, false,
        faces + (bare.size() == 1 ? " has" : " have") +
            " no element; the radiation the room's elements send toward " +
            (bare.size() == 1 ? "it" : "them") +
            " reaches nothing. List every element that bounds the room");
}

// ---- openings in their hosts ----

void CheckOpeningsOf(const Checking& k, int hc) {
  // Any host class other than kExteriorElement is taken as an interior wall with interior
  // openings.
  const int oc = hc == kExteriorElement ? kWindow : kInteriorOpening;
  const BuildingModel& m = k.model;
  for (int h = 1; h <= m.elementCount[hc]; ++h) {
    const Extent host = ExtentOf(m.elements[hc][h].corner);
    const OneBasedTable<int>& openings = m.elements[hc][h].openings;
    for (int slot = 1; slot <= openings.count(); ++slot) {
      const int o = openings[slot];
      // Opening numbers out of range are skipped.
      if (o < 1 || o > m.elementCount[oc]) continue;
      const Extent opening = ExtentOf(m.elements[oc][o].corner);
      bool inside = true;
      // All three axes are compared, so the opening must also lie within the host's thickness.
      for (std::size_t a = 0; a < 3; ++a) {
        inside = inside && Within(opening[a], host[a]);
      }
      if (inside) continue;
      AtCorners(k, oc, o,
                ExtentWords(opening) + " reaches outside its host " +
                    ElementWords(k, hc, h) + ", " + ExtentWords(host) +
                    "; an opening lies within its host element (to 1 cm)");
    }
  }
}

}  // namespace

void CheckGeometry(const std::string& elementFile, const std::string& roomFile,
                   const BuildingModel& model, ValueFindings* findings) {
  const Checking k{elementFile, roomFile, model, findings};
  // Room sizes and overlaps are checked for every room before any entry is checked.
  for (int r = 1; r <= model.roomCount; ++r) {
    CheckRoomSize(k, r);
    CheckOverlaps(k, r);
  }
  for (int r = 1; r <= model.roomCount; ++r) {
    for (int j = 1; j <= model.rooms[r].elementCount; ++j) {
      CheckEntry(k, r, j);
    }
    CheckFacesListed(k, r);
  }
  // Openings are checked last, against their hosts' corners, whichever rooms list them.
  CheckOpeningsOf(k, kExteriorElement);
  CheckOpeningsOf(k, kInteriorWall);
}

}  // namespace hamsim
