/*
 * Turns a building model and its run parameters into the text of six fixed-column files: control,
 * wall, element, room, airflow and schedule. Each writer builds lines with Line, which pads and
 * right-aligns fields to column ranges, and Writer, which formats numbers and records a message in
 * `lossy` for any value whose text does not read back exactly in its field. WriteColumnFiles runs
 * the six writers in turn over one Writer, taking each file's text before starting the next.
 * ColumnCapacityRefusal is meant to be asked first: it names the first table too large for the
 * columns, or returns an empty string, and the element writer relies on that check for its
 * openings lines.
 */
#include "convert/column_writer.h"

#include <charconv>
#include <cstdio>

#include "common/fixed_field.h"
#include "common/fixed_format.h"
#include "input/building_words.h"
#include "input/toml_fields.h"

namespace hamsim {

namespace {

// A line being built column by column.
struct Line {
  // The line so far; its length is the column the next field or note starts after.
  std::string text;
  // Blanks up to column `first` - 1, then `field` right-aligned so that it
  // ends in column `last`.
  void Put(int first, int last, const std::string& field) {
    // Put replaces everything from the field's first column onward, so fields must be put left to
    // right: putting one over an earlier field drops whatever followed it. Example: on a
    // 20-character text, Put(21, 30, "5") adds nine blanks and "5", which ends in column 30. A
    // field wider than its columns is not cut; it runs past `last` and pushes later fields right.
    const std::size_t start = static_cast<std::size_t>(first - 1);
    if (text.size() < start) text.resize(start, ' ');
    const int width = last - first + 1;
    std::string padded = field;
    if (static_cast<int>(padded.size()) < width) {
      padded.insert(0, static_cast<std::size_t>(width) - padded.size(), ' ');
    }
    text.replace(start, std::string::npos, padded);
  }
  // Pads with blanks so `words` start in `column`; when the text already reaches that column, one
  // blank separates them instead.
  void Note(int column, const std::string& words) {
    if (text.size() < static_cast<std::size_t>(column - 1)) {
      text.resize(static_cast<std::size_t>(column - 1), ' ');
    } else {
      text += ' ';
    }
    text += words;
  }
};

// Writes reals and integers into their fields and keeps the values that do
// not fit.
struct Writer {
  // Not owned; every field written inexactly appends one message here, so it must point to a live
  // vector for the Writer's whole use.
  std::vector<std::string>* lossy;
  std::string out;

