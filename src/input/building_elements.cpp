// Reads the building's elements from the building file: [overhangs] (the
// shading devices), [fins] (side fins) and [elements] (each plane element's
// kind, construction, corners, tilt and area, its openings, overhang and
// fins, and the rooms it bounds with the face of each room's box it lies
// on).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "input/building_reader.h"
#include "input/building_words.h"
#include "input/value_checks.h"
#include "physics/ground_temperature.h"

namespace hamsim::building_reader {

// Reads the optional [overhangs] into the shading devices, numbered from 1 in the order of the
// entries, so that elements can name them.
bool ReadOverhangs(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "overhangs", false, &all, &entries)) return false;
  // Sized before any field is filled: the places note the fields' addresses.
  rd.model.shadingDevices.resize(static_cast<int>(entries.size()));
  int d = 0;
  for (const auto& [name, t] : entries) {
    ++d;
    ShadingDevice& device = rd.model.shadingDevices[d];
    std::vector<double> start, end;
    // Start and end are plan points (x, y); the height goes into z1 and the depth into z2.
    if (!OnlyKeys(rd.r, t, {"start_m", "end_m", "height_m", "depth_m"}) ||
        !ReadPoint(rd, t, "start_m", 2, &start) ||
        !ReadPoint(rd, t, "end_m", 2, &end) ||
        !Real(rd.r, t, "height_m", true, 0, &device.z1) ||
        !Real(rd.r, t, "depth_m", true, 0, &device.z2)) {
      return false;
    }
    device.x1 = static_cast<float>(start[0]);
    device.y1 = static_cast<float>(start[1]);
    device.x2 = static_cast<float>(end[0]);
    device.y2 = static_cast<float>(end[1]);
    // Only x1 is given a place, and that place is the entry's table.
    NotePlace(*rd.r.places, &device.x1, PlaceOf(*t.table, t.path));
    rd.overhangs[name] = d;
  }
  rd.model.shadingDeviceCount = d;
  return true;
}

// Reads the optional [fins], numbered from 1 in the order of the entries; unlike the overhangs, no
// count field is set here.
bool ReadFins(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "fins", false, &all, &entries)) return false;
  rd.model.fins.resize(static_cast<int>(entries.size()));
  int n = 0;
  for (const auto& [name, t] : entries) {
    ++n;
    SideFin& fin = rd.model.fins[n];
    if (!OnlyKeys(rd.r, t, {"side", "depth_m", "distance_m", "bottom_m",
                            "top_m"}) ||
        !Choice(rd.r, t, "side", true, kFinSideWords, 0, &fin.side) ||
        !Real(rd.r, t, "depth_m", true, 0, &fin.depth) ||
        !Real(rd.r, t, "distance_m", false, 0, &fin.distance) ||
        !Real(rd.r, t, "bottom_m", true, 0, &fin.bottom) ||
        !Real(rd.r, t, "top_m", true, 0, &fin.top)) {
      return false;
    }
    // The negated tests catch NaN; depth, bottom and top are required, and the default distance of
    // 0 passes, so each key named in a failure is present.
    if (!(fin.depth > 0.0f)) {
      return Fail(rd.r, PlaceOf(*t.table->get("depth_m"), KeyPath(t.path, "depth_m")),
                  "the fin's depth must be above 0 m");
    }
    if (!(fin.distance >= 0.0f)) {
      return Fail(rd.r, PlaceOf(*t.table->get("distance_m"), KeyPath(t.path, "distance_m")),
                  "the fin's distance from the element's edge must be 0 m "
                  "or more");
    }
    // A top equal to the bottom fails too.
    if (!(fin.top > fin.bottom)) {
      return Fail(rd.r, PlaceOf(*t.table->get("top_m"), KeyPath(t.path, "top_m")),
                  "the fin's top must lie above its bottom");
    }
    NotePlace(*rd.r.places, &fin.side, PlaceOf(*t.table, t.path));
    rd.fins[name] = n;
  }
  return true;
}

