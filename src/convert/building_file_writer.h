#pragma once
// Writes a building file (TOML) from the model tables as the column readers
// fill them, so that reading the file back fills the same tables and a run
// gives the same results.
//
// The column files number what the building file names: rooms and elements
// are named after the element file's labels (`NameFromLabel`; "Living room"
// becomes "living_room", a second "living_room" "living_room_2"), the rest,
// and a room or element without a label, after their numbers ("room_1",
// "exterior_wall_3", "construction_2", "material_4" for each distinct set
// of layer properties, "overhang_1", "airflow_5"). Elements are written in one order that keeps every room's
// list of elements in its own order (the building file lists a room's
// elements in the order of the file); where the rooms' orders contradict
// each other, or where the column files say what a building file cannot
// (an element no room lists, an element listed twice by one room, an
// element between rooms without its partner), the writer refuses.

#include <string>

#include "input/building_names.h"
#include "model/building_model.h"
#include "model/run_parameters.h"

namespace hamsim {

/// Writes the building file text of `run` and `model` (both as read, not
/// prepared), naming rooms and elements after `labels`. `weather` is the
/// weather file as the building file names it, relative to the building
/// file's folder. False with *err when the column files hold something a
/// building file cannot express.
bool WriteBuildingFileText(const RunParameters& run, const BuildingModel& model,
                           const BuildingNames& labels,
                           const std::string& weather, const std::string& title,
                           std::string* text, std::string* err);

/// A building file's name made of a label: its letters and digits (ASCII)
/// in lower case, each run of other characters (blanks, punctuation, bytes
/// of other scripts) one "_" between them; "" when none is left.
std::string NameFromLabel(const std::string& label);

/// The shortest text of `value` that reads back as the same float through
/// a double, as the building file reader reads numbers.
std::string ExactNumber(float value);

}  // namespace hamsim
