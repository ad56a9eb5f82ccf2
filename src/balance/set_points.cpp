// Set-point control of conditioned rooms: when the air leaves the band of a
// heating or cooling day its temperature (and then its humidity) is held,
// and the rows of the next sweep treat the held value as known.

#include "physics/psychrometrics.h"
#include "balance/room_balance.h"

namespace hamsim {

namespace {

// The air humidity held at `phi` at the held temperature `T`.
void HoldHumidity(RoomNetwork& net, float T, float phi) {
  const int h = net.airMoistureNode;
  net.muSat[h] = WaterChemicalPotential(T, 1.0f);
  net.mu[h] = WaterChemicalPotential(T, phi);
  net.phi[h] = phi;
  net.muR[h] = net.mu[h] - net.muSat[h];
  net.pv[h] = SaturationVapourPressure(T) * phi;
  net.x[h] = HumidityRatioFromRelative(phi, T);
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

// Whether the room is controlled as on a heating day (1), a cooling day (2)
// or not at all (0). On a day that both heats and cools, air at or below the
// heating set point heats and air at or above the cooling set point cools;
// a room keeps the side it took for the rest of the sub-step.
int ControlSide(int operationMode, int controlCode, float Ta,
                const RoomSchedule& s) {
  if (operationMode != 3) return operationMode;
  if (controlCode > 0) return 1;
  if (controlCode < 0) return 2;
  if (Ta <= s.heatingSetpoint) return 1;
  if (Ta >= s.coolingSetpoint) return 2;
  return 0;
}

}  // namespace

bool ApplySetPoints(const StepInputs& in, int r, BalanceState& state) {
  if (!ControlledNow(in, r)) return false;
  const RoomSchedule& s = in.model.schedules[r][in.clock.hour];
  RoomNetwork& net = state.room[r];
  const int codeBefore = net.controlCode;
  float& Ta = net.T[net.airNode];
  const float phi = net.phi[net.airMoistureNode];
  const int side = ControlSide(in.clock.OperationMode, net.controlCode, Ta, s);
  if (side == 1) {
    if (Ta <= s.heatingSetpoint) {
      Ta = s.heatingSetpoint;
      if (net.controlCode == 0) {
        net.controlCode = 10;
      } else if (s.heatingHumiditySetpoint > phi) {
        net.controlCode = 11;
        HoldHumidity(net, Ta, s.heatingHumiditySetpoint);
      }
    }
  } else if (side == 2) {
    if (Ta >= s.coolingSetpoint) {
      Ta = s.coolingSetpoint;
      if (net.controlCode == 0) {
        net.controlCode = -10;
      } else if (phi > s.coolingHumiditySetpoint) {
        net.controlCode = -11;
        HoldHumidity(net, Ta, s.coolingHumiditySetpoint);
      }
    }
  }
  if (net.controlCode != codeBefore) {
    // The air temperature (or its humidity) has become a known value: the
    // system loses a row, and only a sweep with the held value gives the
    // load that holds it. That sweep must follow, whichever this was.
    Forget(net.kept);
    return true;
  }
  return false;
}

}  // namespace hamsim