namespace {

// The element types in words: the classifications', then a ground floor.
std::vector<std::string> ElementTypeChoices() {
  // The ground floor's word is added after the classifications' words, so its choice is the next
  // number after them (kGroundFloorChoice).
  std::vector<std::string> words = kElementTypeWords;
  words.push_back(kGroundFloorWord);
  return words;
}
const int kGroundFloorChoice = kElementClasses + 1;

// The fins an exterior wall or window lists, by name. Fins stand beside an
// upright element in the plane of a wall.
bool ReadElementFins(Reader& rd, const TomlTable& t, BuildingElement& e) {
  // A list is null when the key is left out, and then the element has no fins.
  const toml::array* list = nullptr;
  if (!NameList(rd, t, "fins", "fin", &list)) return false;
  if (list == nullptr) return true;
  const std::string path = KeyPath(t.path, "fins");
  const toml::node& node = *t.table->get("fins");
  if (list->size() > static_cast<std::size_t>(kMaxFinsPerElement)) {
    return Fail(rd.r, PlaceOf(node, path),
                std::to_string(list->size()) +
                    " fins; an element lists at most " +
                    std::to_string(kMaxFinsPerElement));
  }
  const Point3& p1 = e.corner[1];
  const Point3& p2 = e.corner[2];
  // The corners and tilt must already be read: the tilt must lie within 0.5 degrees of 90, and the
  // first two corners must share x or y.
  if (!list->empty() && (std::fabs(e.tiltDegrees - 90.0f) > 0.5f ||
                         !(p1.x == p2.x || p1.y == p2.y))) {
    return Fail(rd.r, PlaceOf(node, path),
                "fins stand only beside an upright element (tilt_deg 90) "
                "lying in a plane of constant x or constant y");
  }
  return ForEachName(
      rd, *list, path, "a fin",
      [&](const std::string& name, const toml::node& item,
          const std::string& itemPath, std::size_t) {
        const auto found = rd.fins.find(name);
        if (found == rd.fins.end()) {
          return FailValue(rd.r, item, itemPath,
                           NoSuchName("fin", name, rd.fins));
        }
        // Fin numbers are kept in the order the list gives them.
        e.fins.push_back(found->second);
        return true;
      });
}

// First pass: every element's kind, numbered within its kind in the order
// of the file, so that openings may name elements further on.
bool NumberElements(Reader& rd, const Entries& entries) {
  // The first pass reads only "type", which is required.
  const std::vector<std::string> words = ElementTypeChoices();
  for (const auto& [name, t] : entries) {
    int c = 0;
    if (!Choice(rd.r, t, "type", true, words, 0, &c)) return false;
    const bool onGround = c == kGroundFloorChoice;
    // A ground floor is counted and numbered as an adiabatic element, flagged onGround.
    if (onGround) c = kAdiabaticElement;
    // The count of each classification rises as its elements are met, so the third window in the
    // file becomes window 3.
    int& count = rd.model.elementCount[c];
    rd.elements[name] = ElementRef{c, ++count, onGround};
    rd.r.places->names.elements[{c, count}] = name;
  }
  return true;
}

bool ReadCorners(Reader& rd, const TomlTable& t, int c, bool onGround,
                 BuildingElement& e) {
  // Oriented exterior elements and ground floors take two (x, y) plan corners, which leave z as it
  // was; a ground floor's z is set later from its room's floor.
  const bool plan = c == kOrientedExteriorElement || onGround;
  const char* key = plan ? "plan_corners_m" : "corners_m";
  const toml::node* node = t.table->get(key);
  const std::string path = KeyPath(t.path, key);
  if (node == nullptr) return Fail(rd.r, MissingPlace(t, key), kRequired);
  const auto* pair = node->as_array();
  if (pair == nullptr || pair->size() != 2) {
    return FailValue(rd.r, *node, path,
                     plan ? "must be two plan corners, [[x1, y1], [x2, y2]]"
                          : "must be two opposite corners, [[x1, y1, z1], "
                            "[x2, y2, z2]]");
  }
  for (int k = 1; k <= 2; ++k) {
    std::vector<double> p;
    const std::size_t i = static_cast<std::size_t>(k - 1);
    if (!Numbers(rd.r, *pair->get(i), IndexPath(path, i), plan ? 2 : 3, &p)) {
      return false;
    }
    e.corner[k].x = static_cast<float>(p[0]);
    e.corner[k].y = static_cast<float>(p[1]);
    if (!plan) e.corner[k].z = static_cast<float>(p[2]);
  }
  // One place, that of the whole corner list, covers both corners.
  NotePlace(*rd.r.places, &e.corner, PlaceOf(*node, path));
  return true;
}

bool ReadOpenings(Reader& rd, const TomlTable& t, int c, BuildingElement& e) {
  // Noted before the list is read, so an element without openings still has a place for them.
  NoteKey(rd.r, t, "openings", &e.openings);
  const toml::array* list = nullptr;
  if (!NameList(rd, t, "openings", "element", &list)) return false;
  if (list == nullptr) return true;
  // Sized to the list, with slot k+1 taking the list's k-th name.
  e.openings.resize(static_cast<int>(list->size()));
  // Only exterior elements and interior walls reach this function: the first hold windows and the
  // second hold interior openings.
  const int wanted = c == kExteriorElement ? kWindow : kInteriorOpening;
  return ForEachName(
      rd, *list, KeyPath(t.path, "openings"), "an element",
      [&](const std::string& name, const toml::node& item,
          const std::string& itemPath, std::size_t k) {
        const auto found = rd.elements.find(name);
        if (found == rd.elements.end()) {
          return FailValue(rd.r, item, itemPath,
                           NoSuchName("element", name, rd.elements));
        }
        if (found->second.classification != wanted) {
          return FailValue(
              rd.r, item, itemPath,
              std::string("an ") +
                  kElementTypeWords[static_cast<std::size_t>(c)] +
                  " holds elements of type \"" +
                  kElementTypeWords[static_cast<std::size_t>(wanted)] + "\"");
        }
        // The opening's number within its classification, which NumberElements gave it, so a name
        // further on in the file resolves.
        e.openings[static_cast<int>(k) + 1] = found->second.number;
        return true;
      });
}

// The keys each kind of element takes besides type, construction and
// rooms.
bool ElementKeys(Reader& rd, const TomlTable& t, int c, bool onGround) {
  // A ground floor takes its plan, area and soil keys; the other kinds are told apart by their
  // classification.
  if (onGround) {
    return OnlyKeys(rd.r, t, {"type", "construction", "rooms",
                              "plan_corners_m", "area_m2", "moisture_inside",
                              "exposed_perimeter_m", "wall_thickness_m",
                              "soil_thickness_m", "soil_conductivity_W_per_mK",
                              "soil_heat_capacity_J_per_m3K"});
  }
  switch (c) {
    case kExteriorElement:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "tilt_deg", "area_m2", "moisture_inside",
                                "overhang", "fins", "openings"});
    case kWindow:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "tilt_deg", "area_m2", "overhang", "fins"});
    case kInteriorWall:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "area_m2", "moisture_inside", "openings"});
    case kOrientedExteriorElement:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms",
                                "plan_corners_m", "azimuth_deg", "tilt_deg",
                                "area_m2", "moisture_inside"});
    case kAdiabaticElement:
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "tilt_deg", "area_m2", "moisture_inside"});
    default:  // interior slabs and openings
      return OnlyKeys(rd.r, t, {"type", "construction", "rooms", "corners_m",
                                "area_m2", "moisture_inside"});
  }
}

