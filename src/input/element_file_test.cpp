#include "input/element_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "physics/psychrometrics.h"
#include "common/test_files.h"
#include "common/units.h"

namespace hamsim {
namespace {

// ---- Building small element files ------------------------------------------

// `line` with `value` right-aligned in columns first..last.
std::string Place(std::string line, int first, int last,
                  const std::string& value) {
  if (static_cast<int>(line.size()) < last) line.resize(last, ' ');
  EXPECT_LE(static_cast<int>(value.size()), last - first + 1) << value;
  line.replace(last - value.size(), value.size(), value);
  return line;
}

std::string Header(const std::array<int, 10>& counts) {
  std::string line;
  for (int k = 0; k < 10; ++k) {
    line = Place(line, 4 * k + 1, 4 * k + 4, std::to_string(counts[k]));
  }
  return line + "  record counts\n";
}

using Grid = std::array<std::string, 6>;

// The common grid of a record's first line: a label, six 8-column fields
// from column 14, then the fields at 62-71, 72-83 and 84-88 (84-93 for a
// room).
std::string GridLine(const std::string& label, const Grid& grid,
                     const std::string& at62 = "", const std::string& at72 = "",
                     const std::string& at84 = "", int last84 = 88) {
  std::string line = label;
  for (int k = 0; k < 6; ++k) line = Place(line, 14 + 8 * k, 21 + 8 * k, grid[k]);
  line = Place(line, 62, 71, at62);
  line = Place(line, 72, 83, at72);
  line = Place(line, 84, last84, at84);
  return line + "\n";
}

std::string RoomLine(const Grid& box, const std::string& volume,
                     const std::string& heat, const std::string& moisture) {
  return GridLine("room", box, volume, heat, moisture, 93);
}

// Line 2 of an element: construction, and device and unused pair for
// exterior elements and windows.
std::string SecondLine(int construction, int device = 0, int unused1 = 0,
                       int unused2 = 0) {
  std::string line = Place("  construction", 17, 21, std::to_string(construction));
  line = Place(line, 37, 41, std::to_string(device));
  line = Place(line, 58, 61, std::to_string(unused1));
  line = Place(line, 75, 78, std::to_string(unused2));
  return line + "\n";
}

std::string OpeningsLine(const std::vector<int>& openings) {
  std::string line = "  openings";
  for (std::size_t k = 0; k < openings.size(); ++k) {
    const int first = 18 + 4 * static_cast<int>(k);
    line = Place(line, first, first + 3, std::to_string(openings[k]));
  }
  return line + "\n";
}

const Grid kWall1x1 = {"0.5", "0.", "0.", "1.5", "0.", "1."};  // y = 0 plane
const Grid kBox3x4 = {"0.", "0.", "0.", "3.", "4.", "2.5"};

struct ElementFileTest : ::testing::Test {
  TempDir dir;
  RunParameters run;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::ostringstream console;
  std::string err;

