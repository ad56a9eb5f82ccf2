#pragma once
// Checks of the values the physics relies on, made on the raw records of
// each input file as soon as the file is read, before anything is derived
// from them.
//
// A value that cannot be right (a negative thickness, a conductivity of 0, a
// room without volume, a construction no record of the wall file fills)
// is a fault: the run must stop. A value that is possible but suspicious (a
// layer thinner than 1 mm, 60 air changes an hour) is a warning: the run
// goes on. Every finding is one line in the file-layer form of the readers:
// file, line, columns, the field in words, the value and what is allowed.
//
// Element areas are compared with their corners where the file gives both:
// they must agree within kAreaRelativeTolerance of the corners' area plus
// kAreaAbsoluteTolerance.

#include <string>
#include <vector>

#include "common/fixed_field.h"
#include "model/building_model.h"

namespace hamsim {

inline constexpr float kMaxLayerThickness = 10.0f;           // m
inline constexpr float kThinLayerWarning = 0.001f;           // m
// A solid, air or glass layer thicker than this is warned about unless it
// insulates: a thickness in millimetres or shifted in its columns reads as
// metres of brick, while a metre of insulation stands for an insulated
// floor's ground (a conductivity below kInsulationConductivity).
inline constexpr float kThickLayerWarning = 1.0f;            // m
inline constexpr float kInsulationConductivity = 0.06f;      // W/(m K)
inline constexpr float kSurfaceResistances = 0.17f;          // m2 K/W
// With the surface resistances alone a U-value reaches at most 1 / 0.17 =
// 5.9 W/(m2 K): an opaque construction above 5 has layers that resist next
// to nothing (a conductivity read 1000 times too high, a thickness in mm).
// Single glazing lies near 5.8 and is not warned about.
inline constexpr float kHighUValue = 5.0f;                   // W/(m2 K)
inline constexpr float kHighAirChangeRate = 50.0f;           // per hour

// Bounds of what a room can take, per m3 of its air volume: values beyond
// them are no building's and would only lead the balance to numbers
// without meaning, or beyond single precision. Each lies 10 to 100 times
// above the most any real room reaches: a dense data centre gives off some
// 5 kW per m3 of room, a kitchen under 1 kW; a steam room or a shower
// gives off at most about 1 kg of water per hour and m3; fume cupboards
// and paint booths change their air some 500 times an hour.
inline constexpr float kMaxInternalGainPerVolume = 100000.0f;  // W/m3
inline constexpr float kMaxMoistureGenerationPerVolume = 20000.0f;  // g/(h m3)
inline constexpr float kMaxAirChangeRate = 10000.0f;         // per hour
inline constexpr float kHighWindowToWallRatio = 0.95f;
inline constexpr float kAreaRelativeTolerance = 0.05f;
inline constexpr float kAreaAbsoluteTolerance = 0.01f;       // m2

struct FieldPlaces;

struct ValueFindings {
  std::vector<std::string> faults;    // the run must stop
  std::vector<std::string> warnings;  // the run goes on
  // Set for a building file: each finding then names the place of its
  // field in that file (line, column and key path) instead of the line and
  // columns of a column file.
  const FieldPlaces* places = nullptr;
};

/// Where a value lies: in a column file, the file, line and columns and the
/// field in words; in a building file, the field itself, which the places
/// of `ValueFindings` find.
struct ValuePlace {
  const std::string& file;
  int line;
  int first;
  int last;
  FieldName field;
  const void* value;
};

/// Adds one line to the faults (`fault`) or to the warnings: the place of
/// the value, then `problem`. In a building file, where one key may give
/// many values (a rate for every hour), a line already there is not added
/// again.
void AddFinding(ValueFindings* findings, bool fault, const ValuePlace& at,
                const std::string& problem);

/// The constructions of the wall file called `fileName`: layer types,
/// divisions, thicknesses, conductivities, capacities, optical fractions;
/// warns of very thin layers, of layers thicker than kThickLayerWarning
/// that do not insulate, and of opaque constructions whose U-value lies
/// above kHighUValue.
void CheckWallValues(const std::string& fileName, const BuildingModel& model,
                     ValueFindings* findings);

/// The rooms and elements of the element file: room volumes and contents,
/// element areas against their corners and their openings, tilts, and
/// constructions the wall file fills; warns of window-to-wall ratios above
/// 0.95.
void CheckElementValues(const std::string& fileName,
                        const BuildingModel& model, ValueFindings* findings);

/// The airflow records: no rate below 0, and no room whose inflow is more
/// than kMaxAirChangeRate times its volume an hour; warns of air change
/// rates above 50 an hour.
void CheckAirflowValues(const std::string& fileName,
                        const BuildingModel& model, ValueFindings* findings);

/// The rooms' schedules: internal gains and moisture generation within
/// kMaxInternalGainPerVolume and kMaxMoistureGenerationPerVolume of each
/// room's volume, either way. One finding per room and quantity, at its
/// first hour beyond.
void CheckScheduleValues(const std::string& fileName,
                         const BuildingModel& model, ValueFindings* findings);

/// The U-value of construction `c` from its layers alone: the counted layers
/// with cells add thickness / conductivity (a fixed-conductance cavity
/// 1 / conductance; other cavities nothing), plus the surface resistances.
float SimpleUValue(const WallConstruction& c);

/// The area the corners of element `e` of `classification` give, m2: an
/// element in a plane of constant x, y or z, or an oriented exterior element
/// from its plan and tilt. Negative when the corners do not fix it.
float AreaGivenByCorners(int classification, const BuildingElement& e);

/// A construction that a record of the wall file fills with layers.
bool ConstructionFilled(const WallConstruction& c);

}  // namespace hamsim
