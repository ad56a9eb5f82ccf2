// Reads the building's constructions from the building file: [materials]
// (the properties of each material) and [constructions] (each one's kind,
// its two sides and its layers, which name their materials).
#include <cstddef>
#include <string>
#include <vector>

#include "input/building_reader.h"
#include "input/building_words.h"

namespace hamsim::building_reader {

// Keeps every material of the required [materials] section by name in rd.materials, together with
// the place of each of its five values, so that layers can later copy both.
bool ReadMaterials(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "materials", true, &all, &entries)) {
    return false;
  }
  // The order of these keys matches fields[] and m.at[] below; the vapour permeability is stored
  // as the material's moistureConductivity.
  static constexpr const char* kKeys[5] = {
      "conductivity_W_per_mK", "density_kg_per_m3", "specific_heat_J_per_kgK",
      "vapour_permeability_kg_per_msPa",
      "moisture_capacity_kg_per_m3_per_kJ_per_kg"};
  for (const auto& [name, t] : entries) {
    if (!OnlyKeys(rd.r, t, {kKeys[0], kKeys[1], kKeys[2], kKeys[3], kKeys[4]})) {
      return false;
    }
    Material m;
    float* fields[5] = {&m.conductivity, &m.density, &m.specificHeat,
                        &m.moistureConductivity, &m.moistureCapacity};
    for (int k = 0; k < 5; ++k) {
      // The first three keys are required, and the two moisture values default to 0.
      if (!Real(rd.r, t, kKeys[k], k < 3, 0, fields[k])) return false;
      const toml::node* node = t.table->get(kKeys[k]);
      // A value that was left out is tied to the missing key's place, so later checks on it still
      // point into this material's table.
      m.at[k] = node != nullptr ? PlaceOf(*node, KeyPath(t.path, kKeys[k]))
                                : MissingPlace(t, kKeys[k]);
    }
    // A name that was already used is overwritten by the later entry.
    rd.materials[name] = m;
  }
  return true;
}

