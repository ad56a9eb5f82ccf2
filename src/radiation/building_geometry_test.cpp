#include "radiation/building_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "common/test_files.h"
#include "common/units.h"
#include "input/element_test_files.h"

namespace hamsim {
namespace {

const float d = kRadiansPerDegree;

// ---- Elements, room boxes and devices -----------------------------------------

// Element files read, then prepared; true when both went through.
struct ElementGeometryTest : ::testing::Test {
  TempDir dir;
  RunParameters run;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::ostringstream console;
  std::string err;

  bool Read(const std::string& text) {
    InputFile file;
    EXPECT_TRUE(OpenInputFile(file, dir.Write("element.dat", text), &err));
    ElementFileProgress progress;
    const bool read = ReadElementFile(file, *model, &progress, &err);
    return PrepareElements(run, progress, file.name, *model, console, &err) &&
           read;
  }
  const BuildingElement& E(int c, int n) const { return model->elements[c][n]; }
};

using namespace element_text;

TEST_F(ElementGeometryTest, TiltsAndAzimuthsFollowTheClassification) {
  for (float axis : {0.0f, 15.0f}) {
    SCOPED_TRACE(axis);
    model = std::make_unique<BuildingModel>();
    run.BuildingAxisAzimuth = axis;
    ASSERT_TRUE(Read(EverySection())) << err;
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(E(kExteriorElement, 1).tilt, 90.0f * d);
    EXPECT_GT(E(kExteriorElement, 1).deviceViewFactor, 0.0f);
    EXPECT_EQ(E(kWindow, 2).tilt, 45.0f * d);
    // Interior walls and openings vertical, slabs flat, whatever is given.
    EXPECT_EQ(E(kInteriorWall, 1).tilt, d * 90.0f);
    EXPECT_EQ(E(kInteriorOpening, 1).tilt, d * 90.0f);
    EXPECT_EQ(E(kInteriorSlab, 1).tilt, 0.0f);
    EXPECT_EQ(E(kOrientedExteriorElement, 1).tilt, 60.0f * d);
    EXPECT_EQ(E(kAdiabaticElement, 1).tilt, 90.0f * d);
    // The oriented element's azimuth is turned to the building's axis.
    EXPECT_EQ(E(kOrientedExteriorElement, 1).azimuth, (axis + 30.0f) * d);
    EXPECT_EQ(E(kOrientedExteriorElement, 1).azimuthDegrees, 30.0f);
  }
}

TEST_F(ElementGeometryTest, SkyAndGroundViewFactorsFollowTheTilt) {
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

TEST_F(ElementGeometryTest, InteriorElementsHaveNoSkyOrGroundView) {
  std::string text = Header({0, 0, 0, 1, 0, 0, 0, 1, 0, 0});
  text += GridLine("wall", kWall1x1, "0.", "1.") + SecondLine(1) +
          OpeningsLine({});
  text += GridLine("adiabatic", kWall1x1, "0.", "1.") + SecondLine(1);
  ASSERT_TRUE(Read(text)) << err;
  EXPECT_EQ(E(kInteriorWall, 1).skyViewFactor, 0.0f);
  EXPECT_EQ(E(kAdiabaticElement, 1).skyViewFactor, 0.0f);
  EXPECT_EQ(E(kAdiabaticElement, 1).groundViewFactor, 0.0f);
}

TEST_F(ElementGeometryTest, AFlatRoomBoxWarnsOfZeroDistance) {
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

TEST_F(ElementGeometryTest, DeviceViewFactorIsTakenOffTheSkyViewFactor) {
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

TEST_F(ElementGeometryTest, SkyViewFactorDoesNotGoBelowZero) {
  // Facing steeply down, the element sees more device than sky.
  ASSERT_TRUE(Read(DeviceCase(kExteriorElement, "175.", "1.", "0.6"))) << err;
  const BuildingElement& e = E(kExteriorElement, 1);
  const float sky = (1.0f + std::cos(175.0f * kRadiansPerDegree)) / 2.0f;
  ASSERT_GT(e.deviceViewFactor, sky);
  EXPECT_EQ(e.skyViewFactor, 0.0f);
}

TEST_F(ElementGeometryTest, DeviceOfNoDepthWarnsAndLeavesTheSkyAlone) {
  ASSERT_TRUE(Read(DeviceCase(kExteriorElement, "90.", "1.", "0."))) << err;
  EXPECT_EQ(E(kExteriorElement, 1).deviceViewFactor, 0.0f);
  EXPECT_FLOAT_EQ(E(kExteriorElement, 1).skyViewFactor, 0.5f);
  const std::string line = std::string(" WARNING!  C IS ZERO.\n");
  const std::string out = console.str();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.size() % line.size(), 0u);
  EXPECT_EQ(out.substr(0, line.size()), line);
}

TEST_F(ElementGeometryTest, FaceViewFactorsOfEachRoomBox) {
  std::string text = Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  text += RoomLine(kBox3x4, "30.", "12.5", "1.");
  text += RoomLine({"3.", "0.", "0.", "0.", "4.", "2.5"}, "30.", "125", "");
  ASSERT_TRUE(Read(text)) << err;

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

TEST_F(ElementGeometryTest, DevicesThatCannotBeLaidOutAreReportedOnTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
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

// When the reader stops, what it read whole is still prepared, so that the
// messages come in the order of the file: the warnings of the rooms before
// the stop, a device error before anything the reader met after the device;
// the device view factors, formed after the last section, are not.
TEST_F(ElementGeometryTest, AReaderStopKeepsTheOrderOfTheFile) {
  const std::string flatRoom =
      RoomLine({"0.", "0.", "0.", "3.", "4.", "0."}, "0.", "", "");
  const std::string window =
      GridLine("win", kWall1x1, "90.", "1.") + SecondLine(1, 1);
  const std::string deviceBelowTop =
      GridLine("device", {"0.", "0.", "0.9", "2.", "0.", "0.5"});
  const std::string deviceOfNoDepth =
      GridLine("device", {"0.", "0.", "1.", "2.", "0.", "0."});
  struct Case {
    const char* name;
    std::string text;
    bool warns;
    const char* expected;
  };
  const Case cases[] = {
      {"flat room, then a broken room",
       Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + flatRoom, true,
       "still required: room 2 of 2"},
      {"broken room, then a flat room",
       Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           RoomLine({"0.", "x", "0.", "3.", "4.", "2.5"}, "30.", "", "") +
           flatRoom,
       false, "(y1 of room 1): not a number"},
      {"device error, then a missing spare rectangle",
       Header({0, 0, 1, 0, 0, 0, 0, 0, 1, 1}) + window + deviceBelowTop, false,
       "line 4, columns 14-61 (shading device 1): over window 1: shading "
       "device lies below the top of its element"},
      {"device of no depth, then a missing spare rectangle",
       Header({0, 0, 1, 0, 0, 0, 0, 0, 1, 1}) + window + deviceOfNoDepth,
       false, "still required: spare rectangle 1 of 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<BuildingModel>();
    console.str("");
    err.clear();
    EXPECT_FALSE(Read(c.text));
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    EXPECT_EQ(console.str().empty(), !c.warns) << console.str();
  }
}

}  // namespace
}  // namespace hamsim
