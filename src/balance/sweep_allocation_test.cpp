// The sub-steps of a run allocate nothing: everything a sweep needs is made
// room for when the rooms are laid out. This file counts every allocation
// of the test program; the count is read only here.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "balance/balance_test_room.h"

// The sanitizer build keeps its own allocator, which tells the forms of new
// and delete apart: there the count is not taken.
#if defined(__SANITIZE_ADDRESS__)
#define HAMSIM_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HAMSIM_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef HAMSIM_COUNTS_ALLOCATIONS
#define HAMSIM_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<long> allocations{0};
}  // namespace

#if HAMSIM_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace hamsim {
namespace {

struct SweepAllocationTest : ::testing::Test, BalanceTestRoom {
  using BalanceTestRoom::Run;  // not the test's own
  // Two rooms, computed coefficients and hour steps, a permeable wall of the
  // full moisture model between them, one room held at a set point.
  void SetUp() override {
    FixedCoefficientsAndOneSolidLayer();
    BuildBoxes(kExteriorElement, kOrientedExteriorElement, 2);
    for (auto [r, face] : {std::pair{1, 2}, std::pair{2, 4}}) {
      RoomSurface& s = model->rooms[r].surfaces[face];
      s.classification = kInteriorWall;
      s.elementNumber = 1;
      s.adjoiningRoom = 3 - r;
    }
    model->elements[kInteriorWall][1].construction = 1;
    model->elements[kInteriorWall][1].moistureSwitch = 1;
    ComputedCoefficients(run);
    run.MoistureMode = 2;
    run.TimeStep = 3600;
    run.StepsPerHour = 1;
    Layer& l = model->constructions[1].layers[1];
    l.cellMoistureConductance = 1e-3f;
    l.cellMoistureCapacity = 1e-4f;
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 273.15f;
    outdoor.OutdoorHeatCapacity = 1205.856f;
    outdoor.OutdoorPotential = outdoor.PreviousOutdoorPotential =
        WaterChemicalPotential(273.15f, 0.8f);
    Supply(*model, 0, 2, 50.0f);
    Supply(*model, 2, 1, 50.0f);
    clock.hour = 1;
    clock.subStep = 1;
    Condition(1, 293.15f, 299.15f);
    for (int h = 1; h <= 24; ++h) model->schedules[2][h].moistureGeneration = 0.02f;
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    InitialiseRooms(*model, 283.15f, *state);
  }
};

// From the first sub-step after the rooms are laid out, with either solver.
TEST_F(SweepAllocationTest, SubStepsAllocateNothing) {
  if (!HAMSIM_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted here";
  for (RoomSolver solver : {RoomSolver::kStructured, RoomSolver::kDense}) {
    run.Solver = solver;
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    const long before = allocations.load();
    Run(24);
    EXPECT_EQ(allocations.load() - before, 0)
        << (solver == RoomSolver::kDense ? "dense" : "structured");
    EXPECT_NE(state->room[1].controlCode, kFreeFloating);
  }
}

}  // namespace
}  // namespace hamsim
