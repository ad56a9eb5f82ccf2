/*
 * Checks the values that the wall, element, airflow and schedule files put into the BuildingModel,
 * after those files have been read. The four public Check*Values functions walk the model and
 * collect faults and warnings in ValueFindings. Each finding carries the file, line and columns of
 * the field and a pointer to the value. The helpers report through Add and AddFinding. When places
 * are given, AddFinding builds the message from the value's pointer and drops duplicates,
 * otherwise it builds it from the fixed columns. Some whole-item checks, such as the U-value and
 * the absorptance sum, are skipped when a fault was added to that item just before them.
 */
#include "input/value_checks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "common/fixed_field.h"
#include "common/units.h"
#include "input/element_file.h"
#include "input/field_places.h"
#include "input/wall_file.h"

namespace hamsim {

namespace {

// "%g" of a value, for messages.
std::string Shown(double value) {
  // %g gives short text, such as "0.5" or "1e-05".
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

using Place = ValuePlace;

enum Finding { kFault, kWarning };

void Add(ValueFindings* f, Finding kind, const Place& at,
         const std::string& problem) {
  AddFinding(f, kind == kFault, at, problem);
}

// A value that must lie in [low, high].
void InRange(ValueFindings* f, const Place& at, float value, float low,
             float high, const char* unit = "") {
  // A NaN fails both comparisons and is reported as a fault.
  if (value >= low && value <= high) return;
  Add(f, kFault, at,
      Shown(value) + unit + " lies outside " + Shown(low) + " to " +
          Shown(high));
}

void NotNegative(ValueFindings* f, const Place& at, float value,
                 const char* unit = "") {
  // A NaN is not >= 0, so it is reported as well.
  if (value >= 0) return;
  Add(f, kFault, at, Shown(value) + unit + " is below 0; it must be 0 or more");
}

// ---- wall file ----

constexpr int kLayerFieldWidth = 10;
// Layer k owns ten columns. For example, layer 3 owns columns 21-30.
int LayerFirst(int k) { return kLayerFieldWidth * (k - 1) + 1; }
int LayerLast(int k) { return kLayerFieldWidth * k; }

// Lines of a record after its header line.
enum WallLine : int {
  kTypeLine = 1,
  kDivisionsLine = 2,
  kThicknessLine = 3,
  kConductivityLine = 4,
  kDensityLine = 5,
  kSpecificHeatLine = 6,
  kMoistureConductivityLine = 7,
  kMoistureCapacityLine = 8,
  kCavityBlockLine = 10,  // the first line of the cavity block
};

bool HasCavityBlock(const WallConstruction& c) {
  // Bounded by both the declared count and the stored layers, so a count larger than the storage
  // never indexes past it.
  for (int k = 1; k <= std::min(c.layerCount, c.layers.count()); ++k) {
    const Layer& layer = c.layers[k];
    if (layer.divisions != 0 && IsCavityLayer(layer.layerType)) return true;
  }
  return false;
}

// The pane's optics come from its thickness when no absorptance is given.
bool PaneOpticsFromThickness(const WallConstruction& c, const Layer& layer) {
  // Such a pane has its optics worked out from its thickness, so it needs a valid thickness even
  // without cells.
  return c.kind == kGlazingKind && layer.layerType == kGlassPane &&
         layer.glazingDataA == 0;
}

void CheckHeader(const std::string& file, int i, const WallConstruction& c,
                 ValueFindings* f) {
  const int line = c.fileLine;
  for (int side = 1; side <= kSides; ++side) {
    // Side 1 reads absorptance from columns 6-10 and emissivity from 11-15. Side 2 reads them from
    // 16-20 and 21-25.
    const int first = side == 1 ? 6 : 16;
    InRange(f,
            {file, line, first, first + 4,
             FieldName{"solar absorptance of side", side, "of construction", i},
             &c.solarAbsorptanceRead[side]},
            c.solarAbsorptanceRead[side], 0, 1);
    InRange(f,
            {file, line, first + 5, first + 9,
             FieldName{"emissivity of side", side, "of construction", i},
             &c.emissivity[side]},
            c.emissivity[side], 0, 1);
    NotNegative(f,
                {file, line, side == 1 ? 26 : 36, side == 1 ? 35 : 45,
                 FieldName{"surface moisture coefficient of side", side,
                           "of construction", i},
                 &c.surfaceMoistureCoefficientRead[side]},
                c.surfaceMoistureCoefficientRead[side]);
  }
  // A wall file's record holds the twelve layers of its columns, a building
  // file's construction as many as it lists.
  if (c.layerCount < 0 ||
      c.layerCount > std::max(c.layers.count(), kColumnLayers)) {
    Add(f, kFault,
        {file, line, 46, 48, FieldName{"layer count of construction", i},
         &c.layerCount},
        std::to_string(c.layerCount) + " layers; a construction has 0 to " +
            std::to_string(kColumnLayers));
  }
}

void CheckLayer(const std::string& file, int i, int k,
                const WallConstruction& c, ValueFindings* f) {
  const Layer& layer = c.layers[k];
  const int type = layer.layerType;
  // Places a value of layer k on record line fileLine+offset, in that layer's ten columns.
  auto at = [&](int offset, const char* what, const void* value) {
    return Place{file, c.fileLine + offset, LayerFirst(k), LayerLast(k),
                 FieldName{what, k, "of construction", i}, value};
  };
  if (type < kNoLayer || type > kThinLayer8) {
    Add(f, kFault, at(kTypeLine, "type of layer", &layer.layerType),
        "type " + std::to_string(type) + " is not a layer type (1 to 8)");
    // With an unknown type, none of the later rules apply, so the layer's other checks are
    // skipped.
    return;
  }
  // Solid, air and glass layers need at least one cell. Other types may have none.
  const bool needsCells =
      type == kOrdinaryLayer || type == kAirLayer || type == kGlassPane;
  if (layer.divisions < 0 || (needsCells && layer.divisions == 0)) {
    Add(f, kFault, at(kDivisionsLine, "divisions of layer", &layer.divisions),
        std::to_string(layer.divisions) + " divisions; a layer of type " +
            std::to_string(type) + " needs " +
            (needsCells ? "1 or more" : "0 or more"));
  }
  const bool cells = layer.divisions > 0;
  if (cells || PaneOpticsFromThickness(c, layer)) {
    const Place thickness = at(kThicknessLine, "thickness of layer", &layer.thickness);
    // Written as a negation so that NaN also fails.
    if (!(layer.thickness > 0 && layer.thickness <= kMaxLayerThickness)) {
      Add(f, kFault, thickness,
          Shown(layer.thickness) +
              " m; a layer's thickness must be above 0 and at most " +
              Shown(kMaxLayerThickness) + " m");
    } else if (cells && layer.thickness < kThinLayerWarning) {
      // The else chain gives a layer at most one thickness finding, either a fault or one warning.
      Add(f, kWarning, thickness,
          Shown(layer.thickness) +
              " m is thinner than 1 mm for a layer with cells; check that "
              "the value sits in its columns and is in metres");
    } else if (cells && !IsCavityLayer(type) &&
               layer.thickness > kThickLayerWarning &&
               !(layer.conductivity < kInsulationConductivity)) {
      Add(f, kWarning, thickness,
          Shown(layer.thickness) + " m is thicker than " +
              Shown(kThickLayerWarning) +
              " m for a layer that does not insulate (conductivity " +
              Shown(layer.conductivity) + " W/(m K), not below " +
              Shown(kInsulationConductivity) +
              "); check that the value sits in its columns and is in "
              "metres");
    }
  }
  const Place conductivity = at(kConductivityLine, "conductivity of layer",
                                  &layer.conductivity);
  // Solid and glass layers, and any non-cavity layer with cells, must conduct. Other layers only
  // need a conductivity that is not negative.
  const bool conducts = type == kOrdinaryLayer || type == kGlassPane ||
                        (cells && !IsCavityLayer(type));
  if (conducts && !(layer.conductivity > 0)) {
    Add(f, kFault, conductivity,
        Shown(layer.conductivity) +
            " W/(m K); a solid, glass or air layer conducts: its "
            "conductivity must be above 0");
  } else if (!conducts) {
    NotNegative(f, conductivity, layer.conductivity);
  }
  NotNegative(f, at(kDensityLine, "capacity factor A of layer",
                    &layer.capacityFactorA),
              layer.capacityFactorA, " kg/m3");
  NotNegative(f, at(kSpecificHeatLine, "capacity factor B of layer",
                    &layer.capacityFactorB),
              layer.capacityFactorB, " J/(kg K)");
  NotNegative(f,
              at(kMoistureConductivityLine, "moisture conductivity of layer",
                 &layer.moistureConductivity),
              layer.moistureConductivity);
  NotNegative(f, at(kMoistureCapacityLine, "moisture capacity of layer",
                    &layer.moistureCapacityRead),
              layer.moistureCapacityRead);
}

// A glazing cavity takes the emissivity of the pane on each side of it. A
// pane face of emissivity 0 toward a gap (its column of lines 3 and 4 left
// blank, say) lets no long-wave radiation cross the gap, which no real
// glass does: warn, naming the pane's field. `line` is the line of the
// emissivities toward side 1.
void WarnOfDarkPaneFaces(const std::string& file, int i, int line,
                         const WallConstruction& c, ValueFindings* f) {
  // k runs from 2 to n-1, so a cavity always has a pane before it and a layer after it. A cavity
  // in the first or last place is not checked.
  const int n = std::min(c.layerCount, c.layers.count());
  for (int k = 2; k < n; ++k) {
    if (!IsCavityLayer(c.layers[k].layerType)) continue;
    // The pane before the gap faces it with side 2, the pane after with side 1.
    for (const auto& [pane, side] : {std::pair{k - 1, 2}, std::pair{k + 1, 1}}) {
      if (c.layers[pane].faceEmissivityRead[side] != 0) continue;
      const char* sideWords =
          side == 1 ? "side 1 of construction" : "side 2 of construction";
      // Side 1 emissivities are on `line`, side 2 on the next line.
      Add(f, kWarning,
          {file, line + side - 1, LayerFirst(pane), LayerLast(pane),
           FieldName{"face emissivity of layer", pane, sideWords, i},
           &c.layers[pane].faceEmissivityRead[side]},
          "0: this face of the pane emits nothing toward the gap of layer " +
              std::to_string(k) +
              ", so no long-wave radiation crosses the gap; a cavity takes "
              "the emissivity of each pane from the pane's own column");
    }
  }
}

void CheckCavityBlock(const std::string& file, int i,
                      const WallConstruction& c, ValueFindings* f) {
  const bool glazing = c.kind == kGlazingKind;
  // The block starts ten lines after the header line.
  int line = c.fileLine + kCavityBlockLine;
  const int n = std::min(c.layerCount, c.layers.count());
  if (glazing) {
    for (int k = 1; k <= n; ++k) {
      const Layer& layer = c.layers[k];
      // Air and cavity layers have no glazing optics.
      if (IsAirOrCavityLayer(layer.layerType)) continue;
      const Place a{file, line, LayerFirst(k), LayerLast(k),
                    FieldName{"glazing absorptance of layer", k,
                              "of construction", i},
                    &layer.glazingDataA};
      const Place t{file, line + 1, LayerFirst(k), LayerLast(k),
                    FieldName{"glazing transmittance of layer", k,
                              "of construction", i},
                    &layer.glazingDataB};
      // The sum is checked only when neither value is already out of range. This keeps a single
      // bad value from producing two faults.
      const std::size_t before = f->faults.size();
      InRange(f, a, layer.glazingDataA, 0, 1);
      InRange(f, t, layer.glazingDataB, 0, 1);
      // Skipped for panes whose optics come from their thickness. For example, absorptance 0.3
      // with transmittance 0.8 gives 1.1, which is a fault.
      if (f->faults.size() == before && !PaneOpticsFromThickness(c, layer) &&
          layer.glazingDataA + layer.glazingDataB > 1) {
        Add(f, kFault, t,
            "absorptance " + Shown(layer.glazingDataA) + " and transmittance " +
                Shown(layer.glazingDataB) + " add up to " +
                Shown(layer.glazingDataA + layer.glazingDataB) +
                "; with the reflectance they make at most 1");
      }
    }
    // The two glazing lines push the emissivity lines down by two.
    line += 2;
  }
  for (int k = 1; k <= n; ++k) {
    const Layer& layer = c.layers[k];
    for (int side = 1; side <= kSides; ++side) {
      const char* sideWords =
          side == 1 ? "side 1 of construction" : "side 2 of construction";
      // From `line`, the block holds emissivities of sides 1 and 2, then conductances of sides 1
      // and 2 at line+2 and line+3, then air velocity at line+4.
      InRange(f,
              {file, line + side - 1, LayerFirst(k), LayerLast(k),
               FieldName{"face emissivity of layer", k, sideWords, i},
               &layer.faceEmissivityRead[side]},
              layer.faceEmissivityRead[side], 0, 1);
      NotNegative(f,
                  {file, line + 1 + side, LayerFirst(k), LayerLast(k),
                   FieldName{"face conductance of layer", k, sideWords, i},
                   &layer.cavityFaceConductanceRead[side]},
                  layer.cavityFaceConductanceRead[side], " W/(m2 K)");
    }
    NotNegative(f,
                {file, line + 4, LayerFirst(k), LayerLast(k),
                 FieldName{"cavity air velocity of layer", k,
                           "of construction", i},
                 &layer.cavityAirVelocity},
                layer.cavityAirVelocity, " m/s");
  }
  // Given the emissivity line after the glazing shift, so the warnings name the right lines.
  if (glazing) WarnOfDarkPaneFaces(file, i, line, c, f);
}

// ---- element file ----

constexpr int kGridStart = 14;
constexpr int kGridEnd = 61;
constexpr int kAreaFirst = 72;
constexpr int kAreaLast = 83;

// Builds a field name such as "area of <record>".
std::string RecordField(const char* field, const char* record) {
  return std::string(field) + " of " + record;
}

// The area the corners give and how, or a negative value when they do not
// fix it (an element out of the axis planes, a near-vertical plan).
struct CornerArea {
  // -1 means the corners do not fix the area, and such an element is not compared.
  float area = -1;
  std::string how;
};

CornerArea AreaFromCorners(int classification, const BuildingElement& e) {
  const float dx = std::fabs(e.corner[2].x - e.corner[1].x);
  const float dy = std::fabs(e.corner[2].y - e.corner[1].y);
  CornerArea result;
  // For an oriented element the corners give its plan, and the area is the plan area divided by
  // |cos tilt|. For example, a 4 m by 3 m plan at tilt 60 gives 12 / 0.5 = 24 m2.
  if (classification == kOrientedExteriorElement) {
    const float cosTilt = std::cos(e.tiltDegrees * kRadiansPerDegree);
    // |cos| below 0.02 means a tilt within about 1.15 degrees of vertical, where the plan fixes no
    // area.
    if (std::fabs(cosTilt) < 0.02f) return result;
    result.area = dx * dy / std::fabs(cosTilt);
    result.how = "plan " + Shown(dx) + " m by " + Shown(dy) + " m at tilt " +
                 Shown(e.tiltDegrees);
    return result;
  }
  const float dz = std::fabs(e.corner[2].z - e.corner[1].z);
  // Exactly one zero extent means a rectangle in an axis plane. No zero extent means the element
  // lies off the axis planes (area -1). Two or three zero extents mean a line or a point (area 0).
  const int flat = (dx == 0) + (dy == 0) + (dz == 0);
  if (flat == 0) return result;
  if (flat >= 2) {
    result.area = 0;
    return result;
  }
  // The two extents that are not zero give the area. For example, dx 0, dy 5 and dz 3 give 15 m2.
  const float a = dx == 0 ? dy : dx;
  const float b = dz == 0 ? dy : dz;
  result.area = a * b;
  result.how = Shown(a) + " m by " + Shown(b) + " m";
  return result;
}

void CheckElement(const std::string& file, int c, int n,
                  const BuildingModel& model, ValueFindings* f) {
  const BuildingElement& e = model.elements[c][n];
  const char* record = ElementClassName(c);
  const std::string areaName = RecordField("area", record);
  const Place area{file, e.fileLine, kAreaFirst, kAreaLast,
                   FieldName{areaName.c_str(), n}, &e.area};
  // Written as a negation so that NaN also fails.
  if (!(e.area > 0)) {
    Add(f, kFault, area,
        Shown(e.area) + " m2; an element's area must be above 0");
  }
  // The interior classes have no tilt field, so their tilt is not checked.
  const bool readsTilt = c != kInteriorOpening && c != kInteriorSlab &&
                         c != kInteriorWall;
  if (readsTilt) {
    const std::string tiltName = RecordField("tilt", record);
    InRange(f,
            {file, e.fileLine, 62, 71, FieldName{tiltName.c_str(), n},
             &e.tiltDegrees},
            e.tiltDegrees, 0, 180, " degrees");
  }

  // Construction 0 means none. Any other number must name a construction that the wall file
  // filled.
  if (e.construction != 0 &&
      !ConstructionFilled(model.constructions[e.construction])) {
    const std::string name = RecordField("construction", record);
    Add(f, kFault,
        {file, e.fileLine + 1, 17, 21, FieldName{name.c_str(), n},
         &e.construction},
        "construction " + std::to_string(e.construction) +
            " has no layers in the wall file; give a construction the wall "
            "file fills, or 0 for none");
  }

  const CornerArea corners = AreaFromCorners(c, e);
  // An area of 0 is a degenerate element. An area of -1 skips both checks here.
  if (corners.area == 0) {
    const std::string name = RecordField("corners", record);
    Add(f, kFault,
        {file, e.fileLine, kGridStart, kGridEnd, FieldName{name.c_str(), n},
         &e.corner},
        "the corners give an element of no area; give two opposite corners "
        "of the rectangle");
  } else if (corners.area > 0 && e.area > 0 &&
             std::fabs(e.area - corners.area) >
                 kAreaRelativeTolerance * corners.area +
                     kAreaAbsoluteTolerance) {
    Add(f, kFault, area,
        Shown(e.area) + " m2, while the corners give " + Shown(corners.area) +
            " m2 (" + corners.how + "); the two must agree within 5 % + 0.01 m2");
  }

  if (c != kExteriorElement && c != kInteriorWall) return;
  // Exterior elements carry windows, and interior walls carry interior openings.
  const int openingClass = c == kExteriorElement ? kWindow : kInteriorOpening;
  float openings = 0;
  for (int k = 1; k <= e.openings.count(); ++k) {
    const int o = e.openings[k];
    // Zero entries are empty slots.
    if (o > 0) openings += model.elements[openingClass][o].area;
  }
  if (openings == 0 || !(e.area > 0)) return;
  const std::string name = RecordField("openings", record);
  const Place line3{file, e.fileLine + 2, 18, 61, FieldName{name.c_str(), n},
                    &e.openings};
  // Openings larger than the element are a fault. A high window share is only a warning, and only
  // for exterior elements.
  if (openings > e.area) {
    Add(f, kFault, line3,
        "the openings add up to " + Shown(openings) +
            " m2, more than the element's own " + Shown(e.area) + " m2");
  } else if (c == kExteriorElement &&
             openings > kHighWindowToWallRatio * e.area) {
    Add(f, kWarning, line3,
        "the windows cover " + Shown(openings / e.area * 100) +
            " % of the wall's " + Shown(e.area) +
            " m2, more than 95 %; check the areas");
  }
}

// ---- airflow file ----

int RateLine(const AirflowRecord& record, int hour) {
  // Hours 1-12 are on the record's third line and hours 13-24 on its fifth.
  return record.fileLine + (hour <= 12 ? 2 : 4);
}
// Hours 1 and 13 both start at column 26. Hour 24 starts at column 103.
int RateFirst(int hour) { return 26 + 7 * ((hour - 1) % 12); }

// All the air flowing into room r in hour h, and its largest record.
struct RoomInflow {
  float total = 0;  // m3/h
  int largest = 0;  // 0: none
};

// The rates of `record` in month `m` on days of type `d`.
const OneBased<float, kHoursPerDay>& RatesOn(const AirflowRecord& record,
                                             int m, int d) {
  // Without day profiles, the one daily row applies to every month and day type. A profile number
  // p is 1-based into dayProfiles.
  if (record.dayProfiles.empty()) return record.hourlyAirflow;
  const int p = record.dayProfile[m][d];
  return record.dayProfiles[static_cast<std::size_t>(p - 1)];
}

RoomInflow InflowInto(const BuildingModel& model, int r, int h, int m, int d) {
  RoomInflow in;
  float largest = 0;
  for (int q = 1; q <= model.airflowRecordCount; ++q) {
    const AirflowRecord& record = model.airflows[q];
    const float rate = RatesOn(record, m, d)[h];
    // Zero, negative and NaN rates add nothing.
    if (record.toRoom != r || !(rate > 0)) continue;
    in.total += rate;
    // The strict > keeps the first record among equal largest rates.
    if (in.largest == 0 || rate > largest) {
      in.largest = q;
      largest = rate;
    }
  }
  return in;
}

}  // namespace

void AddFinding(ValueFindings* findings, bool fault, const ValuePlace& at,
                const std::string& problem) {
  std::vector<std::string>& lines =
      fault ? findings->faults : findings->warnings;
  // With places set, the message comes from the value's own place. The same line added twice is
  // kept once.
  if (findings->places != nullptr) {
    std::string line = FieldPlaceMessage(*findings->places, at.value,
                                         FieldNameText(at.field), problem);
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
      lines.push_back(std::move(line));
    }
    return;
  }
  // Without places, the message is built from the fixed file, line and columns, and nothing is
  // removed as a duplicate.
  lines.push_back(
      FieldErrorAt(at.file, at.line, at.first, at.last, at.field, problem));
}

float AreaGivenByCorners(int classification, const BuildingElement& e) {
  // -1 when the corners do not fix the area, 0 when they describe a line or a point.
  return AreaFromCorners(classification, e).area;
}

bool ConstructionFilled(const WallConstruction& c) {
  return c.fixedPartComplete && c.layerCount >= 1;
}

float SimpleUValue(const WallConstruction& c) {
  // Starts from the surface resistances, then adds each layer's resistance. For example, 0.17 +
  // 0.2 m / 1.0 W/(m K) gives 0.37, so U is about 2.7.
  double resistance = kSurfaceResistances;
  for (int k = 1; k <= std::min(c.layerCount, c.layers.count()); ++k) {
    const Layer& layer = c.layers[k];
    if (layer.divisions <= 0 || !(layer.conductivity > 0)) continue;
    // The conductivity of a fixed-conductance cavity is a conductance, so it adds 1/conductivity.
    // Other cavity types, and layers without cells or conductivity, add nothing.
    if (layer.layerType == kFixedConductanceCavity) {
      resistance += 1.0 / layer.conductivity;
    } else if (!IsCavityLayer(layer.layerType) && layer.thickness > 0) {
      resistance += static_cast<double>(layer.thickness) / layer.conductivity;
    }
  }
  return static_cast<float>(1.0 / resistance);
}

void CheckWallValues(const std::string& fileName, const BuildingModel& model,
                     ValueFindings* findings) {
  for (int i = 1; i <= model.constructions.count(); ++i) {
    const WallConstruction& c = model.constructions[i];
    // Records whose fixed part did not complete are not checked at all.
    if (!c.fixedPartComplete) continue;
    const std::size_t faultsBefore = findings->faults.size();
    CheckHeader(fileName, i, c, findings);
    const int n = std::min(c.layerCount, c.layers.count());
    for (int k = 1; k <= n; ++k) {
      if (c.layers[k].layerType != kNoLayer) CheckLayer(fileName, i, k, c, findings);
    }
    if (HasCavityBlock(c)) CheckCavityBlock(fileName, i, c, findings);
    // A construction with a fault of its own is not judged as a whole.
    if (ConstructionFilled(c) && c.kind != kGlazingKind &&
        findings->faults.size() == faultsBefore &&
        SimpleUValue(c) > kHighUValue) {
      // Placed across the conductivity line, from column 1 to the end of the last layer's field.
      Add(findings, kWarning,
          {fileName, c.fileLine + kConductivityLine, 1, LayerLast(n),
           FieldName{"conductivity of the layers of construction", i},
           &c.layers},
          "the layers give a U-value of " + Shown(SimpleUValue(c)) +
              " W/(m2 K) with 0.17 m2 K/W of surface resistances, above " +
              Shown(kHighUValue) + "; "
              "check the thicknesses and conductivities");
    }
  }
}

void CheckElementValues(const std::string& fileName,
                        const BuildingModel& model, ValueFindings* findings) {
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    // A volume that is 0, negative or NaN is a fault. The airflow and schedule checks skip such
    // rooms.
    if (!(room.volume > 0)) {
      Add(findings, kFault,
          {fileName, room.fileLine, 62, 71, FieldName{"volume of room", r},
           &room.volume},
          Shown(room.volume) + " m3; a room's air volume must be above 0");
    }
    NotNegative(findings,
                {fileName, room.fileLine, 72, 83,
                 FieldName{"contents heat capacity of room", r},
                 &room.contentsHeatCapacityKilojoules},
                room.contentsHeatCapacityKilojoules, " kJ/(m3 K)");
    NotNegative(findings,
                {fileName, room.fileLine, 84, 93,
                 FieldName{"contents moisture factor of room", r},
                 &room.contentsMoistureFactor},
                room.contentsMoistureFactor);
  }
  // In file order: the sections follow the header's counts.
  static constexpr int kFileOrder[] = {
      kExteriorElement, kWindow,   kInteriorWall,           kInteriorOpening,
      kInteriorSlab,    kOrientedExteriorElement, kAdiabaticElement};
  for (int c : kFileOrder) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      CheckElement(fileName, c, n, model, findings);
    }
  }
}