bool ReadElementConstruction(Reader& rd, const TomlTable& t, int c,
                             BuildingElement& e) {
  // Only an interior opening may leave out its construction, and then the field keeps its value.
  const bool optional = c == kInteriorOpening;
  if (optional && t.table->get("construction") == nullptr) {
    NoteKey(rd.r, t, "construction", &e.construction);
    return true;
  }
  std::string name;
  SourcePlace at;
  if (!Text(rd.r, t, "construction", true, &name, &at)) return false;
  NotePlace(*rd.r.places, &e.construction, at);
  // The word for no construction leaves the field as it was; ReadBoundedRooms and ReadGroundFloor
  // test it against 0.
  if (name == kNoConstruction) return true;
  std::map<std::string, int>& table = rd.constructions;
  // An unknown name is passed to Reference, which reports the failure in its usual form.
  if (table.count(name) == 0) {
    return Reference(rd, t, "construction", table, "construction", &name);
  }
  e.construction = table[name];
  return true;
}

// The rooms the element bounds: room name = the face of its box the element
// lies on. Entries are added to each room's list in the order of the file.
bool ReadBoundedRooms(Reader& rd, const TomlTable& t, int c, int n,
                      const BuildingElement& e) {
  TomlTable bounds;
  if (!SubTable(rd.r, t, "rooms", true, &bounds)) return false;
  // Each key of the rooms table is a room name, and its value is a face word.
  const std::size_t count = bounds.table->size();
  const bool between = IsBetweenRooms(c);
  const SourcePlace tableAt = PlaceOf(*bounds.table, bounds.path);
  if (count == 0) return Fail(rd.r, tableAt, "an element bounds a room or more");
  // A between-rooms element with a construction must name two rooms; without one, a single room is
  // allowed.
  if (between && e.construction != 0 && count != 2) {
    return Fail(rd.r, tableAt,
                std::string("an ") + kElementTypeWords[static_cast<std::size_t>(c)] +
                    " with a construction stands between two rooms; name both");
  }
  if (between && count > 2) {
    return Fail(rd.r, tableAt,
                std::string("an ") + kElementTypeWords[static_cast<std::size_t>(c)] +
                    " stands between at most two rooms");
  }
  struct Side {
    int room;
    int face;
    SourcePlace at;
  };
  std::vector<Side> sides;
  for (auto&& [key, node] : *bounds.table) {
    const std::string path = KeyPath(bounds.path, key.str());
    const auto found = rd.rooms.find(std::string(key.str()));
    if (found == rd.rooms.end()) {
      // An unknown room is reported at its key's line and column, as the value's place would not
      // point at the name.
      const toml::source_position p = key.source().begin;
      return Fail(rd.r, {static_cast<int>(p.line), static_cast<int>(p.column), path},
                  NoSuchName("room", std::string(key.str()), rd.rooms));
    }
    int face = 0;
    if (!Choice(rd.r, bounds, key.str(), true, kFaceWords, 0, &face)) return false;
    sides.push_back({found->second, face, PlaceOf(node, path)});
  }
  // For example, a floor of one room that is the ceiling of another passes, while two "floor"
  // faces fail.
  if (sides.size() == 2 && sides[0].face == sides[1].face) {
    return Fail(rd.r, sides[1].at,
                "the two rooms see the element on the same face of their "
                "boxes; an element between two rooms lies on opposite faces "
                "(east and west, floor and ceiling, ...)");
  }
  for (std::size_t k = 0; k < sides.size(); ++k) {
    const Side& s = sides[k];
    Room& room = rd.model.rooms[s.room];
    // The limit is checked before the count rises, so the room keeps at most kMaxRoomSurfaces
    // entries.
    if (room.elementCount == kMaxRoomSurfaces) {
      return Fail(rd.r, s.at,
                  "this would be element " +
                      std::to_string(kMaxRoomSurfaces + 1) +
                      " of the room; a room holds at most " +
                      std::to_string(kMaxRoomSurfaces) + " elements");
    }
    const int j = ++room.elementCount;
    RoomSurface& entry = room.surfaces[j];
    entry.face = s.face;
    entry.classification = c;
    entry.elementNumber = n;
    // The adjoining room is the other side's room; it is 0 for a single room or for an element
    // that does not stand between rooms.
    entry.adjoiningRoom =
        between && sides.size() == 2 ? sides[1 - k].room : 0;
    ++room.faceElementCount[s.face];
    NotePlace(*rd.r.places, &entry.face, s.at);
  }
  return true;
}

