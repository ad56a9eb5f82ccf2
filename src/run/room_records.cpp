/*
 * Fills one room's record for a solved sub-step from its hour's schedule, its comfort values and
 * its network, converting the network's kelvin temperatures to Celsius. Surface convection is
 * summed per group, and absorbed short-wave radiation is weighted by area. The room is conditioned
 * only when coupling is active, the operation mode is nonzero and the schedule code is 1.
 */
#include "run/room_records.h"

#include <cmath>

#include "common/units.h"
#include "run/results.h"

namespace hamsim {

RoomRecord GatherRoomRecord(const BuildingModel& model, const Clock& clock,
                            int r, const RoomNetwork& net,
                            const RoomLayout& layout,
                            const RoomComfort& comfort, bool moisture) {
  RoomRecord out;
  const RoomSchedule& schedule = model.schedules[r][clock.hour];
  out.conditioned = clock.CouplingActive && clock.OperationMode != 0 &&
                    schedule.operationCode == 1;
  out.heats = out.conditioned && Heats(clock.OperationMode);
  out.cools = out.conditioned && Cools(clock.OperationMode);
  out.heatingSetpoint = schedule.heatingSetpointCelsius;
  out.coolingSetpoint = schedule.coolingSetpointCelsius;
  out.comfortKnown = clock.CouplingActive;
  out.pmv = comfort.predictedMeanVote;
  out.ppd = comfort.predictedPercentDissatisfied;
  out.air = net.T[net.airNode] - kKelvinOffset;
  out.meanRadiant = net.meanRadiantTemperature - kKelvinOffset;
  // Operative temperature is the plain mean of air and mean radiant temperature, so 20 °C air and
  // 22 °C radiant give 21 °C.
  out.operative = 0.5f * (out.air + out.meanRadiant);
  out.relativeHumidity =
      moisture ? net.phi[net.airMoistureNode] * 100.0f : std::nanf("");
  out.sensibleLoad = net.sensibleLoad;
  out.latentLoad = static_cast<float>(kLatentLoadFactor * net.moistureLoad);

  const Room& room = model.rooms[r];
  // Elements are indexed from 1 through elementCount inclusive.
  for (int j = 1; j <= room.elementCount; ++j) {
    const ElementChain& chain = layout.chain[j];
    // An element whose chain starts at 0 adds neither convection nor absorbed solar.
    if (chain.first == 0) continue;
    const SurfaceState& surface = net.surface[j];
    out.convection[GroupOf(room.surfaces[j])] += surface.airConvection;
    out.solarAbsorbed += static_cast<double>(chain.area) * surface.shortWave;
  }
  out.outdoorAir = net.airHeat.outdoorAir;
  out.otherRoomAir = net.airHeat.otherRoomAir;
  out.internalGain = net.airHeat.internalGain;
  out.storedChange = net.airHeat.storedChange;
  // The scheduled gain not credited to the air is counted as radiant, so the two parts add up to
  // the scheduled internal gain.
  out.radiantGain = schedule.internalHeatGain - net.airHeat.internalGain;
  return out;
}

}  // namespace hamsim