  void Real(Line& line, int first, int last, int decimals, float value,
            const std::string& what) {
    std::string field;
    // AppendExactReal fills `field` to the full width even when it fails, so the message can quote
    // what was actually written.
    if (!AppendExactReal(field, value, last - first + 1, decimals)) {
      char shown[64];
      // Nine significant digits are enough to tell any two floats apart, so the message shows the
      // value as stored.
      std::snprintf(shown, sizeof shown, "%.9g", static_cast<double>(value));
      lossy->push_back(what + " = " + shown + " does not fit columns " +
                       std::to_string(first) + "-" + std::to_string(last) +
                       "; written as \"" + field + "\"");
    }
    line.Put(first, last, field);
  }
  void Int(Line& line, int first, int last, long long value,
           const std::string& what) {
    std::string field = std::to_string(value);
    // An integer wider than its columns is still written whole, after the message is recorded.
    if (static_cast<int>(field.size()) > last - first + 1) {
      lossy->push_back(what + " = " + field + " does not fit columns " +
                       std::to_string(first) + "-" + std::to_string(last));
    }
    line.Put(first, last, field);
  }
  // Clearing the text lets one Line serve every line of a file.
  void End(Line& line) {
    out += line.text;
    out += '\n';
    line.text.clear();
  }
  void Text(const std::string& text) { out += text + '\n'; }
};

// Makes the decimal point explicit, placing it before any exponent: "5" gives "5.", "1e-05" gives
// "1.e-05", and "2.5" is returned unchanged.
std::string WithPoint(std::string text) {
  if (text.find('.') != std::string::npos) return text;
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return text + ".";
  return text.insert(e, ".");
}

// ---- control file ----

void WriteControl(const RunParameters& run, Writer& w) {
  // Each control line holds a label cut or padded to columns 1-20, then its value from column 21.
  // File names follow the label as they are, unaligned; numbers are right-aligned in their fields.
  Line l;
  auto name = [&](const char* label, const std::string& file) {
    l.Put(1, 20, "");
    l.text = label;
    l.text.resize(20, ' ');
    l.text += file;
    w.End(l);
  };
  auto integer = [&](const char* label, const char* what, long long v) {
    l.text = label;
    l.text.resize(20, ' ');
    w.Int(l, 21, 30, v, what);
    w.End(l);
  };
  auto real = [&](const char* label, const char* what, float v, int last,
                  int decimals) {
    l.text = label;
    l.text.resize(20, ' ');
    w.Real(l, 21, last, decimals, v, what);
    w.End(l);
  };
  w.Text("hamsim control file, converted from a building file");
  w.Text("label (1-20)        value (21-40)");
  name("result file", run.ResultFile);
  name("weather file", run.WeatherFile);
  name("wall file", run.WallFile);
  name("element file", run.ElementFile);
  name("room file", run.RoomFile);
  name("airflow file", run.AirflowFile);
  name("schedule file", run.ScheduleFile);
  w.Text("calendar");
  integer("year", "Year", run.Year);
  integer("start month", "StartMonth", run.StartMonth);
  integer("start day", "StartDay", run.StartDay);
  integer("run days", "RunDays", run.RunDays);
  integer("warm-up days", "WarmUpDays", run.WarmUpDays);
  w.Text("moisture");
  integer("moisture mode", "MoistureMode", run.MoistureMode);
  w.Text("site and ground");
  real("latitude", "Latitude", run.Latitude, 30, 6);
  real("longitude", "Longitude", run.Longitude, 30, 6);
  real("axis azimuth", "BuildingAxisAzimuth", run.BuildingAxisAzimuth, 30, 6);
  real("ground absorptance", "GroundAbsorptance", run.GroundAbsorptance, 30, 6);
  real("ground emissivity", "GroundEmissivity", run.GroundEmissivity, 30, 6);
  w.Text("time step");
  // The time step field ends in column 28 with one decimal, narrower than the other reals.
  real("time step (s)", "TimeStep", run.TimeStep, 28, 1);
  w.Text("fixed coefficients (blank = computed every step)");
  const float coefficients[3] = {run.InsideConvectiveCoefficient,
                                 run.OutsideConvectiveCoefficient,
                                 run.InsideRadiativeCoefficient};
  const char* labels[3] = {"inside conv. coef", "outside conv. coef",
                           "inside rad. coef"};
  for (int k = 0; k < 3; ++k) {
    l.text = labels[k];
    // A zero coefficient leaves only the label on its line, the blank value that the header line
    // written above describes.
    if (coefficients[k] != 0) {
      l.text.resize(20, ' ');
      w.Real(l, 21, 30, 6, coefficients[k], labels[k]);
    }
    w.End(l);
  }
  l.text = "site pressure (kPa)";
  if (run.SitePressureKPa != 0) {
    l.text.resize(20, ' ');
    w.Real(l, 21, 30, 6, run.SitePressureKPa, "SitePressure");
  }
  w.End(l);
  w.Text("model options: long wave, sky, radiant gain %; then spares");
  l.text = "model options";
  l.text.resize(20, ' ');
  w.Int(l, 21, 24, run.OutsideLongWaveModel, "OutsideLongWaveModel");
  w.Int(l, 25, 28, run.SkyModel, "SkyModel");
  w.Int(l, 29, 32, run.RadiantGainPercent, "RadiantGainPercent");
  // Seven spare fields of four columns, 33-36 up to 57-60, each written as "0" after the three
  // option fields.
  for (int k = 0; k < 7; ++k) l.Put(33 + 4 * k, 36 + 4 * k, "0");
  w.End(l);
  // Four passes: the third writes a comment line, and the others write spare-integer lines of ten
  // 4-column fields from column 21, or twelve fields in the last pass (up to column 68).
  for (int line = 33; line <= 36; ++line) {
    if (line == 35) {
      w.Text("spare integers (read, not used)");
      continue;
    }
    l.text = "spare integers";
    const int count = line == 36 ? 12 : 10;
    for (int k = 0; k < count; ++k) l.Put(21 + 4 * k, 24 + 4 * k, "0");
    w.End(l);
  }
}

// ---- wall file ----

bool HasCavityBlock(const WallConstruction& c) {
  for (int k = 1; k <= c.layerCount; ++k) {
    if (c.layers[k].divisions != 0 && IsCavityLayer(c.layers[k].layerType)) {
      return true;
    }
  }
  return false;
}

// The header line holds the number (1-3), kind (4-5), absorptance and emissivity in 5-column
// fields for side 1 (6-15) and side 2 (16-25), the two moisture coefficients (26-45) and the layer
// count (46-48). Then comes one line per layer property, with layer k in columns 10k-9 to 10k
// (layer 3 in 21-30), so twelve layers fill columns 1-120 and each line's note starts at 122. The
// values written are the fields kept as read, not derived ones.
void WriteConstruction(int i, const WallConstruction& c, Writer& w) {
  const std::string of = " of construction " + std::to_string(i);
  Line l;
  w.Int(l, 1, 3, i, "number");
  w.Int(l, 4, 5, c.kind, "kind" + of);
  for (int side = 1; side <= kSides; ++side) {
    const int first = side == 1 ? 6 : 16;
    const std::string s = " of side " + std::to_string(side) + of;
    w.Real(l, first, first + 4, 2, c.solarAbsorptanceRead[side],
           "solar absorptance" + s);
    w.Real(l, first + 5, first + 9, 2, c.emissivity[side], "emissivity" + s);
  }
  w.Real(l, 26, 35, 3, c.surfaceMoistureCoefficientRead[1],
         "surface moisture coefficient of side 1" + of);
  w.Real(l, 36, 45, 3, c.surfaceMoistureCoefficientRead[2],
         "surface moisture coefficient of side 2" + of);
  w.Int(l, 46, 48, c.layerCount, "layer count" + of);
  l.Note(49, "construction " + std::to_string(i));
  w.End(l);

  // Takes a pointer to an int member of Layer, so one loop writes any integer property of every
  // layer.
  auto ints = [&](int Layer::*field, const char* what) {
    for (int k = 1; k <= c.layerCount; ++k) {
      w.Int(l, 10 * k - 9, 10 * k, c.layers[k].*field,
            std::string(what) + " " + std::to_string(k) + of);
    }
    l.Note(122, what);
    w.End(l);
  };
  auto reals = [&](auto getter, int decimals, const char* what) {
    for (int k = 1; k <= c.layerCount; ++k) {
      w.Real(l, 10 * k - 9, 10 * k, decimals, getter(c.layers[k]),
             std::string(what) + " " + std::to_string(k) + of);
    }
    l.Note(122, what);
    w.End(l);
  };
  ints(&Layer::layerType, "layer type");
  ints(&Layer::divisions, "divisions");
  reals([](const Layer& x) { return x.thickness; }, 3, "thickness, m");
  reals([](const Layer& x) { return x.conductivity; }, 3,
        "conductivity, W/(m K)");
  reals([](const Layer& x) { return x.capacityFactorA; }, 1, "density, kg/m3");
  reals([](const Layer& x) { return x.capacityFactorB; }, 1,
        "specific heat, J/(kg K)");
  reals([](const Layer& x) { return x.moistureConductivity; }, 3,
        "moisture conductivity");
  reals([](const Layer& x) { return x.moistureCapacityRead; }, 3,
        "moisture capacity");
  w.Text("---------- end of the layers of construction " + std::to_string(i));
  // The cavity lines follow only when HasCavityBlock finds a divided cavity layer. The two glazing
  // lines go first, and only for the glazing kind.
  if (!HasCavityBlock(c)) return;
  if (c.kind == kGlazingKind) {
    reals([](const Layer& x) { return x.glazingDataA; }, 3,
          "glazing absorptance");
    reals([](const Layer& x) { return x.glazingDataB; }, 3,
          "glazing transmittance");
  }
  reals([](const Layer& x) { return x.faceEmissivityRead[1]; }, 3,
        "face emissivity, side 1");
  reals([](const Layer& x) { return x.faceEmissivityRead[2]; }, 3,
        "face emissivity, side 2");
  reals([](const Layer& x) { return x.cavityFaceConductanceRead[1]; }, 3,
        "face conductance, side 1");
  reals([](const Layer& x) { return x.cavityFaceConductanceRead[2]; }, 3,
        "face conductance, side 2");
  reals([](const Layer& x) { return x.cavityAirVelocity; }, 3,
        "cavity air velocity");
  ints(&Layer::cavityClosedFlag, "cavity closed flag");
  w.Text("---------- end of the cavity data of construction " +
         std::to_string(i));
}

// "rooms: 1000 rooms; ..." for a table over its column limit.
std::string TooLarge(const std::string& table, int found, const std::string& what,
                     int limit, const std::string& where) {
  return table + ": " + std::to_string(found) + " " + what +
         ", and the column files of a case folder hold at most " +
         std::to_string(limit) + " (" + where +
         "); run the building file itself";
}

void WriteWall(const BuildingModel& model, Writer& w) {
  for (int i = 1; i <= model.constructions.count(); ++i) {
    const WallConstruction& c = model.constructions[i];
    // Writing stops at the first construction with no layers; constructions are numbered by their
    // index from 1.
    if (c.layerCount < 1) break;
    WriteConstruction(i, c, w);
  }
}

// ---- element file ----

void Grid(Writer& w, Line& l, const float (&v)[6], const std::string& what) {
  for (int k = 0; k < 6; ++k) {
    w.Real(l, 14 + 8 * k, 21 + 8 * k, 3, v[k],
           what + ", value " + std::to_string(k + 1));
  }
}

// A name as a label of columns 1-13: cut to 13 bytes, never within a
// character of several bytes (UTF-8).
std::string Label(const std::string& name) {
  // The cut steps back over UTF-8 continuation bytes (10xxxxxx), so a character split at byte 13
  // is dropped whole. Example: twelve ASCII bytes followed by a two-byte character keep only the
  // twelve.
  if (name.size() <= 13) return name;
  std::size_t end = 13;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
    --end;
  }
  return name.substr(0, end);
}

// An element takes up to three lines. The first holds its label, corners, tilt (62-71), area
// (72-83) and moisture switch (84-88). The second holds its construction (17-21), plus the shading
// device and two zero fields for exterior elements and windows. The third, for exterior elements
// and interior walls only, holds its openings. An unnamed element is labelled "e<class>/<number>".
void WriteElementRecord(const BuildingModel& model, const BuildingNames& names,
                        int c, int n, Writer& w) {
  const BuildingElement& e = model.elements[c][n];
  const std::string what = std::string("element ") + std::to_string(c) + "/" +
                           std::to_string(n);
  Line l;
  const std::string name = ElementNameOf(names, c, n);
  l.text = name.empty() ? "e" + std::to_string(c) + "/" + std::to_string(n)
                        : Label(name);
  if (c == kOrientedExteriorElement) {
    // An oriented exterior element has no heights: the third field is written as 0 and the sixth
    // carries its azimuth.
    const float v[6] = {e.corner[1].x, e.corner[1].y, 0,
                        e.corner[2].x, e.corner[2].y, e.azimuthDegrees};
    Grid(w, l, v, what);  // columns 30-37 are not read
  } else {
    const float v[6] = {e.corner[1].x, e.corner[1].y, e.corner[1].z,
                        e.corner[2].x, e.corner[2].y, e.corner[2].z};
    Grid(w, l, v, what);
  }
  // Interior walls always get a tilt of 90; interior openings and slabs get no tilt field, and
  // windows get no switch field.
  if (c == kInteriorWall) {
    w.Real(l, 62, 71, 3, 90.0f, what + " tilt");
  } else if (c != kInteriorOpening && c != kInteriorSlab) {
    w.Real(l, 62, 71, 3, e.tiltDegrees, what + " tilt");
  }
  w.Real(l, 72, 83, 4, e.area, what + " area");
  if (c != kWindow) w.Int(l, 84, 88, e.moistureSwitch, what + " switch");
  w.End(l);
  l.text = "  construction";
  w.Int(l, 17, 21, e.construction, what + " construction");
  if (c == kExteriorElement || c == kWindow) {
    l.Note(23, "device");
    w.Int(l, 37, 41, e.shadingDevice, what + " device");
    // Zero fields in columns 58-61 and 75-78.
    w.Int(l, 58, 61, 0, what);
    w.Int(l, 75, 78, 0, what);
  }
  w.End(l);
  if (c == kExteriorElement || c == kInteriorWall) {
    l.text = "  openings";
    // Each in its slot's field; a table of more slots than fields (empty
    // ones among them) closed up, the openings in their order.
    const bool closeUp = e.openings.count() > kColumnOpeningsPerElement;
    int field = 0;
    for (int k = 1; k <= e.openings.count(); ++k) {
      if (closeUp && e.openings[k] == 0) continue;
      // Field f takes columns 18+4(f-1) to 21+4(f-1), so field 1 is 18-21 and field 11 is 58-61.
      // Without closing up, an empty slot leaves its field blank.
      field = closeUp ? field + 1 : k;
      if (field > kColumnOpeningsPerElement) break;  // refused beforehand
      if (e.openings[k] != 0) {
        w.Int(l, 18 + 4 * (field - 1), 21 + 4 * (field - 1), e.openings[k],
              what + " opening");
      }
    }
    w.End(l);
  }
}

// The header gives the room count (1-4), then the seven class counts in 4-column fields from
// column 5, in the same order as the element sections below. Then come the device count (33-36)
// and a zero spare count (37-40). Rooms, elements class by class, then shading devices follow, one
// or more lines each.
void WriteElementFile(const BuildingModel& model, const BuildingNames& names,
                      Writer& w) {
  static constexpr int kSectionClasses[7] = {
      kExteriorElement, kWindow,   kInteriorWall,           kInteriorOpening,
      kInteriorSlab,    kOrientedExteriorElement, kAdiabaticElement};
  Line l;
  w.Int(l, 1, 4, model.roomCount, "number of rooms");
  for (int k = 0; k < 7; ++k) {
    w.Int(l, 5 + 4 * k, 8 + 4 * k, model.elementCount[kSectionClasses[k]],
          "count");
  }
  w.Int(l, 33, 36, model.shadingDeviceCount, "number of shading devices");
  w.Int(l, 37, 40, 0, "number of spare rectangles");
  l.Note(42, "rooms ext.walls windows int.walls openings slabs oriented "
             "adiabatic devices spare");
  w.End(l);
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    const std::string name = RoomNameOf(names, r);
    l.text = name.empty() ? "room " + std::to_string(r) : Label(name);
    const float v[6] = {room.boxCorner[1].x, room.boxCorner[1].y,
                        room.boxCorner[1].z, room.boxCorner[2].x,
                        room.boxCorner[2].y, room.boxCorner[2].z};
    const std::string what = "room " + std::to_string(r);
    Grid(w, l, v, what);
    // After the box corners: volume (62-71), contents heat capacity (72-83) and contents moisture
    // factor (84-93, four decimals).
    w.Real(l, 62, 71, 3, room.volume, what + " volume");
    w.Real(l, 72, 83, 3, room.contentsHeatCapacityKilojoules,
           what + " contents heat capacity");
    w.Real(l, 84, 93, 4, room.contentsMoistureFactor,
           what + " contents moisture factor");
    w.End(l);
  }
  for (int c : kSectionClasses) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      WriteElementRecord(model, names, c, n, w);
    }
  }
  for (int d = 1; d <= model.shadingDeviceCount; ++d) {
    const ShadingDevice& s = model.shadingDevices[d];
    // Every shading device is labelled "overhang" with its number; only its two corners are
    // written.
    l.text = "overhang " + std::to_string(d);
    const float v[6] = {s.x1, s.y1, s.z1, s.x2, s.y2, s.z2};
    Grid(w, l, v, "shading device " + std::to_string(d));
    w.End(l);
  }
}

