#pragma once
// Writes the control file and the five building files of the column format
// from the model tables as a reader fills them (not prepared), so that the
// column readers fill the same tables again.
//
// Every real goes into its field with a decimal point, in the shortest text
// that the column reader reads back as the same float. A value whose text
// does not fit its field is written as near as the field allows and named
// in `*lossy`, one line each (key path unknown here: the field in words).

#include <string>
#include <vector>

#include "input/building_names.h"
#include "input/element_file.h"
#include "input/wall_file.h"
#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// The texts of one case folder.
struct ColumnFiles {
  std::string control;   // t.dat
  std::string wall;
  std::string element;
  std::string room;
  std::string airflow;
  std::string schedule;
};

/// What the column files' number fields can hold: a construction's number
/// in the wall file has 3 columns; a room's in the airflow and schedule
/// files 3; the element file's counts of rooms, of the elements of each
/// classification and of shading devices 4. (The entries of a room are
/// limited by the model itself, whatever the input.) A construction's
/// layers go on lines of twelve fields (`kColumnLayers`), an element's
/// openings on one line of eleven (`kColumnOpeningsPerElement`).
inline constexpr int kColumnConstructions = 999;
inline constexpr int kColumnRooms = 999;
inline constexpr int kColumnElementsOfAClass = 9999;
inline constexpr int kColumnShadingDevices = 9999;

/// Empty when the column files can hold the building; otherwise one line
/// that names the first table that does not fit (by its table in the
/// building file; an element by its key path, with its name from `names`),
/// the number found and the limit.
std::string ColumnCapacityRefusal(const BuildingModel& model,
                                  const BuildingNames& names);

/// Writes the six texts. `run`'s file names are written as they stand (at
/// most 20 characters each). The labels of the element file's rooms and
/// elements (columns 1-13) are their `names`, cut to the columns; a room or
/// element without a name is labelled by its number.
void WriteColumnFiles(const RunParameters& run, const BuildingModel& model,
                      const BuildingNames& names, ColumnFiles* files,
                      std::vector<std::string>* lossy);

/// Appends `value` right-aligned in `width` columns, read back exactly by a
/// real field of `decimals` implied decimals when it fits; false (and the
/// nearest text that fits) when it does not.
bool AppendExactReal(std::string& out, float value, int width, int decimals);

}  // namespace hamsim
