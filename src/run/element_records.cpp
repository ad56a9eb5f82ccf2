/*
 * Produces the per-element-side records of a run. SetUpElementSides lists, for each room, the
 * element entries whose chain has a first node, quotes their names for CSV once, and reserves the
 * shared output line. Each step, AppendElementRecords works out every room's dew point, then for
 * each side gathers surface temperature, temperature factor, humidity and condensation, advances
 * its mould state and appends a row. The line goes to the stream only once it reaches
 * kElementRecordPiece, so a final FlushElementRecords is what writes a last shorter piece.
 */
#include "run/element_records.h"

#include <cmath>

#include "common/csv_text.h"
#include "common/units.h"
#include "input/element_file.h"
#include "physics/psychrometrics.h"
#include "physics/surface_coefficients.h"

namespace hamsim {

namespace {

// Vapour pressures here are in mmHg; this turns them into Pa.
constexpr double kPaPerMmHg = 133.3333;  // as the psychrometrics take it

}  // namespace

std::string ElementName(
    const RoomSurface& entry,
    const std::map<std::pair<int, int>, std::string>& names) {
  // Looks up the name by (classification, element number). A missing or empty name falls back to
  // the class's name and the number.
  const auto it = names.find({entry.classification, entry.elementNumber});
  if (it != names.end() && !it->second.empty()) return it->second;
  return std::string(ElementClassName(entry.classification)) + " " +
         std::to_string(entry.elementNumber);
}

void SetUpElementSides(const BuildingModel& model, const BalanceState& balance,
                       const std::map<std::pair<int, int>, std::string>& names,
                       const std::vector<std::string>& roomNames,
                       ElementRecords& records) {
  records.sides.clear();
  // Slot 0 is empty, so room r's cell sits at index r.
  records.roomCells.assign(1, "");
  for (int r = 1; r <= model.roomCount; ++r) {
    const std::size_t k = static_cast<std::size_t>(r - 1);
    records.roomCells.push_back(CsvText(
        k < roomNames.size() ? roomNames[k] : "room " + std::to_string(r)));
  }
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      const ElementChain& chain = balance.layout[r].chain[j];
      // An entry whose chain has no first node gets no side and no records.
      if (chain.first == 0) continue;
      // The mould finish is taken from the construction side that faces the room.
      const MouldFinish& finish =
          model.constructions[chain.construction].mouldFinish[chain.roomSide];
      ElementSide side;
      side.room = r;
      side.entry = j;
      side.element = ElementName(room.surfaces[j], names);
      side.elementCell = CsvText(side.element);
      side.sensitivity = SensitivityOf(finish.sensitivity);
      side.decline = finish.decline;
      records.sides.push_back(side);
    }
  }
  // Indexed by room number; slot 0 is unused.
  records.dewPoint.assign(static_cast<std::size_t>(model.roomCount) + 1, 0.0f);
  // A piece and one record more: the line never grows in the time loop.
  std::size_t record = 0;
  for (const ElementSide& side : records.sides) {
    // Each row is estimated as its quoted names plus 128 bytes. One piece plus one whole step's
    // rows is enough because a flush follows every step that reaches the piece size.
    record += side.elementCell.size() + records.roomCells[side.room].size() + 128;
  }
  records.line.clear();
  records.line.reserve(kElementRecordPiece + record);
  // Computed once; it turns the enthalpy-based surface coefficient into one per vapour pressure.
  records.slopeAtReference =
      VapourPressureSlope(kReferenceTemperature, kReferenceHumidity);
}

float DewPoint(float pv) {
  // A zero, negative or NaN pressure has no dew point, so the result is NaN.
  if (!(pv > 0.0f)) return std::nanf("");
  // Magnus's formula for a start, then secant steps on the logarithm of
  // the saturation pressure, nearly linear in temperature.
  const double logPv = std::log(static_cast<double>(pv) * kPaPerMmHg / 610.94);
  // Inverse Magnus start in absolute temperature. The second guess 0.5 K above gives the secant
  // its first interval.
  double T0 = kZeroCelsius + 243.04 * logPv / (17.625 - logPv);
  double T1 = T0 + 0.5;
  double f0 = std::log(SaturationVapourPressure(static_cast<float>(T0)) / pv);
  // At most eight secant steps. The loop stops on equal residuals, which would divide by zero, or
  // once a step is below 1e-4 K.
  for (int k = 0; k < 8; ++k) {
    const double f1 =
        std::log(SaturationVapourPressure(static_cast<float>(T1)) / pv);
    if (f1 == f0 || std::abs(T1 - T0) < 1e-4) break;
    const double T2 = T1 - f1 * (T1 - T0) / (f1 - f0);
    T0 = T1;
    f0 = f1;
    T1 = T2;
  }
  return static_cast<float>(T1 - kZeroCelsius);
}

