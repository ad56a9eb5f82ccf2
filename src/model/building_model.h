#pragma once
// The one description of the building that every computing step reads.
//
// Tables sized to the building, filled once during set-up in file order
// (wall, element, room, airflow, schedule files) and read-only during the
// time loop, except the schedules and airflow rates of the day, copied from
// their day profiles at the start of each day.
// Every table is 1-based like the numbers in the input files: slot 0 exists
// but stays unused, so `rooms[3]` is room 3. A reference of 0 means none
// (no construction, no device, no opening, no adjoining room, outdoor air).
//
// Units: lengths m, areas m2, angles in radians, temperatures in K, relative
// humidities as fractions, coefficients in W/(m2 K). A field named for
// another unit (tiltDegrees, heatingSetpointCelsius, ...) holds the value as
// its file gives it: the element, room and schedule readers fill only such
// as-read fields, and the preparation steps of the start-up derive the rest.

#include <array>
#include <vector>

#include "common/one_based.h"

namespace hamsim {


inline constexpr int kMaxRoomSurfaces = 50;
inline constexpr int kElementClasses = 7;
inline constexpr int kHoursPerDay = 24;
inline constexpr int kBoxFaces = 6;
inline constexpr int kSides = 2;

/// Classifications of building elements.
enum ElementClass : int {
  kExteriorElement = 1,
  kInteriorWall = 2,
  kInteriorSlab = 3,
  kOrientedExteriorElement = 4,
  kAdiabaticElement = 5,
  kWindow = 6,
  kInteriorOpening = 7,
};

/// Classifications whose far side is outdoors.
inline bool IsExterior(int classification) {
  return classification == kExteriorElement ||
         classification == kOrientedExteriorElement || classification == kWindow;
}

/// Classifications that stand between two rooms, each room listing them.
inline bool IsBetweenRooms(int classification) {
  return classification == kInteriorWall || classification == kInteriorSlab ||
         classification == kInteriorOpening;
}

/// Layer type codes of a construction.
enum LayerType : int {
  kNoLayer = 0,
  kOrdinaryLayer = 1,
  kAirLayer = 2,
  kFixedConductanceCavity = 3,   // conductance given as `conductivity`
  kVentilatedCavity = 4,         // conductance from air velocity and width
  kClosedCavity = 5,             // conductance from width alone
  kGlassPane = 6,
  kThinLayer7 = 7,
  kThinLayer8 = 8,               // 0 divisions: a pure moisture resistance
};

/// Cavities: air between two faces, with a conductance of their own.
inline bool IsCavityLayer(int type) {
  return type == kFixedConductanceCavity || type == kVentilatedCavity ||
         type == kClosedCavity;
}

/// Layers of air: still air layers and cavities.
inline bool IsAirOrCavityLayer(int type) {
  return type == kAirLayer || IsCavityLayer(type);
}

/// Thin layers: films and sheets that may have no divisions.
inline bool IsThinLayer(int type) {
  return type == kThinLayer7 || type == kThinLayer8;
}

inline constexpr int kGlazingKind = 6;

struct Point3 {
  float x = 0, y = 0, z = 0;
};

struct Layer {
  int layerType = 0;
  int divisions = 0;
  float thickness = 0;                  // m
  float conductivity = 0;               // W/(m K); type 3: cavity conductance
  float capacityFactorA = 0;            // density, kg/m3
  float capacityFactorB = 0;            // specific heat, J/(kg K)
  float moistureConductivity = 0;       // on the vapour-pressure scale
  // Moisture capacity as read from the file; the one the cells use is
  // `moistureCapacity`.
  float moistureCapacityRead = 0;
  // The value read, except that counted air layers and cavities with
  // divisions take the moisture capacity of air (set at set-up).
  float moistureCapacity = 0;
  // Half-cell coefficients derived at set-up.
  float cellHeatCapacity = 0;
  float cellConductance = 0;
  float cellMoistureCapacity = 0;
  float cellMoistureConductance = 0;
  float cavityRadiativeCoefficient = 0;
  // Cavity data block as read: face emissivities and face conductances,
  // W/(m2 K), of the two faces.
  OneBased<float, kSides> faceEmissivityRead{};
  OneBased<float, kSides> cavityFaceConductanceRead{};
  // Set at set-up from the values read: the face emissivities the cavity
  // exchanges with (a glazing cavity takes those of the panes beside it)
  // and the face conductances, W/(m2 K), held halved.
  OneBased<float, kSides> faceEmissivity{};
  OneBased<float, kSides> cavityFaceConductance{};          // held halved
  OneBased<float, kSides> cavityFaceMoistureConductance{};  // held halved
  float cavityAirVelocity = 0;  // m/s
  int cavityClosedFlag = 0;
  // Glazing only: absorptance (A) and transmittance (B) of the layer.
  float glazingDataA = 0;
  float glazingDataB = 0;
};

/// How mould grows on a construction's surface finish (see
/// report/mould_growth.h): its sensitivity class, 1 very sensitive,
/// 2 sensitive, 3 medium resistant, 4 resistant, and its decline factor.
struct MouldFinish {
  int sensitivity = 2;
  float decline = 0.5f;
};

struct WallConstruction {
  int kind = 0;  // 6 = glazing
  // Header fields as read. Solar absorptances are fractions; for a single
  // pane of glazing the two are the pane's absorptance and transmittance. The
  // surface moisture coefficients are on the vapour-pressure scale, like
  // `moistureConductivity`.
  OneBased<float, kSides> solarAbsorptanceRead{};
  OneBased<float, kSides> surfaceMoistureCoefficientRead{};
  // All ten lines of the fixed part were read: a record cut short by the end
  // of the file gets no cell coefficients and keeps its values as read.
  bool fixedPartComplete = false;
  int fileLine = 0;  // the record's header line in the wall file, for messages
  // Set at set-up: the value read, or for glazing the diffuse optics of
  // the stack.
  OneBased<float, kSides> solarAbsorptance{};
  OneBased<float, kSides> emissivity{};
  // Set at set-up: the value read times 1000 kappa, kappa the slope of
  // vapour pressure (Pa) with respect to the moisture potential (kJ/kg) at
  // the reference state: on the potential scale of the moisture balance.
  OneBased<float, kSides> surfaceMoistureCoefficient{};
  OneBased<float, kSides> solarReflectance{};
  float solarTransmittance = 0;  // for radiation arriving on side 2
  OneBased<OneBasedTable<float>, kSides> glazingLayerAbsorption{};
  int layerCount = 0;
  // Slots 1..layerCount hold the layers; a wall file fills all twelve of
  // its columns, a building file as many as it lists.
  OneBasedTable<Layer> layers;
  OneBased<MouldFinish, kSides> mouldFinish{};  // by side
};

/// The shading geometry of an element under a device, laid out in the
/// element's own plane (lengths in m along that plane). Set at set-up for
/// entries of classifications 1 and 6 whose element names a device; zhi = 0
/// marks an entry without one.
struct DeviceShadowGeometry {
  float u1 = 0, u2 = 0;      // element's lateral extent from the device's end
  float zlo = 0;             // element's lower edge
  float ztop = 0;            // min(zhi, deviceHeight): the part below the device
  float zhi = 0;             // element's upper edge
  float deviceStart = 0;     // device's lateral extent: always 0 ...
  float deviceEnd = 0;       // ... to its width W
  float deviceDepth = 0;     // depth perpendicular to the element's plane
  float deviceHeight = 0;    // height of the device along the element's plane
};

/// One entry of a room's element list.
struct RoomSurface {
  int face = 0;            // 1..6
  int classification = 0;  // ElementClass
  int elementNumber = 0;
  int adjoiningRoom = 0;
  int fileLine = 0;        // the entry's line in the room file, for messages
  // Prepared from the element and its construction:
  float area = 0;     // net of contained openings for classes 1 and 2
  float tilt = 0;     // radians, as seen from the room
  float azimuth = 0;  // radians, as seen from the room
  int construction = 0;
  float solarAbsorptance = 0;
  float solarReflectance = 0;
  float emissivity = 0;
  float solarTransmittance = 0;
  DeviceShadowGeometry deviceShadow{};
};

/// View factors between the six faces of a room box, [from][to].
using FaceViewFactorTable = OneBased<OneBased<float, kBoxFaces>, kBoxFaces>;

struct Room {
  int fileLine = 0;  // the room's line in the element file, for messages
  OneBased<Point3, 2> boxCorner{};
  float volume = 0;                    // m3
  float contentsHeatCapacityKilojoules = 0;  // kJ/(m3 K), as read
  float contentsMoistureFactor = 0;          // as read
  // Prepared from the box and the contents:
  float contentsHeatCapacity = 0;      // J/(m3 K)
  float contentsMoistureCapacity = 0;  // on the potential scale
  FaceViewFactorTable FaceViewFactor{};
  OneBased<int, kBoxFaces> faceElementCount{};
  int elementCount = 0;
  OneBased<RoomSurface, kMaxRoomSurfaces> surfaces{};
};

/// A table over the entries of one room's element list, [i][j] for entries
/// i and j.
using ElementViewFactorTable =
    OneBased<OneBased<float, kMaxRoomSurfaces>, kMaxRoomSurfaces>;

/// The radiant exchange tables of one room, entries in list order. Entry
/// (i, j) of the two absorption tables is the fraction of the radiation
/// leaving entry i that entry j finally absorbs, after all inter-reflections.
struct RoomRadiation {
  ElementViewFactorTable ElementViewFactor{};
  ElementViewFactorTable SolarAbsorptionFactor{};   // short-wave
  ElementViewFactorTable ReciprocalViewFunction{};  // long-wave
};

struct BuildingElement {
  int fileLine = 0;  // the record's first line in the element file
  OneBased<Point3, 2> corner{};  // class 4: only x and y are given
  float tiltDegrees = 0;    // as read (classifications 1, 4, 5, 6)
  float azimuthDegrees = 0; // class 4, as read: from the building's axis
  float area = 0;                // gross, as given
  int construction = 0;
  int moistureSwitch = 0;
  int shadingDevice = 0;
  std::vector<int> fins;  // side fins beside it, by number (building file)
  // The windows (exterior walls) or interior openings (interior walls) it
  // holds, by number; a 0 holds none.
  OneBasedTable<int> openings;
  OneBased<int, 2> unusedPair{};
  // Prepared:
  float tilt = 0;     // radians from the horizontal; 2 and 7 vertical, 3 flat
  float azimuth = 0;  // radians from south toward west: class 4 on the
                      // building's axis, classes 1 and 6 from their room face
  float skyViewFactor = 0;
  float groundViewFactor = 0;
  float deviceViewFactor = 0;
  // A floor on the ground: an adiabatic element whose construction (its own:
  // the one named, with a layer of soil added below) ends at the undisturbed
  // ground temperature at `groundDepth`, reached through `groundConductance`.
  bool onGround = false;
  float groundDepth = 0;        // m, the soil's far side below the slab
  float soilDiffusivity = 0;    // m2/s, of the soil as given
  float groundConductance = 0;  // W/(m2 K), the soil's far side to the ground
  float groundU = 0;            // W/(m2 K), the slab's U with its edge losses
};

struct ShadingDevice {
  float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  int fileLine = 0;  // the device's line in the element file, for messages
};

/// A vertical fin standing out at right angles from the wall beside an
/// exterior wall or window (building file only). Lengths in m; heights in
/// the building's coordinates, like the elements' corners.
struct SideFin {
  int side = 0;          // kLeftFin or kRightFin, as seen from outside
  float depth = 0;       // out from the wall
  float distance = 0;    // from the element's side edge to the fin
  float bottom = 0;      // height of its lower end
  float top = 0;         // height of its upper end
};
inline constexpr int kLeftFin = 1;
inline constexpr int kRightFin = 2;
/// Fins one element may list.
inline constexpr int kMaxFinsPerElement = 4;

/// The kinds of day a schedule may differ by.
enum DayType : int {
  kWeekdayType = 1,  // Monday to Friday
  kSaturdayType = 2,
  kSundayType = 3,
  kHolidayType = 4,
};
inline constexpr int kDayTypes = 4;

/// Which of its day profiles a schedule follows in each month (1-12) on
/// each type of day, [month][day type]; profiles count from 1.
using DayProfileChoice = OneBased<OneBased<int, kDayTypes>, 12>;

struct AirflowRecord {
  int fileLine = 0;  // the record's first line in the airflow file
  int toRoom = 0;
  int fromRoom = 0;  // 0 = outdoor air
  // The rates of the day being simulated.
  OneBased<float, kHoursPerDay> hourlyAirflow{};  // m3/h
  // A flow given by day type: its distinct days, one of which the day's
  // rates are copied from at the start of each day; empty when every day
  // is the same.
  std::vector<OneBased<float, kHoursPerDay>> dayProfiles;
  DayProfileChoice dayProfile{};
};

struct RoomSchedule {
  int operationCode = 0;  // 1 = conditioned in this hour
  // As read:
  float heatingSetpointCelsius = 0;          // degC
  float coolingSetpointCelsius = 0;          // degC
  float heatingHumiditySetpointPercent = 0;  // %
  float coolingHumiditySetpointPercent = 0;  // %
  float moistureGenerationPerHour = 0;       // amount per hour
  // Prepared (left 0 for a room the schedule file gives no record):
  float heatingSetpoint = 0;          // K
  float coolingSetpoint = 0;          // K
  float internalHeatGain = 0;         // W, as read
  float heatingHumiditySetpoint = 0;  // fraction
  float coolingHumiditySetpoint = 0;  // fraction
  float moistureGeneration = 0;       // amount per second
};

/// The building description. Its tables hold as many rooms, elements,
/// constructions, devices and airflows as the building has: the readers
/// size them as they read, and they stay as read during the time loop.
struct BuildingModel {
  OneBasedTable<WallConstruction> constructions{};

