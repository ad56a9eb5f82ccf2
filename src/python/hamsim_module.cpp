// hamsim._core: the program's start-up and time loop for Python (pybind11).
//
// The package python/hamsim/ wraps these two functions in its API; here they
// take a building as a file, a case folder or the text of a building file,
// and give plain dicts, lists and NumPy arrays. A run holds nothing shared
// with another: each call has its own model, state and streams, and the
// interpreter's lock is released while the building is read and while the
// days are simulated, so that threads run buildings side by side.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "common/units.h"
#include "input/field_places.h"
#include "report/input_report.h"
#include "report/report.h"
#include "report/room_record_file.h"
#include "report/summary.h"
#include "run/memory_run.h"
#include "run/program.h"
#include "run/start_up.h"

namespace py = pybind11;

namespace hamsim {
namespace {

// A building as Python names it.
struct Source {
  std::string kind;  // "file", "case" or "text"
  std::string path;  // the file or folder; for text, the name in messages
  std::string text;
};

// The run's status line, for Python: the days done go to sys.stderr when
// asked for, and each day (when the loop flushes it) the interpreter gets
// the chance to take a Ctrl-C, which stops the run at the next hour.
struct PythonStatus : std::streambuf {
  bool show = false;
  std::string line;
  std::size_t shown = 0;  // characters of the line on the screen
  volatile std::sig_atomic_t stop = 0;
  bool interrupted = false;

  PythonStatus() { line.reserve(256); }

  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) line += static_cast<char>(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    line.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    if (line.empty()) return 0;
    py::gil_scoped_acquire gil;
    if (show) Show();
    if (PyErr_CheckSignals() != 0) {
      PyErr_Clear();
      interrupted = true;
      stop = SIGINT;
    }
    line.clear();
    return 0;
  }

