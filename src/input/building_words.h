#pragma once
// The words of the building file for the model's codes, each list indexed
// by the code it stands for ("" where a code has no word). The reader and
// the converter that writes building files share them.

#include <array>
#include <string>
#include <vector>

namespace hamsim {

/// `MoistureMode` 0, 1, 2.
inline const std::vector<std::string> kMoistureModelWords = {
    "none", "room air", "room air and elements"};
/// `OutsideLongWaveModel` 0, 1.
inline const std::vector<std::string> kOutsideLongWaveWords = {"fixed flux",
                                                               "coupled"};
/// `SkyModel` 0, 1.
inline const std::vector<std::string> kSkyModelWords = {"isotropic",
                                                        "anisotropic"};
/// Opaque and glazing constructions, and a window given by its performance
/// (built at set-up as glazing).
inline const std::vector<std::string> kConstructionKindWords = {
    "opaque", "glazing", "window by performance"};
/// The value of "window by performance" among them.
inline constexpr int kWindowByPerformanceWord = 2;
/// Layer types 1 to 8.
inline const std::vector<std::string> kLayerTypeWords = {
    "",
    "solid",
    "air",
    "fixed-conductance cavity",
    "ventilated cavity",
    "closed cavity",
    "glass",
    "glazing film",
    "film"};
/// The divisions a layer of each type has unless the file says otherwise.
inline constexpr std::array<int, 9> kDefaultDivisions = {0, 1, 1, 2, 2,
                                                         1, 1, 1, 0};
/// Element classifications 1 to 7.
inline const std::vector<std::string> kElementTypeWords = {
    "",
    "exterior wall",
    "interior wall",
    "interior slab",
    "roof or exterior floor",
    "adiabatic",
    "window",
    "interior opening"};
/// The type of a floor on the ground: an adiabatic element whose
/// construction continues into the soil.
inline constexpr const char* kGroundFloorWord = "ground floor";
/// Faces 1 to 6 of a room box, in the building's own frame (south is the
/// face at the smaller y, which looks toward the building's axis azimuth).
// Index 1 = kLeftFin, 2 = kRightFin.
inline const std::vector<std::string> kFinSideWords = {"", "left", "right"};
inline const std::vector<std::string> kFaceWords = {
    "", "south", "west", "north", "east", "floor", "ceiling"};
/// Month operation codes 0 to 3.
inline const std::vector<std::string> kMonthOperationWords = {
    "off", "heating", "cooling", "heating and cooling"};
/// Weekday codes 1 (Sunday) to 7 (Saturday).
inline const std::vector<std::string> kWeekdayWords = {
    "",         "Sunday",   "Monday", "Tuesday",
    "Wednesday", "Thursday", "Friday", "Saturday"};

/// The construction name that means none (an open element).
inline constexpr const char* kNoConstruction = "none";
/// The source of outdoor air.
inline constexpr const char* kOutdoors = "outdoors";

/// A number as messages show it: "%g".
std::string ValueWords(double value);

}  // namespace hamsim
