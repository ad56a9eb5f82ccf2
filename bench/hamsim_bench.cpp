// Timings of the costly steps of a run: the sun of a sub-step (sun-patch
// sampling above all), one solution of a room's system with each solver,
// a simulated day of the example house, and whole runs of a year: the
// example house and the single-zone validation boxes (lightweight 600,
// heavyweight 900), each with the structured and the dense solver.
//
//   build/hamsim_bench [--benchmark_filter=...]
//   taskset -c 0 build/hamsim_bench --benchmark_filter='WholeRun|RoomSolve'

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "run/start_up.h"
#include "numerics/matrix.h"
#include "numerics/room_system.h"
#include "radiation/solar_update.h"
#include "radiation/transmitted_solar.h"
#include "input/control_file.h"
#include "run/time_loop.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

// A case read in a scratch copy of the folder that holds it (with its
// weather beside it): by default the example house.
struct LoadedCase : StartedRun {
  fs::path scratch;
  std::string err;

  explicit LoadedCase(const std::string& folder = "examples",
                      const std::string& name = "house") {
    const fs::path source = fs::path(HAMSIM_SOURCE_DIR) / folder;
    scratch = fs::temp_directory_path() /
              ("hamsim-bench-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::copy(source, scratch, fs::copy_options::recursive);
    fs::current_path(scratch / name);
    std::ostringstream console;
    ok = StartRun(*this, console, console, &err) && CreateResultFile(run, files, &err);
  }
  ~LoadedCase() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(scratch, ignored);
  }
  bool ok = false;
};

// Summer noon, clear sky.
void SetSunnyNoon(LoadedCase& c) {
  Clock& clock = c.sim->clock;
  clock.recordMonth = 7;
  clock.recordDay = 20;
  clock.hour = 12;
  clock.time = 12.0f;
  c.sim->outdoor.DirectNormalRadiation = 800.0f;
  c.sim->outdoor.DiffuseSkyRadiation = 150.0f;
  StartSolarDay(c.run, clock, c.sim->solar);
}

void BM_UpdateSolar(benchmark::State& state) {
  LoadedCase c;
  if (!c.ok) return state.SkipWithError(c.err.c_str());
  SetSunnyNoon(c);
  for (auto _ : state) {
    UpdateSolar(c.run, *c.model, c.sim->clock, c.sim->outdoor, c.sim->solar);
    benchmark::DoNotOptimize(c.sim->solar.entry[1][1].AbsorbedSolarFlux);
  }
}
BENCHMARK(BM_UpdateSolar);

// The sun through the windows of one room, sun patches sampled at 0.1 m.
void BM_TransmittedSolar(benchmark::State& state) {
  LoadedCase c;
  if (!c.ok) return state.SkipWithError(c.err.c_str());
  SetSunnyNoon(c);
  c.sim->clock.time = 9.0f;  // morning sun, deep into the rooms
  UpdateSolar(c.run, *c.model, c.sim->clock, c.sim->outdoor, c.sim->solar);
  SolarState& solar = c.sim->solar;
  const int room = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TransmittedSolar(*c.model, room, solar.sun, c.run.BuildingAxisAzimuth,
                     solar.entry[room], solar.transmitted);
    benchmark::DoNotOptimize(solar.entry[room][1].AbsorbedSolarFlux);
  }
}
BENCHMARK(BM_TransmittedSolar)->DenseRange(1, 5);

// A room-like system of n nodes written through the room's seam: chains of
// ten wall nodes (the last one shorter), each surface node exchanging long
// wave with every other surface and convecting to the air node, the last.
// With `planned`, the system is written by its plan, as a room's is.
struct RoomLikeSystem {
  std::unique_ptr<RoomSystem> system = std::make_unique<RoomSystem>();
  SystemShape shape;
  std::unique_ptr<SystemPlan> plan = std::make_unique<SystemPlan>();
  BalanceMatrix assembled;
  BalanceVector rhs;

  RoomLikeSystem(int n, bool planned) {
    RoomSystem& s = *system;
    const int air = n - 1;
    for (int head = 0; head < air; head += 10) {
      const int last = std::min(head + 9, air - 1);
      shape.chain[shape.chainCount++] = {head, last, 1};
    }
    ClearSystem(s, n, planned && PlanSystem(shape, n, *plan) ? plan.get()
                                                              : nullptr);
    for (int k = 0; k < shape.chainCount; ++k) {
      const SystemChain& c = shape.chain[k];
      for (int i = c.head; i <= c.last; ++i) {
        AddCoefficient(s, i, i, 4.0f);
        if (i > c.head) AddCoefficient(s, i, i - 1, -1.0f);
        if (i < c.last) AddCoefficient(s, i, i + 1, -1.0f);
        AddToRightHandSide(s, i, 293.0f);
      }
      for (int other = 0; other < shape.chainCount; ++other) {
        if (other == k) continue;
        AddCoefficient(s, c.head, c.head, 0.5f);
        AddCoefficient(s, c.head, shape.chain[other].head, -0.5f);
      }
      AddCoefficient(s, c.head, air, -2.0f);
      AddCoefficient(s, air, c.head, -2.0f);
      AddCoefficient(s, air, air, 2.0f);
    }
    AddCoefficient(s, air, air, 10.0f);
    AddToRightHandSide(s, air, 2930.0f);
    assembled = s.A;
    rhs = s.b;
  }
};

