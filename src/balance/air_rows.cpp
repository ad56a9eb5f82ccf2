// The room air's heat row: the capacity of the air and contents, the
// convective part of the internal gain, the air streams from outdoors and
// from other rooms, and convection with the room-side surfaces, each
// exchange term weighted between the current and the previous sub-step; the
// radiant part of the gain shared out over the surfaces; and, after the
// solve, the heat each of these terms gave the air. Rows are in W.

#include "physics/psychrometrics.h"
#include "physics/surface_coefficients.h"
#include "balance/assembly.h"

namespace hamsim {

namespace {

// Heat capacity of the room air and contents per time step, W/K.
float AirCapacity(const StepInputs& in, const Room& room, float heatCapacity) {
  return (heatCapacity + room.contentsHeatCapacity) * room.volume /
         in.run.TimeStep;
}

struct Supply {
  float T = 0, Tprev = 0, heatCapacity = 0;
};

Supply SupplyOf(const StepInputs& in, const BalanceState& state, int from) {
  Supply s;
  if (from == 0) {
    s.T = in.outdoor.OutdoorTemperature;
    s.Tprev = in.outdoor.PreviousOutdoorTemperature;
    s.heatCapacity = in.outdoor.OutdoorHeatCapacity;
  } else {
    s.T = AirTemperature(state, from);
    s.Tprev = PreviousAirTemperature(state, from);
    s.heatCapacity =
        MoistAirPropertiesAt(in.run.FixedCoefficientFlag, s.T, 0.7f,
                             in.run.SitePressure,
                             AirSaturationPressure(state.room[from], s.T))
            .heatCapacity;
  }
  return s;
}

// Whether airflow record `k`, one of the room's, touches the air row of this
// sub-step: it flows now, or it flowed in the sub-step before and its last
// half is still due.
bool FlowsInto(const Assembly& a, int k) {
  const AirflowRecord& record = a.in.model.airflows[k];
  return record.hourlyAirflow[a.in.clock.hour] != 0.0f ||
         a.state.airflow[k].GPrev != 0.0f;
}

// The share of the hour's internal gain that is radiated.
double RadiantGainShare(const Assembly& a) {
  return a.in.run.RadiantGainPercent / 100.0;
}

}  // namespace

// Before any row is written: the convection at every room-side surface and
// the heat every airflow into the room carries, from the latest state, and
// how the air node weighs their current and previous halves.
//
// An air stream brings its heat at the supply's heat capacity and displaces
// as much room air at the same capacity, so it carries c rho Q (Ts - Ta)
// whatever the two airs' densities; equal temperatures exchange nothing.
//
// Crank-Nicolson lets the air relax toward its surroundings by the factor
// (1 - r/2) / (1 + r/2) per step, with r its exchange conductance over its
// capacity per step: beyond r = 2 the air overshoots and swings from step
// to step. There the current half weighs 2 - 2/r and the previous 2/r, which
// makes that factor 0 (the air takes its quasi-steady value at once); below
// r = 2 both weigh 1 and the scheme stays second order. Held air is known
// and has no such mode: it keeps Crank-Nicolson, and so its load.
void AirExchange(Assembly& a) {
  const StepInputs& in = a.in;
  RoomNetwork& net = a.net;
  const float Ta = net.T[a.air];
  double exchange = 0;  // W/K, whole coefficients
  for (int j = 1; j <= a.room.elementCount; ++j) {
    const int s = a.layout.chain[j].first;
    if (s == 0) continue;
    SurfaceState& surface = net.surface[j];
    surface.hHalf =
        InteriorConvection(in.run, a.room.surfaces[j].face, net.T[s], Ta) / 2.0f;
    exchange += 2.0 * a.layout.chain[j].area * surface.hHalf;
  }
  for (const int k : AirflowsInto(a.state, a.r)) {
    if (!FlowsInto(a, k)) continue;
    const AirflowRecord& record = in.model.airflows[k];
    const float Q = record.hourlyAirflow[in.clock.hour];
    AirflowState& flow = a.state.airflow[k];
    const Supply src = SupplyOf(in, a.state, record.fromRoom);
    flow.Gsrc = 0.5f * src.heatCapacity * Q / 3600.0f;
    flow.G = flow.Gsrc;
    exchange += 2.0 * flow.G;
  }
  const float heatCapacity =
      MoistAirPropertiesAt(in.run.FixedCoefficientFlag, Ta, 0.7f,
                           in.run.SitePressure, AirSaturationPressure(net, Ta))
          .heatCapacity;
  a.airCapacity = AirCapacity(in, a.room, heatCapacity);
  a.airNow = 1.0f;
  a.airBefore = 1.0f;
  if (!a.held && exchange > 2.0 * a.airCapacity) {
    const double before = 2.0 * a.airCapacity / exchange;
    a.airNow = static_cast<float>(2.0 - before);
    a.airBefore = static_cast<float>(before);
  }
}

// The radiant part of the hour's internal gain reaches the room-side
// surfaces in proportion to their area and is absorbed at their long-wave
// emissivity; shared as A_j e_j / sum of A_k e_k, the surfaces absorb all of
// it. A room without an absorbing surface keeps its whole gain in the air.
void RadiantGain(Assembly& a) {
  a.radiantGainFlux = 0;
  const double share = RadiantGainShare(a);
  if (share == 0.0) return;
  double absorbing = 0;  // m2
  for (int j = 1; j <= a.room.elementCount; ++j) {
    if (a.layout.chain[j].first == 0) continue;
    absorbing += static_cast<double>(a.layout.chain[j].area) *
                 a.room.surfaces[j].emissivity;
  }
  if (!(absorbing > 0.0)) return;
  const float gain =
      a.in.model.schedules[a.r][a.in.clock.hour].internalHeatGain;
  a.radiantGainFlux = static_cast<float>(share * gain / absorbing);
}

// The room air row: capacity, gains, airflows and surface convection, each
// exchange term weighted between now and the previous sub-step.
void AirRow(Assembly& a) {
  const StepInputs& in = a.in;
  RoomNetwork& net = a.net;
  const int air = a.air;
  const float TaPrev = net.Tprev[air];
  const float C = a.airCapacity;
  const float gain =
      in.model.schedules[a.r][in.clock.hour].internalHeatGain;
  // What the surfaces do not absorb of the gain stays in the air: all of it
  // when none is radiated, and when no surface absorbs what is.
  const double airShare =
      a.radiantGainFlux != 0.0f ? 1.0 - RadiantGainShare(a) : 1.0;
  AddHeat(a, air, air, C);
  double rhs = static_cast<double>(C) * TaPrev + gain * airShare;
  net.airHeat.internalGain = gain * airShare;

  for (const int k : AirflowsInto(a.state, a.r)) {
    if (!FlowsInto(a, k)) continue;
    const AirflowState& flow = a.state.airflow[k];
    const Supply src = SupplyOf(in, a.state, in.model.airflows[k].fromRoom);
    const float G = a.airNow * flow.G;
    const float Gsrc = a.airNow * flow.Gsrc;
    AddHeat(a, air, air, G);
    rhs += static_cast<double>(Gsrc) * src.T +
           static_cast<double>(a.airBefore * flow.GsrcPrev) * src.Tprev -
           static_cast<double>(a.airBefore * flow.GPrev) * TaPrev;
  }

  for (int j = 1; j <= a.room.elementCount; ++j) {
    const int s = a.layout.chain[j].first;
    if (s == 0) continue;
    const float area = a.layout.chain[j].area;
    const SurfaceState& surface = net.surface[j];
    const float hNow = a.airNow * surface.hHalf;
    const float hBefore = a.airBefore * surface.hHalfPrev;
    const float now = area * hNow;
    const double before =
        static_cast<double>(area) * hBefore * (net.Tprev[s] - TaPrev);
    AddHeat(a, air, air, now);
    AddHeat(a, air, s, -now);
    rhs += before;
    net.surface[j].airConvectionNow = now;
    net.surface[j].airConvectionBefore = before;
  }
  AddHeatRhs(a, air, static_cast<float>(rhs));
}

// After the solve: the heat each air stream gave the room air over the
// sub-step, as the air row counted it.
void AirflowHeat(Assembly& a) {
  const float Ta = a.net.T[a.air];
  const float TaPrev = a.net.Tprev[a.air];
  for (const int k : AirflowsInto(a.state, a.r)) {
    AirflowState& flow = a.state.airflow[k];
    if (!FlowsInto(a, k)) {
      flow.heat = 0;
      continue;
    }
    const Supply src = SupplyOf(a.in, a.state, a.in.model.airflows[k].fromRoom);
    const double now = static_cast<double>(a.airNow) *
                       (static_cast<double>(flow.Gsrc) * src.T -
                        static_cast<double>(flow.G) * Ta);
    const double before = static_cast<double>(a.airBefore) *
                          (static_cast<double>(flow.GsrcPrev) * src.Tprev -
                           static_cast<double>(flow.GPrev) * TaPrev);
    flow.heat = static_cast<float>(now + before);
  }
}

// After the solve: the air row's terms with the temperatures just found,
// each as the row counted it, so that with the load they close the row.
void CountAirHeat(Assembly& a) {
  RoomNetwork& net = a.net;
  const double Ta = net.T[a.air];
  AirHeatFlows& flows = net.airHeat;
  flows.storedChange = static_cast<double>(a.airCapacity) * (Ta - net.Tprev[a.air]);
  for (int j = 1; j <= a.room.elementCount; ++j) {
    const int s = a.layout.chain[j].first;
    if (s == 0) continue;
    SurfaceState& surface = net.surface[j];
    surface.airConvection =
        static_cast<double>(surface.airConvectionNow) * (net.T[s] - Ta) +
        surface.airConvectionBefore;
  }
  flows.outdoorAir = 0;
  flows.otherRoomAir = 0;
  for (const int k : AirflowsInto(a.state, a.r)) {
    const AirflowRecord& record = a.in.model.airflows[k];
    const double heat = a.state.airflow[k].heat;
    (record.fromRoom == 0 ? flows.outdoorAir : flows.otherRoomAir) += heat;
  }
}

}  // namespace hamsim
