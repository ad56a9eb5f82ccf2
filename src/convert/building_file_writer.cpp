/*
 * Turns a case's model tables and run parameters into the TOML text of a building file.
 * WriteBuildingFileText first makes every room and element name once (MakeNames), then appends the
 * sections in a fixed order: run, site, weather and output, materials, constructions, overhangs,
 * rooms with their schedules, elements, airflows and calendar. The order is needed because the
 * writers share maps. WriteMaterials fills the layer-key-to-material map that LayerLine looks up,
 * and WriteConstructions fills the construction-name map that WriteElement looks up. Elements
 * follow one order that fits every room's own list (OrderElements). The first refusal stops the
 * run with *err set, leaving the text written so far in place.
 */
#include "convert/building_file_writer.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <queue>
#include <set>
#include <tuple>
#include <vector>

#include "input/building_words.h"
#include "input/value_checks.h"

namespace hamsim {

namespace {

// Escapes only double quotes and backslashes; every other character passes through unchanged, so a
// label a"b becomes "a\"b".
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Falls back to words[0] when the code is out of range or maps to an empty word. With three words,
// code 5 or -1 both write words[0], so the list must hold at least one entry.
std::string Words(const std::vector<std::string>& words, int code) {
  const bool known = code >= 0 && code < static_cast<int>(words.size()) &&
                     !words[static_cast<std::size_t>(code)].empty();
  return Quote(known ? words[static_cast<std::size_t>(code)] : words[0]);
}

std::string Point(const Point3& p) {
  return "[" + ExactNumber(p.x) + ", " + ExactNumber(p.y) + ", " +
         ExactNumber(p.z) + "]";
}

std::string Corners(const OneBased<Point3, 2>& c) {
  return "[" + Point(c[1]) + ", " + Point(c[2]) + "]";
}

// Keeps only x and y of both corners; the z values are dropped.
std::string PlanCorners(const OneBased<Point3, 2>& c) {
  return "[[" + ExactNumber(c[1].x) + ", " + ExactNumber(c[1].y) + "], [" +
         ExactNumber(c[2].x) + ", " + ExactNumber(c[2].y) + "]]";
}

// 24 hourly values: one number when they are all the same.
std::string HourlyValues(const OneBased<float, kHoursPerDay>& v) {
  bool same = true;
  // Compares every hour with hour 1 using float ==, so -0 and 0 count as the same value, while a
  // NaN in any hour forces the full list.
  for (int h = 2; h <= kHoursPerDay; ++h) same = same && v[h] == v[1];
  if (same) return ExactNumber(v[1]);
  std::string list = "[";
  for (int h = 1; h <= kHoursPerDay; ++h) {
    // Breaks the list after the twelfth value, so hours 1 to 12 sit on the first line and hours 13
    // to 24 on an indented second line.
    if (h > 1) list += h == 13 ? ",\n  " : ", ";
    list += ExactNumber(v[h]);
  }
  return list + "]";
}

// ---- materials ----

using MaterialKey = std::tuple<float, float, float, float, float>;

// Builds the key by which WriteMaterials merges layers into one material. A fixed-conductance
// cavity keeps its conductivity only as the layer's conductance_W_per_m2K (written in LayerLine),
// so its key uses 0. Two such cavities with different conductances therefore share a material.
// Floats are compared exactly: layers merge only when all five values are bit-for-bit equal.
MaterialKey KeyOf(const Layer& layer) {
  const float conductivity =
      layer.layerType == kFixedConductanceCavity ? 0.0f : layer.conductivity;
  return {conductivity, layer.capacityFactorA, layer.capacityFactorB,
          layer.moistureConductivity, layer.moistureCapacityRead};
}

// WriteMaterials and WriteConstructions both skip constructions by this test. They must agree, or
// LayerLine's materials.at would meet a layer key that no material was made for.
bool Filled(const WallConstruction& c) { return ConstructionFilled(c); }

// ---- the order of the elements ----

struct ElementId {
  // Filled from a room surface's classification (c) and elementNumber (n).
  int c = 0;
  int n = 0;
  // Orders by c, then n, so maps keyed by ElementId iterate class by class, in number order within
  // each class.
  bool operator<(const ElementId& o) const {
    return c != o.c ? c < o.c : n < o.n;
  }
};

// ---- names ----

std::string NumberedElementName(int c, int n) {
  // Replaces blanks in the type word with underscores: a word "exterior wall" with n = 3 gives
  // "exterior_wall_3".
  std::string kind = kElementTypeWords[static_cast<std::size_t>(c)];
  for (char& ch : kind) {
    if (ch == ' ') ch = '_';
  }
  return kind + "_" + std::to_string(n);
}

// The names the file gives the rooms and elements.
struct FileNames {
  // Index r - 1 holds room r's unique name, in room order.
  std::vector<std::string> rooms;  // room r at r - 1
  std::map<ElementId, std::string> elements;
  // A room number outside 1..rooms.size(), such as 0, gets the plain "room_<r>" form rather than a
  // looked-up name.
  std::string Room(int r) const {
    return r >= 1 && r <= static_cast<int>(rooms.size())
               ? rooms[static_cast<std::size_t>(r - 1)]
               : "room_" + std::to_string(r);
  }
  // Ids MakeNames never saw, such as opening numbers past an element count, still get their
  // numbered name.
  std::string Element(int c, int n) const {
    const auto it = elements.find({c, n});
    return it != elements.end() ? it->second : NumberedElementName(c, n);
  }
};

// `name`, or when it is taken `name_2`, `name_3`, ...; taken from then on.
std::string Unique(const std::string& name, std::set<std::string>* taken) {
  // If "hall" and "hall_2" are both taken, the loop tries "hall_3" and records it as taken.
  std::string unique = name;
  for (int k = 2; taken->count(unique) != 0; ++k) {
    unique = name + "_" + std::to_string(k);
  }
  taken->insert(unique);
  return unique;
}

// Rooms and elements draw on separate taken-sets, so a room and an element may share a name. A
// fallback name also goes through Unique: a room 1 labelled "room 2" takes "room_2", and an
// unlabelled room 2 then becomes "room_2_2".
FileNames MakeNames(const BuildingModel& model, const BuildingNames& labels) {
  FileNames names;
  // kOutdoors is reserved up front so no room can take the name WriteAirflows uses for outside
  // air.
  std::set<std::string> rooms{kOutdoors}, elements;
  for (int r = 1; r <= model.roomCount; ++r) {
    const std::string name = NameFromLabel(RoomNameOf(labels, r));
    names.rooms.push_back(
        Unique(name.empty() ? "room_" + std::to_string(r) : name, &rooms));
  }
  for (int c = 1; c <= kElementClasses; ++c) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      const std::string name = NameFromLabel(ElementNameOf(labels, c, n));
      names.elements[{c, n}] =
          Unique(name.empty() ? NumberedElementName(c, n) : name, &elements);
    }
  }
  return names;
}

