// Set-point control of conditioned rooms: when the air leaves the band of a
// heating or cooling day its temperature (and then its humidity) is held,
// and the rows of the next sweep treat the held value as known.

#include "physics/psychrometrics.h"
#include "balance/room_balance.h"

namespace hamsim {

namespace {

// The air humidity held at `phi` at the held temperature `T` and the site
// pressure `P` (mmHg).
void HoldHumidity(RoomNetwork& net, float T, float phi, float P) {
  const int h = net.airMoistureNode;
  net.muSat[h] = SaturationPotential(T);
  net.mu[h] = WaterChemicalPotential(T, phi);
  net.phi[h] = phi;
  net.muR[h] = net.mu[h] - net.muSat[h];
  net.pv[h] = SaturationVapourPressure(T) * phi;
  net.x[h] = HumidityRatioFromRelative(phi, T, P);
}

// Set points act in hour h when the room is conditioned in it, and, when it
// was off in the hour before, only from the hour's last sub-step.
bool ControlledNow(const StepInputs& in, int r) {
  const auto& schedule = in.model.schedules[r];
  const int h = in.clock.hour;
  const int p = h == 1 ? 24 : h - 1;
  if (schedule[h].operationCode != 1) return false;
  const int before = schedule[p].operationCode;
  return before == 1 ||
         (before == 0 && in.clock.subStep == in.run.StepsPerHour);
}

// Whether the room is controlled as on a heating day, a cooling day or not
// at all. On a day that both heats and cools, air at or below the heating
// set point heats and air at or above the cooling set point cools; a room
// keeps the side it took for the rest of the sub-step.
int ControlSide(int operationMode, int controlCode, float Ta,
                const RoomSchedule& s) {
  if (operationMode != kHeatingAndCoolingDay) return operationMode;
  if (controlCode > 0) return kHeatingDay;
  if (controlCode < 0) return kCoolingDay;
  if (Ta <= s.heatingSetpoint) return kHeatingDay;
  if (Ta >= s.coolingSetpoint) return kCoolingDay;
  return kNoConditioning;
}

// A room held on the heating side that has to give off heat, or on the
// cooling side that has to take it in, would float inside the band.
bool LoadOpposesHold(const RoomNetwork& net) {
  return (net.controlCode > 0 && net.sensibleLoad < 0) ||
         (net.controlCode < 0 && net.sensibleLoad > 0);
}

// A room may be held again after it was let go, until it has been let go
// this often in one sub-step; from then on it floats.
constexpr int kMostReleases = 2;

}  // namespace

bool ApplySetPoints(const StepInputs& in, int r, BalanceState& state) {
  if (!ControlledNow(in, r)) return false;
  const RoomSchedule& s = in.model.schedules[r][in.clock.hour];
  RoomNetwork& net = state.room[r];
  if (LoadOpposesHold(net) && net.sweepsHeld < 2) {
    // The free sweep that held the room found its air just past the set
    // point with surface coefficients of a warmer or cooler room, and the
    // first held sweep still had them: the second has the held air's own.
    return true;
  }
  if (LoadOpposesHold(net)) {
    // The air floats: its temperature and humidity become unknowns again,
    // solved by the next sweep, and the room needs no heat and no moisture.
    net.controlCode = kFreeFloating;
    net.sensibleLoad = 0;
    net.moistureLoad = 0;
    ++net.releases;
    net.sweepsHeld = 0;
    Forget(net.kept);
    return true;
  }
  if (net.controlCode == kFreeFloating && net.releases >= kMostReleases) {
    return false;
  }
  const int codeBefore = net.controlCode;
  float& Ta = net.T[net.airNode];
  const float phi = net.phi[net.airMoistureNode];
  const int side = ControlSide(in.clock.OperationMode, net.controlCode, Ta, s);
  if (side == kHeatingDay) {
    if (Ta <= s.heatingSetpoint) {
      Ta = s.heatingSetpoint;
      if (net.controlCode == kFreeFloating) {
        net.controlCode = kHeatingHeld;
      } else if (s.heatingHumiditySetpoint > phi) {
        net.controlCode = kHeatingAndHumidityHeld;
        HoldHumidity(net, Ta, s.heatingHumiditySetpoint, in.run.SitePressure);
      }
    }
  } else if (side == kCoolingDay) {
    if (Ta >= s.coolingSetpoint) {
      Ta = s.coolingSetpoint;
      if (net.controlCode == kFreeFloating) {
        net.controlCode = kCoolingHeld;
      } else if (phi > s.coolingHumiditySetpoint) {
        net.controlCode = kCoolingAndHumidityHeld;
        HoldHumidity(net, Ta, s.coolingHumiditySetpoint, in.run.SitePressure);
      }
    }
  }
  if (net.controlCode != codeBefore) {
    net.sweepsHeld = 0;
    // The air temperature (or its humidity) has become a known value: the
    // system loses a row, and only a sweep with the held value gives the
    // load that holds it. That sweep must follow, whichever this was.
    Forget(net.kept);
    return true;
  }
  return false;
}

}  // namespace hamsim