namespace {

// How mould grows on a side's finish: its sensitivity class and decline
// factor (Ojanen et al. 2010), by default those of a sensitive finish that
// loses mould half as fast as pine.
bool ReadMouldFinish(Reader& rd, const TomlTable& s, MouldFinish& finish) {
  // The empty first word keeps the four classes at positions 1 to 4.
  static const std::vector<std::string> kClassWords = {
      "", "very sensitive", "sensitive", "medium resistant", "resistant"};
  const MouldFinish defaults;
  if (!Choice(rd.r, s, "mould_class", false, kClassWords, defaults.sensitivity,
              &finish.sensitivity) ||
      !Real(rd.r, s, "mould_decline", false, defaults.decline,
            &finish.decline)) {
    return false;
  }
  // The places are noted whether the keys were given or not.
  NoteKey(rd.r, s, "mould_class", &finish.sensitivity);
  NoteKey(rd.r, s, "mould_decline", &finish.decline);
  const toml::node* decline = s.table->get("mould_decline");
  // Only a value that was written is range-checked, to above 0 and at most 1; the default is not
  // checked here.
  if (decline != nullptr && !(finish.decline > 0.0f && finish.decline <= 1.0f)) {
    return FailValue(rd.r, *decline, KeyPath(s.path, "mould_decline"),
                     "the decline factor of mould must be above 0 and at "
                     "most 1 (1 pine, 0.5, 0.25, 0.1 finishes that keep "
                     "their mould)");
  }
  return true;
}

// The two surfaces of a construction: side 1 (the room side of an exterior
// element) and side 2.
bool ReadSides(Reader& rd, const TomlTable& t, WallConstruction& c) {
  // A glazing side takes no solar_absorptance key, so its solarAbsorptanceRead is not read here.
  const bool glazing = c.kind == kGlazingKind;
  for (int side = 1; side <= kSides; ++side) {
    TomlTable s;
    // Both side tables are required, side_1 first.
    if (!SubTable(rd.r, t, side == 1 ? "side_1" : "side_2", true, &s)) {
      return false;
    }
    const bool keysOk =
        glazing ? OnlyKeys(rd.r, s, {"emissivity", "finish_permeance_kg_per_m2sPa",
                                     "mould_class", "mould_decline"})
                : OnlyKeys(rd.r, s, {"solar_absorptance", "emissivity",
                                     "finish_permeance_kg_per_m2sPa",
                                     "mould_class", "mould_decline"});
    // Emissivity is required on each side, while the finish permeance defaults to 0; the first
    // read that fails stops the rest.
    if (!keysOk || !ReadMouldFinish(rd, s, c.mouldFinish[side]) ||
        (!glazing && !Real(rd.r, s, "solar_absorptance", true, 0,
                           &c.solarAbsorptanceRead[side])) ||
        !Real(rd.r, s, "emissivity", true, 0, &c.emissivity[side]) ||
        !Real(rd.r, s, "finish_permeance_kg_per_m2sPa", false, 0,
              &c.surfaceMoistureCoefficientRead[side])) {
      return false;
    }
  }
  return true;
}

// A pair of values toward side 1 and side 2.
bool ReadPair(Reader& rd, const TomlTable& t, std::string_view key,
              OneBased<float, kSides>& pair) {
  // Without the key both sides keep their values, and the key's place is noted for each of them.
  const toml::node* node = t.table->get(key);
  if (node == nullptr) {
    NoteKey(rd.r, t, key, &pair[1]);
    NoteKey(rd.r, t, key, &pair[2]);
    return true;
  }
  const std::string path = KeyPath(t.path, key);
  std::vector<double> values;
  // Exactly two numbers: the first is for side 1, the second for side 2.
  if (!Numbers(rd.r, *node, path, 2, &values)) return false;
  for (int side = 1; side <= kSides; ++side) {
    pair[side] = static_cast<float>(values[side - 1]);
    NotePlace(*rd.r.places, &pair[side],
              PlaceOf(*node->as_array()->get(side - 1),
                      IndexPath(path, side - 1)));
  }
  return true;
}

// Fills one layer from its table and from the material it names; the construction c is needed only
// for its kind.
bool ReadLayer(Reader& rd, const TomlTable& t, const WallConstruction& c,
               Layer& layer) {
  if (!OnlyKeys(rd.r, t,
                {"type", "material", "thickness_m", "divisions",
                 "conductance_W_per_m2K", "face_emissivity",
                 "face_conductance_W_per_m2K", "air_velocity_m_per_s",
                 "closed", "solar_absorptance", "solar_transmittance"}) ||
      !Choice(rd.r, t, "type", false, kLayerTypeWords, kOrdinaryLayer,
              &layer.layerType)) {
    return false;
  }
  NoteKey(rd.r, t, "type", &layer.layerType);
  const int type = layer.layerType;
  std::string name;
  // The material must already be in rd.materials, so ReadMaterials runs before the constructions
  // are read.
  if (!Reference(rd, t, "material", rd.materials, "material", &name)) {
    return false;
  }
  const Material& m = rd.materials[name];
  // The material's values are copied into the layer, with density and specific heat going into the
  // two capacity factors.
  layer.conductivity = m.conductivity;
  layer.capacityFactorA = m.density;
  layer.capacityFactorB = m.specificHeat;
  layer.moistureConductivity = m.moistureConductivity;
  layer.moistureCapacityRead = m.moistureCapacity;
  const void* fields[5] = {&layer.conductivity, &layer.capacityFactorA,
                           &layer.capacityFactorB, &layer.moistureConductivity,
                           &layer.moistureCapacityRead};
  // Each copied value points at the material's own key, so a check on a layer reports where the
  // material gave the value.
  for (int k = 0; k < 5; ++k) NotePlace(*rd.r.places, fields[k], m.at[k]);

  // The default number of divisions depends on the layer type read above.
  const int defaultDivisions = kDefaultDivisions[static_cast<std::size_t>(type)];
  // Divisions are read first because the thickness is optional only for a kThinLayer8 layer with 0
  // divisions.
  if (!Integer(rd.r, t, "divisions", false, defaultDivisions,
               &layer.divisions) ||
      !Real(rd.r, t, "thickness_m",
            !(type == kThinLayer8 && layer.divisions == 0), 0,
            &layer.thickness)) {
    return false;
  }
  const toml::node* conductance = t.table->get("conductance_W_per_m2K");
  // A fixed-conductance cavity must give its conductance, which replaces the material's
  // conductivity copied above; any other layer that gives one fails.
  if (type == kFixedConductanceCavity) {
    if (!Real(rd.r, t, "conductance_W_per_m2K", true, 0, &layer.conductivity)) {
      return false;
    }
  } else if (conductance != nullptr) {
    return FailValue(rd.r, *conductance, KeyPath(t.path, "conductance_W_per_m2K"),
                     "only a fixed-conductance cavity takes a conductance; "
                     "other layers conduct as their material");
  }
  bool closed = false;
  if (!ReadPair(rd, t, "face_emissivity", layer.faceEmissivityRead) ||
      !ReadPair(rd, t, "face_conductance_W_per_m2K",
                layer.cavityFaceConductanceRead) ||
      !Real(rd.r, t, "air_velocity_m_per_s", false, 0,
            &layer.cavityAirVelocity) ||
      !Boolean(rd.r, t, "closed", false, &closed)) {
    return false;
  }
  layer.cavityClosedFlag = closed ? 1 : 0;
  // Solar optics on a layer are refused unless the construction is glazing; on glazing they
  // default to 0.
  for (const char* key : {"solar_absorptance", "solar_transmittance"}) {
    const toml::node* node = t.table->get(key);
    if (node != nullptr && c.kind != kGlazingKind) {
      return FailValue(rd.r, *node, KeyPath(t.path, key),
                       "only the layers of a glazing construction take solar "
                       "optics of their own");
    }
  }
  if (!Real(rd.r, t, "solar_absorptance", false, 0, &layer.glazingDataA) ||
      !Real(rd.r, t, "solar_transmittance", false, 0, &layer.glazingDataB)) {
    return false;
  }

  // A cavity's cells: two for the cavities whose conductance is given or
  // follows from the air velocity, one for a closed cavity.
  const int cells = type == kClosedCavity ? 1 : 2;
  // A closed cavity needs exactly 1 division and the other cavity types need exactly 2; a layer
  // that is not a cavity is not checked here.
  if (IsCavityLayer(type) && layer.divisions != cells) {
    const toml::node* node = t.table->get("divisions");
    return Fail(rd.r,
                node != nullptr
                    ? PlaceOf(*node, KeyPath(t.path, "divisions") + " = " +
                                         ValueText(*node))
                    : MissingPlace(t, "divisions"),
                std::string("a ") + kLayerTypeWords[static_cast<std::size_t>(type)] +
                    " has " + std::to_string(cells) +
                    (cells == 1 ? " division" : " divisions"));
  }
  return true;
}

// Fills c.layers one-based from the required, non-empty "layers" list, failing at the first bad
// layer.
bool ReadLayers(Reader& rd, const TomlTable& t, WallConstruction& c) {
  const toml::node* node = t.table->get("layers");
  const std::string path = KeyPath(t.path, "layers");
  if (node == nullptr) return Fail(rd.r, MissingPlace(t, "layers"), kRequired);
  const toml::array* layers = node->as_array();
  if (layers == nullptr || layers->empty()) {
    return FailValue(rd.r, *node, path, "must be a list of layers, at least one");
  }
  c.layerCount = static_cast<int>(layers->size());
  // Sized before any place is noted at a layer's fields.
  c.layers.resize(c.layerCount);
  NotePlace(*rd.r.places, &c.layerCount, PlaceOf(*node, path));
  // The count and the whole list point at the list itself, for checks that concern every layer.
  NotePlace(*rd.r.places, &c.layers, PlaceOf(*node, path));
  for (int k = 1; k <= c.layerCount; ++k) {
    const toml::node& item = *layers->get(static_cast<std::size_t>(k - 1));
    const std::string itemPath = IndexPath(path, static_cast<std::size_t>(k - 1));
    // Each item must be a table; it is read under its indexed path.
    if (!item.is_table()) {
      return FailValue(rd.r, item, itemPath, "must be a table of the layer's keys");
    }
    if (!ReadLayer(rd, {item.as_table(), itemPath}, c, c.layers[k])) {
      return false;
    }
    // A glazing cavity takes its faces' emissivities from the layers on
    // both sides of it.
    const bool edge = k == 1 || k == c.layerCount;
    // A cavity as the first or last layer of a glazing construction fails at its type's place,
    // which ReadLayer noted, so FindPlace has a place to return.
    if (c.kind == kGlazingKind && edge && IsCavityLayer(c.layers[k].layerType)) {
      return Fail(rd.r, *FindPlace(*rd.r.places, &c.layers[k].layerType),
                  std::string("a cavity of a glazing construction lies between "
                              "two layers; this one is the ") +
                      (k == 1 ? "first" : "last"));
    }
  }
  return true;
}

}  // namespace