// Every room's entries, kept in their order by one list of elements: each
// room's consecutive entries must follow each other. Ties go to the room
// that lists the element first, in its order, so that the file reads room
// by room.
bool OrderElements(const BuildingModel& model, std::vector<ElementId>* order,
                   std::string* err) {
  // Kahn's topological sort: next holds the edges from each room entry to the entry after it,
  // before counts each element's incoming edges, and rank is the (room, position) where an element
  // is first listed.
  std::map<ElementId, std::vector<ElementId>> next;
  std::map<ElementId, int> before;
  std::map<ElementId, std::pair<int, int>> rank;
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      const RoomSurface& s = room.surfaces[j];
      const ElementId id{s.classification, s.elementNumber};
      if (rank.count(id) == 0) {
        rank[id] = {r, j};
        // Creates a zero count for an element with no predecessor, so the ready scan and the final
        // size check both see it.
        before[id] += 0;
      }
      if (j > 1) {
        const RoomSurface& p = room.surfaces[j - 1];
        // Repeated pairs push repeated edges, but before is raised once per edge as well, so the
        // counts still reach zero together.
        next[{p.classification, p.elementNumber}].push_back(id);
        ++before[id];
      }
    }
  }
  using Item = std::pair<std::pair<int, int>, ElementId>;
  // The min-heap on rank releases, among the elements whose predecessors are all placed, the one
  // listed earliest by the lowest-numbered room.
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> ready;
  for (const auto& [id, count] : before) {
    if (count == 0) ready.push({rank[id], id});
  }
  while (!ready.empty()) {
    const ElementId id = ready.top().second;
    ready.pop();
    order->push_back(id);
    for (const ElementId& n : next[id]) {
      if (--before[n] == 0) ready.push({rank[n], n});
    }
  }
  // A cycle leaves its elements with nonzero counts, so the order comes out short. Room 1 listing
  // A then B and room 2 listing B then A gives A→B and B→A; nothing is ever ready and 0 ≠ 2. A
  // room that lists one element twice in a row makes a self-edge and fails here too.
  if (order->size() != before.size()) {
    *err = "the rooms list the elements they share in orders that contradict "
           "each other; a building file lists each room's elements in the "
           "order of the file, so reorder the room file's entries";
    return false;
  }
  return true;
}