// ---- room, airflow and schedule files ----

void WriteRoomFile(const BuildingModel& model, Writer& w) {
  // Two blocks over the rooms in the same order. First comes one line per room with its face
  // counts, face f in columns 5f+1 to 5f+5, so face 1 is 6-10. Then comes one line per surface,
  // room by room, in the order of each room's surface table.
  Line l;
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    l.text = "room";
    for (int f = 1; f <= kBoxFaces; ++f) {
      w.Int(l, 1 + 5 * f, 5 + 5 * f, room.faceElementCount[f], "count");
    }
    w.End(l);
  }
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    for (int j = 1; j <= room.elementCount; ++j) {
      const RoomSurface& s = room.surfaces[j];
      l.text = "room " + std::to_string(r);
      w.Int(l, 11, 15, s.face, "face");
      w.Int(l, 21, 25, s.classification, "classification");
      w.Int(l, 26, 30, s.elementNumber, "element number");
      w.Int(l, 31, 35, s.adjoiningRoom, "adjoining room");
      w.End(l);
    }
  }
}

// Twelve 7-column fields with one decimal from column 26, 26-32 up to 103-109, holding hours
// firstHour to firstHour+11 of a one-based table.
void Rates(Writer& w, Line& l, const OneBased<float, kHoursPerDay>& v,
           int firstHour, const std::string& what) {
  for (int i = 0; i < 12; ++i) {
    w.Real(l, 26 + 7 * i, 32 + 7 * i, 1, v[firstHour + i],
           what + ", hour " + std::to_string(firstHour + i));
  }
}