// Numbers the file's constructions from 1 in the order of their entries, and maps each name to its
// number in rd.constructions.
bool ReadConstructions(Reader& rd, const TomlTable& root) {
  TomlTable all;
  Entries entries;
  if (!NamedSection(rd, root, "constructions", true, &all, &entries)) {
    return false;
  }
  // Sized before any field is filled: the places note the fields' addresses.
  // The ground floors' own constructions follow those of the file.
  rd.model.constructions.resize(static_cast<int>(entries.size()) +
                                CountGroundFloors(root));
  int i = 0;
  for (const auto& [name, t] : entries) {
    // The reserved word for no construction cannot name a construction, since elements use it to
    // mean none.
    if (name == kNoConstruction) {
      return Fail(rd.r, PlaceOf(*t.table, t.path),
                  "\"none\" stands for no construction; give this one "
                  "another name");
    }
    ++i;
    WallConstruction& c = rd.model.constructions[i];
    // Reset so that no field carries a value over into this slot.
    c = WallConstruction{};
    rd.r.places->names.constructions[i] = name;
    int kind = 0;
    // The kind is optional and defaults to choice 0.
    if (!Choice(rd.r, t, "kind", false, kConstructionKindWords, 0, &kind)) {
      return false;
    }
    // A window given by its performance is read with keys of its own, but it is registered by name
    // like any other construction.
    if (kind == kWindowByPerformanceWord) {
      if (!ReadWindowPerformance(rd, t, name, i)) return false;
      rd.constructions[name] = i;
      continue;
    }
    if (!OnlyKeys(rd.r, t, {"kind", "side_1", "side_2", "layers"})) {
      return false;
    }
    // Choice 1 is glazing; every other remaining choice stores kind 1.
    c.kind = kind == 1 ? kGlazingKind : 1;
    c.fixedPartComplete = true;
    if (!ReadSides(rd, t, c) || !ReadLayers(rd, t, c)) return false;
    // A single pane is described by its own optics, which the column file
    // carries in the two absorptance fields of its header.
    if (c.kind == kGlazingKind && c.layerCount == 1) {
      Layer& pane = c.layers[1];
      c.solarAbsorptanceRead[1] = pane.glazingDataA;
      c.solarAbsorptanceRead[2] = pane.glazingDataB;
      NotePlace(*rd.r.places, &c.solarAbsorptanceRead[1],
                *FindPlace(*rd.r.places, &pane.glazingDataA));
      NotePlace(*rd.r.places, &c.solarAbsorptanceRead[2],
                *FindPlace(*rd.r.places, &pane.glazingDataB));
      pane.glazingDataA = pane.glazingDataB = 0;
    }
    // rd.constructions ends up holding exactly the file's constructions, and ReadGroundFloor
    // counts its slots from its size.
    rd.constructions[name] = i;
  }
  return true;
}

}  // namespace hamsim::building_reader