// The rooms that list element (c, n) and the face each sees it on.
struct Bound {
  // The listing room's number, its surface face, and the adjoining room it names for the element
  // (0 when none).
  int room;
  int face;
  int adjoining;
};

// Rescans every room's entries on each call, so bounds come out in ascending room order. That is
// the order WriteElement writes rooms in.
bool BoundRooms(const BuildingModel& model, const FileNames& names,
                const ElementId& id, std::vector<Bound>* bounds,
                std::string* err) {
  bounds->clear();
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      const RoomSurface& s = room.surfaces[j];
      if (s.classification != id.c || s.elementNumber != id.n) continue;
      // A second entry for the same element in one room is refused, since the rooms table can hold
      // a room only once.
      for (const Bound& b : *bounds) {
        if (b.room == r) {
          *err = "room " + std::to_string(r) + " lists " +
                 names.Element(id.c, id.n) +
                 " twice; a building file has a room see an element once";
          return false;
        }
      }
      bounds->push_back({r, s.face, s.adjoiningRoom});
    }
  }
  const BuildingElement& e = model.elements[id.c][id.n];
  const std::string name = names.Element(id.c, id.n);
  if (IsBetweenRooms(id.c)) {
    // Two listings must name each other: room 1 listing it with adjoining room 2, and room 2 with
    // adjoining room 1.
    const bool pair = bounds->size() == 2 &&
                      (*bounds)[0].adjoining == (*bounds)[1].room &&
                      (*bounds)[1].adjoining == (*bounds)[0].room;
    // The only one-sided form allowed is a single listing with no adjoining room and no
    // construction.
    const bool alone = bounds->size() == 1 && (*bounds)[0].adjoining == 0 &&
                       e.construction == 0;
    if (!pair && !alone) {
      *err = name +
             ": a building file takes the adjoining room of an element "
             "between rooms from the other room that lists it; the room "
             "file's entries for it do not name each other";
      return false;
    }
  } else {
    // Exterior classes may carry an adjoining room only when they have a construction.
    for (const Bound& b : *bounds) {
      if (b.adjoining != 0 && e.construction == 0) {
        *err = name + ": an open exterior element with an adjoining room "
                      "cannot be written in a building file";
        return false;
      }
    }
  }
  return true;
}

// ---- sections ----