// One solve of a room-like system of range(0) nodes. Both solvers start
// from the system as written: the structured one leaves the matrix as it
// is and needs only its right-hand side back; the dense one inverts in
// place and gets its n x n block back as well. Planned, the structured
// solver finds the values in place (as in a run); otherwise it gathers
// them from the matrix.
void RoomSolve(benchmark::State& state, RoomSolver solver, bool planned) {
  const int n = static_cast<int>(state.range(0));
  RoomLikeSystem room(n, planned);
  RoomSystem& s = *room.system;
  for (auto _ : state) {
    if (solver == RoomSolver::kDense) {
      for (int j = 1; j <= n; ++j) std::copy_n(&room.assembled(1, j), n, &s.A(1, j));
    }
    std::copy_n(&room.rhs[1], n, &s.b[1]);
    if (!SolveSystem(s, n, room.shape, solver, nullptr)) {
      return state.SkipWithError("singular");
    }
    benchmark::DoNotOptimize(s.b[1]);
  }
}

BENCHMARK_CAPTURE(RoomSolve, Structured, RoomSolver::kStructured, true)
    ->Arg(40)->Arg(150)->Arg(500);
BENCHMARK_CAPTURE(RoomSolve, StructuredGathered, RoomSolver::kStructured,
                  false)
    ->Arg(40)->Arg(150)->Arg(500);
BENCHMARK_CAPTURE(RoomSolve, Dense, RoomSolver::kDense, false)
    ->Arg(40)->Arg(150)->Arg(500);

// The dense inversion alone on a room-like system.
void FillRoomLikeSystem(BalanceMatrix& a, BalanceVector& b, int n) {
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) a(i, j) = 0.0f;
    b[j] = 293.0f;
  }
  for (int i = 1; i < n; ++i) {
    a(i, i) = 4.0f;
    if (i % 10 != 1) a(i, i - 1) = -1.0f;
    if (i % 10 != 0 && i + 1 < n) a(i, i + 1) = -1.0f;
    if (i % 10 == 1) {
      a(i, n) = -0.5f;
      a(n, i) = -0.5f;
    }
  }
  a(n, n) = 10.0f;
}

void BM_InvertAndSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto a = std::make_unique<BalanceMatrix>();
  auto b = std::make_unique<BalanceVector>();
  auto work = std::make_unique<BalanceMatrixWork>();
  for (auto _ : state) {
    state.PauseTiming();
    FillRoomLikeSystem(*a, *b, n);
    state.ResumeTiming();
    benchmark::DoNotOptimize(InvertAndSolve(*a, *b, n, *work));
  }
}
BENCHMARK(BM_InvertAndSolve)->Arg(50)->Arg(100)->Arg(200)->Arg(400);

void BM_TwoDays(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<LoadedCase>();
    if (!c->ok) return state.SkipWithError(c->err.c_str());
    c->run.RunDays = 2;  // the second day sweeps rooms and moisture fully
    std::ostringstream console;
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        RunTimeLoop(c->run, *c->model, c->files, *c->sim, console, &c->err));
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TwoDays)->Unit(benchmark::kMillisecond);

// A whole run as its control file sets it (warm-up days included), in
// folder `name` of `folder`, with `solver`.
void WholeRun(benchmark::State& state, const char* folder, const char* name,
              RoomSolver solver) {
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<LoadedCase>(folder, name);
    if (!c->ok) return state.SkipWithError(c->err.c_str());
    c->run.Solver = solver;
    std::ostringstream console;
    state.ResumeTiming();
    if (!RunTimeLoop(c->run, *c->model, c->files, *c->sim, console, &c->err)) {
      return state.SkipWithError(c->err.c_str());
    }
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
}

// The example house, and the lightweight (600) and heavyweight (900)
// single-zone boxes.
BENCHMARK_CAPTURE(WholeRun, HouseStructured, "examples", "house",
                  RoomSolver::kStructured)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WholeRun, HouseDense, "examples", "house",
                  RoomSolver::kDense)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WholeRun, LightBoxStructured, "validation/ashrae140", "600",
                  RoomSolver::kStructured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, LightBoxDense, "validation/ashrae140", "600",
                  RoomSolver::kDense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, HeavyBoxStructured, "validation/ashrae140", "900",
                  RoomSolver::kStructured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, HeavyBoxDense, "validation/ashrae140", "900",
                  RoomSolver::kDense)->Unit(benchmark::kMillisecond);

// Prints what it is given, as the console does, and keeps each case's
// least CPU time over its repetitions, so that the speed-ups can follow.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  KeepingReporter()
      : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular
                                                         : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/repeats:"));
      const double time = run.GetAdjustedCPUTime();
      const auto [at, added] = cpu.emplace(name, time);
      if (!added) at->second = std::min(at->second, time);
    }
  }
  std::map<std::string, double> cpu;
};

// For every structured benchmark that has a dense one of the same case:
// how many times faster it is.
void PrintSpeedUps(const std::map<std::string, double>& cpu) {
  bool first = true;
  for (const auto& [name, time] : cpu) {
    const std::size_t at = name.find("Structured");
    if (at == std::string::npos || time <= 0) continue;
    std::string dense = name;
    dense.replace(at, std::string("Structured").size(), "Dense");
    const auto found = cpu.find(dense);
    if (found == cpu.end()) continue;
    if (first) std::printf("\nspeed-up of the structured solver over the dense one\n");
    first = false;
    std::printf("  %-40s %8.1f\n", name.c_str(), found->second / time);
  }
}

}  // namespace
}  // namespace hamsim

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  hamsim::KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  hamsim::PrintSpeedUps(reporter.cpu);
  benchmark::Shutdown();
  return 0;
}
