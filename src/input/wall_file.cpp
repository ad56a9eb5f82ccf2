#include "input/wall_file.h"

#include <algorithm>

#include "physics/cavity_convection.h"
#include "physics/psychrometrics.h"
#include "input/input_messages.h"
#include "radiation/glazing_optics.h"

namespace hamsim {

namespace {

constexpr int kLayerFieldWidth = 10;

// Half of 4 sigma, W/(m2 K4): the linearised radiative coefficient
// 4 sigma T^3 of a cavity, held halved like every exchange coefficient.
constexpr double kCavityRadiationConstant = 1.134e-7;

enum class RecordRead { kComplete, kCutShort, kFailed };

int FirstColumn(int k) { return kLayerFieldWidth * k - kLayerFieldWidth + 1; }
int LastColumn(int k) { return kLayerFieldWidth * k; }

bool IsCavity(int type) {
  return type == kFixedConductanceCavity || type == kVentilatedCavity ||
         type == kClosedCavity;
}

bool IsAirOrCavity(int type) { return type == kAirLayer || IsCavity(type); }

// Next line of the file; false at its end, which a wall file may reach early.
bool NextRecordLine(InputFile& file) {
  std::string atEnd;
  return NextLine(file, "a wall record line", &atEnd);
}

// Reads one 10-column field of every layer from the current line.
bool ReadLayerInts(const InputFile& file, int construction, const char* what,
                   int Layer::*field, WallConstruction& c, std::string* err) {
  for (int k = 1; k <= kMaxLayers; ++k) {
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
  for (int k = 1; k <= kMaxLayers; ++k) {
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
  for (int k = 1; k <= kMaxLayers; ++k) {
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
  const int n = std::min(c.layerCount, kMaxLayers);
  for (int k = 1; k <= n; ++k) {
    if (!IsCavity(c.layers[k].layerType) || (k > 1 && k < n)) continue;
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
  if (!ReadInt(file, 4, 5, FieldName{"kind of construction", i}, &c.kind,
               err) ||
      !ReadReal(file, 6, 10, 2,
                FieldName{"solar absorptance of side", 1, "of construction", i},
                &c.solarAbsorptance[1], err) ||
      !ReadReal(file, 11, 15, 2,
                FieldName{"emissivity of side", 1, "of construction", i},
                &c.emissivity[1], err) ||
      !ReadReal(file, 16, 20, 2,
                FieldName{"solar absorptance of side", 2, "of construction", i},
                &c.solarAbsorptance[2], err) ||
      !ReadReal(file, 21, 25, 2,
                FieldName{"emissivity of side", 2, "of construction", i},
                &c.emissivity[2], err) ||
      !ReadReal(file, 26, 35, 3,
                FieldName{"surface moisture coefficient of side", 1,
                          "of construction", i},
                &c.surfaceMoistureCoefficient[1], err) ||
      !ReadReal(file, 36, 45, 3,
                FieldName{"surface moisture coefficient of side", 2,
                          "of construction", i},
                &c.surfaceMoistureCoefficient[2], err) ||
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
  static constexpr RealLine kRealLines[] = {
      {"thickness of layer", 3, &Layer::thickness},
      {"conductivity of layer", 3, &Layer::conductivity},
      {"capacity factor A of layer", 1, &Layer::capacityFactorA},
      {"capacity factor B of layer", 1, &Layer::capacityFactorB},
      {"moisture conductivity of layer", 3, &Layer::moistureConductivity},
      {"moisture capacity of layer", 3, &Layer::moistureCapacity},
  };
  for (const RealLine& line : kRealLines) {
    if (!NextRecordLine(file)) return RecordRead::kCutShort;
    if (!ReadLayerReals(file, i, line.what, line.decimals, line.field, c,
                        err)) {
      return RecordRead::kFailed;
    }
  }
  if (!NextRecordLine(file)) return RecordRead::kCutShort;  // separator
  return RecordRead::kComplete;
}

// Cell coefficients of layer k and the checks of its type against the layer
// count and its divisions. Returns whether the layer is a cavity.
bool DeriveLayer(int i, int k, float kappa, float timeStep,
                 WallConstruction& c, bool* layerCountReported,
                 bool* inputError, std::ostream& console) {
  Layer& layer = c.layers[k];
  const int type = layer.layerType;
  const int n = layer.divisions;
  const bool counted = k <= c.layerCount;
  bool cavity = false;

  if (counted && n != 0) {
    if (IsAirOrCavity(type)) {
      layer.moistureCapacity = AirMoistureCapacityAtDefaultState();
    }
    const double dx = static_cast<double>(layer.thickness) / n;
    const double dt = timeStep;
    const double capacity = static_cast<double>(layer.capacityFactorA) *
                            static_cast<double>(layer.capacityFactorB);
    const double moistureCapacity = layer.moistureCapacity;
    const double moistureConductivity = layer.moistureConductivity;
    if (IsCavity(type)) {
      double heat = capacity * dx / dt;
      double moisture = 1000.0 * dx * moistureCapacity / dt;
      if (type == kClosedCavity) {
        heat /= 2;
        moisture /= 2;
      }
      layer.cellHeatCapacity = static_cast<float>(heat);
      layer.cellConductance = static_cast<float>(kStillAirConductivity / dx);
      layer.cellMoistureCapacity = static_cast<float>(moisture);
      layer.cellMoistureConductance =
          static_cast<float>(1000.0 * kappa * moistureConductivity / dx);
      cavity = true;
    } else {
      layer.cellHeatCapacity = static_cast<float>(capacity * dx / (2 * dt));
      layer.cellConductance = static_cast<float>(
          static_cast<double>(layer.conductivity) / (2 * dx));
      layer.cellMoistureCapacity =
          static_cast<float>(1000.0 * dx * moistureCapacity / (2 * dt));
      layer.cellMoistureConductance = static_cast<float>(
          1000.0 * kappa * moistureConductivity / (2 * dx));
    }
  } else if (counted && type == kThinLayer8) {
    // No cells: the layer is a pure resistance to moisture.
    layer.cellMoistureConductance = static_cast<float>(
        500.0 * kappa * static_cast<double>(layer.moistureConductivity));
  }

  const bool insufficient = counted && type == kNoLayer;
  const bool surplus = !counted && type != kNoLayer;
  if ((insufficient || surplus) && !*layerCountReported) {
    ReportLayerCountError(console, i, insufficient);
    *layerCountReported = true;
    *inputError = true;
  }
  const bool twoCellCavity =
      type == kFixedConductanceCavity || type == kVentilatedCavity;
  if ((twoCellCavity && n != 2) || (type == kClosedCavity && n != 1)) {
    ReportCavityDivisionError(console, i, k, type, n);
    *inputError = true;
  }
  return cavity;
}

// The cavity block after the fixed part; it may be cut short by the end of
// the file.
RecordRead ReadCavityBlock(InputFile& file, int i, WallConstruction& c,
                           std::string* err) {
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
                            &Layer::faceEmissivity, c, err)) {
      return RecordRead::kFailed;
    }
  }
  for (int side = 1; side <= kSides; ++side) {
    if (!NextRecordLine(file)) return RecordRead::kCutShort;
    if (!ReadLayerSideReals(file, i, "face conductance of layer", side,
                            &Layer::cavityFaceConductance, c, err)) {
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
  if (!NextRecordLine(file)) return RecordRead::kCutShort;  // separator
  return RecordRead::kComplete;
}

// Radiative, convective and moisture conductances of the cavities of one
// construction at the reference temperature.
void CompleteCavities(WallConstruction& c) {
  const int n = std::min(c.layerCount, kMaxLayers);
  const float tr = kReferenceTemperature;
  for (int k = 1; k <= n; ++k) {
    Layer& layer = c.layers[k];
    if (!IsCavity(layer.layerType)) continue;
    if (c.kind == kGlazingKind && k > 1 && k < n) {
      layer.faceEmissivity[1] = c.layers[k - 1].faceEmissivity[2];
      layer.faceEmissivity[2] = c.layers[k + 1].faceEmissivity[1];
    }

    const float e1 = layer.faceEmissivity[1];
    const float e2 = layer.faceEmissivity[2];
    const float product = e1 * e2;
    const double exchange = static_cast<double>(e1) + e2 - product;
    // Two faces that do not emit exchange nothing.
    const double radiative =
        exchange == 0 ? 0.0
                      : product / exchange * kCavityRadiationConstant *
                            (static_cast<double>(tr) * tr * tr);
    layer.cavityRadiativeCoefficient = static_cast<float>(radiative);

    float convective = 0;
    if (layer.layerType == kFixedConductanceCavity) {
      convective = layer.conductivity;
    } else if (layer.layerType == kVentilatedCavity) {
      convective = VentilatedCavityConvection(layer.cavityAirVelocity,
                                              layer.thickness, tr);
    } else {
      convective = ClosedCavityConvection(layer.thickness, tr, tr + 1.0f);
    }
    layer.cellConductance = std::max(convective, layer.cellConductance);
    layer.cellMoistureConductance =
        MoistureTransferCoefficient(layer.cellConductance);
    layer.cellConductance /= 2;
    layer.cellMoistureConductance /= 2;
  }
}

}  // namespace

bool ReadWallFile(InputFile& file, const RunParameters& run,
                  BuildingModel& model, std::ostream& console,
                  std::string* err) {
  const float kappa = VapourPressureSlope(kReferenceTemperature,
                                          kReferenceHumidity);
  GlazingOptics optics;
  bool inputError = false;

  for (int i = 1; i <= kMaxConstructions; ++i) {
    WallConstruction& c = model.constructions[i];
    c = WallConstruction{};
    const RecordRead record = ReadFixedPart(file, i, c, err);
    if (record == RecordRead::kFailed) return false;

    if (record == RecordRead::kComplete) {
      for (int s = 1; s <= kSides; ++s) {
        c.surfaceMoistureCoefficient[s] =
            c.surfaceMoistureCoefficient[s] * 1000.0f * kappa;
      }
      bool hasCavity = false;
      bool layerCountReported = false;
      for (int k = 1; k <= kMaxLayers; ++k) {
        if (DeriveLayer(i, k, kappa, run.TimeStep, c, &layerCountReported,
                        &inputError, console)) {
          hasCavity = true;
        }
      }
      if (hasCavity) {
        if (ReadCavityBlock(file, i, c, err) == RecordRead::kFailed) {
          return false;
        }
        for (int k = 1; k <= kMaxLayers; ++k) {
          Layer& layer = c.layers[k];
          for (int s = 1; s <= kSides; ++s) {
            layer.cavityFaceMoistureConductance[s] =
                MoistureTransferCoefficient(layer.cavityFaceConductance[s]);
            layer.cavityFaceConductance[s] /= 2;
            layer.cavityFaceMoistureConductance[s] /= 2;
          }
        }
      }
    }

    for (int s = 1; s <= kSides; ++s) {
      c.solarReflectance[s] = 1 - c.solarAbsorptance[s];
    }
    c.solarTransmittance = 0;
    if (c.kind == kGlazingKind) {
      if (c.layerCount == 1) {
        // A single pane is described by the header alone.
        c.layers[1].glazingDataA = c.solarAbsorptance[1];
        c.layers[1].glazingDataB = c.solarAbsorptance[2];
      }
      SetUpGlazingSolarFields(c, optics);
    }
  }

  if (inputError) return false;
  for (int i = 1; i <= kMaxConstructions; ++i) {
    CompleteCavities(model.constructions[i]);
  }
  return true;
}

}  // namespace hamsim