  int roomCount = 0;
  OneBasedTable<Room> rooms{};
  /// Radiant exchange tables per room number.
  OneBasedTable<RoomRadiation> radiation{};

  /// Element counts from the element file header, by classification.
  OneBased<int, kElementClasses> elementCount{};
  /// elements[classification][element number].
  OneBased<OneBasedTable<BuildingElement>, kElementClasses> elements{};

  int shadingDeviceCount = 0;
  OneBasedTable<ShadingDevice> shadingDevices{};

  OneBasedTable<SideFin> fins{};

  int airflowRecordCount = 0;
  OneBasedTable<AirflowRecord> airflows{};

  OneBased<int, 12> MonthOperationCode{};
  OneBased<int, 7> WeekdayFlag{};
  /// Holidays by [month][day] (1 = a holiday), and the weekday (1 Sunday ..
  /// 7 Saturday) whose operating flag a holiday takes.
  OneBased<OneBased<char, 31>, 12> holiday{};
  int holidayWeekday = 1;
  /// The rooms' schedules of the day being simulated.
  OneBasedTable<OneBased<RoomSchedule, kHoursPerDay>> schedules{};
  /// Per room, a schedule given by day type: its distinct days, one of
  /// which is copied into `schedules` at the start of each day, and which
  /// one each month and day type takes; empty when every day is the same.
  OneBasedTable<std::vector<OneBased<RoomSchedule, kHoursPerDay>>>
      scheduleProfiles{};
  OneBasedTable<DayProfileChoice> scheduleProfile{};
  /// Rooms the schedule file gives a record for (1 = given).
  OneBasedTable<char> scheduleGiven{};
  /// The first line of each room's record in the schedule file, for
  /// messages.
  OneBasedTable<int> scheduleFileLine{};
};

/// All fields zero, as before the wall file is read.
void ResetBuildingModel(BuildingModel& model);

/// The type of the day `month`/`day` whose weekday is `weekday` (1 Sunday
/// .. 7 Saturday): a holiday of the calendar, else by its weekday.
int DayTypeOf(const BuildingModel& model, int month, int day, int weekday);

/// Whether any room's schedule or any airflow differs by day type or month.
bool HasDayProfiles(const BuildingModel& model);

/// Copies each day-typed schedule's and airflow's profile for `month` and
/// `dayType` into the tables the balance reads.
void SelectDayProfiles(BuildingModel& model, int month, int dayType);

}  // namespace hamsim
