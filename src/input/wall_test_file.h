#pragma once
// Small wall files for tests: records built field by field in the file's
// columns, written to a temporary file and read with `ReadWallFile`.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/wall_file.h"
#include "model/run_parameters.h"

namespace hamsim {
namespace wall_test {

// ---- Building small wall files -------------------------------------------

inline std::string Right(const std::string& text, int width) {
  EXPECT_LE(static_cast<int>(text.size()), width) << text;
  return std::string(width - std::min<int>(width, text.size()), ' ') + text;
}

struct Header {
  int kind = 0;
  std::string absorptance1, emissivity1, absorptance2, emissivity2;
  std::string moisture1, moisture2;  // surface moisture coefficients
  int layerCount = 0;
};

struct TestLayer {
  int type = 0;
  int divisions = 0;
  std::string thickness = "", conductivity = "", capacityA = "", capacityB = "";
  std::string moistureConductivity = "", moistureCapacity = "";
};

// Twelve 10-column layer fields; missing ones stay blank.
inline std::string LayerLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) line += Right(f, 10);
  line.resize(120, ' ');
  return line + "  layer data";
}

struct Record {
  Header header;
  std::vector<TestLayer> layers;
  std::vector<std::string> cavityBlock;  // lines after the fixed part

  std::vector<std::string> Lines() const {
    const Header& h = header;
    std::vector<std::string> lines = {
        "WAL" + Right(std::to_string(h.kind), 2) + Right(h.absorptance1, 5) +
        Right(h.emissivity1, 5) + Right(h.absorptance2, 5) +
        Right(h.emissivity2, 5) + Right(h.moisture1, 10) +
        Right(h.moisture2, 10) + Right(std::to_string(h.layerCount), 3) +
        "  construction"};
    auto column = [&](auto pick) {
      std::vector<std::string> fields;
      for (const TestLayer& l : layers) fields.push_back(pick(l));
      return LayerLine(fields);
    };
    lines.push_back(column([](const TestLayer& l) { return std::to_string(l.type); }));
    lines.push_back(column([](const TestLayer& l) { return std::to_string(l.divisions); }));
    lines.push_back(column([](const TestLayer& l) { return l.thickness; }));
    lines.push_back(column([](const TestLayer& l) { return l.conductivity; }));
    lines.push_back(column([](const TestLayer& l) { return l.capacityA; }));
    lines.push_back(column([](const TestLayer& l) { return l.capacityB; }));
    lines.push_back(column([](const TestLayer& l) { return l.moistureConductivity; }));
    lines.push_back(column([](const TestLayer& l) { return l.moistureCapacity; }));
    lines.push_back("----------");
    lines.insert(lines.end(), cavityBlock.begin(), cavityBlock.end());
    return lines;
  }
};

// The records given, then blank records up to `total`.
inline std::string WallFileText(const std::vector<Record>& records, int total = 50) {
  std::string text;
  for (int i = 0; i < total; ++i) {
    const Record blank;
    const Record& r = i < static_cast<int>(records.size()) ? records[i] : blank;
    for (const std::string& line : r.Lines()) text += line + "\n";
  }
  return text;
}

// A cavity block: glazing data lines (glazing only), face emissivities,
// face conductances, air velocities, closed flags and a separator.
struct CavityBlockData {
  std::vector<std::string> glazingA = {}, glazingB = {};
  std::vector<std::string> emissivity1 = {}, emissivity2 = {};
  std::vector<std::string> conductance1 = {}, conductance2 = {};
  std::vector<std::string> velocity = {}, closed = {};
};
inline std::vector<std::string> CavityBlock(const CavityBlockData& d, bool glazing) {
  std::vector<std::string> lines;
  if (glazing) {
    lines.push_back(LayerLine(d.glazingA));
    lines.push_back(LayerLine(d.glazingB));
  }
  for (const auto* f : {&d.emissivity1, &d.emissivity2, &d.conductance1,
                        &d.conductance2, &d.velocity, &d.closed}) {
    lines.push_back(LayerLine(*f));
  }
  lines.push_back("==========");
  return lines;
}

inline const TestLayer kBrick = {1, 4, "0.120", "1.400", "2000.0", "880.0", "1.5E-9", "25.0"};
inline const TestLayer kAirGap = {2, 1, "0.020", "0.150", "1.2", "1000.0", "1.0E-7", "0"};

inline Record Opaque(const std::vector<TestLayer>& layers, int layerCount) {
  Record r;
  r.header = {1, "0.70", "0.90", "0.60", "0.90", "", "", layerCount};
  r.layers = layers;
  return r;
}

// Brick, a 40 mm type-5 cavity, brick: a closed cavity with its 7-line
// block (face emissivities 0.9 and 0.8, face conductances 4 and 6).
inline Record ClosedCavityRecord() {
  Record closed = Opaque(
      {kBrick, {5, 1, "0.040", "0", "1.2", "1000.0", "1.0E-7"}, kBrick}, 3);
  closed.cavityBlock = CavityBlock({.emissivity1 = {"", "0.900"},
                                    .emissivity2 = {"", "0.800"},
                                    .conductance1 = {"", "4.000"},
                                    .conductance2 = {"", "6.000"},
                                    .velocity = {"", "0.500"},
                                    .closed = {"", "1"}},
                                   false);
  return closed;
}

// A five-layer glazing: pane, thin layer, closed cavity, pane, thin layer.
// The cavity's own face emissivities (0.5) differ from those of the panes'
// faces beside it (0.15 and 0.83).
inline Record GlazingStack() {
  Record g;
  g.header = {6, "", "0.84", "", "0.84", "", "", 5};
  g.layers = {{6, 1, "0.003"}, {7, 0, "0.0001"}, {5, 1, "0.012"},
              {6, 1, "0.006"}, {8, 0, "0.0001"}};
  g.cavityBlock = CavityBlock({.glazingA = {"", "0.150", "", "0.050", "0.1"},
                               .glazingB = {"", "0.700", "", "0.850", "0.8"},
                               .emissivity1 = {"0.840", "0.100", "0.500", "0.830"},
                               .emissivity2 = {"0.840", "0.150", "0.500", "0.840"},
                               .conductance1 = {"", "", "3.000"},
                               .velocity = {"", "", "0.200"},
                               .closed = {"", "", "1"}},
                              true);
  return g;
}

// ---- Reading them ---------------------------------------------------------

// Reads the text, named after the running test, into `model`; the run has
// a time step of 600 s.
class WallFileFixture : public testing::Test {
 protected:
  WallFileFixture() { run.TimeStep = 600; }

  bool Read(const std::string& text) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
    path = name + ".wal";
    OpenInputText(file, path, text);
    return ReadWallFile(file, *model, console, &err);
  }

  const WallConstruction& C(int i) const { return model->constructions[i]; }

  RunParameters run;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::ostringstream console;
  std::string err;
  std::string path;
  InputFile file;
};

}  // namespace wall_test
}  // namespace hamsim