  bool Read(const std::string& text) {
    InputFile file;
    EXPECT_TRUE(OpenInputFile(file, dir.Write("element.dat", text), &err));
    return ReadElementFile(file, run, *model, console, &err);
  }
  const BuildingElement& E(int c, int n) const { return model->elements[c][n]; }
};

// ---- Sections and classifications -----------------------------------------

TEST_F(ElementFileTest, ReadsEverySectionWithItsClassificationRules) {
  std::string text = Header({1, 1, 2, 1, 1, 1, 1, 1, 1, 2});
  text += RoomLine(kBox3x4, "30.", "12.5", "0.");
  // Classification 1: tilt 90, area 12, switch 1, construction 3, device 1,
  // unused pair 7 8, windows 1 and 2.
  text += GridLine("exterior", {"0.", "0.", "0.", "4.", "0.", "3."}, "90.",
                   "12.", "1");
  text += SecondLine(3, 1, 7, 8) + OpeningsLine({1, 0, 2});
  // Classification 6: columns 84-88 are not read.
  text += GridLine("window 1", kWall1x1, "90.", "1.", "junk");
  text += SecondLine(4, 0);
  text += GridLine("window 2", kWall1x1, "45.", "2.");
  text += SecondLine(4, 0);
  // Classification 2: the tilt given is replaced by 90 degrees.
  text += GridLine("wall", {"0.", "4.", "0.", "3.", "4.", "2.5"}, "45.", "7.5",
                   "2");
  text += SecondLine(5) + OpeningsLine({1});
  // Classification 7: columns 62-71 are not read.
  text += GridLine("door", {"1.", "4.", "0.", "2.", "4.", "2."}, "junk", "2.");
  text += SecondLine(0);
  // Classification 3: columns 62-71 are not read, held horizontal.
  text += GridLine("slab", {"0.", "0.", "2.5", "3.", "4.", "2.5"}, "junk",
                   "12.");
  text += SecondLine(6);
  // Classification 4: plan corners, azimuth 30 in columns 54-61.
  text += GridLine("oriented", {"0.", "0.", "junk", "3.", "4.", "30."}, "60.",
                   "6.");
  text += SecondLine(2);
  // Classification 5.
  text += GridLine("adiabatic", {"3.", "0.", "0.", "3.", "4.", "2.5"}, "90.",
                   "10.", "1");
  text += SecondLine(1);
  text += GridLine("device", {"0.", "0.", "3.2", "4.", "0.", "0.5"});
  text += GridLine("spare", {"1.", "2.", "3.", "4.", "5.", "6."});
  text += GridLine("spare", {"1.", "2.", "3.", "4.", "5.", "6."});

  ASSERT_TRUE(Read(text)) << err;
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(model->roomCount, 1);
  EXPECT_EQ(model->shadingDeviceCount, 1);
  const std::array<int, 8> counts = {0, 1, 1, 1, 1, 1, 2, 1};
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(model->elementCount[c], counts[c]) << c;

  const float d = kRadiansPerDegree;
  const BuildingElement& ext = E(kExteriorElement, 1);
  EXPECT_EQ(ext.tilt, 90.0f * d);
  EXPECT_EQ(ext.area, 12.0f);
  EXPECT_EQ(ext.moistureSwitch, 1);
  EXPECT_EQ(ext.construction, 3);
  EXPECT_EQ(ext.shadingDevice, 1);
  EXPECT_EQ(ext.unusedPair[1], 7);
  EXPECT_EQ(ext.unusedPair[2], 8);
  EXPECT_EQ(ext.openings[1], 1);
  EXPECT_EQ(ext.openings[2], 0);
  EXPECT_EQ(ext.openings[3], 2);
  EXPECT_EQ(ext.corner[2].x, 4.0f);
  EXPECT_EQ(ext.corner[2].z, 3.0f);
  EXPECT_GT(ext.deviceViewFactor, 0.0f);

  EXPECT_EQ(E(kWindow, 1).moistureSwitch, 0);
  EXPECT_EQ(E(kWindow, 2).tilt, 45.0f * d);
  EXPECT_EQ(E(kWindow, 2).construction, 4);

  const BuildingElement& wall = E(kInteriorWall, 1);
  EXPECT_EQ(wall.tilt, d * 90.0f);
  EXPECT_EQ(wall.area, 7.5f);
  EXPECT_EQ(wall.moistureSwitch, 2);
  EXPECT_EQ(wall.openings[1], 1);

  EXPECT_EQ(E(kInteriorOpening, 1).tilt, d * 90.0f);
  EXPECT_EQ(E(kInteriorOpening, 1).construction, 0);
  EXPECT_EQ(E(kInteriorSlab, 1).tilt, 0.0f);
  EXPECT_EQ(E(kInteriorSlab, 1).corner[1].z, 2.5f);

  const BuildingElement& oriented = E(kOrientedExteriorElement, 1);
  EXPECT_EQ(oriented.azimuth, 30.0f);  // turned by the room file
  EXPECT_EQ(oriented.tilt, 60.0f * d);
  EXPECT_EQ(oriented.corner[2].x, 3.0f);
  EXPECT_EQ(oriented.corner[2].y, 4.0f);
  EXPECT_EQ(oriented.corner[1].z, 0.0f);
  EXPECT_EQ(oriented.construction, 2);

  EXPECT_EQ(E(kAdiabaticElement, 1).tilt, 90.0f * d);
  EXPECT_EQ(E(kAdiabaticElement, 1).moistureSwitch, 1);

  const ShadingDevice& device = model->shadingDevices[1];
  EXPECT_EQ(device.z1, 3.2f);
  EXPECT_EQ(device.x2, 4.0f);
  EXPECT_EQ(device.z2, 0.5f);
}

TEST_F(ElementFileTest, SkyAndGroundViewFactorsFollowTheTilt) {
  struct Case {
    int classification;
    const char* tilt;
    float sky;
  };
  const Case cases[] = {{kExteriorElement, "90.", 0.5f},
                        {kExteriorElement, "0.", 1.0f},
                        {kWindow, "180.", 0.0f},
                        {kOrientedExteriorElement, "60.", 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.classification) + " at " + c.tilt);
    model = std::make_unique<BuildingModel>();
    std::array<int, 10> counts{};
    const int section = c.classification == kExteriorElement ? 1
                        : c.classification == kWindow        ? 2
                                                             : 6;
    counts[section] = 1;
    std::string text = Header(counts);
    text += GridLine("element", kWall1x1, c.tilt, "1.");
    text += SecondLine(1);
    if (c.classification == kExteriorElement) text += OpeningsLine({});
    ASSERT_TRUE(Read(text)) << err;
    const BuildingElement& e = E(c.classification, 1);
    EXPECT_NEAR(e.skyViewFactor, c.sky, 1e-6f);
    EXPECT_EQ(e.groundViewFactor, 1.0f - e.skyViewFactor);
  }
}

TEST_F(ElementFileTest, InteriorElementsHaveNoSkyOrGroundView) {
  std::string text = Header({0, 0, 0, 1, 0, 0, 0, 1, 0, 0});
  text += GridLine("wall", kWall1x1, "0.", "1.") + SecondLine(1) +
          OpeningsLine({});
  text += GridLine("adiabatic", kWall1x1, "0.", "1.") + SecondLine(1);
  ASSERT_TRUE(Read(text)) << err;
  EXPECT_EQ(E(kInteriorWall, 1).skyViewFactor, 0.0f);
  EXPECT_EQ(E(kAdiabaticElement, 1).skyViewFactor, 0.0f);
  EXPECT_EQ(E(kAdiabaticElement, 1).groundViewFactor, 0.0f);
}

// ---- Rooms -------------------------------------------------------------------

TEST_F(ElementFileTest, RoomContentsAndFaceViewFactors) {
  std::string text = Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  text += RoomLine(kBox3x4, "30.", "12.5", "1.");
  text += RoomLine({"3.", "0.", "0.", "0.", "4.", "2.5"}, "30.", "125", "");
  ASSERT_TRUE(Read(text)) << err;

  const Room& first = model->rooms[1];
  EXPECT_EQ(first.volume, 30.0f);
  EXPECT_EQ(first.contentsHeatCapacity, 12500.0f);
  EXPECT_EQ(first.contentsMoistureFactor, 1.0f);
  EXPECT_EQ(first.contentsMoistureCapacity,
            HumidityRatioSlope(kReferenceTemperature, kReferenceHumidity, 1.0f,
                               kStandardPressure));
  EXPECT_GT(first.contentsMoistureCapacity, 0.0f);
  // At a site pressure below sea level the same vapour makes a larger
  // humidity ratio: the contents take the run's pressure.
  const float seaLevel = first.contentsMoistureCapacity;
  run.SitePressure = 626.0f;
  ASSERT_TRUE(Read(text)) << err;
  EXPECT_EQ(first.contentsMoistureCapacity,
            HumidityRatioSlope(kReferenceTemperature, kReferenceHumidity, 1.0f,
                               626.0f));
  EXPECT_NEAR(first.contentsMoistureCapacity / seaLevel, 760.0 / 626.0, 0.01);
  // 3 implied decimals: "125" is 0.125 kJ/(m3 K).
  EXPECT_FLOAT_EQ(model->rooms[2].contentsHeatCapacity, 125.0f);
  EXPECT_EQ(model->rooms[2].contentsMoistureCapacity, 0.0f);

  // Edge lengths are taken whatever the order of the corners.
  for (int r : {1, 2}) {
    const FaceViewFactorTable& f = model->rooms[r].FaceViewFactor;
    EXPECT_NEAR(f[5][6], 0.2921f, 1e-4f);
    EXPECT_NEAR(f[2][4], 0.2090f, 1e-4f);
    EXPECT_NEAR(f[1][3], 0.1151f, 1e-4f);
    EXPECT_NEAR(f[5][1], 0.1504f, 1e-4f);
    EXPECT_NEAR(f[1][5], 0.2407f, 1e-4f);
    for (int i = 1; i <= 6; ++i) {
      float sum = 0;
      for (int j = 1; j <= 6; ++j) sum += f[i][j];
      EXPECT_NEAR(sum, 1.0f, 1e-5f) << "face " << i;
    }
  }
}

TEST_F(ElementFileTest, AFlatRoomBoxWarnsOfZeroDistance) {
  std::string text = Header({1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  text += RoomLine({"0.", "0.", "0.", "3.", "4.", "0."}, "0.", "", "");
  ASSERT_TRUE(Read(text)) << err;
  const std::string line = std::string(" WARNING!  C IS ZERO.\n");
  const std::string out = console.str();
  ASSERT_FALSE(out.empty());
  for (std::size_t at = 0; at < out.size(); at += line.size()) {
    EXPECT_EQ(out.substr(at, line.size()), line);
  }
}

// ---- Shading devices -----------------------------------------------------------

// An element 1 m wide and 1 m high, centred under a device 2 m wide and
// 0.6 m deep, with the given gap above the element.
std::string DeviceCase(int classification, const std::string& tilt,
                       const std::string& deviceHeight,
                       const std::string& depth) {
  std::array<int, 10> counts{};
  counts[classification == kExteriorElement ? 1 : 2] = 1;
  counts[8] = 1;
  std::string text = Header(counts);
  text += GridLine("element", kWall1x1, tilt, "1.");
  text += SecondLine(1, 1);
  if (classification == kExteriorElement) text += OpeningsLine({});
  text += GridLine("device", {"0.", "0.", deviceHeight, "2.", "0.", depth});
  return text;
}

TEST_F(ElementFileTest, DeviceViewFactorIsTakenOffTheSkyViewFactor) {
  struct Case {
    int classification;
    const char* deviceHeight;
    float factor;
  };
  const Case cases[] = {{kExteriorElement, "1.", 0.2034f},
                        {kWindow, "1.", 0.2034f},
                        {kWindow, "1.3", 0.1033f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceHeight);
    model = std::make_unique<BuildingModel>();
    ASSERT_TRUE(Read(DeviceCase(c.classification, "90.", c.deviceHeight, "0.6")))
        << err;
    const BuildingElement& e = E(c.classification, 1);
    EXPECT_NEAR(e.deviceViewFactor, c.factor, 2e-4f);
    EXPECT_FLOAT_EQ(e.skyViewFactor, 0.5f - e.deviceViewFactor);
    EXPECT_FLOAT_EQ(e.groundViewFactor, 0.5f);
  }
}

TEST_F(ElementFileTest, SkyViewFactorDoesNotGoBelowZero) {
  // Facing steeply down, the element sees more device than sky.
  ASSERT_TRUE(Read(DeviceCase(kExteriorElement, "175.", "1.", "0.6"))) << err;
  const BuildingElement& e = E(kExteriorElement, 1);
  const float sky = (1.0f + std::cos(175.0f * kRadiansPerDegree)) / 2.0f;
  ASSERT_GT(e.deviceViewFactor, sky);
  EXPECT_EQ(e.skyViewFactor, 0.0f);
}

TEST_F(ElementFileTest, DeviceOfNoDepthWarnsAndLeavesTheSkyAlone) {
  ASSERT_TRUE(Read(DeviceCase(kExteriorElement, "90.", "1.", "0."))) << err;
  EXPECT_EQ(E(kExteriorElement, 1).deviceViewFactor, 0.0f);
  EXPECT_FLOAT_EQ(E(kExteriorElement, 1).skyViewFactor, 0.5f);
  const std::string line = std::string(" WARNING!  C IS ZERO.\n");
  const std::string out = console.str();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.size() % line.size(), 0u);
  EXPECT_EQ(out.substr(0, line.size()), line);
}

TEST_F(ElementFileTest, SpareRectanglesAreReadOnlyWithDevices) {
  // N9 = 0: the three announced spare lines are not there and not needed.
  EXPECT_TRUE(Read(Header({0, 0, 0, 0, 0, 0, 0, 0, 0, 3}))) << err;
  // N9 = 1: they are required.
  model = std::make_unique<BuildingModel>();
  EXPECT_FALSE(Read(Header({0, 0, 0, 0, 0, 0, 0, 0, 1, 1}) +
                    GridLine("device", {"0.", "0.", "3.", "1.", "0.", "0.5"})));
  EXPECT_NE(err.find("spare rectangle 1 of 1"), std::string::npos) << err;
}

TEST_F(ElementFileTest, CountsOfZeroOrLessHaveNoLines) {
  ASSERT_TRUE(Read(Header({-2, 0, -1, 0, 0, 0, 0, 0, 0, 0}))) << err;
  EXPECT_EQ(model->roomCount, 0);
  EXPECT_EQ(model->elementCount[kWindow], 0);
}

// ---- Errors --------------------------------------------------------------------

TEST_F(ElementFileTest, ReportsInputBeyondTheTablesAndBrokenFiles) {
  const std::string room = RoomLine(kBox3x4, "30.", "1.", "");
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"empty file", "",
       "element.dat: the file ends after line 0; still required: the header"},
      {"too many rooms", Header({71, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "element.dat, line 1, columns 1-4 (number of rooms): 71 records, but "
       "the building holds at most 70"},
      {"too many windows", Header({0, 0, 51, 0, 0, 0, 0, 0, 0, 0}),
       "line 1, columns 9-12 (number of windows)"},
      {"too many slabs", Header({0, 0, 0, 0, 0, 71, 0, 0, 0, 0}),
       "line 1, columns 21-24 (number of interior slabs)"},
      {"too many devices", Header({0, 0, 0, 0, 0, 0, 0, 0, 31, 0}),
       "line 1, columns 33-36 (number of shading devices)"},
      {"missing room record", Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + room,
       "the file ends after line 2; still required: room 2 of 2"},
      {"missing element line",
       Header({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}) +
           GridLine("ext", kWall1x1, "90.", "1.") + SecondLine(1),
       "still required: exterior element 1 of 1, line 3 of 3"},
      {"not a number",
       Header({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           RoomLine({"0.", "x", "0.", "3.", "4.", "2.5"}, "30.", "", ""),
       "line 2, columns 22-29 (y1 of room 1): not a number"},
      {"construction beyond the table",
       Header({0, 0, 0, 0, 0, 1, 0, 0, 0, 0}) +
           GridLine("slab", kBox3x4, "", "1.") + SecondLine(51),
       "line 3, columns 17-21 (construction of interior slab 1): 51 lies "
       "outside 0 to 50"},
      {"device beyond those announced",
       Header({0, 0, 1, 0, 0, 0, 0, 0, 1, 0}) +
           GridLine("win", kWall1x1, "90.", "1.") + SecondLine(1, 2),
       "line 3, columns 37-41 (shading device of window 1): 2 lies outside 0 "
       "to 1"},
      {"window beyond those announced",
       Header({0, 1, 1, 0, 0, 0, 0, 0, 0, 0}) +
           GridLine("ext", kWall1x1, "90.", "4.") + SecondLine(1) +
           OpeningsLine({1, 2}) + GridLine("win", kWall1x1, "90.", "1.") +
           SecondLine(1),
       "line 4, columns 22-25 (opening 2 of exterior element 1): 2 lies "
       "outside 0 to 1"},
      {"negative interior opening",
       Header({0, 0, 0, 1, 0, 0, 0, 0, 0, 0}) +
           GridLine("wall", kWall1x1, "90.", "4.") + SecondLine(1) +
           OpeningsLine({-1}),
       "(opening 1 of interior wall 1): -1 lies outside 0 to 0"},
      {"element in no wall plane under a device",
       Header({0, 1, 0, 0, 0, 0, 0, 0, 1, 0}) +
           GridLine("ext", {"0.", "0.", "0.", "1.", "1.", "1."}, "90.", "1.") +
           SecondLine(1, 1) + OpeningsLine({}) +
           GridLine("device", {"0.", "0.", "2.", "1.", "0.", "0.5"}),
       "line 5, columns 14-61 (shading device 1): over exterior element 1: "
       "element under a shading device lies in no vertical plane"},
      {"device below the element's top",
       Header({0, 0, 1, 0, 0, 0, 0, 0, 1, 0}) +
           GridLine("win", kWall1x1, "90.", "1.") + SecondLine(1, 1) +
           GridLine("device", {"0.", "0.", "0.9", "2.", "0.", "0.5"}),
       "(shading device 1): over window 1: shading device lies below the top "
       "of its element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<BuildingModel>();
    err.clear();
    EXPECT_FALSE(Read(c.text));
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace hamsim
