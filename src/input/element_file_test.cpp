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
#include "input/element_test_files.h"

namespace hamsim {
namespace {

using namespace element_text;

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
  // Classification 2 and 7 tilts and classification 3 and 7 fields the
  // reader does not read hold "junk" (see EverySection).
  const std::string text = EverySection();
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
            HumidityRatioSlope(kReferenceTemperature, kReferenceHumidity, 1.0f));
  EXPECT_GT(first.contentsMoistureCapacity, 0.0f);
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
