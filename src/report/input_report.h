#pragma once
// The input report: what the run read, in the quantities an engineer checks
// a building by. Each construction with its layers, its thermal
// transmittance and areal heat capacity (and for glazing its solar optics at
// normal incidence); each room with its volume, floor area, element areas by
// classification and orientation, window-to-wall ratio, sum of U A and the
// air changes of its airflows; the run period and time step. The numbers
// come from the prepared model, the one the simulation uses.

#include <ostream>

#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// Surface coefficients of the report's thermal transmittance, W/(m2 K).
struct SurfaceCoefficients {
  float inside = 0;   // convection and long-wave radiation
  float outside = 0;  // convection
};

/// Thermal transmittance of construction `c` between inside air at 20 degC
/// and outside air at 0 degC, for a vertical element in still air, with the
/// surface coefficients the run would use there (returned in `used`).
/// Ventilated cavities count as closed.
double ThermalTransmittance(const RunParameters& run, const WallConstruction& c,
                            SurfaceCoefficients* used);

/// Heat stored per m2 and K of the whole construction, kJ/(m2 K).
double ArealHeatCapacity(const WallConstruction& c);

/// The file a run writes it to, in the folder of the result file.
inline constexpr const char* kInputReportFile = "input-report.txt";

/// Writes the report.
void WriteInputReport(const RunParameters& run, const BuildingModel& model,
                      std::ostream& out);

}  // namespace hamsim
