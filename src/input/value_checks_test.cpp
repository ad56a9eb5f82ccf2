/*
 * Tests the value checks of the wall, element, airflow and schedule data. Each test builds the
 * small valid building from SmallBuilding, spoils one or more fields, runs every check through
 * CheckAll and compares the fault and warning lines it gets back. Two tables drive the
 * parameterised tests: kBadValues for faults and kSuspicious for warnings. CaseName turns each
 * case's description into a test name. The remaining tests pin the accepted bounds, one line per
 * room and quantity, construction zero, the area tolerance, the order of faults within a file and
 * the simple U-value.
 */
#include "input/value_checks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

namespace hamsim {
namespace {

// A small building that passes every check: an opaque wall (construction 1,
// header on line 1) and a double glazing (construction 2, header on line
// 11, its glazing data on lines 21-22); one room of 30 m3; a 10 m2 exterior
// wall holding a 2.4 m2 window, and a flat 12 m2 roof; 60 m3/h of outdoor
// air into the room; 100 W of gains and 50 g/h of moisture all day (its
// schedule record from line 6).
std::unique_ptr<BuildingModel> SmallBuilding() {
  auto m = std::make_unique<BuildingModel>();
  // Only indices from 1 up are used here and throughout: constructions, layers, sides, rooms,
  // elements and hours.
  WallConstruction& wall = m->constructions[1];
  wall.kind = 1;
  wall.fileLine = 1;
  wall.fixedPartComplete = true;
  // The leading 0 fills slot 0, since the checks address sides 1 and 2.
  wall.solarAbsorptanceRead = {0, 0.4f, 0.6f};
  wall.emissivity = {0, 0.9f, 0.9f};
  wall.layerCount = 2;
  // The U-value test at the end relies on these two layers: 0.0125 m at 0.22 W/(m K) and 0.1 m at
  // 0.045 W/(m K).
  wall.layers[1] = Layer{.layerType = kOrdinaryLayer, .divisions = 1,
                         .thickness = 0.0125f, .conductivity = 0.22f,
                         .capacityFactorA = 700, .capacityFactorB = 1130};
  wall.layers[2] = Layer{.layerType = kOrdinaryLayer, .divisions = 2,
                         .thickness = 0.1f, .conductivity = 0.045f,
                         .capacityFactorA = 16, .capacityFactorB = 840};

  WallConstruction& glazing = m->constructions[2];
  glazing.kind = kGlazingKind;
  glazing.fileLine = 11;
  glazing.fixedPartComplete = true;
  glazing.emissivity = {0, 0.84f, 0.84f};
  glazing.layerCount = 3;
  const Layer pane{.layerType = kGlassPane, .divisions = 1,
                   .thickness = 0.003f, .conductivity = 1,
                   .capacityFactorA = 2500, .capacityFactorB = 840,
                   .faceEmissivityRead = {0, 0.84f, 0.84f},
                   .glazingDataA = 0.1f, .glazingDataB = 0.8f};
  glazing.layers[1] = pane;
  // A closed cavity must have exactly 1 division, and it sits between the two panes, so the
  // glazing passes the cavity position rule.
  glazing.layers[2] = Layer{.layerType = kClosedCavity, .divisions = 1,
                            .thickness = 0.012f, .capacityFactorA = 1.2f,
                            .capacityFactorB = 1005};
  glazing.layers[3] = pane;

  // The 30 m3 is the 4 by 3 by 2.5 m box. Every air-change and per-m3 bound below is scaled by it,
  // e.g. 10000 air changes gives 300000 m3/h.
  m->roomCount = 1;
  m->rooms[1].fileLine = 2;
  m->rooms[1].boxCorner = {Point3{}, Point3{}, Point3{4, 3, 2.5f}};
  m->rooms[1].volume = 30;

  m->elementCount[kExteriorElement] = 1;
  BuildingElement& south = m->elements[kExteriorElement][1];
  south.fileLine = 3;
  // The corners span 4 m along x and 2.5 m in z, giving the stated 10 m2.
  south.corner = {Point3{}, Point3{0, 0, 0}, Point3{4, 0, 2.5f}};
  south.tiltDegrees = 90;
  south.area = 10;
  south.construction = 1;
  // Window 1 is this wall's first opening, so the openings check compares its 2.4 m2 with the
  // wall's 10 m2.
  south.openings[1] = 1;

  m->elementCount[kWindow] = 1;
  BuildingElement& window = m->elements[kWindow][1];
  window.fileLine = 6;
  // 2 m wide by 1.2 m high, giving the stated 2.4 m2.
  window.corner = {Point3{}, Point3{1, 0, 0.8f}, Point3{3, 0, 2}};
  window.tiltDegrees = 90;
  window.area = 2.4f;
  window.construction = 2;

  m->elementCount[kOrientedExteriorElement] = 1;
  BuildingElement& roof = m->elements[kOrientedExteriorElement][1];
  roof.fileLine = 8;
  // A flat 4 by 3 m plan gives 12 m2 at tilt 0. At tilt 60 the same plan gives 12 / cos 60 = 24
  // m2, which one bad case relies on.
  roof.corner = {Point3{}, Point3{0, 0, 0}, Point3{4, 3, 0}};
  roof.tiltDegrees = 0;
  roof.area = 12;
  roof.construction = 1;

  m->airflowRecordCount = 1;
  m->airflows[1].fileLine = 1;
  m->airflows[1].toRoom = 1;
  // 60 m3/h into 30 m3 is 2 air changes an hour, well under the warning rate of 50.
  for (int h = 1; h <= kHoursPerDay; ++h) m->airflows[1].hourlyAirflow[h] = 60;

  m->scheduleGiven[1] = true;
  m->scheduleFileLine[1] = 6;
  for (int h = 1; h <= kHoursPerDay; ++h) {
    m->schedules[1][h].internalHeatGain = 100;
    m->schedules[1][h].moistureGenerationPerHour = 50;
  }
  return m;
}

// Runs the four checks in the order wall, element, airflow, schedule into one findings object.
// Tests that index faults rely on that order.
ValueFindings CheckAll(const BuildingModel& m) {
  ValueFindings f;
  CheckWallValues("wall.dat", m, &f);
  CheckElementValues("element.dat", m, &f);
  CheckAirflowValues("airflow.dat", m, &f);
  CheckScheduleValues("schedule.dat", m, &f);
  return f;
}

TEST(ValueChecksTest, ASoundBuildingPassesWithoutWarnings) {
  const auto m = SmallBuilding();
  const ValueFindings f = CheckAll(*m);
  // gtest evaluates a streamed message only when the expectation fails, so front() is reached only
  // on a non-empty list.
  EXPECT_TRUE(f.faults.empty()) << f.faults.front();
  EXPECT_TRUE(f.warnings.empty()) << f.warnings.front();
}

// One fault case. spoil alters a fresh SmallBuilding, the fault line must begin with place
// followed by ": ", and rule may appear anywhere in that line.
struct BadValue {
  const char* what;
  std::function<void(BuildingModel&)> spoil;
  const char* place;  // file, line, columns and field
  const char* rule;   // what the message says is allowed
};

// One fault each; the message names the file, the line, the columns and the
// field, and says what is allowed.
const BadValue kBadValues[] = {
    {"negative thickness",
     [](BuildingModel& m) { m.constructions[1].layers[2].thickness = -0.1f; },
     "wall.dat, line 4, columns 11-20 (thickness of layer 2 of construction 1)",
     "-0.1 m; a layer's thickness must be above 0 and at most 10 m"},
    {"thickness beyond 10 m",
     [](BuildingModel& m) { m.constructions[1].layers[1].thickness = 12.5f; },
     "wall.dat, line 4, columns 1-10 (thickness of layer 1 of construction 1)",
     "must be above 0 and at most 10 m"},
    {"pane of no thickness whose optics come from it",
     [](BuildingModel& m) {
       Layer& pane = m.constructions[2].layers[3];
       pane.glazingDataA = 0;
       pane.glazingDataB = 0;
       pane.thickness = 0;
     },
     "wall.dat, line 14, columns 21-30 (thickness of layer 3 of construction 2)",
     "must be above 0 and at most 10 m"},
    {"conductivity shifted out of its columns",
     [](BuildingModel& m) { m.constructions[1].layers[1].conductivity = 0; },
     "wall.dat, line 5, columns 1-10 (conductivity of layer 1 of construction 1)",
     "its conductivity must be above 0"},
    {"glass without conductivity",
     [](BuildingModel& m) { m.constructions[2].layers[1].conductivity = 0; },
     "wall.dat, line 15, columns 1-10 (conductivity of layer 1 of construction 2)",
     "its conductivity must be above 0"},
    {"negative density",
     [](BuildingModel& m) { m.constructions[1].layers[1].capacityFactorA = -700; },
     "wall.dat, line 6, columns 1-10 (capacity factor A of layer 1 of construction 1)",
     "-700 kg/m3 is below 0; it must be 0 or more"},
    {"negative specific heat",
     [](BuildingModel& m) { m.constructions[1].layers[2].capacityFactorB = -1; },
     "wall.dat, line 7, columns 11-20 (capacity factor B of layer 2 of construction 1)",
     "it must be 0 or more"},
    {"solar absorptance above 1",
     [](BuildingModel& m) { m.constructions[1].solarAbsorptanceRead[2] = 60; },
     "wall.dat, line 1, columns 16-20 (solar absorptance of side 2 of construction 1)",
     "60 lies outside 0 to 1"},
    {"negative emissivity",
     [](BuildingModel& m) { m.constructions[1].emissivity[1] = -0.9f; },
     "wall.dat, line 1, columns 11-15 (emissivity of side 1 of construction 1)",
     "-0.9 lies outside 0 to 1"},
    {"cavity face emissivity above 1",
     [](BuildingModel& m) {
       m.constructions[2].layers[1].faceEmissivityRead[2] = 84;
     },
     "wall.dat, line 24, columns 1-10 (face emissivity of layer 1 side 2 of construction 2)",
     "84 lies outside 0 to 1"},
    {"glazing transmittance above 1",
     [](BuildingModel& m) { m.constructions[2].layers[3].glazingDataB = 8; },
     "wall.dat, line 22, columns 21-30 (glazing transmittance of layer 3 of construction 2)",
     "8 lies outside 0 to 1"},
    {"glazing absorptance and transmittance above 1 together",
     [](BuildingModel& m) { m.constructions[2].layers[1].glazingDataA = 0.3f; },
     "wall.dat, line 22, columns 1-10 (glazing transmittance of layer 1 of construction 2)",
     "add up to 1.1; with the reflectance they make at most 1"},
    {"layer count beyond the table",
     [](BuildingModel& m) { m.constructions[1].layerCount = 13; },
     "wall.dat, line 1, columns 46-48 (layer count of construction 1)",
     "a construction has 0 to 12"},
    {"room without volume",
     [](BuildingModel& m) { m.rooms[1].volume = 0; },
     "element.dat, line 2, columns 62-71 (volume of room 1)",
     "0 m3; a room's air volume must be above 0"},
    {"construction the wall file does not fill",
     [](BuildingModel& m) { m.elements[kWindow][1].construction = 7; },
     "element.dat, line 7, columns 17-21 (construction of window 1)",
     "construction 7 has no layers in the wall file"},
    {"window larger than its wall",
     [](BuildingModel& m) {
       BuildingElement& w = m.elements[kWindow][1];
       w.corner[1] = Point3{0, 0, 0};
       w.corner[2] = Point3{4, 0, 3};
       w.area = 12;
     },
     "element.dat, line 5, columns 18-61 (openings of exterior element 1)",
     "the openings add up to 12 m2, more than the element's own 10 m2"},
    {"corners of no area",
     [](BuildingModel& m) { m.elements[kExteriorElement][1].corner[2].z = 0; },
     "element.dat, line 3, columns 14-61 (corners of exterior element 1)",
     "the corners give an element of no area"},
    {"area far from its corners",
     [](BuildingModel& m) { m.elements[kExteriorElement][1].area = 10.6f; },
     "element.dat, line 3, columns 72-83 (area of exterior element 1)",
     "10.6 m2, while the corners give 10 m2 (4 m by 2.5 m); the two must "
     "agree within 5 % + 0.01 m2"},
    {"roof area far from its plan and tilt",
     [](BuildingModel& m) {
       // Only the tilt changes, so the stored 12 m2 no longer matches the 24 m2 that the plan
       // gives at 60 degrees.
       m.elements[kOrientedExteriorElement][1].tiltDegrees = 60;
     },
     "element.dat, line 8, columns 72-83 (area of oriented exterior element 1)",
     "while the corners give 24 m2 (plan 4 m by 3 m at tilt 60)"},
    {"negative element area",
     [](BuildingModel& m) { m.elements[kWindow][1].area = -2.4f; },
     "element.dat, line 6, columns 72-83 (area of window 1)",
     "an element's area must be above 0"},
    {"tilt beyond 180 degrees",
     [](BuildingModel& m) {
       m.elements[kOrientedExteriorElement][1].tiltDegrees = 360;
     },
     "element.dat, line 8, columns 62-71 (tilt of oriented exterior element 1)",
     "360 degrees lies outside 0 to 180"},
    {"negative airflow in the first half of the day",
     [](BuildingModel& m) { m.airflows[1].hourlyAirflow[3] = -40; },
     "airflow.dat, line 3, columns 40-46 (hourly airflow, hour 3)",
     "-40 m3/h is below 0; it must be 0 or more"},
    {"negative airflow in the second half of the day",
     [](BuildingModel& m) { m.airflows[1].hourlyAirflow[24] = -1; },
     "airflow.dat, line 5, columns 103-109 (hourly airflow, hour 24)",
     "it must be 0 or more"},
    {"air changing more than 10000 times an hour",
     [](BuildingModel& m) { m.airflows[1].hourlyAirflow[19] = 600000; },
     "airflow.dat, line 5, columns 68-74 (hourly airflow, hour 19)",
     "600000 m3/h into room 1 of 30 m3 is 20000 air changes an hour; the air "
     "flowing into a room must be at most 10000 air changes an hour"},
    {"airflow records adding up to more than 10000 air changes",
     [](BuildingModel& m) {
       m.airflowRecordCount = 2;
       m.airflows.resize(2);
       m.airflows[2] = m.airflows[1];
       m.airflows[2].fileLine = 6;
       m.airflows[1].hourlyAirflow[2] = 150000;
       m.airflows[2].hourlyAirflow[2] = 160000;
     },
     "airflow.dat, line 8, columns 33-39 (hourly airflow, hour 2)",
     "310000 m3/h into room 1 of 30 m3 is 10333.3 air changes an hour"},
    {"internal gain beyond 100 kW per m3",
     [](BuildingModel& m) { m.schedules[1][7].internalHeatGain = 1e30f; },
     "schedule.dat, line 9, columns 52-57 (internal heat gain, hour 7)",
     "1e+30 W in room 1 of 30 m3 is 3.33333e+28 W per m3; a room's internal "
     "gains must lie within -100000 to 100000 W per m3 of its volume (3e+06 "
     "W either way here)"},
    {"internal gain below -100 kW per m3",
     [](BuildingModel& m) { m.schedules[1][1].internalHeatGain = -3.1e6f; },
     "schedule.dat, line 9, columns 16-21 (internal heat gain, hour 1)",
     "-3.1e+06 W in room 1 of 30 m3 is -103333 W per m3"},
    {"moisture generation beyond 20 kg/h per m3",
     [](BuildingModel& m) {
       // 700000 / 30 = 23333.3 g/h per m3, while this room's bound is 20000 × 30 = 600000 g/h
       // either way.
       m.schedules[1][24].moistureGenerationPerHour = 700000;
     },
     "schedule.dat, line 12, columns 154-159 (moisture generation, hour 24)",
     "700000 g/h in room 1 of 30 m3 is 23333.3 g/h per m3; a room's moisture "
     "generation must lie within -20000 to 20000 g/h per m3 of its volume "
     "(600000 g/h either way here)"},
};

class BadValueTest : public ::testing::TestWithParam<BadValue> {};

// Asserts exactly one fault, starting with the place and a colon, holding the rule text, and free
// of line breaks.
TEST_P(BadValueTest, GivesOneLineNamingTheFieldAndTheRule) {
  const BadValue& bad = GetParam();
  auto m = SmallBuilding();
  bad.spoil(*m);
  const ValueFindings f = CheckAll(*m);
  ASSERT_EQ(f.faults.size(), 1u) << bad.what << ": "
                                 << (f.faults.empty() ? "" : f.faults.back());
  const std::string& line = f.faults.front();
  // rfind from position 0 can only match at the start, so this is a starts-with test.
  EXPECT_EQ(line.rfind(std::string(bad.place) + ": ", 0), 0u) << line;
  EXPECT_NE(line.find(bad.rule), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

// Test names from the cases' descriptions.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // Keeps letters and digits and collapses every other run into one underscore, never a leading
  // one. For example, "U-value above 10" becomes U_value_above_10.
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    // The cast keeps isalnum away from negative char values, which it does not accept.
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, BadValueTest, ::testing::ValuesIn(kBadValues),
                         CaseName<BadValue>);

// At its bounds a room is accepted: 10000 air changes (with a warning of
// the rate above 50), 100 kW and 20 kg/h per m3 either way.
TEST(ValueChecksTest, RoomLoadsAtTheirBoundsAreAccepted) {
  // Each value sits exactly on its bound. 300000 / 30 = 10000 air changes, ±3e6 / 30 = ±100000 W
  // per m3 and ±600000 / 30 = ±20000 g/h per m3. The air change rate alone is above 50, hence one
  // warning.
  auto m = SmallBuilding();
  m->airflows[1].hourlyAirflow[5] = 300000;
  m->schedules[1][6].internalHeatGain = 3e6f;
  m->schedules[1][7].internalHeatGain = -3e6f;
  m->schedules[1][8].moistureGenerationPerHour = 600000;
  m->schedules[1][9].moistureGenerationPerHour = -600000;
  const ValueFindings f = CheckAll(*m);
  EXPECT_TRUE(f.faults.empty()) << f.faults.front();
  EXPECT_EQ(f.warnings.size(), 1u);
}

// A room gets one line for its air changes: a fault at the first hour
// beyond 10000 outweighs a warning at an earlier hour above 50. Gains and
// moisture beyond their bounds in many hours give one line each.
TEST(ValueChecksTest, OneLinePerRoomAndQuantity) {
  // Hour 2 gives 60 air changes, a warning. Hours 20 and 21 give 20000 and 30000, faults. Only the
  // fault at hour 20 is expected, and the hour-2 warning is dropped for this room.
  auto m = SmallBuilding();
  m->airflows[1].hourlyAirflow[2] = 1800;
  m->airflows[1].hourlyAirflow[20] = 600000;
  m->airflows[1].hourlyAirflow[21] = 900000;
  for (int h = 1; h <= kHoursPerDay; ++h) {
    m->schedules[1][h].internalHeatGain = 1e9f;
    m->schedules[1][h].moistureGenerationPerHour = 1e9f;
  }
  const ValueFindings f = CheckAll(*m);
  EXPECT_TRUE(f.warnings.empty()) << f.warnings.front();
  ASSERT_EQ(f.faults.size(), 3u);
  EXPECT_NE(f.faults[0].find("(hourly airflow, hour 20)"), std::string::npos);
  EXPECT_NE(f.faults[1].find("(internal heat gain, hour 1)"), std::string::npos);
  EXPECT_NE(f.faults[2].find("(moisture generation, hour 1)"),
            std::string::npos);
}

// By contrast, construction 7 in the bad-value table is a fault.
TEST(ValueChecksTest, ConstructionZeroMeansNone) {
  auto m = SmallBuilding();
  m->elements[kWindow][1].construction = 0;
  EXPECT_TRUE(CheckAll(*m).faults.empty());
}

// The tolerance on 10 m2 is 5 % plus 0.01 m2, i.e. 9.49 to 10.51, so 10.509 and 9.491 both pass.
// The bad case's 10.6 fails.
TEST(ValueChecksTest, AreasWithinFivePercentAndAHundredthAreAccepted) {
  auto m = SmallBuilding();
  m->elements[kExteriorElement][1].area = 10.5f + 0.009f;  // corners: 10 m2
  EXPECT_TRUE(CheckAll(*m).faults.empty());
  m->elements[kExteriorElement][1].area = 9.5f - 0.009f;
  EXPECT_TRUE(CheckAll(*m).faults.empty());
}

TEST(ValueChecksTest, FindsEveryFaultOfAFileInItsOrder) {
  auto m = SmallBuilding();
  m->constructions[1].layers[1].thickness = -1;
  m->constructions[1].layers[2].conductivity = 0;
  m->constructions[2].emissivity[2] = 2;
  ValueFindings f;
  CheckWallValues("wall.dat", *m, &f);
  ASSERT_EQ(f.faults.size(), 3u);
  EXPECT_NE(f.faults[0].find("line 4, columns 1-10"), std::string::npos);
  EXPECT_NE(f.faults[1].find("line 5, columns 11-20"), std::string::npos);
  EXPECT_NE(f.faults[2].find("line 11, columns 21-25"), std::string::npos);
}

// One warning case: spoil alters a fresh SmallBuilding, and the single warning must begin with
// line.
struct Suspicious {
  const char* what;
  std::function<void(BuildingModel&)> spoil;
  const char* line;  // the whole warning
};

const Suspicious kSuspicious[] = {
    {"layer thinner than 1 mm",
     [](BuildingModel& m) { m.constructions[1].layers[1].thickness = 0.0005f; },
     "wall.dat, line 4, columns 1-10 (thickness of layer 1 of construction 1): "
     "0.0005 m is thinner than 1 mm for a layer with cells; check that the "
     "value sits in its columns and is in metres"},
    {"layer of board thicker than 1 m",
     [](BuildingModel& m) { m.constructions[1].layers[1].thickness = 1.25f; },
     "wall.dat, line 4, columns 1-10 (thickness of layer 1 of construction 1): "
     "1.25 m is thicker than 1 m for a layer that does not insulate "
     "(conductivity 0.22 W/(m K), not below 0.06); check that the value sits "
     "in its columns and is in metres"},
    {"U-value above 10",
     [](BuildingModel& m) {
       // With layer 2 cleared and the count cut to one, the U-value is 1 / (0.17 + 0.0125 / 22) ≈
       // 5.86, the figure that the expected start of the warning quotes.
       m.constructions[1].layerCount = 1;
       m.constructions[1].layers[2] = Layer{};
       m.constructions[1].layers[1].conductivity = 22;
     },
     "wall.dat, line 5, columns 1-10 (conductivity of the layers of "
     "construction 1): the layers give a U-value of 5.86"},
    {"air change rate above 50",
     [](BuildingModel& m) { m.airflows[1].hourlyAirflow[19] = 1800; },
     "airflow.dat, line 5, columns 68-74 (hourly airflow, hour 19): 1800 m3/h "
     "into room 1 of 30 m3 is 60 air changes an hour, above 50; check the "
     "rates and the room's volume"},
    {"window-to-wall ratio above 0.95",
     [](BuildingModel& m) {
       // 4 by 2.4 m gives 9.6 m2, 96 % of the wall's 10 m2. That is above 95 % yet not over the
       // wall's area, so it is a warning rather than a fault.
       BuildingElement& w = m.elements[kWindow][1];
       w.corner[1] = Point3{0, 0, 0.1f};
       w.corner[2] = Point3{4, 0, 2.5f};
       w.area = 9.6f;
     },
     "element.dat, line 5, columns 18-61 (openings of exterior element 1): the "
     "windows cover 96 % of the wall's 10 m2, more than 95 %; check the areas"},
    {"a pane dark toward the gap",
     [](BuildingModel& m) {
       m.constructions[2].layers[3].faceEmissivityRead[1] = 0;
     },
     "wall.dat, line 23, columns 21-30 (face emissivity of layer 3 side 1 of "
     "construction 2): 0: this face of the pane emits nothing toward the gap "
     "of layer 2, so no long-wave radiation crosses the gap"},
};

class SuspiciousTest : public ::testing::TestWithParam<Suspicious> {};

TEST_P(SuspiciousTest, WarnsOnceAndFindsNoFault) {
  const Suspicious& s = GetParam();
  auto m = SmallBuilding();
  s.spoil(*m);
  const ValueFindings f = CheckAll(*m);
  EXPECT_TRUE(f.faults.empty()) << s.what << ": " << f.faults.front();
  ASSERT_EQ(f.warnings.size(), 1u) << s.what;
  // A starts-with test, so a table entry may stop early, as the U-value entry does after 5.86.
  EXPECT_EQ(f.warnings.front().rfind(s.line, 0), 0u) << f.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(Table, SuspiciousTest,
                         ::testing::ValuesIn(kSuspicious),
                         CaseName<Suspicious>);

// A metre of insulation under a floor stands for the ground below it.
TEST(ValueChecksTest, ThickInsulationIsNotWarnedAbout) {
  auto m = SmallBuilding();
  m->constructions[1].layers[2].thickness = 1.003f;  // 0.045 W/(m K)
  EXPECT_TRUE(CheckAll(*m).warnings.empty()) << CheckAll(*m).warnings.front();
  // At exactly kInsulationConductivity the layer no longer counts as insulating, so its 1.003 m
  // draws the over-1-m warning.
  m->constructions[1].layers[2].conductivity = kInsulationConductivity;
  EXPECT_EQ(CheckAll(*m).warnings.size(), 1u);
}

// SimpleUValue adds 0.17 to each layer's thickness over conductivity and inverts the sum. For the
// small wall that is 1 / 2.449 ≈ 0.408.
TEST(ValueChecksTest, UValueFromThicknessOverConductivityAndSurfaces) {
  auto m = SmallBuilding();
  // 0.17 + 0.0125 / 0.22 + 0.1 / 0.045
  EXPECT_NEAR(SimpleUValue(m->constructions[1]),
              1 / (0.17 + 0.0125 / 0.22 + 0.1 / 0.045), 1e-5);
}

}  // namespace
}  // namespace hamsim