// Each record takes five lines: a comment naming it, the to and from rooms, the rates of hours
// 1-12, a comment line, then the rates of hours 13-24.
void WriteAirflowFile(const BuildingModel& model, Writer& w) {
  Line l;
  for (int q = 1; q <= model.airflowRecordCount; ++q) {
    const AirflowRecord& a = model.airflows[q];
    const std::string what = "airflow " + std::to_string(q);
    w.Text("record " + std::to_string(q));
    l.text = "to room";
    w.Int(l, 10, 12, a.toRoom, what + " to");
    l.Note(14, "from");
    w.Int(l, 18, 20, a.fromRoom, what + " from");
    w.End(l);
    l.text = "m3/h, hours 1-12";
    Rates(w, l, a.hourlyAirflow, 1, what);
    w.End(l);
    w.Text("hours 13-24");
    l.text = "m3/h, hours 13-24";
    Rates(w, l, a.hourlyAirflow, 13, what);
    w.End(l);
  }
}

void WriteScheduleFile(const BuildingModel& model, Writer& w) {
  Line l;
  w.Text("operation calendar: month codes 0 none, 1 heating, 2 cooling, 3 both");
  l.text = "months Jan-Dec";
  // Twelve 4-column month fields from column 16, January in 16-19 and December in 60-63; the
  // weekday line below uses the same fields for Sunday to Saturday.
  for (int m = 1; m <= 12; ++m) {
    w.Int(l, 16 + 4 * (m - 1), 19 + 4 * (m - 1), model.MonthOperationCode[m],
          "month code");
  }
  w.End(l);
  w.Text("                Sun Mon Tue Wed Thu Fri Sat");
  l.text = "weekdays";
  for (int d = 1; d <= 7; ++d) {
    w.Int(l, 16 + 4 * (d - 1), 19 + 4 * (d - 1), model.WeekdayFlag[d],
          "weekday flag");
  }
  w.End(l);
  w.Text("room schedules, 24 hourly values");
  static constexpr const char* kRows[6] = {
      "heat set degC", "cool set degC", "gain W", "heat RH %", "cool RH %",
      "moisture g/h"};
  for (int r = 1; r <= model.roomCount; ++r) {
    // A room without a schedule writes no lines; the room number in columns 13-15 of each on/off
    // line says which room the following rows belong to.
    if (!model.scheduleGiven[r]) continue;
    const auto& hours = model.schedules[r];
    const std::string what = "schedule of room " + std::to_string(r);
    l.text = "on/off";
    w.Int(l, 13, 15, r, what);
    // Hour h takes columns 16+6(h-1) to 21+6(h-1), so hour 24 ends in column 159. The six value
    // rows that follow use the same fields.
    for (int h = 1; h <= kHoursPerDay; ++h) {
      w.Int(l, 16 + 6 * (h - 1), 21 + 6 * (h - 1), hours[h].operationCode,
            what);
    }
    w.End(l);
    for (int row = 0; row < 6; ++row) {
      l.text = kRows[row];
      for (int h = 1; h <= kHoursPerDay; ++h) {
        const RoomSchedule& s = hours[h];
        const float values[6] = {s.heatingSetpointCelsius,
                                 s.coolingSetpointCelsius,
                                 s.internalHeatGain,
                                 s.heatingHumiditySetpointPercent,
                                 s.coolingHumiditySetpointPercent,
                                 s.moistureGenerationPerHour};
        w.Real(l, 16 + 6 * (h - 1), 21 + 6 * (h - 1), 1, values[row],
               what + ", " + kRows[row] + ", hour " + std::to_string(h));
      }
      w.End(l);
    }
  }
}

}  // namespace