void WriteRun(const RunParameters& run, std::string& t) {
  t += "[run]\n";
  t += "year = " + std::to_string(run.Year) + "\n";
  t += "start_month = " + std::to_string(run.StartMonth) + "\n";
  t += "start_day = " + std::to_string(run.StartDay) + "\n";
  t += "days = " + std::to_string(run.RunDays) + "\n";
  t += "warm_up_days = " + std::to_string(run.WarmUpDays) + "\n";
  t += "time_step_s = " + ExactNumber(run.TimeStep) + "\n";
  // A moisture mode outside 0..2 is written as word 0 here; the other word lookups rely on Words'
  // own fallback.
  const int moisture =
      run.MoistureMode >= 0 && run.MoistureMode <= 2 ? run.MoistureMode : 0;
  t += "moisture_model = " + Words(kMoistureModelWords, moisture) + "\n";
  t += "outside_long_wave = " +
       Words(kOutsideLongWaveWords, run.OutsideLongWaveModel) + "\n";
  t += "sky_model = " + Words(kSkyModelWords, run.SkyModel) + "\n";
  t += "radiant_gain_percent = " + std::to_string(run.RadiantGainPercent) +
       "\n";
  // Each of the three coefficients is written only when nonzero; a zero leaves its key out of the
  // file.
  if (run.InsideConvectiveCoefficient != 0) {
    t += "inside_convection_W_per_m2K = " +
         ExactNumber(run.InsideConvectiveCoefficient) + "\n";
  }
  if (run.OutsideConvectiveCoefficient != 0) {
    t += "outside_convection_W_per_m2K = " +
         ExactNumber(run.OutsideConvectiveCoefficient) + "\n";
  }
  if (run.InsideRadiativeCoefficient != 0) {
    t += "inside_radiation_W_per_m2K = " +
         ExactNumber(run.InsideRadiativeCoefficient) + "\n";
  }
}

void WriteSite(const RunParameters& run, const std::string& weather,
               std::string& t) {
  t += "\n[site]\n";
  t += "latitude_deg = " + ExactNumber(run.Latitude) + "\n";
  t += "# The weather file's clock is the standard time of 135 degrees east.\n";
  t += "longitude_deg = " + ExactNumber(run.Longitude) + "\n";
  // Written as a constant, whatever the run parameters hold.
  t += "time_zone_h = 9\n";
  // A zero site pressure leaves the key out.
  if (run.SitePressureKPa != 0) {
    t += "pressure_kPa = " + ExactNumber(run.SitePressureKPa) + "\n";
  }
  t += "building_azimuth_deg = " + ExactNumber(run.BuildingAxisAzimuth) + "\n";
  t += "ground_solar_absorptance = " + ExactNumber(run.GroundAbsorptance) + "\n";
  t += "ground_emissivity = " + ExactNumber(run.GroundEmissivity) + "\n";
  t += "\n[weather]\nfile = " + Quote(weather) + "\n";
  t += "\n[output]\nresult_file = " + Quote(run.ResultFile) + "\n";
}

void WriteMaterials(const BuildingModel& model,
                    std::map<MaterialKey, std::string>* names, std::string& t) {
  for (int i = 1; i <= model.constructions.count(); ++i) {
    const WallConstruction& c = model.constructions[i];
    if (!Filled(c)) continue;
    for (int k = 1; k <= c.layerCount; ++k) {
      const MaterialKey key = KeyOf(c.layers[k]);
      if (names->count(key) != 0) continue;
      // Names follow first appearance across constructions and layers: the first distinct key
      // becomes material_1, the next material_2.
      const std::string name = "material_" + std::to_string(names->size() + 1);
      (*names)[key] = name;
      t += "\n[materials." + name + "]\n";
      t += "conductivity_W_per_mK = " + ExactNumber(std::get<0>(key)) + "\n";
      t += "density_kg_per_m3 = " + ExactNumber(std::get<1>(key)) + "\n";
      t += "specific_heat_J_per_kgK = " + ExactNumber(std::get<2>(key)) + "\n";
      // Vapour permeability and moisture capacity are written only when nonzero.
      if (std::get<3>(key) != 0) {
        t += "vapour_permeability_kg_per_msPa = " +
             ExactNumber(std::get<3>(key)) + "\n";
      }
      if (std::get<4>(key) != 0) {
        t += "moisture_capacity_kg_per_m3_per_kJ_per_kg = " +
             ExactNumber(std::get<4>(key)) + "\n";
      }
    }
  }
}