ElementRecord GatherElementRecord(const BuildingModel& model,
                                  const RoomNetwork& net,
                                  const RoomLayout& layout,
                                  const ElementSide& side, float outdoor,
                                  bool moisture, float slopeAtReference,
                                  float roomDewPoint) {
  const ElementChain& chain = layout.chain[side.entry];
  const RoomSurface& entry = model.rooms[side.room].surfaces[side.entry];
  const SurfaceState& surface = net.surface[side.entry];
  ElementRecord out;
  const float Ts = net.T[chain.first];
  const float Ti = net.T[net.airNode];
  out.surfaceTemperature = Ts - kKelvinOffset;
  // The factor only applies to exterior elements with at least 5 K between room air and outdoors,
  // which keeps the denominator away from zero. Example: air 20, outdoor 0, surface 15 gives 0.75.
  if (IsExterior(entry.classification) && Ti - outdoor >= 5.0f) {
    out.hasTemperatureFactor = true;
    out.temperatureFactor = (Ts - outdoor) / (Ti - outdoor);
  }
  // Without moisture, only the temperature fields are filled.
  if (!moisture) return out;
  out.humidityKnown = true;
  out.roomDewPoint = roomDewPoint;
  const float ps = SaturationVapourPressure(Ts);  // mmHg
  // The side's own moisture node is used only when its chain has one with flag 2 and the room runs
  // moisture level 2. Otherwise the values come from room air.
  const bool node = chain.moistureFlag == 2 && chain.firstMoisture != 0 &&
                    layout.moistureLevel == 2;
  if (node) {
    const int h = chain.firstMoisture;
    out.relativeHumidity = 100.0f * net.phi[h];
    out.vapourPressure = static_cast<float>(net.pv[h] * kPaPerMmHg);
    // Condensation is reported only while the node is saturated and evaporation is negative. -3600
    // turns the per-second removal into a positive hourly amount.
    if (net.phi[h] >= 1.0f && surface.evaporation < 0.0f) {
      out.condensation = -3600.0f * surface.evaporation;
    }
    return out;
  }
  out.fromRoomAir = true;
  const float pv = net.pv[net.airMoistureNode];  // mmHg
  // Room-air vapour pressure over saturation at the surface temperature, so this can exceed 100.
  out.relativeHumidity = 100.0f * pv / ps;
  out.vapourPressure = static_cast<float>(pv * kPaPerMmHg);
  // Air above surface saturation condenses at beta times the pressure excess in Pa, times 3600 for
  // an hour.
  if (pv > ps) {
    const WallConstruction& c = model.constructions[chain.construction];
    const float a = SurfaceMoistureCoefficient(
        MoistureTransferCoefficient(2.0f * surface.hHalf),
        c.surfaceMoistureCoefficient[chain.roomSide]);  // g/(s m2) per kJ/kg
    const double beta = a / slopeAtReference;            // g/(s m2 Pa)
    out.condensation =
        static_cast<float>(3600.0 * beta * (pv - ps) * kPaPerMmHg);
  }
  return out;
}

void FlushElementRecords(ElementRecords& records) {
  // With no stream set, the rows are discarded; the line is cleared either way.
  if (records.out != nullptr && !records.line.empty()) {
    records.out->write(records.line.data(),
                       static_cast<std::streamsize>(records.line.size()));
  }
  records.line.clear();
}

void AppendElementRecords(const BuildingModel& model,
                          const BalanceState& balance, const Clock& clock,
                          long record, float outdoor, bool moisture,
                          double hours, ElementRecords& records) {
  // Each room's dew point is computed once per step, before any of its sides.
  if (moisture) {
    for (int r = 1; r <= model.roomCount; ++r) {
      const RoomNetwork& net = balance.room[r];
      records.dewPoint[r] = DewPoint(net.pv[net.airMoistureNode]);
    }
  }
  for (ElementSide& side : records.sides) {
    ElementRecord e = GatherElementRecord(
        model, balance.room[side.room], balance.layout[side.room], side,
        outdoor, moisture, records.slopeAtReference,
        records.dewPoint[side.room]);
    if (moisture) {
      // Mould advances by the step's hours from this step's surface temperature and humidity.
      AdvanceMould(side.mould, e.surfaceTemperature, e.relativeHumidity, hours,
                   side.sensitivity, side.decline);
      e.mouldIndex = static_cast<float>(side.mould.index);
    }
    AppendElementRecordRow(records.line, record, clock, side.elementCell,
                           records.roomCells[side.room], e);
  }
  // Flushing only after a whole step keeps a step's rows together and the reserved line from
  // growing.
  if (records.line.size() >= kElementRecordPiece) FlushElementRecords(records);
}

}  // namespace hamsim
