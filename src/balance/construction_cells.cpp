/*
 * Turns each wall construction's values as read into the coefficients the heat and moisture
 * balance uses, all working in place on the construction's own fields. PrepareConstructions first
 * restores the fields that set-up converts to their values as read. It then derives the cells only
 * for records read completely, and completes the cavities of every construction. Cavity cell
 * conductances are left unhalved by DeriveLayerCells, so that CompleteCavities can compare them
 * with convection before halving them.
 */
#include "balance/construction_cells.h"

#include <algorithm>

#include "physics/cavity_convection.h"
#include "physics/psychrometrics.h"

namespace hamsim {

namespace {

// Half of 4 sigma, W/(m2 K4): the linearised radiative coefficient
// 4 sigma T^3 of a cavity, held halved like every exchange coefficient.
constexpr double kCavityRadiationConstant = 1.134e-7;

// The values as read, where set-up converts them in place of the field the
// balance uses.
void StartFromValuesRead(WallConstruction& c) {
  // DeriveCells scales this field in place, so restoring it first keeps a second call from
  // compounding the factor.
  c.surfaceMoistureCoefficient = c.surfaceMoistureCoefficientRead;
  for (int k = 1; k <= c.layers.count(); ++k) {
    Layer& layer = c.layers[k];
    layer.moistureCapacity = layer.moistureCapacityRead;
    layer.faceEmissivity = layer.faceEmissivityRead;
    layer.cavityFaceConductance = layer.cavityFaceConductanceRead;
  }
}

// Cell coefficients of layer k. Returns whether the layer is a cavity.
bool DeriveLayerCells(int k, float kappa, const RunParameters& run,
                      WallConstruction& c) {
  Layer& layer = c.layers[k];
  const int type = layer.layerType;
  const int n = layer.divisions;
  // Layers past the counted ones keep their values and never count as cavities.
  if (k > c.layerCount) return false;

  if (n != 0) {
    if (IsAirOrCavityLayer(type)) {
      layer.moistureCapacity = AirMoistureCapacityAtDefaultState(run.SitePressure);
    }
    // Example: 0.12 m brick in 4 divisions gives dx 0.03 m; with 2000 x 880 capacity and a 600 s
    // step, the half-cell heat capacity is 2000*880*0.03/1200 = 44.
    const double dx = static_cast<double>(layer.thickness) / n;
    const double dt = run.TimeStep;
    const double capacity = static_cast<double>(layer.capacityFactorA) *
                            static_cast<double>(layer.capacityFactorB);
    const double moistureCapacity = layer.moistureCapacity;
    const double moistureConductivity = layer.moistureConductivity;
    // A cavity gets whole-cell capacities. Its conductance is still air over dx, unhalved, because
    // CompleteCavities takes the larger of this and convection, then halves it.
    if (IsCavityLayer(type)) {
      double heat = capacity * dx / dt;
      double moisture = 1000.0 * dx * moistureCapacity / dt;
      // A closed cavity stands as one half cell, so its whole-cell capacities are halved.
      if (type == kClosedCavity) {
        heat /= 2;
        moisture /= 2;
      }
      layer.cellHeatCapacity = static_cast<float>(heat);
      layer.cellConductance = static_cast<float>(kStillAirConductivity / dx);
      layer.cellMoistureCapacity = static_cast<float>(moisture);
      layer.cellMoistureConductance =
          static_cast<float>(1000.0 * kappa * moistureConductivity / dx);
      return true;
    }
    layer.cellHeatCapacity = static_cast<float>(capacity * dx / (2 * dt));
    layer.cellConductance = static_cast<float>(
        static_cast<double>(layer.conductivity) / (2 * dx));
    layer.cellMoistureCapacity =
        static_cast<float>(1000.0 * dx * moistureCapacity / (2 * dt));
    layer.cellMoistureConductance = static_cast<float>(
        1000.0 * kappa * moistureConductivity / (2 * dx));
  } else if (type == kThinLayer8) {
    // No cells: the layer is a pure resistance to moisture.
    layer.cellMoistureConductance = static_cast<float>(
        500.0 * kappa * static_cast<double>(layer.moistureConductivity));
  }
  return false;
}

// Surface moisture coefficients, cells and face conductances of a record
// read completely.
void DeriveCells(float kappa, const RunParameters& run, WallConstruction& c) {
  // Example: a coefficient of 0.005 read becomes 0.005 * 1000 * kappa.
  for (int s = 1; s <= kSides; ++s) {
    c.surfaceMoistureCoefficient[s] =
        c.surfaceMoistureCoefficient[s] * 1000.0f * kappa;
  }
  bool hasCavity = false;
  for (int k = 1; k <= c.layers.count(); ++k) {
    if (DeriveLayerCells(k, kappa, run, c)) hasCavity = true;
  }
  // Without a cavity, the face conductances keep their values as read and no face moisture
  // conductances are set.
  if (!hasCavity) return;
  for (int k = 1; k <= c.layers.count(); ++k) {
    Layer& layer = c.layers[k];
    for (int s = 1; s <= kSides; ++s) {
      // The moisture conductance is taken from the full face conductance, before either is halved.
      layer.cavityFaceMoistureConductance[s] =
          MoistureTransferCoefficient(layer.cavityFaceConductance[s]);
      layer.cavityFaceConductance[s] /= 2;
      layer.cavityFaceMoistureConductance[s] /= 2;
    }
  }
}

// Radiative, convective and moisture conductances of the cavities of one
// construction at the reference temperature.
void CompleteCavities(WallConstruction& c) {
  const int n = std::min(c.layerCount, c.layers.count());
  const float tr = kReferenceTemperature;
  for (int k = 1; k <= n; ++k) {
    Layer& layer = c.layers[k];
    if (!IsCavityLayer(layer.layerType)) continue;
    // A glazing cavity between two layers takes side 2 of the pane before it and side 1 of the
    // pane after it. A cavity that is the first or last layer keeps its own emissivities.
    if (c.kind == kGlazingKind && k > 1 && k < n) {
      layer.faceEmissivity[1] = c.layers[k - 1].faceEmissivity[2];
      layer.faceEmissivity[2] = c.layers[k + 1].faceEmissivity[1];
    }

    const float e1 = layer.faceEmissivity[1];
    const float e2 = layer.faceEmissivity[2];
    const float product = e1 * e2;
    // Example: emissivities 0.9 and 0.8 give 0.72 / 0.98, about 0.735, times the halved constant
    // and Tr cubed.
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
      // Natural convection is evaluated with a 1 K difference across the faces, at the reference
      // temperature.
      convective = ClosedCavityConvection(layer.thickness, tr, tr + 1.0f);
    }
    // Still-air conduction is the floor. Example: 50 mm in 2 cells gives 0.022/0.025 = 0.88, so a
    // fixed conductance of 0.3 is raised to 0.88, stored as 0.44.
    layer.cellConductance = std::max(convective, layer.cellConductance);
    layer.cellMoistureConductance =
        MoistureTransferCoefficient(layer.cellConductance);
    layer.cellConductance /= 2;
    layer.cellMoistureConductance /= 2;
  }
}

}  // namespace

void PrepareConstructions(const RunParameters& run, BuildingModel& model) {
  // Kappa is computed once at the reference state and is shared by every construction.
  const float kappa = VapourPressureSlope(kReferenceTemperature,
                                          kReferenceHumidity);
  for (int i = 1; i <= model.constructions.count(); ++i) {
    WallConstruction& c = model.constructions[i];
    StartFromValuesRead(c);
    // A record cut short skips the cell derivation but still has its cavities completed.
    if (c.fixedPartComplete) DeriveCells(kappa, run, c);
    CompleteCavities(c);
  }
}

}  // namespace hamsim