// A value above 0 and at most `most`, or `def` when the key is left out.
bool PositiveReal(Reader& rd, const TomlTable& t, const char* key, float def,
                  float most, const char* what, float* value) {
  if (!Real(rd.r, t, key, false, def, value)) return false;
  // A default that is passed in is checked against the same range as a written value.
  if (*value > 0 && *value <= most) return true;
  return FailValue(rd.r, *t.table->get(key), KeyPath(t.path, key),
                   std::string(what) + " must be above 0 and at most " +
                       ValueWords(most));
}

// The steady resistance of a floor's construction, m2 K/W, and whether it
// can be told: a closed or ventilated cavity's depends on the run.
bool SlabResistance(const WallConstruction& c, double* resistance) {
  *resistance = 0;
  // Taking the smaller count keeps the loop inside the layers that are held.
  for (int k = 1; k <= std::min(c.layerCount, c.layers.count()); ++k) {
    const Layer& layer = c.layers[k];
    // Layers without divisions add no resistance.
    if (layer.divisions <= 0) continue;
    if (layer.layerType == kVentilatedCavity ||
        layer.layerType == kClosedCavity) {
      return false;
    }
    if (layer.layerType == kFixedConductanceCavity) {
      // A fixed-conductance cavity adds 1/h, any other layer thickness/conductivity; for example,
      // 0.2 m at 2.0 W/mK gives 0.1, a cavity of 5 W/m2K gives 0.2, and the total is 0.3 m2 K/W.
      if (layer.conductivity > 0) *resistance += 1.0 / layer.conductivity;
    } else if (layer.conductivity > 0) {
      *resistance += static_cast<double>(layer.thickness) / layer.conductivity;
    }
  }
  return true;
}

