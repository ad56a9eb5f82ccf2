#pragma once
// Start-up of a run: the control file "t.dat", the run's seven files and the
// values derived from the control values.

#include <fstream>
#include <ostream>
#include <string>

#include "common/fixed_field.h"
#include "model/run_parameters.h"

namespace hamsim {

struct FieldPlaces;

inline constexpr const char* kControlFileName = "t.dat";

/// The files of a run, open from start-up until the run stops.
struct RunFiles {
  std::ofstream result;
  std::string resultName;
  InputFile weather;
  InputFile wall;
  InputFile element;
  InputFile room;
  InputFile airflow;
  InputFile schedule;
};

/// The longest run, days: 100 years.
inline constexpr int kMaxRunDays = 36500;

/// Site pressures a run accepts, kPa: from above the highest settlements to
/// below the deepest dry depressions.
inline constexpr float kLowestSitePressureKPa = 50.0f;
inline constexpr float kHighestSitePressureKPa = 110.0f;

/// A site pressure in kPa the run accepts: 0 (sea level) or 50 to 110.
bool SitePressureAccepted(float kPa);

/// The site's mean atmospheric pressure in mmHg, the unit the run holds,
/// from kPa; 0 and 101.325 are one standard atmosphere exactly.
float SitePressureFromKPa(float kPa);

/// Reads the 36-line control file into `run`. Line 30 is the site's mean
/// atmospheric pressure in kPa, 50 to 110, held in mmHg in
/// `run.SitePressure`; blank or 0 is one standard atmosphere. Line 32 opens
/// with the model options: columns 21-24 the outside long-wave model (0 or
/// 1), 25-28 the sky model (0 or 1), 29-32 the radiant share of internal
/// gains (0 to 100 percent); a value beyond these is refused. On failure
/// *err holds one line naming the file, line and field.
bool ReadControlFile(const std::string& path, RunParameters& run,
                     std::string* err);

/// Opens the six input files for reading, in order. A blank name, and a
/// result file that is the control file or one of the inputs, are refused
/// with the control file line that names it.
bool OpenInputFiles(const RunParameters& run, RunFiles& files,
                    std::string* err);

/// Creates the result file under its partial name ("NAME.partial"), which
/// the run renames to NAME when it ends normally (a device such as
/// /dev/null is written as it is). The start-up does this
/// only once every input has been read and checked; a run that stops before
/// its end leaves the result of an earlier run as it was.
bool CreateResultFile(const RunParameters& run, RunFiles& files,
                      std::string* err);

/// Sets `StepsPerHour`, `FixedCoefficientFlag` and turns `Latitude` into
/// radians. Rejects a start date outside the 365-day calendar, a time step
/// below 1 s or above an hour, a run of more than `kMaxRunDays`, a latitude outside -90 to 90 degrees and a ground absorptance or
/// emissivity outside 0 to 1; writes a warning line to `console` when the time step does not
/// divide the hour. With `places` (values read from a building file) a
/// fault names the place of its value in that file, not a control line.
bool DeriveRunValues(RunParameters& run, std::ostream& console,
                     std::string* err, const FieldPlaces* places = nullptr);

}  // namespace hamsim
