// Fuzz target: a whole run from a directory of files. The input holds the
// seven files one after another, split by separator lines, in the order
// t.dat, weather, wall, element, room, airflow, schedule; a file left out is
// missing from the directory.
//
// The run goes through the same start-up as the program and on into the
// time loop, kept short: the control file's names are replaced by the
// names the files are written under, the run lasts at most two days of at
// most two sub-steps an hour, and only a small building is simulated at
// all (a large one stops after the start-up).

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "input/control_file.h"
#include "run/start_up.h"
#include "run/time_loop.h"

using namespace hamsim;

namespace {

constexpr std::array<const char*, 7> kFileNames = {
    kControlFileName, "weather.dat", "wall.dat",    "element.dat",
    "room.dat",       "airflow.dat", "schedule.dat"};

constexpr int kMaxRunDays = 2;
constexpr float kShortestTimeStep = 1800.0f;  // s
constexpr int kMaxSimulatedEntries = 40;      // over all rooms

void LimitRun(RunParameters& run) {
  run.ResultFile = "result.txt";
  run.WeatherFile = kFileNames[1];
  run.WallFile = kFileNames[2];
  run.ElementFile = kFileNames[3];
  run.RoomFile = kFileNames[4];
  run.AirflowFile = kFileNames[5];
  run.ScheduleFile = kFileNames[6];
  if (run.RunDays > kMaxRunDays) run.RunDays = kMaxRunDays;
  if (run.TimeStep > 0.0f && run.TimeStep < kShortestTimeStep) {
    run.TimeStep = kShortestTimeStep;
  }
}

// With HAMSIM_FUZZ_VERBOSE set, a run shows where it stopped: handy when
// replaying one finding.
int Stopped(const char* where, const std::string& err,
            const std::ostringstream& console) {
  if (std::getenv("HAMSIM_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "stopped %s: %s\n%s\n", where, err.c_str(),
                 console.str().c_str());
  }
  return 0;
}

bool SmallEnough(const BuildingModel& model) {
  int entries = 0;
  for (int r = 1; r <= model.roomCount; ++r) {
    entries += model.rooms[r].elementCount;
  }
  return entries <= kMaxSimulatedEntries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchDirectory();
  const auto parts = fuzz::SplitFiles(fuzz::AsText(data, size), kFileNames.size());
  for (size_t i = 0; i < kFileNames.size(); ++i) {
    if (i < parts.size()) {
      fuzz::WriteFile(kFileNames[i], parts[i]);
    } else {
      std::remove(kFileNames[i]);
    }
  }

  static auto started = std::make_unique<StartedRun>();
  StartedRun& s = *started;
  // The building tables are kept (the start-up empties them); the files and
  // the simulation start afresh for every input.
  s.run = RunParameters{};
  s.files = RunFiles{};
  s.sim = std::make_unique<Simulation>();
  std::string err;
  std::ostringstream console;
  const char* stage = "";
  if (!StartRun(s, console, console, &err,
                {.adjustRun = LimitRun, .acceptBuilding = SmallEnough}, &stage)) {
    const std::string where = stage;
    if (where == "refused") return Stopped("before the run", "too large", console);
    if (where == "building") {
      fuzz::RequireReasonLines(err, console.str());
    } else {
      fuzz::RequireOneLine(err);
    }
    return Stopped(stage, err, console);
  }
  const std::string setUp = console.str();
  if (!CreateResultFile(s.run, s.files, &err)) {
    fuzz::RequireOneLine(err);
    return Stopped("creating the result file", err, console);
  }
  if (!RunTimeLoop(s.run, *s.model, s.files, *s.sim, console, &err)) {
    fuzz::RequireReason(err, console.str().substr(setUp.size()));
    return Stopped("in the run", err, console);
  }
  return Stopped("after the run", "", console);
}
