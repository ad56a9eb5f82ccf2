#pragma once
// Writes a building file (TOML) from the model tables as the column readers
// fill them, so that reading the file back fills the same tables and a run
// gives the same results.
//
// The column files number what the building file names: the writer makes
// names of the numbers ("room_1", "exterior_wall_3", "construction_2",
// "material_4" for each distinct set of layer properties, "overhang_1",
// "airflow_5"). Elements are written in one order that keeps every room's
// list of elements in its own order (the building file lists a room's
// elements in the order of the file); where the rooms' orders contradict
// each other, or where the column files say what a building file cannot
// (an element no room lists, an element listed twice by one room, an
// element between rooms without its partner), the writer refuses.

#include <string>

#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// Writes the building file text of `run` and `model` (both as read, not
/// prepared). `weather` is the weather file as the building file names it,
/// relative to the building file's folder. False with *err when the column
/// files hold something a building file cannot express.
bool WriteBuildingFileText(const RunParameters& run, const BuildingModel& model,
                           const std::string& weather, const std::string& title,
                           std::string* text, std::string* err);

/// The shortest text of `value` that reads back as the same float through
/// a double, as the building file reader reads numbers.
std::string ExactNumber(float value);

}  // namespace hamsim