// Appends exactly `width` characters and returns true only when the text reads back as the same
// float. It first tries the shortest text that std::to_chars gives, with a point added and a
// leading zero dropped if the text is too wide. That text is kept only if it fits and
// ParseFixedReal with these decimals returns a value equal to `value`.
bool AppendExactReal(std::string& out, float value, int width, int decimals) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  std::string candidate = WithPoint(std::string(text, result.ptr));
  // A leading zero may go: "0.5" reads as ".5".
  if (static_cast<int>(candidate.size()) > width) {
    if (candidate.rfind("0.", 0) == 0) candidate.erase(0, 1);
    if (candidate.rfind("-0.", 0) == 0) candidate.erase(1, 1);
  }
  float back = 0;
  if (static_cast<int>(candidate.size()) <= width &&
      ParseFixedReal(candidate, decimals, &back) && back == value) {
    out.append(static_cast<std::size_t>(width) - candidate.size(), ' ');
    out += candidate;
    return true;
  }
  // Otherwise it tries %g from nine significant digits down and keeps the first text that fits.
  // Example: a width of 5 holding about 0.123456 ends with "0.123" at three digits. If no
  // precision fits, the field is filled with stars.
  for (int precision = 9; precision >= 1; --precision) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.*g", precision,
                  static_cast<double>(value));
    candidate = WithPoint(shown);
    if (static_cast<int>(candidate.size()) <= width) break;
  }
  if (static_cast<int>(candidate.size()) > width) {
    candidate = std::string(static_cast<std::size_t>(width), '*');
  }
  out.append(static_cast<std::size_t>(width) - candidate.size(), ' ');
  out += candidate;
  return false;
}

