/*
 * Reads the wall file record by record into the model's construction table. For each record,
 * ReadWallFile calls ReadFixedPart for the ten fixed lines, runs CheckLayer on all twelve layer
 * columns, and calls ReadCavityBlock only when some counted layer is a cavity with divisions.
 * Every reader advances through NextRecordLine and reports, through RecordRead, whether the record
 * was complete, cut short by the end of the file, or stopped on a field. A bad field ends the read
 * at once with the report in *err. Layer-count and division mismatches go to the console and only
 * turn the final result false.
 */
#include "input/wall_file.h"

#include <algorithm>

#include "input/input_messages.h"

namespace hamsim {

namespace {

constexpr int kLayerFieldWidth = 10;

// kCutShort means the file ended inside or right before the record. kFailed means a field could
// not be read and *err holds the one-line report.
enum class RecordRead { kComplete, kCutShort, kFailed };

// Layer k occupies columns 10k - 9 to 10k, e.g. layer 3 is read from columns 21-30.
int FirstColumn(int k) { return kLayerFieldWidth * k - kLayerFieldWidth + 1; }
int LastColumn(int k) { return kLayerFieldWidth * k; }

// Next line of the file; false at its end, which a wall file may reach early.
bool NextRecordLine(InputFile& file) {
  std::string atEnd;
  return NextLine(file, "a wall record line", &atEnd);
}

// Reads one 10-column field of every layer from the current line.
bool ReadLayerInts(const InputFile& file, int construction, const char* what,
                   int Layer::*field, WallConstruction& c, std::string* err) {
  // Every one of the twelve columns is read, whatever the layer count. This lets CheckLayer see
  // data beyond the count as surplus. The loop stops at the first field that cannot be read.
  for (int k = 1; k <= kColumnLayers; ++k) {
    // The member pointer selects which field of each layer this line fills, so one loop serves
    // every integer layer line.
    if (!ReadInt(file, FirstColumn(k), LastColumn(k),
                 FieldName{what, k, "of construction", construction},
                 &(c.layers[k].*field), err)) {
      return false;
    }
  }
  return true;
}

bool ReadLayerReals(const InputFile& file, int construction, const char* what,
                    int decimals, float Layer::*field, WallConstruction& c,
                    std::string* err) {
  for (int k = 1; k <= kColumnLayers; ++k) {
    if (!ReadReal(file, FirstColumn(k), LastColumn(k), decimals,
                  FieldName{what, k, "of construction", construction},
                  &(c.layers[k].*field), err)) {
      return false;
    }
  }
  return true;
}

bool ReadLayerSideReals(const InputFile& file, int construction,
                        const char* what, int side,
                        OneBased<float, kSides> Layer::*field,
                        WallConstruction& c, std::string* err) {
  for (int k = 1; k <= kColumnLayers; ++k) {
    // Face lines always use 3 implied decimals. side picks both the wording in the field name and
    // the slot in the per-side array.
    if (!ReadReal(file, FirstColumn(k), LastColumn(k), 3,
                  FieldName{what, k, side == 1 ? "side 1 of construction"
                                                : "side 2 of construction",
                            construction},
                  &(c.layers[k].*field)[side], err)) {
      return false;
    }
  }
  return true;
}

// A cavity in a glazing construction takes its face emissivities from the
// layers on either side of it, so it cannot be the first or last layer.
bool CheckGlazingCavityPositions(const InputFile& file, int construction,
                                 const WallConstruction& c, std::string* err) {
  if (c.kind != kGlazingKind) return true;
  // Bounding by the smaller value keeps an oversized layer count inside the layer table.
  const int n = std::min(c.layerCount, c.layers.count());
  for (int k = 1; k <= n; ++k) {
    // Only a cavity at position 1 or n is refused. For example, a two-layer glazing of pane then
    // cavity fails at layer 2 as "the last", and a single cavity layer fails as "the first".
    if (!IsCavityLayer(c.layers[k].layerType) || (k > 1 && k < n)) continue;
    *err = FieldError(
        file, FirstColumn(k), LastColumn(k),
        FieldName{"type of layer", k, "of construction", construction},
        "a cavity (type " + std::to_string(c.layers[k].layerType) + ") in " +
            (k == 1 ? "the first" : "the last") + " of the " +
            std::to_string(c.layerCount) +
            " layers of a glazing construction has no layer beside it on one "
            "side; place glazing cavities between two layers");
    return false;
  }
  return true;
}

// The 10-line fixed part of record i.
RecordRead ReadFixedPart(InputFile& file, int i, WallConstruction& c,
                         std::string* err) {
  if (!NextRecordLine(file)) return RecordRead::kCutShort;
  // Set as soon as the header line exists. ReadWallFile uses a nonzero fileLine to tell whether a
  // cut-short record holds anything.
  c.fileLine = file.lineNumber;
  // The header packs narrow fields: kind in columns 4-5, four 5-column optical values from 6 to
  // 25, two 10-column moisture coefficients from 26 to 45, and the layer count in 46-48.
  if (!ReadInt(file, 4, 5, FieldName{"kind of construction", i}, &c.kind,
               err) ||
      !ReadReal(file, 6, 10, 2,
                FieldName{"solar absorptance of side", 1, "of construction", i},
                &c.solarAbsorptanceRead[1], err) ||
      !ReadReal(file, 11, 15, 2,
                FieldName{"emissivity of side", 1, "of construction", i},
                &c.emissivity[1], err) ||
      !ReadReal(file, 16, 20, 2,
                FieldName{"solar absorptance of side", 2, "of construction", i},
                &c.solarAbsorptanceRead[2], err) ||
      !ReadReal(file, 21, 25, 2,
                FieldName{"emissivity of side", 2, "of construction", i},
                &c.emissivity[2], err) ||
      !ReadReal(file, 26, 35, 3,
                FieldName{"surface moisture coefficient of side", 1,
                          "of construction", i},
                &c.surfaceMoistureCoefficientRead[1], err) ||
      !ReadReal(file, 36, 45, 3,
                FieldName{"surface moisture coefficient of side", 2,
                          "of construction", i},
                &c.surfaceMoistureCoefficientRead[2], err) ||
      !ReadInt(file, 46, 48, FieldName{"layer count of construction", i},
               &c.layerCount, err)) {
    return RecordRead::kFailed;
  }

  if (!NextRecordLine(file)) return RecordRead::kCutShort;
  if (!ReadLayerInts(file, i, "type of layer", &Layer::layerType, c, err) ||
      !CheckGlazingCavityPositions(file, i, c, err)) {
    return RecordRead::kFailed;
  }
  if (!NextRecordLine(file)) return RecordRead::kCutShort;
  if (!ReadLayerInts(file, i, "divisions of layer", &Layer::divisions, c,
                     err)) {
    return RecordRead::kFailed;
  }

  struct RealLine {
    const char* what;
    int decimals;
    float Layer::*field;
  };
  // One entry per line, in the file's order. decimals is the count implied for a field written
  // without a point, so "5" read with 3 decimals gives 0.005.
  static constexpr RealLine kRealLines[] = {
      {"thickness of layer", 3, &Layer::thickness},
      {"conductivity of layer", 3, &Layer::conductivity},
      {"capacity factor A of layer", 1, &Layer::capacityFactorA},
      {"capacity factor B of layer", 1, &Layer::capacityFactorB},
      {"moisture conductivity of layer", 3, &Layer::moistureConductivity},
      {"moisture capacity of layer", 3, &Layer::moistureCapacityRead},
  };
  for (const RealLine& line : kRealLines) {
    if (!NextRecordLine(file)) return RecordRead::kCutShort;
    if (!ReadLayerReals(file, i, line.what, line.decimals, line.field, c,
                        err)) {
      return RecordRead::kFailed;
    }
  }
  // A file ending before the separator still counts as cut short, so fixedPartComplete stays false
  // for that record.
  if (!NextRecordLine(file)) return RecordRead::kCutShort;  // separator
  return RecordRead::kComplete;
}

// Checks of layer k's type against the layer count and of its divisions
// against its cavity type. Returns whether the layer is a cavity with cells,
// which calls for a cavity block.
bool CheckLayer(int i, int k, const WallConstruction& c,
                bool* layerCountReported, bool* inputError,
                std::ostream& console) {
  const Layer& layer = c.layers[k];
  const int type = layer.layerType;
  const int n = layer.divisions;
  // Layers with k above the count are still inspected, because the reader filled all twelve
  // columns.
  const bool counted = k <= c.layerCount;

  const bool insufficient = counted && type == kNoLayer;
  const bool surplus = !counted && type != kNoLayer;
  // Only the first mismatch in a record is reported. For a count of 3 with types {1,0,0,2}, layer
  // 2 reports "insufficient", and layers 3 and 4 stay silent.
  if ((insufficient || surplus) && !*layerCountReported) {
    ReportLayerCountError(console, i, insufficient);
    *layerCountReported = true;
    *inputError = true;
  }
  // Fixed-conductance and ventilated cavities need 2 divisions and a closed cavity needs 1. Every
  // offending layer is reported, not only the first.
  const bool twoCellCavity =
      type == kFixedConductanceCavity || type == kVentilatedCavity;
  if ((twoCellCavity && n != 2) || (type == kClosedCavity && n != 1)) {
    ReportCavityDivisionError(console, i, k, type, n);
    *inputError = true;
  }
  // A cavity beyond the count or with no divisions does not call for a block, so the next record
  // is expected right after the fixed part.
  return counted && n != 0 && IsCavityLayer(type);
}

// The cavity block after the fixed part; it may be cut short by the end of
// the file.
RecordRead ReadCavityBlock(InputFile& file, int i, WallConstruction& c,
                           std::string* err) {
  // A glazing block begins with two extra lines, absorptance and transmittance, making 9 lines
  // against 7 for an opaque block.
  const bool glazing = c.kind == kGlazingKind;
  if (glazing) {
    if (!NextRecordLine(file)) return RecordRead::kCutShort;
    if (!ReadLayerReals(file, i, "glazing absorptance of layer", 3,
                        &Layer::glazingDataA, c, err)) {
      return RecordRead::kFailed;
    }
    if (!NextRecordLine(file)) return RecordRead::kCutShort;
    if (!ReadLayerReals(file, i, "glazing transmittance of layer", 3,
                        &Layer::glazingDataB, c, err)) {
      return RecordRead::kFailed;
    }
  }
  for (int side = 1; side <= kSides; ++side) {
    if (!NextRecordLine(file)) return RecordRead::kCutShort;
    if (!ReadLayerSideReals(file, i, "face emissivity of layer", side,
                            &Layer::faceEmissivityRead, c, err)) {
      return RecordRead::kFailed;
    }
  }
  for (int side = 1; side <= kSides; ++side) {
    if (!NextRecordLine(file)) return RecordRead::kCutShort;
    if (!ReadLayerSideReals(file, i, "face conductance of layer", side,
                            &Layer::cavityFaceConductanceRead, c, err)) {
      return RecordRead::kFailed;
    }
  }
  if (!NextRecordLine(file)) return RecordRead::kCutShort;
  if (!ReadLayerReals(file, i, "cavity air velocity of layer", 3,
                      &Layer::cavityAirVelocity, c, err)) {
    return RecordRead::kFailed;
  }
  if (!NextRecordLine(file)) return RecordRead::kCutShort;
  if (!ReadLayerInts(file, i, "cavity closed flag of layer",
                     &Layer::cavityClosedFlag, c, err)) {
    return RecordRead::kFailed;
  }
  // A block cut short by the end of the file is not a failure. The next ReadFixedPart then finds
  // nothing and ends the table.
  if (!NextRecordLine(file)) return RecordRead::kCutShort;  // separator
  return RecordRead::kComplete;
}

}  // namespace

bool ReadWallFile(InputFile& file, BuildingModel& model, std::ostream& console,
                  std::string* err) {
  bool inputError = false;

  // Starting from an empty table makes its count equal the number of records that have at least a
  // header line.
  model.constructions.resize(0);
  // The loop ends only at the end of the file or on a field failure.
  for (int i = 1;; ++i) {
    WallConstruction read;
    const RecordRead record = ReadFixedPart(file, i, read, err);
    if (record == RecordRead::kFailed) return false;
    // A record cut short keeps what was read; the file ends with it.
    if (read.fileLine != 0) model.constructions[i] = read;
    // A record cut short skips the layer checks and any cavity block.
    if (record == RecordRead::kCutShort) break;
    WallConstruction& c = model.constructions[i];

    // Set only here, so fixedPartComplete marks the records whose ten fixed lines were all
    // present.
    c.fixedPartComplete = true;
    bool hasCavity = false;
    bool layerCountReported = false;
    for (int k = 1; k <= kColumnLayers; ++k) {
      if (CheckLayer(i, k, c, &layerCountReported, &inputError, console)) {
        hasCavity = true;
      }
    }
    // A cut-short block returns kCutShort, not kFailed, so the loop goes on and ends at the next
    // header.
    if (hasCavity &&
        ReadCavityBlock(file, i, c, err) == RecordRead::kFailed) {
      return false;
    }
  }
  // Console reports never stop the loop, so every record is read and checked before the result
  // turns false.
  return !inputError;
}

}  // namespace hamsim