std::string Pair(const OneBased<float, kSides>& p) {
  return "[" + ExactNumber(p[1]) + ", " + ExactNumber(p[2]) + "]";
}

std::string LayerLine(const WallConstruction& c, int k,
                      const std::map<MaterialKey, std::string>& materials) {
  const Layer& layer = c.layers[k];
  std::string line = "  { ";
  if (layer.layerType != kOrdinaryLayer) {
    line += "type = " + Words(kLayerTypeWords, layer.layerType) + ", ";
  }
  // at() throws when WriteMaterials produced no material for this key. The two must walk the same
  // filled constructions.
  line += "material = " + Quote(materials.at(KeyOf(layer)));
  line += ", thickness_m = " + ExactNumber(layer.thickness);
  line += ", divisions = " + std::to_string(layer.divisions);
  if (layer.layerType == kFixedConductanceCavity) {
    line += ", conductance_W_per_m2K = " + ExactNumber(layer.conductivity);
  }
  if (layer.faceEmissivityRead[1] != 0 || layer.faceEmissivityRead[2] != 0) {
    line += ", face_emissivity = " + Pair(layer.faceEmissivityRead);
  }
  if (layer.cavityFaceConductanceRead[1] != 0 ||
      layer.cavityFaceConductanceRead[2] != 0) {
    line += ", face_conductance_W_per_m2K = " +
            Pair(layer.cavityFaceConductanceRead);
  }
  if (layer.cavityAirVelocity != 0) {
    line += ", air_velocity_m_per_s = " + ExactNumber(layer.cavityAirVelocity);
  }
  if (layer.cavityClosedFlag != 0) line += ", closed = true";
  const bool glazing = c.kind == kGlazingKind;
  // A single-layer glazing takes its absorptance and transmittance from the construction's two
  // side values, not from the layer's glazing data.
  const float a = glazing && c.layerCount == 1 ? c.solarAbsorptanceRead[1]
                                               : layer.glazingDataA;
  const float b = glazing && c.layerCount == 1 ? c.solarAbsorptanceRead[2]
                                               : layer.glazingDataB;
  // Zero values are left out of the line, as are glazing values on opaque constructions.
  if (glazing && a != 0) line += ", solar_absorptance = " + ExactNumber(a);
  if (glazing && b != 0) line += ", solar_transmittance = " + ExactNumber(b);
  // Each layer becomes one inline table ending in a comma, inside the layers array.
  return line + " },\n";
}

void WriteConstructions(const BuildingModel& model,
                        const std::map<MaterialKey, std::string>& materials,
                        std::map<int, std::string>* names, std::string& t) {
  for (int i = 1; i <= model.constructions.count(); ++i) {
    const WallConstruction& c = model.constructions[i];
    if (!Filled(c)) continue;
    // Names keep the wall file's index, so skipped unfilled constructions leave gaps:
    // construction_1 and construction_3 with no construction_2. WriteElement refuses any reference
    // to such a gap.
    const std::string name = "construction_" + std::to_string(i);
    (*names)[i] = name;
    const bool glazing = c.kind == kGlazingKind;
    t += "\n[constructions." + name + "]\n";
    if (glazing) t += "kind = \"glazing\"\n";
    for (int side = 1; side <= kSides; ++side) {
      t += "side_" + std::to_string(side) + " = { ";
      // Glazing sides omit solar absorptance, since LayerLine carries it on the panes.
      if (!glazing) {
        t += "solar_absorptance = " + ExactNumber(c.solarAbsorptanceRead[side]) +
             ", ";
      }
      t += "emissivity = " + ExactNumber(c.emissivity[side]);
      if (c.surfaceMoistureCoefficientRead[side] != 0) {
        t += ", finish_permeance_kg_per_m2sPa = " +
             ExactNumber(c.surfaceMoistureCoefficientRead[side]);
      }
      t += " }\n";
    }
    t += "layers = [\n";
    for (int k = 1; k <= c.layerCount; ++k) t += LayerLine(c, k, materials);
    t += "]\n";
  }
}

