#pragma once
// Reader of the building file: one TOML file that describes a whole run,
// the readable alternative to the control file and its six column files.
//
// The file names things instead of numbering them and carries its units in
// its key names (SI; angles in degrees, temperatures in degC). Its tables:
//   [run]            period, warm-up, time step, moisture model, the model
//                    options and any fixed surface coefficients
//   [site]           latitude, longitude, time zone of the weather's clock,
//                    pressure or elevation, building axis, ground
//   [weather]        the weather: an EPW file or a weather file of the
//                    program's own format
//   [output]         the result file's name, the elements whose layers
//                    are recorded
//   [materials.M]    properties of a material
//   [constructions.C] two surfaces and the layers, by material name; or a
//                    window by its U-value and SHGC
//   [overhangs.O]    shading devices
//   [fins.F]         side fins beside walls and windows
//   [rooms.R]        the box, volume, contents and the hourly schedule
//   [elements.E]     every plane element: kind in words, construction by
//                    name, corners, tilt, area, the rooms it bounds (room
//                    name = face), openings, overhang and fins by name
//   [profiles]       named lists of 24 hourly values
//   [airflows.A]     air into a room from a room or from outdoors
//   [calendar]       operation of each month and the operating weekdays
// docs/building-file.md describes every key; building_reader.h names the
// source that reads each table.
//
// The reader only reads: it fills the same raw fields of `RunParameters` and
// `BuildingModel` as the column readers (constructions, elements and rooms
// numbered in the order of the file), and the start-up then prepares them
// the same way. It notes where each value came from (`FieldPlaces`), so that
// the value checks after it name the key path, line and column.
//
// It stops at the first fault, with one line in *err in the form
//   house.toml:42:13: constructions.wall.layers[0].thickness_m = 0: <what>
// for a file that is not TOML, an unknown key (with the nearest known key),
// a value of the wrong type, a missing key, a name that refers to nothing,
// a choice outside its words, a count beyond the model's tables and a value
// outside the range the model accepts. Array indices in key paths count
// from 0.

#include <string>
#include <vector>

#include "input/field_places.h"
#include "input/window_performance.h"
#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// What the building file says besides the model tables.
struct BuildingFileSettings {
  // The weather file as given and as found from the working directory
  // (relative to the building file's folder).
  std::string weatherGiven;
  std::string weatherPath;
  bool weatherIsEpw = false;  // by its extension: converted in memory
  std::string resultFile = "result.txt";  // within the output folder
  // The elements whose nodes across the layers are recorded
  // ("layers-hourly.csv"), by name in the order given, and where each
  // name stands.
  std::vector<std::string> layerProfiles;
  std::vector<SourcePlace> layerProfilePlaces;
  // Site values; those the file leaves out are taken from an EPW weather
  // file by `FinishSite`.
  bool latitudeGiven = false;
  bool longitudeGiven = false;
  bool clockGiven = false;       // time zone or clock meridian
  bool pressureGiven = false;    // pressure or elevation
  double longitudeDegrees = 0;   // degrees east, the site's own
  double clockMeridian = 135;    // degrees east: the weather's clock
  // Where the site table and the weather file name stand, for messages
  // about values the file leaves to the weather.
  SourcePlace siteAt;
  SourcePlace weatherAt;
  // The windows given by their performance, in the order of the file; set-up
  // builds their constructions.
  std::vector<WindowPerformance> performanceWindows;
};

/// The site facts of an EPW weather file.
struct WeatherSite {
  std::string place;         // city, state and country of its LOCATION line
  double latitude = 0;       // degrees north
  double longitude = 0;      // degrees east
  double timeZone = 0;       // hours ahead of UTC
  float pressureKPa = 0;     // mean station pressure, as the converter prints it
};

/// Reads the building file at `path` into `run`, `model` and `settings`.
/// `run` gets the file's name as the name of its six inputs (for messages)
/// and the weather path; the result file is the caller's to place.
bool ReadBuildingFile(const std::string& path, RunParameters& run,
                      BuildingModel& model, BuildingFileSettings& settings,
                      FieldPlaces& places, std::string* err);

/// Reads the building file from `text`, which messages call `name`; the
/// weather path is taken relative to `folder`.
bool ReadBuildingText(const std::string& text, const std::string& name,
                      const std::string& folder, RunParameters& run,
                      BuildingModel& model, BuildingFileSettings& settings,
                      FieldPlaces& places, std::string* err);

/// The site's own longitude and the meridian of the weather's clock,
/// degrees east: the file's, else the EPW weather's.
void SiteLongitudeAndClock(const BuildingFileSettings& settings,
                           const WeatherSite* weather, double* longitude,
                           double* meridian);

/// Completes the site from the weather when the file left it out: the
/// latitude, the longitude with the weather's time zone as its clock, and
/// the mean station pressure. `weather` is null for a weather file of the
/// program's own format, which cannot tell them: then a missing latitude,
/// longitude or time zone is a fault.
bool FinishSite(const BuildingFileSettings& settings,
                const WeatherSite* weather, RunParameters& run,
                FieldPlaces& places, std::string* err);

}  // namespace hamsim
