#pragma once
// The run parameters of the control file "t.dat", filled once at start-up and
// read-only afterwards. Names follow the control file's own vocabulary.

#include <string>

#include "common/units.h"
#include "model/occupant.h"

namespace hamsim {

/// How each room's heat and moisture systems are solved:
///  - structured: every element's chain of nodes eliminated onto its
///    room-side surface, the small system of surfaces and air by LU, in
///    double precision;
///  - dense: the whole system inverted in single precision, kept as the
///    reference;
///  - long double: the whole system by LU in long double, slow; a check of
///    the other two.
enum class RoomSolver { kStructured, kDense, kLongDouble };

struct RunParameters {
  // The seven files of the run, as named in columns 21-40 of lines 3-9.
  std::string ResultFile;
  std::string WeatherFile;
  std::string WallFile;
  std::string ElementFile;
  std::string RoomFile;
  std::string AirflowFile;
  std::string ScheduleFile;

  int Year = 0;        // calendar year of the whole run; never advances
  int StartMonth = 0;  // 1-12
  int StartDay = 0;    // day of StartMonth
  int RunDays = 0;     // simulated days; 0 or less runs none
  int WarmUpDays = 0;  // leading days whose results are not written
  int MoistureMode = 0;  // 0 none, 1 model 1, 2 per-element model 2

  float Latitude = 0;   // degrees north as read; radians after DeriveRunValues
  float Longitude = 0;  // degrees east
  float BuildingAxisAzimuth = 0;  // degrees, from south, positive toward west
  float GroundAbsorptance = 0;
  float GroundEmissivity = 0;
  float TimeStep = 0;   // s
  float InsideConvectiveCoefficient = 0;   // W/(m2 K); 0 = computed
  float OutsideConvectiveCoefficient = 0;  // W/(m2 K)
  float InsideRadiativeCoefficient = 0;    // W/(m2 K)
  // Mean atmospheric pressure of the site, mmHg: the total pressure of the
  // moist air in every psychrometric relation of the run. Line 30 gives it
  // in kPa; blank or 0 keeps one standard atmosphere.
  float SitePressure = kStandardPressure;
  float SitePressureKPa = 0;  // as given; 0 for sea level

  // Model options of line 32, columns 21-24, 25-28 and 29-32.
  // Outside long-wave radiation of exterior surfaces: 0 a fixed flux from the
  // nocturnal radiation and the ground term, 1 exchange with the sky at its
  // effective temperature and with the ground at the outdoor air temperature,
  // coupled to the surface temperature.
  int OutsideLongWaveModel = 0;
  // Diffuse sky on tilted exterior elements: 0 isotropic, 1 anisotropic
  // (circumsolar and horizon brightening).
  int SkyModel = 0;
  // Share of each room's internal heat gain, percent 0-100, that reaches the
  // room's surfaces as radiation; the rest goes to the room air.
  int RadiantGainPercent = 0;

  // The occupant of every room's comfort evaluation. Only a building file
  // ([comfort]) gives it; the control file has no place for it and keeps
  // the defaults.
  Occupant ComfortOccupant;

  // Chosen on the command line, not in the control file.
  RoomSolver Solver = RoomSolver::kStructured;

  // Derived once by DeriveRunValues.
  int StepsPerHour = 0;
  bool FixedCoefficientFlag = false;
};

}  // namespace hamsim
