/*
 * Turns a room's BalanceFailure into words in two ways. WriteFailureConsole writes the fixed
 * console text for each stop kind: a message group for a missing adjoining room or a zero cavity
 * length, else one line. ExplainFailure builds a single line from the room, the clock's month, day
 * and hour, the failed node and a hint of which inputs to look at. The helpers above them name the
 * room, the element and the node, and choose the hint; TemperatureAstray lets a moisture failure
 * at an impossible temperature be worded as a heat failure. Nothing is stored between calls: every
 * text is read off the model, clock, failure and names passed in.
 */
#include "run/failure_messages.h"

#include <cstdio>

#include "common/units.h"
#include "input/element_file.h"
#include "input/input_messages.h"

namespace hamsim {

namespace {

const char* QuantityWords(SolvedQuantity quantity) {
  // Any quantity other than kTemperature is worded as a moisture potential.
  return quantity == SolvedQuantity::kTemperature ? "temperature"
                                                  : "moisture potential";
}

// "room 2 (hall)", or "room 2" when the run has no name for it.
std::string RoomWords(int r, const RunNames& names) {
  std::string words = "room " + std::to_string(r);
  // Rooms count from 1 but the names from index 0; for r = 0 the cast of -1 gives the largest
  // size_t, which fails the bound below, so no name is added.
  const std::size_t k = static_cast<std::size_t>(r - 1);
  // A name equal to the words already built is left out, so a room 2 named "room 2" reads "room
  // 2", not "room 2 (room 2)".
  if (k < names.rooms.size() && !names.rooms[k].empty() &&
      names.rooms[k] != words) {
    words += " (" + names.rooms[k] + ")";
  }
  return words;
}

// A building file's element by its name, from the key path of its
// construction ("elements.south_wall.construction"); an element of column
// files by its classification, number and construction.
std::string ElementWords(const BuildingModel& model, const RoomSurface& entry,
                         const RunNames& names) {
  const BuildingElement& e =
      model.elements[entry.classification][entry.elementNumber];
  // Without a building file's places, or when the construction field has no place, the element
  // falls back to its classification and number.
  if (names.places != nullptr) {
    const SourcePlace* at = FindPlace(*names.places, &e.construction);
    const std::string head = "elements.";
    const std::string tail = ".construction";
    // The path must be longer than head plus tail so the name between them is not empty;
    // "elements.south_wall.construction" is 32 long, so substr(9, 32 - 9 - 13) gives "south_wall".
    if (at != nullptr && at->path.size() > head.size() + tail.size() &&
        at->path.starts_with(head) && at->path.ends_with(tail)) {
      return "element " + at->path.substr(head.size(), at->path.size() -
                                                          head.size() -
                                                          tail.size());
    }
  }
  // For exterior element 3 of construction 4 this gives "exterior element 3 (construction 4)".
  return std::string(ElementClassName(entry.classification)) + " " +
         std::to_string(entry.elementNumber) + " (construction " +
         std::to_string(e.construction) + ")";
}

// Where in the room the value failed.
std::string NodeWords(const BuildingModel& model, const BalanceFailure& f,
                      const RunNames& names) {
  // The air and every-node cases need no entry, so they are answered before the entry is checked.
  if (f.node == NodeKind::kAir) return "at its air";
  if (f.node == NodeKind::kEvery) return "at every node";
  // An entry outside 1..elementCount gives no node words; ExplainFailure then leaves out the node
  // clause altogether.
  if (f.entry < 1 || f.entry > model.rooms[f.room].elementCount) return "";
  const std::string element =
      ElementWords(model, model.rooms[f.room].surfaces[f.entry], names);
  switch (f.node) {
    case NodeKind::kRoomSurface:
      return "at the room-side surface of " + element;
    case NodeKind::kBackSurface:
      return "at the far surface of " + element;
    case NodeKind::kInside:
      // The same layer on both sides means the node lies between cells of one layer.
      if (f.layerBefore == f.layerAfter) {
        return "inside layer " + std::to_string(f.layerBefore) + " of " +
               element;
      }
      return "between layers " + std::to_string(f.layerBefore) + " and " +
             std::to_string(f.layerAfter) + " of " + element;
    // Any other node kind, kNone among them, gives no words.
    default:
      return "";
  }
}

// A node temperature no building reaches (below -100 degC or above
// 200 degC, or not a number): a moisture potential failed there because
// the heat balance had already gone astray.
bool TemperatureAstray(const BalanceFailure& f) {
  const float celsius = f.temperature - kKelvinOffset;
  // The range is written as a negated test so that a NaN, which fails both comparisons, counts as
  // astray; a temperature failure never does, because its own node already says where the heat
  // went wrong.
  return f.quantity == SolvedQuantity::kMoisturePotential &&
         !(celsius >= -100.0f && celsius <= 200.0f);
}

// The inputs that can make the value fail there.
const char* InputsToLook(const BalanceFailure& f) {
  // A moisture failure at an astray temperature is pointed at the air's heat inputs even when its
  // node is in an element.
  const bool air = f.node == NodeKind::kAir || TemperatureAstray(f);
  if (f.node == NodeKind::kEvery) {
    // With every node failed the hint covers the whole room: gains, airflows and constructions for
    // heat, or generation, airflows, moisture properties and weather for moisture.
    return f.quantity == SolvedQuantity::kTemperature || TemperatureAstray(f)
               ? "look at the internal gains of the room and of the rooms "
                 "beside it, the airflows into it, its volume and contents "
                 "heat capacity, and the constructions of its elements"
               : "look at the moisture generation of the room, the airflows "
                 "into it, its volume and contents moisture factor, the "
                 "moisture properties of its elements' constructions, and "
                 "the weather's humidity";
  }
  // Heat hints also serve astray moisture failures; a moisture failure at the air with a
  // temperature of 1e30 K gets the air's heat hint.
  if (f.quantity == SolvedQuantity::kTemperature || TemperatureAstray(f)) {
    return air ? "look at the internal gains of the room and of the rooms "
                 "beside it, the airflows into it, and its volume and "
                 "contents heat capacity"
               : "look at the element's construction (thicknesses, "
                 "conductivities, densities and specific heats of its "
                 "layers) and at the room's internal gains";
  }
  return air ? "look at the moisture generation of the room and of the "
               "rooms whose air flows into it, the airflows into it, its "
               "volume and contents moisture factor, and the weather's "
               "humidity"
             : "look at the moisture properties of the element's "
               "construction (moisture conductivities and capacities of its "
               "layers, surface finishes)";
}

}  // namespace

void WriteFailureConsole(std::ostream& console, const BuildingModel& model,
                         const Clock& clock, const BalanceFailure& failure) {
  // Only the zero-cavity case uses the room, to read its entry's classification and element
  // number.
  const Room& room = model.rooms[failure.room];
  switch (failure.stop) {
    // No failure writes nothing.
    case BalanceStop::kNone:
      return;
    case BalanceStop::kMissingAdjoiningRoom:
      WriteMessageLine(console, "  Error message No.120 for room data");
      WriteMessageLine(console, "  Missing of adjoining room");
      WriteMessageLine(console, "   Room:   ", failure.room);
      WriteMessageLine(console, "   Element:", failure.entry);
      EndMessageGroup(console);
      return;
    case BalanceStop::kZeroCavityLength: {
      const RoomSurface& entry = room.surfaces[failure.entry];
      WriteMessageLine(console, "  Error message No.121 for cavity length");
      WriteMessageLine(console, "  Cavity length dz is zero.");
      WriteMessageLine(console, "   Element classification:",
                       entry.classification);
      WriteMessageLine(console, "   Building element No.  :",
                       entry.elementNumber);
      EndMessageGroup(console);
      return;
    }
    // Unlike the not-finite case, this line carries neither the room nor the time.
    case BalanceStop::kNoSolution:
      console << (failure.quantity == SolvedQuantity::kTemperature
                      ? " no inverse matrix for temperature\n"
                      : " no inverse matrix for humidity\n");
      return;
    case BalanceStop::kNotFinite:
      console << " no finite " << QuantityWords(failure.quantity)
              << " in room " << failure.room << " on " << clock.recordMonth
              << "/" << clock.recordDay << " at hour " << clock.hour
              << ": the run stops\n";
      return;
  }
}

std::string ExplainFailure(const BuildingModel& model, const Clock& clock,
                           const BalanceFailure& failure,
                           const RunNames& names) {
  // The clock's record month and day and its hour, as " on 12/1 at hour 7".
  const std::string when = " on " + std::to_string(clock.recordMonth) + "/" +
                           std::to_string(clock.recordDay) + " at hour " +
                           std::to_string(clock.hour);
  const std::string room = RoomWords(failure.room, names);
  const bool heat = failure.quantity == SolvedQuantity::kTemperature;
  // A singular system is explained by its quantity alone; no node or astray temperature is added.
  if (failure.stop == BalanceStop::kNoSolution) {
    return std::string("the ") + (heat ? "temperature" : "moisture") +
           " equations of " + room + " have no solution" + when + ": " +
           (heat ? "a room needs elements with constructions; look at its "
                   "element list and their constructions, then at its "
                   "internal gains and the airflows into it"
                 : "look at its elements with moisture inside (their "
                   "layers need a moisture capacity or a moisture "
                   "conductivity), then at its moisture generation, the "
                   "airflows into it and its temperatures");
  }
  // The stops kNone, kMissingAdjoiningRoom and kZeroCavityLength give an empty line.
  if (failure.stop != BalanceStop::kNotFinite) return "";
  std::string line = std::string("no finite ") +
                     QuantityWords(failure.quantity) + " in " + room + when;
  const std::string node = NodeWords(model, failure, names);
  if (!node.empty()) line += ", " + node;
  if (TemperatureAstray(failure)) {
    char temperature[64];
    // %g prints a huge value compactly, e.g. 1e30 K as "1e+30 degC", since subtracting the Kelvin
    // offset leaves it unchanged in float.
    std::snprintf(temperature, sizeof temperature,
                  ", where the temperature is %g degC",
                  static_cast<double>(failure.temperature - kKelvinOffset));
    line += temperature;
  }
  // The hint always follows a colon after the room, time, node and temperature clauses.
  return line + ": " + InputsToLook(failure);
}

}  // namespace hamsim