void WriteOverhangs(const BuildingModel& model, std::string& t) {
  for (int d = 1; d <= model.shadingDeviceCount; ++d) {
    const ShadingDevice& s = model.shadingDevices[d];
    t += "\n[overhangs.overhang_" + std::to_string(d) + "]\n";
    // The device's x1, y1 and x2, y2 give the plan ends; z1 is written as the height and z2 as the
    // depth.
    t += "start_m = [" + ExactNumber(s.x1) + ", " + ExactNumber(s.y1) + "]\n";
    t += "end_m = [" + ExactNumber(s.x2) + ", " + ExactNumber(s.y2) + "]\n";
    t += "height_m = " + ExactNumber(s.z1) + "\n";
    t += "depth_m = " + ExactNumber(s.z2) + "\n";
  }
}

void WriteSchedule(const BuildingModel& model, const FileNames& names, int r,
                   std::string& t) {
  // Turns 24 hourly records into seven columns of 24 values each, so HourlyValues can write each
  // column as one number when it does not vary.
  const auto& hours = model.schedules[r];
  OneBased<float, kHoursPerDay> on{}, heat{}, cool{}, gain{}, heatRh{},
      coolRh{}, moisture{};
  for (int h = 1; h <= kHoursPerDay; ++h) {
    const RoomSchedule& s = hours[h];
    // The operation code is made a float so that it can share HourlyValues.
    on[h] = static_cast<float>(s.operationCode);
    heat[h] = s.heatingSetpointCelsius;
    cool[h] = s.coolingSetpointCelsius;
    gain[h] = s.internalHeatGain;
    heatRh[h] = s.heatingHumiditySetpointPercent;
    coolRh[h] = s.coolingHumiditySetpointPercent;
    moisture[h] = s.moistureGenerationPerHour;
  }
  t += "\n[rooms." + names.Room(r) + ".schedule]\n";
  const std::string conditioned = HourlyValues(on);
  // A uniform code of 1 is written as true and a uniform 0 as false. Any other uniform code, such
  // as 2, stays a number; varying codes stay a list.
  t += "conditioned = " +
       (conditioned == "1" ? std::string("true")
                           : conditioned == "0" ? std::string("false")
                                                : conditioned) +
       "\n";
  t += "heating_setpoint_C = " + HourlyValues(heat) + "\n";
  t += "cooling_setpoint_C = " + HourlyValues(cool) + "\n";
  t += "internal_gain_W = " + HourlyValues(gain) + "\n";
  t += "heating_humidity_percent = " + HourlyValues(heatRh) + "\n";
  t += "cooling_humidity_percent = " + HourlyValues(coolRh) + "\n";
  t += "moisture_generation_g_per_h = " + HourlyValues(moisture) + "\n";
}

void WriteRooms(const BuildingModel& model, const FileNames& names,
                std::string& t) {
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    t += "\n[rooms." + names.Room(r) + "]\n";
    t += "corners_m = " + Corners(room.boxCorner) + "\n";
    t += "volume_m3 = " + ExactNumber(room.volume) + "\n";
    t += "contents_heat_capacity_kJ_per_m3K = " +
         ExactNumber(room.contentsHeatCapacityKilojoules) + "\n";
    t += "contents_moisture_factor = " +
         ExactNumber(room.contentsMoistureFactor) + "\n";
    // Rooms with no schedule flag get no schedule subsection.
    if (model.scheduleGiven[r]) WriteSchedule(model, names, r, t);
  }
}