// A floor on the ground. It lies on its room's floor, faces down, and takes
// a construction of its own: the one it names with a layer of soil below,
// whose far side is held at the undisturbed ground temperature at its depth
// through the outside surface resistance of ISO 13370. The soil layer's
// conductivity is chosen so that the steady U of room-side resistance, slab,
// soil and that resistance is ISO 13370's U of a slab on the ground, with
// its edge losses over the exposed perimeter; its heat capacity is the
// soil's.
bool ReadGroundFloor(Reader& rd, const std::string& name, const TomlTable& t,
                     BuildingElement& e) {
  // ReadBoundedRooms has already checked the rooms table, so it is present and not empty; its
  // first entry is taken here.
  const toml::table& rooms = *t.table->get("rooms")->as_table();
  std::string roomName;
  const toml::node* faceNode = nullptr;
  for (auto&& [key, node] : rooms) {
    roomName = std::string(key.str());
    faceNode = &node;
    break;
  }
  const std::string roomsPath = KeyPath(KeyPath(t.path, "rooms"), roomName);
  const auto* face = faceNode->as_string();
  // kFaceWords[5] is the floor face; there must be exactly one room, bounded on that face.
  if (rooms.size() != 1 || face == nullptr || face->get() != kFaceWords[5]) {
    return FailValue(rd.r, *faceNode, roomsPath,
                     "a ground floor bounds one room, on its \"floor\" face");
  }
  const Room& room = rd.model.rooms[rd.rooms[roomName]];
  // The lower z of the room's box is where the room's floor lies.
  const float floorZ = std::min(room.boxCorner[1].z, room.boxCorner[2].z);
  e.corner[1].z = floorZ;
  e.corner[2].z = floorZ;
  e.tiltDegrees = 180;  // facing down
  const toml::node& constructionNode = *t.table->get("construction");
  const std::string constructionPath = KeyPath(t.path, "construction");
  if (e.construction == 0) {
    return FailValue(rd.r, constructionNode, constructionPath,
                     "a ground floor is a slab with a construction");
  }
  const WallConstruction& slab = rd.model.constructions[e.construction];
  double slabResistance = 0;
  if (slab.kind == kGlazingKind || slab.layerCount < 1 ||
      !SlabResistance(slab, &slabResistance)) {
    return FailValue(rd.r, constructionNode, constructionPath,
                     "a ground floor's construction is opaque and holds no "
                     "closed or ventilated cavity (its steady resistance "
                     "sets the soil's edge losses); give such air as a layer");
  }
  const float dx = std::fabs(e.corner[2].x - e.corner[1].x);
  const float dy = std::fabs(e.corner[2].y - e.corner[1].y);
  float perimeter = 0, wall = 0, thickness = 0, conductivity = 0, capacity = 0;
  // The defaults are the whole plan perimeter, a wall thickness of 0.3 m, 1 m of soil, 2 W/mK and
  // 2e6 J/m3K; for a 10 m by 8 m plan the perimeter is 2 × (10 + 8) = 36 m.
  if (!PositiveReal(rd, t, "exposed_perimeter_m", 2 * (dx + dy), 1e6f,
                    "the exposed perimeter", &perimeter) ||
      !Real(rd.r, t, "wall_thickness_m", false, 0.3f, &wall) ||
      !PositiveReal(rd, t, "soil_thickness_m", 1.0f, 10.0f,
                    "the soil's thickness", &thickness) ||
      !PositiveReal(rd, t, "soil_conductivity_W_per_mK", 2.0f, 10.0f,
                    "the soil's conductivity", &conductivity) ||
      !PositiveReal(rd, t, "soil_heat_capacity_J_per_m3K", 2.0e6f, 1.0e7f,
                    "the soil's heat capacity", &capacity)) {
    return false;
  }
  if (!(wall >= 0 && wall <= 2)) {
    return FailValue(rd.r, *t.table->get("wall_thickness_m"),
                     KeyPath(t.path, "wall_thickness_m"),
                     "the walls' thickness at the floor's edge must be 0 to 2 m");
  }
  // ISO 13370: B' = A / (0.5 P), d_t = w + lambda (Rsi + Rf + Rse).
  const double characteristic = e.area / (0.5 * perimeter);
  const double dt = SlabEquivalentThickness(wall, conductivity, slabResistance);
  const double u = SlabOnGroundU(conductivity, characteristic, dt);
  // 1/U > d_t / lambda > Rsi + Rf + Rse: the soil keeps a resistance.
  const double soilResistance = 1.0 / u - kGroundFloorInsideResistance -
                                slabResistance - kGroundFloorOutsideResistance;

  // The new slot comes after all the file's constructions: with 5 of them, the first ground floor
  // takes 6 and the second 7.
  const int k = static_cast<int>(rd.constructions.size()) + ++rd.groundFloorsRead;
  WallConstruction& own = rd.model.constructions[k];
  // A copy of the slab, so the named construction itself stays unchanged for other elements.
  own = slab;
  Layer soil;
  soil.layerType = kOrdinaryLayer;
  // One division per 0.2 m, but at least 2: 1 m gives 5 and 0.3 m gives 2. The small offset keeps
  // an exact multiple from rounding up to an extra division.
  soil.divisions = std::max(2, static_cast<int>(std::ceil(thickness / 0.2f - 1e-4f)));
  soil.thickness = thickness;
  // Chosen so that the layer's thickness divided by its conductivity equals soilResistance.
  soil.conductivity = static_cast<float>(thickness / soilResistance);
  soil.capacityFactorA = capacity;
  // The volumetric capacity goes into factor A, with factor B set to 1.
  soil.capacityFactorB = 1;
  // Moisture moves on into the soil as through the slab's lowest layer.
  for (int l = own.layerCount; l >= 1; --l) {
    if (own.layers[l].divisions <= 0) continue;
    soil.moistureConductivity = own.layers[l].moistureConductivity;
    soil.moistureCapacityRead = own.layers[l].moistureCapacityRead;
    break;
  }
  own.layers[++own.layerCount] = soil;
  // The name is the slab's name followed by "+soil of " and the element's name.
  rd.r.places->names.constructions[k] =
      rd.r.places->names.constructions[e.construction] + "+soil of " + name;
  e.construction = k;
  e.onGround = true;
  e.groundDepth = thickness;
  // The soil's diffusivity in m2/s, from the conductivity over the volumetric capacity.
  e.soilDiffusivity = conductivity / capacity;
  e.groundConductance = static_cast<float>(1.0 / kGroundFloorOutsideResistance);
  e.groundU = static_cast<float>(u);
  return true;
}

