// Fuzz target: the room file, read against an element file that is part of
// the input (element file, separator line, room file) and a fixed set of
// wall constructions, so that counts, openings and shading devices of the
// elements vary together with the room entries that refer to them.

#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "input/element_file.h"
#include "input/room_file.h"
#include "input/wall_file.h"
#include "balance/construction_cells.h"
#include "radiation/building_geometry.h"
#include "radiation/construction_optics.h"

using namespace hamsim;

namespace {

// The constructions of the two-room whole-run case.
const BuildingModel& FixtureConstructions() {
  static const std::unique_ptr<BuildingModel> fixture = [] {
    auto model = std::make_unique<BuildingModel>();
    ResetBuildingModel(*model);
    InputFile file;
    std::string err;
    RunParameters run;
    run.TimeStep = 600.0f;
    std::ostringstream console;
    if (!OpenInputFile(file, HAMSIM_FIXTURE_WALL_FILE, &err) ||
        !ReadWallFile(file, *model, console, &err)) {
      fuzz::Fail("cannot read the fixture wall file", err + console.str());
    }
    PrepareConstructions(run, *model);
    PrepareSolarOptics(*model);
    return model;
  }();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto model = std::make_unique<BuildingModel>();
  ResetBuildingModel(*model);
  model->constructions = FixtureConstructions().constructions;

  const auto parts = fuzz::SplitFiles(fuzz::AsText(data, size), 2);
  InputFile elementFile;
  InputFile roomFile;
  fuzz::OpenText(elementFile, "element.dat", parts[0]);
  fuzz::OpenText(roomFile, "room.dat", parts.size() > 1 ? parts[1] : "");
  RunParameters run;
  run.TimeStep = 600.0f;
  run.BuildingAxisAzimuth = 15.0f;
  std::ostringstream console;
  std::string err;
  ElementFileProgress progress;
  const bool read = ReadElementFile(elementFile, *model, &progress, &err);
  if (!PrepareElements(run, progress, elementFile.name, *model, console,
                       &err) ||
      !read) {
    fuzz::RequireOneLine(err);
    return 0;
  }
  if (!ReadRoomFile(roomFile, *model, console, &err)) {
    fuzz::RequireReason(err, console.str());
    return 0;
  }
  if (!PrepareRooms(run, roomFile.name, *model, console, &err)) {
    fuzz::RequireOneLine(err);
  }
  return 0;
}