void CheckAirflowValues(const std::string& fileName,
                        const BuildingModel& model, ValueFindings* findings) {
  // Set when any record has day profiles. The air-change scan then covers every month and day
  // type.
  bool byDay = false;
  for (int q = 1; q <= model.airflowRecordCount; ++q) {
    const AirflowRecord& record = model.airflows[q];
    byDay = byDay || !record.dayProfiles.empty();
    for (int h = 1; h <= kHoursPerDay; ++h) {
      NotNegative(findings,
                  {fileName, RateLine(record, h), RateFirst(h),
                   RateFirst(h) + 6, FieldName{"hourly airflow, hour", h},
                   &record.hourlyAirflow[h]},
                  record.hourlyAirflow[h], " m3/h");
    }
    // Profile rates are placed at the same columns of the record's hourly lines.
    for (const auto& day : record.dayProfiles) {
      for (int h = 1; h <= kHoursPerDay; ++h) {
        NotNegative(findings,
                    {fileName, RateLine(record, h), RateFirst(h),
                     RateFirst(h) + 6, FieldName{"hourly airflow, hour", h},
                     &day[h]},
                    day[h], " m3/h");
      }
    }
  }
  // One line per room: at the first hour beyond kMaxAirChangeRate (a
  // fault), else at the first above kHighAirChangeRate (a warning); on the
  // largest record of that hour. Flows by day type: on every month's days
  // of every type, the first found.
  const int months = byDay ? 12 : 1, dayTypes = byDay ? kDayTypes : 1;
  for (int r = 1; r <= model.roomCount; ++r) {
    const float volume = model.rooms[r].volume;
    if (!(volume > 0)) continue;
    RoomInflow in;
    int faultHour = 0, warningHour = 0, h = 0, m = 1, d = 1;
    // The scan stops at the first fault. Until then, the first warning hour is remembered.
    for (int month = 1; month <= months && faultHour == 0; ++month) {
      for (int type = 1; type <= dayTypes && faultHour == 0; ++type) {
        for (int hour = 1; hour <= kHoursPerDay; ++hour) {
          const RoomInflow inflow = InflowInto(model, r, hour, month, type);
          const float rate = inflow.total / volume;
          // Written as a negation so that NaN also counts as a fault.
          const bool fault = !(rate <= kMaxAirChangeRate);
          // A fault found later replaces an earlier warning's hour, month and day type. For
          // example, 3000 m3/h into a room of 50 m3 is 60 air changes an hour.
          if (fault || (warningHour == 0 && rate > kHighAirChangeRate)) {
            (fault ? faultHour : warningHour) = hour;
            in = inflow;
            h = hour;
            m = month;
            d = type;
          }
          if (fault) break;
        }
      }
    }
    // Neither a fault nor a warning was found, so the room gets no line.
    if (h == 0) continue;
    // The finding points at the largest record's rate in that hour, so the place names one field
    // of that record.
    const float* rate = &RatesOn(model.airflows[in.largest], m, d)[h];
    Add(findings, faultHour != 0 ? kFault : kWarning,
        {fileName, RateLine(model.airflows[in.largest], h), RateFirst(h),
         RateFirst(h) + 6, FieldName{"hourly airflow, hour", h}, rate},
        Shown(in.total) + " m3/h into room " + std::to_string(r) + " of " +
            Shown(volume) + " m3 is " + Shown(in.total / volume) +
            (faultHour != 0
                 ? " air changes an hour; the air flowing into a room must "
                   "be at most " +
                       Shown(kMaxAirChangeRate) + " air changes an hour"
                 : " air changes an hour, above 50; check the rates and "
                   "the room's volume"));
  }
}

