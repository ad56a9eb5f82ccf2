/*
 * Checks the exact words of both failure texts against a small model: two rooms, room 2 having one
 * entry that is exterior element 3 of construction 4, and a clock at 12/1, hour 7. Failed builds a
 * failure of room 2 with a chosen stop, quantity and node; Console captures what
 * WriteFailureConsole writes. One test pins the console text case by case, one pins
 * ExplainFailure's line for each node kind and stop, and one shows a building file's key path
 * naming the element while a room named "room 2" gets no name in parentheses.
 */
#include "run/failure_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace hamsim {
namespace {

// Room 2 of two, whose entry 1 is exterior element 3 of construction 4.
struct FailureWords : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  Clock clock;
  void SetUp() override {
    model->roomCount = 2;
    model->rooms[2].elementCount = 1;
    RoomSurface& entry = model->rooms[2].surfaces[1];
    entry.classification = kExteriorElement;
    entry.elementNumber = 3;
    model->elements[kExteriorElement][3].construction = 4;
    clock.recordMonth = 12;
    clock.recordDay = 1;
    clock.hour = 7;
  }
  BalanceFailure Failed(BalanceStop stop, SolvedQuantity quantity,
                        NodeKind node = NodeKind::kNone) const {
    BalanceFailure f;
    f.stop = stop;
    f.room = 2;
    f.quantity = quantity;
    f.node = node;
    // Air and every-node failures point at no entry; others point at entry 1, the room's only
    // surface, so NodeWords can name exterior element 3.
    f.entry = node == NodeKind::kAir || node == NodeKind::kEvery ? 0 : 1;
    // 293.15 K is 20 degC, inside -100..200 degC, so no case is astray unless it sets its own
    // temperature.
    f.temperature = 293.15f;
    return f;
  }
  std::string Console(const BalanceFailure& f) const {
    std::ostringstream out;
    WriteFailureConsole(out, *model, clock, f);
    return out.str();
  }
};

// A failure and the text it gives.
struct Worded {
  BalanceFailure failure;
  const char* text;
};