// Reads one element into the slot NumberElements gave it. The construction comes before the
// corners, the corners before the area, fins and openings, and the rooms last, except for a ground
// floor, which ReadGroundFloor finishes.
bool ReadElement(Reader& rd, const std::string& name, const TomlTable& t) {
  const ElementRef ref = rd.elements[name];
  const int c = ref.classification;
  BuildingElement& e = rd.model.elements[c][ref.number];
  if (!ElementKeys(rd, t, c, ref.onGround) ||
      !ReadElementConstruction(rd, t, c, e) ||
      !ReadCorners(rd, t, c, ref.onGround, e)) {
    return false;
  }
  if (ref.onGround) {
    // Plan corners: the area of the plan.
    const float area = std::fabs(e.corner[2].x - e.corner[1].x) *
                       std::fabs(e.corner[2].y - e.corner[1].y);
    bool moisture = false;
    if (!Real(rd.r, t, "area_m2", false, area, &e.area) ||
        !Boolean(rd.r, t, "moisture_inside", false, &moisture) ||
        !ReadBoundedRooms(rd, t, c, ref.number, e)) {
      return false;
    }
    e.moistureSwitch = moisture ? 1 : 0;
    return ReadGroundFloor(rd, name, t, e);
  }
  // Exterior elements and windows default to a tilt of 90 degrees, while oriented exterior and
  // adiabatic elements must give a tilt.
  const bool tilted = c == kExteriorElement || c == kWindow ||
                      c == kOrientedExteriorElement || c == kAdiabaticElement;
  const bool tiltRequired = c == kOrientedExteriorElement || c == kAdiabaticElement;
  if (tilted && !Real(rd.r, t, "tilt_deg", tiltRequired, 90, &e.tiltDegrees)) {
    return false;
  }
  if (c == kOrientedExteriorElement &&
      !Real(rd.r, t, "azimuth_deg", false, 0, &e.azimuthDegrees)) {
    return false;
  }
  // The area defaults to what the corners give, where they fix it.
  const float fromCorners = AreaGivenByCorners(c, e);
  // The area is required only where the corners do not give a positive area.
  if (!Real(rd.r, t, "area_m2", !(fromCorners > 0), fromCorners, &e.area)) {
    return false;
  }
  bool moisture = false;
  if (!Boolean(rd.r, t, "moisture_inside", false, &moisture)) return false;
  e.moistureSwitch = moisture ? 1 : 0;
  if ((c == kExteriorElement || c == kWindow) &&
      t.table->get("overhang") != nullptr) {
    std::string device;
    if (!Reference(rd, t, "overhang", rd.overhangs, "overhang", &device)) {
      return false;
    }
    e.shadingDevice = rd.overhangs[device];
  }
  // Fins are read after the corners and tilt that ReadElementFins checks.
  if ((c == kExteriorElement || c == kWindow) && !ReadElementFins(rd, t, e)) {
    return false;
  }
  if ((c == kExteriorElement || c == kInteriorWall) &&
      !ReadOpenings(rd, t, c, e)) {
    return false;
  }
  return ReadBoundedRooms(rd, t, c, ref.number, e);
}

}  // namespace