bool WriteElement(const BuildingModel& model, const FileNames& names,
                  const ElementId& id,
                  const std::map<int, std::string>& constructions,
                  std::string& t, std::string* err) {
  std::vector<Bound> bounds;
  // The room checks run before any text for the element is appended.
  if (!BoundRooms(model, names, id, &bounds, err)) return false;
  const int c = id.c;
  const BuildingElement& e = model.elements[c][id.n];
  t += "\n[elements." + names.Element(c, id.n) + "]\n";
  t += "type = " + Quote(kElementTypeWords[static_cast<std::size_t>(c)]) + "\n";
  // A nonzero construction must be a filled one: WriteConstructions named only those.
  if (e.construction != 0 && constructions.count(e.construction) == 0) {
    *err = names.Element(c, id.n) + ": construction " +
           std::to_string(e.construction) + " has no layers in the wall file";
    return false;
  }
  t += "construction = " +
       Quote(e.construction == 0 ? kNoConstruction
                                 : constructions.at(e.construction)) +
       "\n";
  t += "rooms = { ";
  for (std::size_t k = 0; k < bounds.size(); ++k) {
    if (k > 0) t += ", ";
    t += names.Room(bounds[k].room) + " = " +
         Words(kFaceWords, bounds[k].face);
  }
  t += " }\n";
  // Oriented exterior elements give plan corners and an azimuth; every other class gives full 3-D
  // corners.
  if (c == kOrientedExteriorElement) {
    t += "plan_corners_m = " + PlanCorners(e.corner) + "\n";
    t += "azimuth_deg = " + ExactNumber(e.azimuthDegrees) + "\n";
  } else {
    t += "corners_m = " + Corners(e.corner) + "\n";
  }
  // Only these four classes get a tilt.
  if (c == kExteriorElement || c == kWindow || c == kOrientedExteriorElement ||
      c == kAdiabaticElement) {
    t += "tilt_deg = " + ExactNumber(e.tiltDegrees) + "\n";
  }
  t += "area_m2 = " + ExactNumber(e.area) + "\n";
  // Windows never get the moisture flag, even when their switch is set.
  if (e.moistureSwitch != 0 && c != kWindow) t += "moisture_inside = true\n";
  if (e.shadingDevice != 0 && (c == kExteriorElement || c == kWindow)) {
    // The name matches the table that WriteOverhangs writes for device d.
    t += "overhang = \"overhang_" + std::to_string(e.shadingDevice) + "\"\n";
  }
  if (c == kExteriorElement || c == kInteriorWall) {
    // An exterior element's openings are window numbers, and an interior wall's are
    // interior-opening numbers; entries of 0 are skipped.
    const int held = c == kExteriorElement ? kWindow : kInteriorOpening;
    std::string list;
    for (int k = 1; k <= e.openings.count(); ++k) {
      if (e.openings[k] == 0) continue;
      if (!list.empty()) list += ", ";
      list += Quote(names.Element(held, e.openings[k]));
    }
    // The key is left out when no nonzero opening remains.
    if (!list.empty()) t += "openings = [" + list + "]\n";
  }
  return true;
}

bool WriteElements(const BuildingModel& model, const FileNames& names,
                   const std::map<int, std::string>& constructions,
                   std::string& t, std::string* err) {
  std::vector<ElementId> order;
  if (!OrderElements(model, &order, err)) return false;
  // The order holds only elements that some room lists. Every numbered element must be among them,
  // and the first one missing, by class and then number, is reported.
  std::map<ElementId, bool> listed;
  for (const ElementId& id : order) listed[id] = true;
  for (int c = 1; c <= kElementClasses; ++c) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      if (listed.count({c, n}) != 0) continue;
      *err = names.Element(c, n) +
             ": no room lists this element; a building file names the rooms "
             "each element bounds";
      return false;
    }
  }
  for (const ElementId& id : order) {
    if (!WriteElement(model, names, id, constructions, t, err)) return false;
  }
  return true;
}