// The console keeps the text the program has always written, whatever
// failed where.
TEST_F(FailureWords, ConsoleTextIsAsItWas) {
  // The expected console groups show each message line framed by newlines and the numbers padded
  // before them, followed by the group's closing blank lines; any change to WriteMessageLine or
  // EndMessageGroup shows up here.
  const Worded cases[] = {
      {Failed(BalanceStop::kNotFinite, SolvedQuantity::kTemperature,
              NodeKind::kAir),
       " no finite temperature in room 2 on 12/1 at hour 7: the run stops\n"},
      {Failed(BalanceStop::kNotFinite, SolvedQuantity::kMoisturePotential,
              NodeKind::kInside),
       " no finite moisture potential in room 2 on 12/1 at hour 7: the run "
       "stops\n"},
      {Failed(BalanceStop::kNoSolution, SolvedQuantity::kTemperature),
       " no inverse matrix for temperature\n"},
      {Failed(BalanceStop::kNoSolution, SolvedQuantity::kMoisturePotential),
       " no inverse matrix for humidity\n"},
      {Failed(BalanceStop::kMissingAdjoiningRoom, SolvedQuantity::kTemperature,
              NodeKind::kBackSurface),
       "\n  Error message No.120 for room data\n"
       "\n  Missing of adjoining room\n"
       "\n   Room:       2\n"
       "\n   Element:    1\n\n\n"},
      {Failed(BalanceStop::kZeroCavityLength, SolvedQuantity::kTemperature,
              NodeKind::kBackSurface),
       "\n  Error message No.121 for cavity length\n"
       "\n  Cavity length dz is zero.\n"
       "\n   Element classification:    1\n"
       "\n   Building element No.  :    3\n\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Console(c.failure), c.text);
  // A default-constructed failure is expected to write nothing.
  EXPECT_EQ(Console(BalanceFailure{}), "");
}

// The explanation names the room, the date and hour, the node and the
// inputs to look at.
TEST_F(FailureWords, ExplanationNamesRoomNodeAndInputs) {
  RunNames names;
  // Index 0 names room 1, so room 2 is "hall" and appears as "room 2 (hall)".
  names.rooms = {"LDK", "hall"};
  BalanceFailure inside =
      Failed(BalanceStop::kNotFinite, SolvedQuantity::kTemperature,
             NodeKind::kInside);
  // Different layers before and after give the "between layers 1 and 2" wording instead of "inside
  // layer".
  inside.layerBefore = 1;
  inside.layerAfter = 2;
  BalanceFailure hot = Failed(BalanceStop::kNotFinite,
                              SolvedQuantity::kMoisturePotential,
                              NodeKind::kAir);
  // 1e30 K is far above 200 degC, so this moisture failure is worded as astray: the temperature
  // clause and the air's heat hint.
  hot.temperature = 1e30f;
  const Worded cases[] = {
      {Failed(BalanceStop::kNotFinite, SolvedQuantity::kTemperature,
              NodeKind::kAir),
       "no finite temperature in room 2 (hall) on 12/1 at hour 7, at its "
       "air: look at the internal gains of the room and of the rooms beside "
       "it, the airflows into it, and its volume and contents heat "
       "capacity"},
      {Failed(BalanceStop::kNotFinite, SolvedQuantity::kTemperature,
              NodeKind::kRoomSurface),
       "no finite temperature in room 2 (hall) on 12/1 at hour 7, at the "
       "room-side surface of exterior element 3 (construction 4): look at "
       "the element's construction (thicknesses, conductivities, densities "
       "and specific heats of its layers) and at the room's internal "
       "gains"},
      {inside,
       "no finite temperature in room 2 (hall) on 12/1 at hour 7, between "
       "layers 1 and 2 of exterior element 3 (construction 4): look at the "
       "element's construction (thicknesses, conductivities, densities and "
       "specific heats of its layers) and at the room's internal gains"},
      {Failed(BalanceStop::kNotFinite, SolvedQuantity::kMoisturePotential,
              NodeKind::kAir),
       "no finite moisture potential in room 2 (hall) on 12/1 at hour 7, at "
       "its air: look at the moisture generation of the room and of the "
       "rooms whose air flows into it, the airflows into it, its volume and "
       "contents moisture factor, and the weather's humidity"},
      {Failed(BalanceStop::kNotFinite, SolvedQuantity::kMoisturePotential,
              NodeKind::kBackSurface),
       "no finite moisture potential in room 2 (hall) on 12/1 at hour 7, at "
       "the far surface of exterior element 3 (construction 4): look at the "
       "moisture properties of the element's construction (moisture "
       "conductivities and capacities of its layers, surface finishes)"},
      {hot,
       "no finite moisture potential in room 2 (hall) on 12/1 at hour 7, at "
       "its air, where the temperature is 1e+30 degC: look at the internal "
       "gains of the room and of the rooms beside it, the airflows into it, "
       "and its volume and contents heat capacity"},
      {Failed(BalanceStop::kNotFinite, SolvedQuantity::kTemperature,
              NodeKind::kEvery),
       "no finite temperature in room 2 (hall) on 12/1 at hour 7, at every "
       "node: look at the internal gains of the room and of the rooms "
       "beside it, the airflows into it, its volume and contents heat "
       "capacity, and the constructions of its elements"},
      {Failed(BalanceStop::kNoSolution, SolvedQuantity::kTemperature),
       "the temperature equations of room 2 (hall) have no solution on 12/1 "
       "at hour 7: a room needs elements with constructions; look at its "
       "element list and their constructions, then at its internal gains "
       "and the airflows into it"},
      {Failed(BalanceStop::kMissingAdjoiningRoom, SolvedQuantity::kTemperature,
              NodeKind::kBackSurface),
       ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExplainFailure(*model, clock, c.failure, names), c.text);
  }
}

// A building file names its rooms and elements; a room without a name is
// "room N".
TEST_F(FailureWords, BuildingFileNamesTheElement) {
  FieldPlaces places;
  // The place is keyed by the address of the element's construction field, the same address
  // ElementWords looks up.
  NotePlace(places, &model->elements[kExteriorElement][3].construction,
            {12, 16, "elements.south_wall.construction"});
  RunNames names;
  // Room 2's name equals its words "room 2", so it is left out of the line.
  names.rooms = {"living", "room 2"};
  names.places = &places;
  // Only the first 110 characters are compared, enough to check the room, time and element name up
  // to the start of the hint.
  EXPECT_EQ(ExplainFailure(*model, clock,
                           Failed(BalanceStop::kNotFinite,
                                  SolvedQuantity::kMoisturePotential,
                                  NodeKind::kRoomSurface),
                           names)
                .substr(0, 110),
            "no finite moisture potential in room 2 on 12/1 at hour 7, at the "
            "room-side surface of element south_wall: look");
}

}  // namespace
}  // namespace hamsim