// Counts the ground floors before the constructions are read, to size their slots; entries that
// are malformed or lack a type are skipped here, and ReadElements reports them later.
int CountGroundFloors(const TomlTable& root) {
  const toml::node* section = root.table->get("elements");
  if (section == nullptr || !section->is_table()) return 0;
  int count = 0;
  for (auto&& [name, node] : *section->as_table()) {
    const toml::table* element = node.as_table();
    if (element == nullptr) continue;
    const toml::node* type = element->get("type");
    // A "type" that is not a string yields no value and does not match.
    if (type != nullptr && type->value<std::string>() == kGroundFloorWord) {
      ++count;
    }
  }
  return count;
}

// Runs two passes: first every element is numbered, then each one is read, so that openings can
// name elements that come later in the file.
bool ReadElements(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "elements", true, &all, &entries) || !NumberElements(rd, entries)) {
    return false;
  }
  // Sized before any field is filled: the places note the fields' addresses.
  for (int c = 1; c <= kElementClasses; ++c) {
    // Each classification is sized to its count before any element is read.
    rd.model.elements[c].resize(rd.model.elementCount[c]);
  }
  for (const auto& [name, t] : entries) {
    if (!ReadElement(rd, name, t)) return false;
  }
  return true;
}

}  // namespace hamsim::building_reader