void CheckScheduleValues(const std::string& fileName,
                         const BuildingModel& model, ValueFindings* findings) {
  for (int r = 1; r <= model.roomCount; ++r) {
    const float volume = model.rooms[r].volume;
    if (!model.scheduleGiven[r] || !(volume > 0)) continue;
    const int line = model.scheduleFileLine[r];
    // Every day of a schedule by day type, else its one day.
    const auto& profiles = model.scheduleProfiles[r];
    // days points either to the one daily schedule or to the first profile. Both are indexed by
    // hour.
    const auto* days = profiles.empty() ? &model.schedules[r] : profiles.data();
    const std::size_t dayCount = profiles.empty() ? 1 : profiles.size();
    // Gains on line 4 of the record, moisture generation on line 7.
    const struct {
      int lineOffset;
      const char* field;
      float RoomSchedule::*value;
      float perVolume;
      const char* unit;
      const char* words;
    } quantities[] = {
        {3, "internal heat gain, hour", &RoomSchedule::internalHeatGain,
         kMaxInternalGainPerVolume, "W", "internal gains"},
        {6, "moisture generation, hour",
         &RoomSchedule::moistureGenerationPerHour,
         kMaxMoistureGenerationPerVolume, "g/h", "moisture generation"},
    };
    for (const auto& q : quantities) {
      // One line per room and quantity, at its first hour beyond.
      const RoomSchedule* beyond = nullptr;
      int h = 0;
      // Stops at the first day that has an hour beyond the limit. h keeps that hour after the
      // break.
      for (std::size_t k = 0; k < dayCount && beyond == nullptr; ++k) {
        for (h = 1; h <= kHoursPerDay; ++h) {
          // The limit scales with the volume, either way. For example, 50 m3 allows from -50 to
          // +50 times perVolume. NaN counts as beyond.
          if (!(std::fabs(days[k][h].*q.value) <= q.perVolume * volume)) {
            beyond = &days[k][h];
            break;
          }
        }
      }
      if (beyond == nullptr) continue;
      const float value = beyond->*q.value;
      // The same hourly columns as the reader's: hour h starts at column 16+6(h-1).
      const int first = 16 + 6 * (h - 1);
      const std::string unit = q.unit;
      Add(findings, kFault,
          {fileName, line + q.lineOffset, first, first + 5,
           FieldName{q.field, h}, &(beyond->*q.value)},
          Shown(value) + " " + unit + " in room " + std::to_string(r) +
              " of " + Shown(volume) + " m3 is " + Shown(value / volume) +
              " " + unit + " per m3; a room's " + q.words +
              " must lie within -" + Shown(q.perVolume) + " to " +
              Shown(q.perVolume) + " " + unit + " per m3 of its volume (" +
              Shown(q.perVolume * volume) + " " + unit + " either way here)");
    }
  }
}

}  // namespace hamsim
