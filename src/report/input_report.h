#pragma once
// The input report: what the run read, in the quantities an engineer checks
// a building by. Each construction with its layers, its thermal
// transmittance and areal heat capacity (and for glazing its solar optics at
// normal incidence); each room with its volume, floor area, element areas by
// classification and orientation, window-to-wall ratio, sum of U A and the
// air changes of its airflows, and the same for the building; the input,
// its weather and site, the run period and time step. Things are named as
// the input names them (`room 2 "hall"`). The numbers come from the
// prepared model, the one the simulation uses.

#include <ostream>
#include <string>
#include <vector>

#include "input/building_file.h"
#include "input/building_names.h"
#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// Where a run's input came from, as the reports tell it.
struct InputSource {
  // The building file as given, or the case folder (its whole path).
  std::string path;
  bool caseFolder = false;
  std::string weather;  // the weather file as the input names it
  bool weatherIsEpw = false;
  WeatherSite epw;      // what an EPW weather file says of its place
  double longitude = 0;        // the site's own, degrees east
  double clockMeridian = 135;  // of the weather's clock, degrees east
  BuildingNames names;
  // The elements whose layers are recorded, by name (a building file's
  // `[output] layer_profiles`; a case folder names none).
  std::vector<std::string> layerProfiles;
  // The windows a building file gives by their performance.
  std::vector<WindowPerformance> performanceWindows;
};

/// The lines that tell the input, the weather (with the place an EPW file
/// gives), the site and the run period: "building file: ...", "weather:
/// ...", "site: ...", "run: ...".
std::vector<std::string> InputLines(const RunParameters& run,
                                    const InputSource& source);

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

/// The figures of one room, or of the whole building, as the report gives
/// them.
struct RoomInputFigures {
  double volume = 0;         // m3
  double floor = 0;          // m2: the entries on the floor face
  double exteriorWalls = 0;  // m2: exterior walls, their openings off
  double windows = 0;        // m2
  double windowToWall = 0;   // windows / (exterior walls + windows)
  double ua = 0;             // W/K: exterior entries, U A summed
  // Air changes an hour of the daily mean airflows into the room.
  double outdoorAirChanges = 0;
  double otherRoomAirChanges = 0;
};

/// The figures of room r, or of the building for r = 0 (its rooms summed,
/// the ratios of the sums).
RoomInputFigures InputFiguresOf(const RunParameters& run,
                                const BuildingModel& model, int r);

/// The files a run writes it to, in the folder of the result file: the
/// report, and its figures as CSV.
inline constexpr const char* kInputReportFile = "input-report.txt";
inline constexpr const char* kInputFiguresFile = "input-report.csv";

/// Writes the report.
void WriteInputReport(const RunParameters& run, const BuildingModel& model,
                      const InputSource& source, std::ostream& out);

/// "input-report.csv": a header row, then a row for each construction, each
/// room and the building (item, number, name, then its figures; a figure
/// that does not apply is empty). Each number is the text of the report.
void WriteInputFigures(const RunParameters& run, const BuildingModel& model,
                       const InputSource& source, std::ostream& out);

}  // namespace hamsim