void WriteColumnFiles(const RunParameters& run, const BuildingModel& model,
                      const BuildingNames& names, ColumnFiles* files,
                      std::vector<std::string>* lossy) {
  // One Writer serves all six files, so `lossy` gathers the messages of every file in writing
  // order; `files` and `lossy` must point to live objects.
  Writer w{lossy, ""};
  WriteControl(run, w);
  files->control = std::move(w.out);
  // A moved-from string is valid but not guaranteed empty, so each buffer is cleared before the
  // next file.
  w.out.clear();
  WriteWall(model, w);
  files->wall = std::move(w.out);
  w.out.clear();
  WriteElementFile(model, names, w);
  files->element = std::move(w.out);
  w.out.clear();
  WriteRoomFile(model, w);
  files->room = std::move(w.out);
  w.out.clear();
  WriteAirflowFile(model, w);
  files->airflow = std::move(w.out);
  w.out.clear();
  WriteScheduleFile(model, w);
  files->schedule = std::move(w.out);
}

// The checks run in a fixed order: constructions, layers per construction, rooms, elements per
// class, openings of exterior elements and interior walls, then shading devices. Only the first
// excess is reported.
std::string ColumnCapacityRefusal(const BuildingModel& model,
                                  const BuildingNames& names) {
  int constructions = 0;
  for (int k = 1; k <= model.constructions.count(); ++k) {
    // The count kept is the highest index of a construction with layers, not the number of such
    // constructions.
    if (model.constructions[k].layerCount >= 1) constructions = k;
  }
  if (constructions > kColumnConstructions) {
    return TooLarge("constructions", constructions, "constructions",
                    kColumnConstructions,
                    "the wall file numbers them in 3 columns");
  }
  for (int k = 1; k <= constructions; ++k) {
    const WallConstruction& c = model.constructions[k];
    if (c.layerCount <= kColumnLayers) continue;
    const std::string name = ConstructionNameOf(names, k);
    return TooLarge(name.empty() ? "construction " + std::to_string(k)
                                 : KeyPath(KeyPath("constructions", name), "layers"),
                    c.layerCount, "layers", kColumnLayers,
                    "the wall file's layer lines hold 12 fields of 10 columns");
  }
  if (model.roomCount > kColumnRooms) {
    return TooLarge("rooms", model.roomCount, "rooms", kColumnRooms,
                    "the airflow and schedule files number them in 3 columns");
  }
  for (int c = 1; c <= kElementClasses; ++c) {
    if (model.elementCount[c] > kColumnElementsOfAClass) {
      return TooLarge("elements", model.elementCount[c],
                      "elements of type \"" +
                          kElementTypeWords[static_cast<std::size_t>(c)] + "\"",
                      kColumnElementsOfAClass,
                      "the element file counts each type in 4 columns");
    }
  }
  for (const int c : {kExteriorElement, kInteriorWall}) {
    for (int n = 1; n <= model.elementCount[c]; ++n) {
      const OneBasedTable<int>& openings = model.elements[c][n].openings;
      int held = 0;
      // Only non-empty slots count, matching how WriteElementRecord closes up a table with more
      // slots than fields.
      for (int k = 1; k <= openings.count(); ++k) held += openings[k] != 0;
      if (held <= kColumnOpeningsPerElement) continue;
      const std::string name = ElementNameOf(names, c, n);
      return TooLarge(
          name.empty() ? std::string(kElementTypeWords[static_cast<std::size_t>(c)]) +
                             " " + std::to_string(n)
                       : KeyPath(KeyPath("elements", name), "openings"),
          held, "openings", kColumnOpeningsPerElement,
          "the element file's openings line holds 11 fields of 4 columns");
    }
  }
  if (model.shadingDeviceCount > kColumnShadingDevices) {
    return TooLarge("overhangs", model.shadingDeviceCount, "overhangs",
                    kColumnShadingDevices,
                    "the element file counts them in 4 columns");
  }
  // An empty string means every table fits its columns.
  return "";
}

}  // namespace hamsim
