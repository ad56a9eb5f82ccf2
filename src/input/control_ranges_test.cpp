// The control file's values that the sun's geometry and the ground's
// radiation rely on: refused outside their range, one line each.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "input/control_file.h"

namespace hamsim {
namespace {

// This run passes `DeriveRunValues` as built: a mid-July start, a one-hour step, Tokyo's latitude
// and ground fractions within 0 to 1. Each case spoils a single value of it.
RunParameters SoundRun() {
  RunParameters run;
  run.StartMonth = 7;
  run.StartDay = 20;
  run.TimeStep = 3600;
  run.Latitude = 35.68f;
  run.GroundAbsorptance = 0.7f;
  run.GroundEmissivity = 0.9f;
  return run;
}

TEST(ControlRangesTest, ValuesOutOfRangeAreRefused) {
  const struct {
    std::function<void(RunParameters&)> spoil;
    const char* message;
  } cases[] = {
      {[](RunParameters& r) { r.Latitude = -90.5f; },
       "t.dat, line 19, columns 21-30 (Latitude): a latitude must be -90 to "
       "90 degrees, found -90.5"},
      {[](RunParameters& r) { r.Latitude = 356.8f; },
       "t.dat, line 19, columns 21-30 (Latitude): a latitude must be -90 to "
       "90 degrees, found 356.8"},
      {[](RunParameters& r) { r.GroundAbsorptance = 70; },
       "t.dat, line 22, columns 21-30 (GroundAbsorptance): an absorptance "
       "must be 0 to 1, found 70"},
      {[](RunParameters& r) { r.GroundEmissivity = -0.9f; },
       "t.dat, line 23, columns 21-30 (GroundEmissivity): an emissivity must "
       "be 0 to 1, found -0.9"},
  };
  for (const auto& c : cases) {
    RunParameters run = SoundRun();
    c.spoil(run);
    std::ostringstream console;
    std::string err;
    // The run is refused with exactly the one-line message. The console stays empty because a 3600
    // s step raises no warning.
    EXPECT_FALSE(DeriveRunValues(run, console, &err));
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(console.str(), "");
  }
}

TEST(ControlRangesTest, ThePolesAndTheEndsOfTheFractionsAreAccepted) {
  // Both limits are inclusive: −90 and 90 degrees, absorptance 0 and emissivity 1 are all accepted
  // together.
  for (float latitude : {-90.0f, 90.0f}) {
    RunParameters run = SoundRun();
    run.Latitude = latitude;
    run.GroundAbsorptance = 0;
    run.GroundEmissivity = 1;
    std::ostringstream console;
    std::string err;
    EXPECT_TRUE(DeriveRunValues(run, console, &err)) << err;
  }
}

}  // namespace
}  // namespace hamsim