void WriteAirflows(const BuildingModel& model, const FileNames& names,
                   std::string& t) {
  for (int q = 1; q <= model.airflowRecordCount; ++q) {
    const AirflowRecord& a = model.airflows[q];
    t += "\n[airflows.airflow_" + std::to_string(q) + "]\n";
    t += "to = " + Quote(names.Room(a.toRoom)) + "\n";
    // fromRoom 0 means outside air and is written as kOutdoors; toRoom gets no such case.
    t += "from = " +
         Quote(a.fromRoom == 0 ? kOutdoors : names.Room(a.fromRoom)) + "\n";
    t += "flow_m3_per_h = " + HourlyValues(a.hourlyAirflow) + "\n";
  }
}

void WriteCalendar(const BuildingModel& model, std::string& t) {
  t += "\n[calendar]\nmonths = [";
  for (int m = 1; m <= 12; ++m) {
    // Breaks after the sixth month, so the twelve words span two lines.
    if (m > 1) t += m == 7 ? ",\n          " : ", ";
    t += Words(kMonthOperationWords, model.MonthOperationCode[m]);
  }
  t += "]\noperating_weekdays = [";
  bool first = true;
  // Only flagged weekdays are listed, in index order; with none flagged the array is empty.
  for (int w = 1; w <= 7; ++w) {
    if (model.WeekdayFlag[w] == 0) continue;
    if (!first) t += ", ";
    first = false;
    t += Quote(kWeekdayWords[static_cast<std::size_t>(w)]);
  }
  t += "]\n";
}

}  // namespace

std::string NameFromLabel(const std::string& label) {
  std::string name;
  bool gap = false;
  for (char c : label) {
    const auto u = static_cast<unsigned char>(c);
    // The u < 0x80 test keeps only ASCII, whatever the locale's isalnum says of high bytes.
    if (std::isalnum(u) != 0 && u < 0x80) {
      // An underscore is added only between kept characters, so runs at either end vanish: "
      // Living room!" becomes "living_room".
      if (gap && !name.empty()) name += '_';
      name += static_cast<char>(std::tolower(u));
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

std::string ExactNumber(float value) {
  char text[64];
  // The shortest float text reads back exactly through float parsing, but the reader goes through
  // a double. The candidate is therefore tested the same way before it is used.
  auto result = std::to_chars(text, text + sizeof text, value);
  std::string shortest(text, result.ptr);
  if (static_cast<float>(std::strtod(shortest.c_str(), nullptr)) == value) {
    return shortest;
  }
  // Rounding twice (decimal to double to float) can miss by one step;
  // the double of the float itself never does.
  result = std::to_chars(text, text + sizeof text, static_cast<double>(value));
  return std::string(text, result.ptr);
}

bool WriteBuildingFileText(const RunParameters& run, const BuildingModel& model,
                           const BuildingNames& labels,
                           const std::string& weather, const std::string& title,
                           std::string* text, std::string* err) {
  // Replaces any earlier content of *text. On a refusal it keeps the sections written before it.
  std::string& t = *text;
  // One set of names serves the room and element tables and every reference to them, so references
  // match table headers.
  const FileNames names = MakeNames(model, labels);
  t = "# hamsim building file, converted from " + title + ".\n";
  t += "# Names were made from the element file's labels and the column "
       "files' numbers; see docs/building-file.md.\n\n";
  WriteRun(run, t);
  WriteSite(run, weather, t);
  std::map<MaterialKey, std::string> materials;
  std::map<int, std::string> constructions;
  WriteMaterials(model, &materials, t);
  WriteConstructions(model, materials, &constructions, t);
  WriteOverhangs(model, t);
  WriteRooms(model, names, t);
  if (!WriteElements(model, names, constructions, t, err)) return false;
  WriteAirflows(model, names, t);
  WriteCalendar(model, t);
  return true;
}

}  // namespace hamsim
