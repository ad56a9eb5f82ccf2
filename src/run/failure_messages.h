#pragma once
// The words of a room's failure in the time loop: the console text the
// program has always written (error groups 120 and 121, the lines of a
// system without solution or without a finite one), and one line for
// standard error that says where and when the solution failed, at which
// node, and which input to look at.

#include <ostream>
#include <string>
#include <vector>

#include "balance/room_balance.h"
#include "input/field_places.h"
#include "model/building_model.h"
#include "model/calendar.h"

namespace hamsim {

/// Writes the console text of `failure` at `clock`: a group of lines for
/// errors 120 and 121, else one free-form line.
void WriteFailureConsole(std::ostream& console, const BuildingModel& model,
                         const Clock& clock, const BalanceFailure& failure);

/// What a run can call its rooms and elements.
struct RunNames {
  // By room, from room 1: a building file's names or the element file's
  // labels; "room N" where there is none.
  std::vector<std::string> rooms;
  // A building file's places, through which its elements are named.
  const FieldPlaces* places = nullptr;
};

/// One line (without "hamsim: ") explaining a failure whose solution was
/// singular or not finite: the quantity, the room by number and name, the
/// date and hour, the node, and the inputs that can cause it. Empty for
/// the errors 120 and 121, whose console group says it all.
std::string ExplainFailure(const BuildingModel& model, const Clock& clock,
                           const BalanceFailure& failure,
                           const RunNames& names);

}  // namespace hamsim
