// Timings of the costly steps of a run, on the example house: the sun of a
// sub-step (sun-patch sampling above all), the dense solution of a room's
// system, and a whole simulated day.
//
//   build/hamsim_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "run/start_up.h"
#include "numerics/matrix.h"
#include "radiation/solar_update.h"
#include "radiation/transmitted_solar.h"
#include "input/control_file.h"
#include "run/time_loop.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

// The example house, read in a scratch copy of the examples folder.
struct LoadedCase : StartedRun {
  fs::path scratch;
  std::string err;

  LoadedCase() {
    const fs::path examples = fs::path(HAMSIM_SOURCE_DIR) / "examples";
    scratch = fs::temp_directory_path() /
              ("hamsim-bench-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::copy(examples, scratch, fs::copy_options::recursive);
    fs::current_path(scratch / "house");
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

// A room-like system: chains of wall nodes coupled to one air node.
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

}  // namespace
}  // namespace hamsim

BENCHMARK_MAIN();
