/*
 * Derives and prints the figures of a building model's input: construction U-values from layer
 * resistances and settled surface coefficients, areal heat capacities, and each room's and the
 * whole building's volume, areas, U A sums and air changes. LayerResistance and
 * ConstructionResistance feed ThermalTransmittance, and the text report, InputFiguresOf and the
 * CSV all call it, so each figure comes from one formula. WriteInputReport writes the text report:
 * the run's lines, then constructions, rooms and the building. WriteInputFigures writes the same
 * figures as CSV with the same decimal formats, room 0 standing for the building.
 */
#include "report/input_report.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "comfort/comfort.h"
#include "common/csv_text.h"
#include "common/units.h"
#include "physics/surface_coefficients.h"
#include "radiation/glazing_optics.h"
#include "radiation/performance_window.h"

namespace hamsim {

namespace {

// Resistance of one layer, m2 K/W, from its prepared cell coefficients:
// each cell of a solid, glass or air layer passes 2 x its half conductance;
// a closed cavity its convection and radiation in parallel; a cavity with an
// air node its two face links in series, in parallel with the radiation
// across. Layers without divisions (films, membranes) add none.
double LayerResistance(const Layer& l) {
  if (l.divisions == 0) return 0;
  // The cavity's radiative coefficient enters doubled, like the conductances, and is added in
  // parallel in both cavity cases.
  const double hr = 2.0 * l.cavityRadiativeCoefficient;
  switch (l.layerType) {
    case kClosedCavity:
      return 1.0 / (2.0 * l.cellConductance + hr);
    case kFixedConductanceCavity:
    case kVentilatedCavity: {
      // A face link of zero falls back to the cell conductance. Example: links 2 and 3, doubled to
      // 4 and 6, give 1 / (1/4 + 1/6) = 2.4 in series; with hr 1.6 the resistance is 1 / 4.0 =
      // 0.25 m2 K/W.
      const double face1 = l.cavityFaceConductance[1] != 0
                               ? 2.0 * l.cavityFaceConductance[1]
                               : 2.0 * l.cellConductance;
      const double face2 = l.cavityFaceConductance[2] != 0
                               ? 2.0 * l.cavityFaceConductance[2]
                               : 2.0 * l.cellConductance;
      const double convection = 1.0 / (1.0 / face1 + 1.0 / face2);
      return 1.0 / (convection + hr);
    }
    default:
      // Cells act in series, n of them giving n / (2 g): 4 cells of g = 10 give 0.2 m2 K/W; a
      // conductance of zero or below adds nothing.
      return l.cellConductance > 0 ? l.divisions / (2.0 * l.cellConductance) : 0;
  }
}

double ConstructionResistance(const WallConstruction& c) {
  double r = 0;
  // Layers are numbered from 1, and the loop stops at the smaller of the stated count and the
  // stored count.
  for (int k = 1; k <= c.layerCount && k <= c.layers.count(); ++k) {
    r += LayerResistance(c.layers[k]);
  }
  return r;
}

const char* LayerTypeName(int type) {
  switch (type) {
    case kOrdinaryLayer: return "solid";
    case kAirLayer: return "air layer";
    case kFixedConductanceCavity: return "cavity (given conductance)";
    case kVentilatedCavity: return "ventilated cavity";
    case kClosedCavity: return "closed cavity";
    case kGlassPane: return "glass pane";
    case kThinLayer7: return "film";
    case kThinLayer8: return "vapour retarder";
    default: return "none";
  }
}

const char* ClassificationName(int c) {
  switch (c) {
    case kExteriorElement: return "exterior wall";
    case kInteriorWall: return "interior wall";
    case kInteriorSlab: return "interior slab";
    case kOrientedExteriorElement: return "roof or floor to outdoors";
    case kAdiabaticElement: return "adiabatic element";
    case kWindow: return "window";
    case kInteriorOpening: return "interior opening";
    default: return "unknown";
  }
}

// Compass name of an azimuth measured from south, positive toward west.
const char* Compass(double radians) {
  static const char* const kNames[] = {"S", "SW", "W", "NW", "N", "NE", "E", "SE"};
  // fmod keeps the sign, so a negative azimuth is moved into 0 to 360 before the sector is picked.
  double degrees = std::fmod(radians / kRadiansPerDegree, 360.0);
  if (degrees < 0) degrees += 360.0;
  // Each name covers 45 degrees centred on its direction: 100 degrees gives 2.2, so W; 337.6
  // rounds to 8, which the modulo folds back to S.
  return kNames[static_cast<int>(std::lround(degrees / 45.0)) % 8];
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[128];
  // snprintf ignores arguments its format does not use, so one to three figures can share this
  // helper; text longer than 127 characters is cut.
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The decimals of each figure, in the report and in its CSV alike.
constexpr const char* kU = "%.3f";
constexpr const char* kCapacity = "%.1f";
constexpr const char* kVolume = "%.1f";
constexpr const char* kFloor = "%.1f";
constexpr const char* kArea = "%.2f";
constexpr const char* kRatio = "%.2f";
constexpr const char* kUA = "%.1f";
constexpr const char* kChanges = "%.2f";

// "39.74 deg N": degrees with the side of the sign.
std::string Degrees(double value, const char* positive, const char* negative) {
  return Format("%.2f deg ", std::abs(value)) + (value < 0 ? negative : positive);
}

// "UTC-7" or "UTC+5.5" for the meridian of a clock.
std::string Clock(double meridian) {
  // Each 15 degrees of meridian is one hour: -105 gives UTC-7 and 82.5 gives UTC+5.5, with %g
  // dropping trailing zeros.
  const double hours = meridian / 15.0;
  return "UTC" + std::string(hours < 0 ? "-" : "+") +
         Format("%g", std::abs(hours));
}

void WriteConstruction(const RunParameters& run, const BuildingNames& names,
                       int k, const WallConstruction& c, std::ostream& out) {
  SurfaceCoefficients used;
  // The coefficients printed beside U are the ones this same call settled on, so the line shows
  // the films behind that U.
  const double u = ThermalTransmittance(run, c, &used);
  out << NumberAndName("construction", k, ConstructionNameOf(names, k))
      << (c.kind == kGlazingKind ? " (glazing)" : "") << ": U "
      << Format(kU, u) << " W/(m2 K) (inside " << Format("%.2f", used.inside)
      << ", outside " << Format("%.2f", used.outside)
      << " W/(m2 K)), heat capacity " << Format(kCapacity, ArealHeatCapacity(c))
      << " kJ/(m2 K)\n";
  for (int l = 1; l <= c.layerCount && l <= c.layers.count(); ++l) {
    const Layer& layer = c.layers[l];
    out << "  layer " << l << ": " << LayerTypeName(layer.layerType) << ", "
        << Format("%.4g", 1000.0 * layer.thickness) << " mm in "
        << layer.divisions << (layer.divisions == 1 ? " cell" : " cells");
    // Only solid layers and panes print conductivity, density and specific heat; other types show
    // just their cells and resistance.
    if (layer.layerType == kOrdinaryLayer || layer.layerType == kGlassPane) {
      out << ", " << Format("%.4g", layer.conductivity) << " W/(m K), "
          << Format("%.4g", layer.capacityFactorA) << " kg/m3, "
          << Format("%.4g", layer.capacityFactorB) << " J/(kg K)";
    }
    out << ", R " << Format("%.3f", LayerResistance(layer)) << " m2 K/W\n";
  }
  if (c.kind == kGlazingKind) {
    // The direct beam at normal incidence arriving from outdoors (side 2).
    GlazingOptics normal;
    EvaluateGlazing(c, SolarMode::kDirect, 1.0f, 2, normal);
    out << "  sun at normal incidence from outdoors: transmittance "
        << Format("%.3f", normal.transmittance) << ", absorbed in layer";
    for (int l = 1; l <= c.layerCount && l <= c.layers.count(); ++l) {
      // Absorbed fractions are indexed by layer from 1, in step with the construction's layers.
      out << ' ' << l << " " << Format("%.3f", normal.LayerAbsorbedFraction[l]);
    }
    out << '\n';
  }
}

// What a window by performance states and what its equivalent achieves.
void WriteStatedPerformance(const InputSource& source, int k,
                            const WallConstruction& c, std::ostream& out) {
  for (const WindowPerformance& w : source.performanceWindows) {
    // Several performance windows may name the same construction; each prints its own line.
    if (w.construction != k) continue;
    out << "  window by performance: stated U " << Format("%.2f", w.uValue)
        << " W/(m2 K), SHGC " << Format("%.3f", w.shgc);
    // A negative visible transmittance means none was stated, so the clause is left out.
    if (w.visibleTransmittance >= 0) {
      out << ", visible transmittance "
          << Format("%.3f", w.visibleTransmittance);
    }
    out << "; its equivalent gives U "
        << Format("%.2f", StandardThermalTransmittance(c))
        << " W/(m2 K), SHGC " << Format("%.3f", NormalSolarHeatGain(c))
        << " (standard films: inside 0.13, outside 0.04 m2 K/W)\n";
  }
}

// "volume ... changes an hour (daily means)" of a room or the building.
std::string FiguresText(const RoomInputFigures& f) {
  return "volume " + Format(kVolume, f.volume) + " m3, floor " +
         Format(kFloor, f.floor) + " m2, window-to-wall ratio " +
         Format(kRatio, f.windowToWall) + " (windows " +
         Format(kArea, f.windows) + " m2, exterior walls " +
         Format(kArea, f.exteriorWalls) + " m2), sum of U A to outdoors " +
         Format(kUA, f.ua) + " W/K, outdoor air " +
         Format(kChanges, f.outdoorAirChanges) + " and air from other rooms " +
         Format(kChanges, f.otherRoomAirChanges) +
         " changes an hour (daily means)";
}

void WriteRoom(const RunParameters& run, const BuildingModel& model,
               const BuildingNames& names, int r, std::ostream& out) {
  const Room& room = model.rooms[r];
  out << NumberAndName("room", r, RoomNameOf(names, r)) << ": "
      << FiguresText(InputFiguresOf(run, model, r)) << '\n';
  for (int j = 1; j <= room.elementCount; ++j) {
    const RoomSurface& s = room.surfaces[j];
    out << "  entry " << j << ": "
        << NumberAndName(ClassificationName(s.classification), s.elementNumber,
                         ElementNameOf(names, s.classification,
                                       s.elementNumber))
        << " on face " << s.face << ", " << Format("%.2f", s.area) << " m2";
    // Orientation is printed only for exterior classifications; azimuth and tilt are held in
    // radians.
    if (IsExterior(s.classification)) {
      const BuildingElement& e = model.elements[s.classification][s.elementNumber];
      out << ", facing " << Compass(e.azimuth) << " at tilt "
          << Format("%.0f", e.tilt / kRadiansPerDegree) << " deg";
    }
    if (s.construction != 0) {
      out << ", "
          << NumberAndName("construction", s.construction,
                           ConstructionNameOf(names, s.construction));
    }
    // Ground details are shown only for an adiabatic element that has onGround set.
    if (s.classification == kAdiabaticElement) {
      const BuildingElement& e = model.elements[s.classification][s.elementNumber];
      if (e.onGround) {
        out << ", a floor on the ground: U " << Format("%.3f", e.groundU)
            << " W/(m2 K) with its edge losses (ISO 13370), the soil's far "
               "side at the ground's temperature "
            << Format("%.2f", e.groundDepth) << " m down";
      }
    }
    out << '\n';
  }
}

}  // namespace

double ThermalTransmittance(const RunParameters& run, const WallConstruction& c,
                            SurfaceCoefficients* used) {
  // U is taken at fixed conditions, 20 degC inside and 0 degC outside, held in kelvin, so it does
  // not depend on the weather file.
  const float inside = kKelvinOffset + 20.0f;
  const float outside = kKelvinOffset;
  // Still air on a vertical face, the wind's side: the run's own rule.
  used->outside = ExteriorConvection(run, 0.0f, 0.0f, 90 * kRadiansPerDegree, 0.0f);
  const double layers = ConstructionResistance(c);
  // The inside coefficient depends on the surface's temperature: settle it.
  float surface = inside - 1.0f;
  double u = 0;
  // Fifty passes run with no convergence test; the outside coefficient stays as set before the
  // loop.
  for (int i = 0; i < 50; ++i) {
    used->inside = InteriorConvection(run, 1, surface, inside) +
                   InteriorRadiativeCoefficient(run, c.emissivity[1], surface, inside);
    u = 1.0 / (1.0 / used->inside + layers + 1.0 / used->outside);
    surface = static_cast<float>(inside - u * (inside - outside) / used->inside);
  }
  return u;
}

double ArealHeatCapacity(const WallConstruction& c) {
  double capacity = 0;
  for (int k = 1; k <= c.layerCount && k <= c.layers.count(); ++k) {
    const Layer& l = c.layers[k];
    if (l.layerType == kOrdinaryLayer || l.layerType == kGlassPane) {
      // The product of the factors printed as kg/m3 and J/(kg K) with the thickness gives J/(m2
      // K): 0.2 m at 2300 and 1000 is 460000, reported as 460 kJ/(m2 K). Cavities, films and air
      // layers add nothing.
      capacity += static_cast<double>(l.capacityFactorA) * l.capacityFactorB * l.thickness;
    }
  }
  return capacity / 1000.0;
}

RoomInputFigures InputFiguresOf(const RunParameters& run,
                                const BuildingModel& model, int r) {
  RoomInputFigures f;
  double supply = 0, outdoor = 0;
  for (int k = 1; k <= model.roomCount; ++k) {
    // Room 0 sums every room, which gives the building's figures; any other number selects that
    // room alone.
    if (r != 0 && k != r) continue;
    const Room& room = model.rooms[k];
    f.volume += room.volume;
    for (int j = 1; j <= room.elementCount; ++j) {
      const RoomSurface& s = room.surfaces[j];
      // Only surfaces on face 5 count toward the floor area.
      if (s.face == 5) f.floor += s.area;
      if (s.classification == kExteriorElement) f.exteriorWalls += s.area;
      if (s.classification == kWindow) f.windows += s.area;
      // U A sums exterior surfaces that have a construction, each with U at the fixed report
      // conditions; other surfaces add nothing.
      if (IsExterior(s.classification) && s.construction != 0) {
        SurfaceCoefficients used;
        f.ua += s.area * ThermalTransmittance(
                             run, model.constructions[s.construction], &used);
      }
    }
    for (int q = 1; q <= model.airflowRecordCount; ++q) {
      const AirflowRecord& a = model.airflows[q];
      // Only flows into the room count, each as the mean of its hourly values over the day; a flow
      // from room 0 is outdoor air, any other comes from another room, even when summing the
      // building.
      if (a.toRoom != k) continue;
      double mean = 0;
      for (int h = 1; h <= kHoursPerDay; ++h) mean += a.hourlyAirflow[h] / kHoursPerDay;
      (a.fromRoom == 0 ? outdoor : supply) += mean;
    }
  }
  // Windows are divided by windows plus exterior walls: 6 m2 beside 24 m2 gives 0.2. With no such
  // area the ratio is 0, and zero volume likewise gives 0 air changes.
  const double glazed = f.exteriorWalls + f.windows;
  f.windowToWall = glazed > 0 ? f.windows / glazed : 0;
  f.outdoorAirChanges = f.volume > 0 ? outdoor / f.volume : 0;
  f.otherRoomAirChanges = f.volume > 0 ? supply / f.volume : 0;
  return f;
}

std::vector<std::string> InputLines(const RunParameters& run,
                                    const InputSource& source) {
  std::vector<std::string> lines;
  lines.push_back((source.caseFolder ? "case folder: " : "building file: ") +
                  source.path);
  std::string weather = "weather: " + source.weather;
  if (source.weatherIsEpw) {
    // The EPW's time zone, in hours, is turned back into a meridian for Clock.
    weather += ", an EPW file of " +
               (source.epw.place.empty() ? std::string("a place it does not name")
                                         : source.epw.place) +
               " at latitude " + Degrees(source.epw.latitude, "N", "S") +
               ", longitude " + Degrees(source.epw.longitude, "E", "W") +
               ", clock " +
               Clock(15.0 * source.epw.timeZone);
  } else {
    weather += " (the program's format, which names no place; taken as the "
               "site's)";
  }
  lines.push_back(weather);
  lines.push_back(
      "site: latitude " + Degrees(run.Latitude / kRadiansPerDegree, "N", "S") +
      ", longitude " + Degrees(source.longitude, "E", "W") +
      ", the weather's clock " +
      Clock(source.clockMeridian) + ", pressure " +
      (run.SitePressureKPa != 0 ? Format("%.1f kPa", run.SitePressureKPa)
                                : std::string("of the standard atmosphere")) +
      ", building axis " + Format("%g", run.BuildingAxisAzimuth) +
      " deg from south toward west");
  lines.push_back("run: " + std::to_string(run.RunDays) + " days from " +
                  std::to_string(run.StartMonth) + "/" +
                  std::to_string(run.StartDay) + " of " +
                  std::to_string(run.Year) + ", the first " +
                  std::to_string(run.WarmUpDays) +
                  " without results; time step " +
                  Format("%.0f", run.TimeStep) + " s (" +
                  std::to_string(run.StepsPerHour) + " a hour)");
  return lines;
}

void WriteInputReport(const RunParameters& run, const BuildingModel& model,
                      const InputSource& source, std::ostream& out) {
  out << "input report\n\n";
  for (const std::string& line : InputLines(run, source)) out << line << '\n';
  out << "  outside long wave: "
      << (run.OutsideLongWaveModel == 1
              ? "exchanged with the sky and the ground at their temperatures"
              : "fixed flux from the nocturnal radiation and the ground")
      << "; sky: " << (run.SkyModel == 1 ? "anisotropic" : "isotropic")
      << "; internal gains " << run.RadiantGainPercent << " % radiant, "
      << 100 - run.RadiantGainPercent << " % to the air\n"
      << "  comfort (PMV, PPD) of an occupant with "
      << OccupantWords(run.ComfortOccupant) << "\n\n";
  for (int k = 1; k <= model.constructions.count(); ++k) {
    // Constructions without layers are left out, as WriteInputFigures also does.
    if (model.constructions[k].layerCount > 0) {
      WriteConstruction(run, source.names, k, model.constructions[k], out);
      WriteStatedPerformance(source, k, model.constructions[k], out);
    }
  }
  out << '\n';
  for (int r = 1; r <= model.roomCount; ++r) {
    WriteRoom(run, model, source.names, r, out);
  }
  out << "building: " << FiguresText(InputFiguresOf(run, model, 0)) << '\n';
}

void WriteInputFigures(const RunParameters& run, const BuildingModel& model,
                       const InputSource& source, std::ostream& out) {
  // The header has 13 columns; each row fills only its own columns and leaves the others empty.
  out << "item,number,name,u_value_W_per_m2K,heat_capacity_kJ_per_m2K,"
         "volume_m3,floor_area_m2,exterior_wall_area_m2,window_area_m2,"
         "window_to_wall_ratio,ua_W_per_K,outdoor_air_changes_per_h,"
         "other_room_air_changes_per_h\n";
  for (int k = 1; k <= model.constructions.count(); ++k) {
    const WallConstruction& c = model.constructions[k];
    if (c.layerCount <= 0) continue;
    SurfaceCoefficients used;
    out << "construction," << k << ','
        << CsvText(ConstructionNameOf(source.names, k)) << ','
        << Format(kU, ThermalTransmittance(run, c, &used)) << ','
        << Format(kCapacity, ArealHeatCapacity(c)) << ",,,,,,,,\n";
  }
  for (int r = 0; r <= model.roomCount; ++r) {
    // Rooms come first and the building last: with 3 rooms, r = 0 to 2 give rooms 1 to 3 and r = 3
    // gives 0, the building.
    const int room = r < model.roomCount ? r + 1 : 0;  // the building last
    const RoomInputFigures f = InputFiguresOf(run, model, room);
    // After the name, ",,," leaves the U-value and heat capacity cells empty.
    out << (room == 0 ? "building" : "room") << ',' << room << ','
        << CsvText(room == 0 ? "building" : RoomNameOf(source.names, room))
        << ",,," << Format(kVolume, f.volume) << ',' << Format(kFloor, f.floor)
        << ',' << Format(kArea, f.exteriorWalls) << ','
        << Format(kArea, f.windows) << ',' << Format(kRatio, f.windowToWall)
        << ',' << Format(kUA, f.ua) << ',' << Format(kChanges, f.outdoorAirChanges)
        << ',' << Format(kChanges, f.otherRoomAirChanges) << '\n';
  }
}

}  // namespace hamsim