  // The terminal's "erase to the end of the line" becomes blanks over what
  // the line held before, which a notebook shows as well.
  void Show() {
    static constexpr const char kErase[] = "\x1b[K";
    const std::size_t erase = line.find(kErase);
    if (erase != std::string::npos) {
      line.erase(erase, sizeof kErase - 1);
      const std::size_t visible = erase - (line[0] == '\r' ? 1 : 0);
      if (visible < shown) line.insert(erase, shown - visible, ' ');
      shown = visible;
    }
    try {
      py::object stderr_ = py::module_::import("sys").attr("stderr");
      stderr_.attr("write")(line);
      stderr_.attr("flush")();
    } catch (py::error_already_set&) {
      PyErr_Clear();
    }
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// A line of the program without its "hamsim: " and without the leading
// blank of a console line.
std::string Bare(std::string line) {
  static constexpr const char kPrefix[] = "hamsim: ";
  if (line.rfind(kPrefix, 0) == 0) line.erase(0, sizeof kPrefix - 1);
  const std::size_t begin = line.find_first_not_of(' ');
  return begin == std::string::npos ? "" : line.substr(begin);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += Bare(line);
  }
  return text;
}

// The warnings the run wrote ("hamsim: WARNING: ..."), without the prefix.
py::list Warnings(const std::string& text) {
  static constexpr const char kWarning[] = "WARNING: ";
  py::list out;
  for (std::string line : Lines(text)) {
    line = Bare(line);
    if (line.rfind(kWarning, 0) == 0) line.erase(0, sizeof kWarning - 1);
    out.append(line);
  }
  return out;
}

py::list ConsoleLines(const std::string& text) {
  py::list out;
  for (const std::string& line : Lines(text)) out.append(Bare(line));
  return out;
}

py::dict Failure(const char* kind, const std::string& message,
                 const std::string& warnings, const std::string& console) {
  py::dict out;
  out["error"] = kind;
  out["message"] = message;
  out["warnings"] = Warnings(warnings);
  out["messages"] = ConsoleLines(console);
  return out;
}

// Why the start-up stopped: its message, or what it wrote to the console.
std::string StartFailure(const std::string& err, const std::string& console) {
  return err.empty() ? Joined(Lines(console)) : Joined(Lines(err));
}

// The start-up of the building, its result file placed in `output` (when
// the run writes none: where `hamsim check` places it).
bool Start(StartedRun& s, const Source& source, const std::string& output,
           std::ostream& console, std::ostream& warnings, std::string* err) {
  if (source.kind == "case") {
    if (!StartCaseRun(s, source.path, console, warnings, err)) return false;
    if (!output.empty()) {
      // The result file as the control file names it, in the output folder
      // instead of the case folder.
      const std::filesystem::path result(s.run.ResultFile);
      std::filesystem::path within = result.lexically_relative(source.path);
      if (within.empty()) within = result;
      s.run.ResultFile =
          (std::filesystem::path(output) / within).lexically_normal().string();
    }
    return true;
  }
  const std::string folder =
      !output.empty()            ? output
      : source.kind == "file"    ? DefaultOutputFolder(source.path)
                                 : std::string(".");
  if (source.kind == "file") {
    return StartBuildingFileRun(s, source.path, folder, console, warnings, err);
  }
  return StartBuildingTextRun(s, source.text, source.path, "", folder, console,
                              warnings, err);
}

std::vector<std::string> NamesOfRooms(const StartedRun& s) {
  return RoomNames(s.source.names, s.model->roomCount);
}

py::dict RunFacts(const RunParameters& run) {
  py::dict out;
  out["days"] = run.RunDays;
  out["warm_up_days"] = run.WarmUpDays;
  out["start_month"] = run.StartMonth;
  out["start_day"] = run.StartDay;
  out["time_step_s"] = run.TimeStep;
  out["steps_per_hour"] = run.StepsPerHour;
  out["year"] = run.Year;
  out["moisture"] = run.MoistureMode != 0;
  return out;
}

// The input report's figures: constructions, then rooms.
py::dict ReportFigures(const StartedRun& s) {
  const BuildingModel& model = *s.model;
  py::list constructions;
  for (int k = 1; k <= model.constructions.count(); ++k) {
    const WallConstruction& c = model.constructions[k];
    if (c.layerCount <= 0) continue;
    SurfaceCoefficients used;
    py::dict item;
    item["number"] = k;
    const SourcePlace* place = FindPlace(s.places, &c.layerCount);
    item["key_path"] = place != nullptr ? place->path : "";
    item["glazing"] = c.kind == kGlazingKind;
    item["u_value_W_m2K"] = ThermalTransmittance(s.run, c, &used);
    item["inside_coefficient_W_m2K"] = used.inside;
    item["outside_coefficient_W_m2K"] = used.outside;
    item["heat_capacity_kJ_m2K"] = ArealHeatCapacity(c);
    item["layers"] = c.layerCount;
    constructions.append(item);
  }
  const std::vector<std::string> names = NamesOfRooms(s);
  py::list rooms;
  for (int r = 1; r <= model.roomCount; ++r) {
    const Room& room = model.rooms[r];
    double floor = 0;
    for (int j = 1; j <= room.elementCount; ++j) {
      if (room.surfaces[j].face == 5) floor += room.surfaces[j].area;
    }
    py::dict item;
    item["number"] = r;
    item["name"] = names[static_cast<std::size_t>(r - 1)];
    item["volume_m3"] = room.volume;
    item["floor_area_m2"] = floor;
    item["box_floor_area_m2"] = FloorArea(room);
    rooms.append(item);
  }
  std::ostringstream text;
  WriteInputReport(s.run, model, s.source, text);
  py::dict out;
  out["constructions"] = constructions;
  out["rooms"] = rooms;
  out["run"] = RunFacts(s.run);
  out["text"] = text.str();
  return out;
}

py::dict Check(const Source& source) {
  auto s = std::make_unique<StartedRun>();
  std::ostringstream console, warnings;
  std::string err;
  bool started = false;
  {
    py::gil_scoped_release free;
    started = Start(*s, source, "", console, warnings, &err);
  }
  if (!started) {
    return Failure("input", StartFailure(err, console.str()), warnings.str(),
                   console.str());
  }
  py::dict out = ReportFigures(*s);
  out["warnings"] = Warnings(warnings.str());
  out["messages"] = ConsoleLines(console.str());
  return out;
}

// The hourly values a room reports, by name, as NumPy arrays of records x
// rooms; written by the time loop through `TakeRecord`. The names are those
// of rooms-hourly.csv, and the humidity ratio of the result file.
constexpr const char* kRoomFloats[] = {
    "air_temperature_C", "relative_humidity_pct", "sensible_load_W",
    "latent_load_W", "heating_setpoint_C", "cooling_setpoint_C", "pmv",
    "ppd_pct", "mean_radiant_temperature_C", "operative_temperature_C"};
constexpr const char* kRoomDoubles[] = {
    "humidity_ratio_g_kg", kGroupColumn[0], kGroupColumn[1], kGroupColumn[2],
    kGroupColumn[3], kGroupColumn[4], "outdoor_air_W", "other_room_air_W",
    "internal_gain_to_air_W", "stored_heat_change_W",
    "radiant_gain_to_surfaces_W", "solar_absorbed_at_surfaces_W"};
constexpr int kFloatCount = std::size(kRoomFloats);
constexpr int kDoubleCount = std::size(kRoomDoubles);
static_assert(kElementGroups == 5);

// A room's values of one record, in the order of the names above; those
// not in effect (a set point, comfort before it is evaluated, humidity
// without the moisture model) are NaN.
void RoomValues(const RoomRecord& room, double ratio, bool moisture,
                float (&floats)[kFloatCount], double (&doubles)[kDoubleCount]) {
  const float none = std::nanf("");
  const bool comfort = room.comfortKnown;
  const float f[kFloatCount] = {
      room.air, room.relativeHumidity, room.sensibleLoad, room.latentLoad,
      room.heats ? room.heatingSetpoint : none,
      room.cools ? room.coolingSetpoint : none, comfort ? room.pmv : none,
      comfort ? room.ppd : none, comfort ? room.meanRadiant : none,
      comfort ? room.operative : none};
  const double d[kDoubleCount] = {
      moisture ? ratio : std::nan(""), room.convection[0], room.convection[1],
      room.convection[2], room.convection[3], room.convection[4],
      room.outdoorAir, room.otherRoomAir, room.internalGain, room.storedChange,
      room.radiantGain, room.solarAbsorbed};
  std::copy(std::begin(f), std::end(f), floats);
  std::copy(std::begin(d), std::end(d), doubles);
}

struct RecordArrays {
  long count = 0;
  int rooms = 0;
  bool moisture = false;
  // Per record.
  std::uint8_t *month = nullptr, *day = nullptr, *hour = nullptr;
  std::int16_t* step = nullptr;
  float *outdoorTemperature = nullptr, *outdoorHumidity = nullptr;
  double* outdoorRatio = nullptr;
  // Per record and room.
  bool* conditioned = nullptr;
  std::array<float*, kFloatCount> floats{};
  std::array<double*, kDoubleCount> doubles{};
};

// A new array `name` of `shape` in `arrays`, and where its values go.
template <typename T>
T* AddArray(py::dict& arrays, const char* name,
            const std::vector<py::ssize_t>& shape) {
  py::array_t<T> array(shape);
  arrays[name] = array;
  return array.mutable_data();
}

RecordArrays MakeArrays(py::dict& arrays, long n, int rooms, bool moisture) {
  RecordArrays a;
  const std::vector<py::ssize_t> each{n}, eachRoom{n, rooms};
  a.count = n;
  a.rooms = rooms;
  a.moisture = moisture;
  a.month = AddArray<std::uint8_t>(arrays, "month", each);
  a.day = AddArray<std::uint8_t>(arrays, "day", each);
  a.hour = AddArray<std::uint8_t>(arrays, "hour", each);
  a.step = AddArray<std::int16_t>(arrays, "step", each);
  a.outdoorTemperature = AddArray<float>(arrays, "outdoor_temperature_C", each);
  a.outdoorHumidity =
      AddArray<float>(arrays, "outdoor_relative_humidity_pct", each);
  a.outdoorRatio = AddArray<double>(arrays, "outdoor_humidity_ratio_g_kg", each);
  a.conditioned = AddArray<bool>(arrays, "conditioned", eachRoom);
  for (int f = 0; f < kFloatCount; ++f) {
    a.floats[f] = AddArray<float>(arrays, kRoomFloats[f], eachRoom);
  }
  for (int f = 0; f < kDoubleCount; ++f) {
    a.doubles[f] = AddArray<double>(arrays, kRoomDoubles[f], eachRoom);
  }
  return a;
}

void TakeRecord(void* context, const Simulation& sim, long k) {
  const RecordArrays& a = *static_cast<const RecordArrays*>(context);
  if (k >= a.count) return;
  const Clock& clock = sim.clock;
  a.month[k] = static_cast<std::uint8_t>(clock.recordMonth);
  a.day[k] = static_cast<std::uint8_t>(clock.recordDay);
  a.hour[k] = static_cast<std::uint8_t>(clock.hour);
  a.step[k] = static_cast<std::int16_t>(clock.subStep);
  a.outdoorTemperature[k] = sim.outdoor.OutdoorTemperature - kKelvinOffset;
  a.outdoorHumidity[k] = sim.outdoor.OutdoorRelativeHumidity * 100.0f;
  a.outdoorRatio[k] = sim.outdoor.OutdoorHumidityRatio * 1000.0;
  float floats[kFloatCount];
  double doubles[kDoubleCount];
  for (int r = 1; r <= a.rooms; ++r) {
    const std::size_t i = static_cast<std::size_t>(k) * a.rooms + (r - 1);
    a.conditioned[i] = sim.roomRecord[r].conditioned;
    RoomValues(sim.roomRecord[r], sim.roomResults[r].humidityRatio, a.moisture,
               floats, doubles);
    for (int f = 0; f < kFloatCount; ++f) a.floats[f][i] = floats[f];
    for (int f = 0; f < kDoubleCount; ++f) a.doubles[f][i] = doubles[f];
  }
}

// The summaries as `hamsim run` writes them: summary.csv and summary.txt.
py::dict SummaryOut(const RunSummary& summary) {
  std::ostringstream csv, text;
  if (summary.hasPeriod[0]) {
    WriteSummaryCsv(summary, csv);
    WriteSummaryText(summary, text);
  }
  py::dict out;
  out["csv"] = csv.str();
  out["text"] = text.str();
  return out;
}

py::dict Run(const Source& source, const std::optional<std::string>& output,
             bool progress) {
  auto s = std::make_unique<StartedRun>();
  std::ostringstream console, warnings, errors;
  std::string err;
  bool started = false;
  const std::string folder = output.value_or("");
  {
    py::gil_scoped_release free;
    started = Start(*s, source, folder, console, warnings, &err);
  }
  if (!started) {
    return Failure("input", StartFailure(err, console.str()), warnings.str(),
                   console.str());
  }
  // Every array, and what the summaries read, sized before the first day.
  const long count = OutputRecordCount(s->run);
  const int rooms = s->model->roomCount;
  py::dict arrays;
  RecordArrays a = MakeArrays(arrays, count, rooms, s->run.MoistureMode != 0);
  auto kept = std::make_unique<KeptRecords>();
  KeepRecords(*s, *kept, RecordSink{TakeRecord, &a});
  PythonStatus status;
  status.show = progress;
  std::ostream statusStream(&status);
  ProgressOptions days;
  days.style = Progress::kTerminal;
  days.status = &statusStream;
  days.stopSignal = &status.stop;
  bool ran = false;
  {
    py::gil_scoped_release free;
    if (output.has_value()) {
      RunOptions options;
      options.progress = days;
      options.writeInputReport = true;
      options.writeReports = true;
      ran = RunIntoFolder(*s, folder, console, errors, options) == 0;
    } else {
      ran = RunInMemory(*s, console, &err, days);
    }
    if (progress && !ran) statusStream << "\n" << std::flush;
  }
  if (status.interrupted) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  if (!ran) {
    std::vector<std::string> lines;
    const std::vector<std::string> said = Lines(console.str());
    if (err.empty() && !said.empty()) lines.push_back(said.back());
    if (!err.empty()) lines.push_back(err);
    for (const std::string& line : Lines(errors.str())) {
      if (line.find("WARNING: ") == std::string::npos) lines.push_back(line);
    }
    return Failure("simulation", Joined(lines), warnings.str(), console.str());
  }
  if (kept->taken != count || kept->overflow) {
    throw std::runtime_error("the run made " + std::to_string(kept->taken) +
                             " records where " + std::to_string(count) +
                             " were expected");
  }
  RunSummary summary;
  {
    py::gil_scoped_release free;
    summary = SummaryOfKept(*s, *kept);
    kept.reset();
  }
  py::dict out;
  out["arrays"] = arrays;
  out["rooms"] = NamesOfRooms(*s);
  out["run"] = RunFacts(s->run);
  out["summary"] = SummaryOut(summary);
  out["warnings"] = Warnings(warnings.str() + errors.str());  // the wide values
  out["messages"] = ConsoleLines(console.str());
  if (output.has_value()) {
    out["result_file"] =
        std::filesystem::absolute(s->run.ResultFile).lexically_normal().string();
  }
  return out;
}

}  // namespace
}  // namespace hamsim

PYBIND11_MODULE(_core, m) {
  m.doc() = "The simulation of hamsim; use the package hamsim.";
  m.def(
      "check",
      [](const std::string& kind, const std::string& path,
         const std::string& text) {
        return hamsim::Check({kind, path, text});
      },
      py::arg("kind"), py::arg("path"), py::arg("text"));
  m.def(
      "run",
      [](const std::string& kind, const std::string& path,
         const std::string& text, const std::optional<std::string>& output,
         bool progress) {
        return hamsim::Run({kind, path, text}, output, progress);
      },
      py::arg("kind"), py::arg("path"), py::arg("text"), py::arg("output"),
      py::arg("progress"));
}
