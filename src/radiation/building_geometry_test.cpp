/*
 * Reads element and room files from text, prepares them, and checks the prepared model: tilts,
 * azimuths, view factors, net areas, optical sides and radiant exchange tables. The element
 * fixture always passes the reader's progress to PrepareElements, even after a reader stop, so the
 * tests can check the order of messages. The room fixture prepares an empty element set first,
 * then reads a room file and runs PrepareRooms on it. Looping cases swap in a fresh model before
 * each read so that no state carries over from the previous case.
 */
#include "radiation/building_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/units.h"
#include "input/element_test_files.h"
#include "input/room_file.h"
#include "input/room_test_files.h"
#include "radiation/view_factors.h"

namespace hamsim {
namespace {

// Lets expectations write an angle in degrees as a product, as in 90.0f * d radians.
const float d = kRadiansPerDegree;

// ---- Elements, room boxes and devices ---------------------------------------

// Element files read, then prepared; true when both went through.
struct ElementGeometryTest : ::testing::Test {
  RunParameters run;
  // Held by pointer so that a loop can replace the whole model between cases.
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  // Collects console output such as the zero-distance warning and the failed-inversion lines.
  std::ostringstream console;
  std::string err;

  // PrepareElements is the left operand of &&, so it runs even when the reader stopped. Writing
  // read first would short-circuit and skip preparation. The result is true only when both the
  // reader and the preparation succeed.
  bool Read(const std::string& text) {
    InputFile file;
    OpenInputText(file, "element.dat", text);
    ElementFileProgress progress;
    const bool read = ReadElementFile(file, *model, &progress, &err);
    return PrepareElements(run, progress, file.name, *model, console, &err) &&
           read;
  }
  // Element n of classification c, as the tests index the model.
  const BuildingElement& E(int c, int n) const { return model->elements[c][n]; }
};

using namespace element_text;

TEST_F(ElementGeometryTest, TiltsAndAzimuthsFollowTheClassification) {
  // Each axis value gets a fresh model, so the second pass does not start from elements already
  // turned to the axis.
  for (float axis : {0.0f, 15.0f}) {
    SCOPED_TRACE(axis);
    model = std::make_unique<BuildingModel>();
    run.BuildingAxisAzimuth = axis;
    ASSERT_TRUE(Read(EverySection())) << err;
    EXPECT_EQ(console.str(), "");
    // A tilt of 90 read for the exterior element is kept; only interior walls, openings and slabs
    // are forced.
    EXPECT_EQ(E(kExteriorElement, 1).tilt, 90.0f * d);
    // The file of every section puts a device over exterior element 1, so it must get a positive
    // device view factor.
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

// The sky view factor is (1 + cos tilt) / 2: 90 gives 0.5, 0 gives 1, 180 gives 0 and 60 gives
// 0.75. The ground view factor is the rest.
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
    // Picks the header section that the single element is counted in. The cases use section 1 for
    // exterior elements, 2 for windows and 6 otherwise.
    const int section = c.classification == kExteriorElement ? 1
                        : c.classification == kWindow        ? 2
                                                             : 6;
    counts[section] = 1;
    std::string text = Header(counts);
    text += GridLine("element", kWall1x1, c.tilt, "1.");
    text += SecondLine(1);
    // Only the exterior element case writes an openings line after its second line.
    if (c.classification == kExteriorElement) text += OpeningsLine({});
    ASSERT_TRUE(Read(text)) << err;
    const BuildingElement& e = E(c.classification, 1);
    EXPECT_NEAR(e.skyViewFactor, c.sky, 1e-6f);
    EXPECT_EQ(e.groundViewFactor, 1.0f - e.skyViewFactor);
  }
}

// Both elements are given tilt 0, which would mean a sky view factor of 1 on an exterior element;
// interior and adiabatic ones get none.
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
  // The corners span 3 by 4 with z from 0 to 0, so the box has no height and the preparation warns
  // of a zero distance.
  text += RoomLine({"0.", "0.", "0.", "3.", "4.", "0."}, "0.", "", "");
  ASSERT_TRUE(Read(text)) << err;
  const std::string line = std::string(" WARNING!  C IS ZERO.\n");
  const std::string out = console.str();
  ASSERT_FALSE(out.empty());
  // Steps through the output one warning length at a time, so any line other than the
  // zero-distance warning fails the test.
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
  // With the same depth of 0.6, raising the device from 1 to 1.3 lowers the window's factor from
  // about 0.2034 to 0.1033.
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
    // The device view factor comes off the sky half only; the ground keeps its 0.5 at tilt 90.
    EXPECT_FLOAT_EQ(e.skyViewFactor, 0.5f - e.deviceViewFactor);
    EXPECT_FLOAT_EQ(e.groundViewFactor, 0.5f);
  }
}

TEST_F(ElementGeometryTest, SkyViewFactorDoesNotGoBelowZero) {
  // Facing steeply down, the element sees more device than sky.
  ASSERT_TRUE(Read(DeviceCase(kExteriorElement, "175.", "1.", "0.6"))) << err;
  const BuildingElement& e = E(kExteriorElement, 1);
  // At 175 degrees this is (1 + cos 175°) / 2, about 0.0019. The device view factor exceeds it,
  // and the sky factor stops at 0 instead of going negative.
  const float sky = (1.0f + std::cos(175.0f * kRadiansPerDegree)) / 2.0f;
  ASSERT_GT(e.deviceViewFactor, sky);
  EXPECT_EQ(e.skyViewFactor, 0.0f);
}

TEST_F(ElementGeometryTest, DeviceOfNoDepthWarnsAndLeavesTheSkyAlone) {
  // The last device field, its depth, is 0 here.
  ASSERT_TRUE(Read(DeviceCase(kExteriorElement, "90.", "1.", "0."))) << err;
  EXPECT_EQ(E(kExteriorElement, 1).deviceViewFactor, 0.0f);
  EXPECT_FLOAT_EQ(E(kExteriorElement, 1).skyViewFactor, 0.5f);
  const std::string line = std::string(" WARNING!  C IS ZERO.\n");
  const std::string out = console.str();
  ASSERT_FALSE(out.empty());
  // The output must consist of whole warning lines; how many is not fixed.
  EXPECT_EQ(out.size() % line.size(), 0u);
  EXPECT_EQ(out.substr(0, line.size()), line);
}

TEST_F(ElementGeometryTest, FaceViewFactorsOfEachRoomBox) {
  std::string text = Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Both rooms are 3 by 4 by 2.5 m; the second lists its corners in reverse order on x and z.
  text += RoomLine(kBox3x4, "30.", "12.5", "1.");
  text += RoomLine({"3.", "0.", "0.", "0.", "4.", "2.5"}, "30.", "125", "");
  ASSERT_TRUE(Read(text)) << err;

  // Edge lengths are taken whatever the order of the corners.
  for (int r : {1, 2}) {
    // The rows of a closed box sum to 1, because each face sees only the other faces.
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
    // Only a fragment is matched; the first case also checks the file position prefix.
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
  // Without the flat room's warning, case 1 would show the rooms before the stop are not prepared.
  // In case 2 the broken room stops the reader before the flat room, so nothing warns. In case 3
  // the device error wins over the later missing rectangle. In case 4 the zero-depth device is no
  // error, and its warning is absent because device view factors are formed only for a file read
  // whole.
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
    // The console and the error are cleared per case, since the fixture's streams outlive the
    // model.
    console.str("");
    err.clear();
    EXPECT_FALSE(Read(c.text));
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    EXPECT_EQ(console.str().empty(), !c.warns) << console.str();
  }
}

// ---- Room entries and radiant exchange --------------------------------------

using namespace room_text;

// Two rooms of 3 x 4 x 2.5 m and construction 1 whose two sides differ. The
// elements are given as read and prepared before each room file.
struct RoomGeometryTest : ::testing::Test {
  RunParameters run;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::ostringstream console;
  std::string err;

  // Both rooms get the face view factors of a 3 by 4 by 2.5 m box. Construction 1 is given
  // different side 1 and side 2 values; index 0 of each pair is unused.
  RoomGeometryTest() {
    model->roomCount = 2;
    for (int r = 1; r <= 2; ++r) {
      int warnings = 0;
      model->rooms[r].FaceViewFactor = BoxFaceViewFactors(3, 4, 2.5f, &warnings);
    }
    WallConstruction& k = model->constructions[1];
    k.solarAbsorptance = {0, 0.7f, 0.4f};
    k.solarReflectance = {0, 0.3f, 0.5f};
    k.emissivity = {0, 0.9f, 0.8f};
  }

  BuildingElement& Add(int classification, int number, float area,
                       int construction = 1) {
    return AddElement(*model, classification, number, area, construction);
  }

  // The elements prepared, then the room file read and prepared. Repeated
  // entries (false, *err empty) are prepared all the same.
  bool Read(const std::string& text) {
    ElementFileProgress elementsRead;
    // Marked complete so that PrepareElements also forms the device view factors.
    elementsRead.complete = true;
    EXPECT_TRUE(PrepareElements(run, elementsRead, "element.dat", *model,
                                console, &err))
        << err;
    InputFile file;
    OpenInputText(file, "room.dat", text);
    const bool read = ReadRoomFile(file, *model, console, &err);
    // A reader failure with a message ends here. A failure with an empty message, as for repeated
    // entries, still goes on to PrepareRooms.
    if (!read && !err.empty()) return false;
    // PrepareRooms is the left operand so it runs even when the reader reported repeats.
    return PrepareRooms(run, file.name, *model, console, &err) && read;
  }
  const RoomSurface& S(int room, int entry) const {
    return model->rooms[room].surfaces[entry];
  }
};

TEST_F(RoomGeometryTest, NetAreasLeaveOutTheContainedOpenings) {
  BuildingElement& exterior = Add(kExteriorElement, 1, 12.0f);
  exterior.openings[1] = 3;
  exterior.openings[3] = 4;  // slot 2 holds 0 and is skipped
  Add(kWindow, 3, 2.0f);
  Add(kWindow, 4, 1.5f);
  Add(kInteriorWall, 1, 10.0f).openings[1] = 1;
  Add(kInteriorOpening, 1, 2.0f);
  const std::string text =
      Counts({2, 0, 1, 0, 0, 0}) + Counts({1, 0, 0, 0, 0, 0}) +
      Entries({{1, kExteriorElement, 1}, {1, kWindow, 3}, {3, kInteriorWall, 1, 2}}) +
      Entries({{1, kInteriorWall, 1, 1}});
  ASSERT_TRUE(Read(text)) << err;
  // Net area of 8.5 is 12 less window 3 (2.0) and window 4 (1.5); slot 2 adds nothing.
  EXPECT_EQ(S(1, 1).area, 8.5f);
  EXPECT_EQ(S(1, 2).area, 2.0f);
  // The interior wall nets 10 less its opening of 2, giving 8. Room 2 lists the same wall and sees
  // the same 8.
  EXPECT_EQ(S(1, 3).area, 8.0f);
  // The fourth entry field names the room on the other side.
  EXPECT_EQ(S(1, 3).adjoiningRoom, 2);
  EXPECT_EQ(S(2, 1).area, 8.0f);
  EXPECT_EQ(model->rooms[1].elementCount, 3);
  EXPECT_EQ(model->rooms[1].faceElementCount[3], 1);
}

TEST_F(RoomGeometryTest, EachRoomSeesTheSideOfTheConstructionFacingIt) {
  Add(kInteriorWall, 1, 6.0f);
  Add(kInteriorWall, 2, 6.0f);
  Add(kInteriorSlab, 1, 12.0f);
  Add(kInteriorOpening, 1, 2.0f);
  Add(kExteriorElement, 1, 6.0f);
  Add(kAdiabaticElement, 1, 6.0f, 0);
  struct Case {
    Entry entry;
    int side;  // 0 = no construction
  };
  // Interior walls take side 2 on faces 1 and 2 and side 1 on faces 3 and 4. Slabs take side 2 on
  // face 6 and side 1 on face 5. Openings and exterior elements take side 1. The adiabatic element
  // has no construction and is black.
  const std::vector<Case> cases = {
      {{3, kInteriorWall, 1, 2}, 1}, {{1, kInteriorWall, 1, 2}, 2},
      {{2, kInteriorWall, 2, 2}, 2}, {{4, kInteriorWall, 2, 2}, 1},
      {{6, kInteriorSlab, 1, 2}, 2}, {{5, kInteriorSlab, 1, 2}, 1},
      {{1, kInteriorOpening, 1, 2}, 1}, {{2, kExteriorElement, 1}, 1},
      {{5, kAdiabaticElement, 1}, 0},
  };
  std::vector<Entry> entries;
  for (const Case& c : cases) entries.push_back(c.entry);
  ASSERT_TRUE(Read(Counts({9, 0, 0, 0, 0, 0}) + Counts({0, 0, 0, 0, 0, 0}) +
                   Entries(entries)))
      << err;
  const WallConstruction& k = model->constructions[1];
  for (std::size_t j = 1; j <= cases.size(); ++j) {
    SCOPED_TRACE(j);
    const RoomSurface& s = S(1, j);
    const int side = cases[j - 1].side;
    if (side == 0) {
      EXPECT_EQ(s.construction, 0);
      EXPECT_EQ(s.solarAbsorptance, 1.0f);
      EXPECT_EQ(s.solarReflectance, 0.0f);
      EXPECT_EQ(s.emissivity, 1.0f);
      EXPECT_EQ(s.solarTransmittance, 1.0f);
      continue;
    }
    EXPECT_EQ(s.construction, 1);
    EXPECT_EQ(s.solarAbsorptance, k.solarAbsorptance[side]);
    EXPECT_EQ(s.solarReflectance, k.solarReflectance[side]);
    EXPECT_EQ(s.emissivity, k.emissivity[side]);
    // Transmittance is 1 less absorptance and reflectance: 0 on side 1 (0.7 + 0.3) and 0.1 on side
    // 2 (0.4 + 0.5).
    EXPECT_EQ(s.solarTransmittance,
              1.0f - k.solarAbsorptance[side] - k.solarReflectance[side]);
  }
}

TEST_F(RoomGeometryTest, TiltsAndAzimuthsAsSeenFromTheRoom) {
  // Classification 1 on face 2, lying in the face plane x = 3.
  BuildingElement& inPlane = Add(kExteriorElement, 1, 6.0f);
  inPlane.corner = {Point3{}, Point3{3, 0, 0}, Point3{3, 4, 2.5f}};
  inPlane.tiltDegrees = 90.0f;
  // A window on face 1 turned 45 degrees out of the face plane.
  BuildingElement& skewed = Add(kWindow, 1, 1.0f);
  skewed.corner = {Point3{}, Point3{0, 0, 1}, Point3{1, 1, 2}};
  skewed.tiltDegrees = 30.0f;
  // A window on face 4 turned out of the plane x = 0.
  BuildingElement& skewed4 = Add(kWindow, 2, 1.0f);
  skewed4.corner = {Point3{}, Point3{0, 0, 1}, Point3{0.5f, 2, 2}};
  skewed4.tiltDegrees = 90.0f;
  Add(kInteriorWall, 1, 10.0f).tiltDegrees = 90.0f;
  Add(kInteriorSlab, 1, 12.0f);
  Add(kOrientedExteriorElement, 1, 5.0f).azimuthDegrees = 30.0f;
  Add(kOrientedExteriorElement, 1, 5.0f).tiltDegrees = 60.0f;
  Add(kAdiabaticElement, 1, 10.0f).tiltDegrees = 90.0f;
  Add(kAdiabaticElement, 2, 12.0f).tiltDegrees = 0.0f;
  const std::string entries =
      Entries({{2, kExteriorElement, 1}, {1, kWindow, 1}, {4, kWindow, 2},
               {2, kInteriorWall, 1, 2}, {5, kInteriorSlab, 1, 2},
               {5, kOrientedExteriorElement, 1}, {4, kAdiabaticElement, 1},
               {6, kAdiabaticElement, 2}}) +
      Entries({{6, kOrientedExteriorElement, 1}});
  const std::string text =
      Counts({8, 0, 0, 0, 0, 0}) + Counts({0, 1, 0, 0, 0, 0}) + entries;

  // With the building's axis at 0 degrees.
  ASSERT_TRUE(Read(text)) << err;
  // At axis 0 the element on face 2 faces outward at 90 degrees, and the room looks the other way,
  // at 270.
  EXPECT_EQ(model->elements[kExteriorElement][1].azimuth, 1.5707961f);
  EXPECT_EQ(S(1, 1).azimuth, 4.7123885f);
  // The room sees an exterior element with 180 degrees less its tilt, here 90.
  EXPECT_EQ(S(1, 1).tilt, kRadiansPerDegree * 180.0f - 90.0f * d);
  EXPECT_EQ(S(1, 4).azimuth, 4.7123885f);
  EXPECT_EQ(S(1, 4).tilt, 90.0f * d);

  // Axis at 15 degrees: faces turn with it; skew from the corners.
  console.str("");
  // The same text is read again; preparation is repeated on the same elements with the new axis.
  run.BuildingAxisAzimuth = 15.0f;
  ASSERT_TRUE(Read(text)) << err;
  const float halfTurn = kRadiansPerDegree * 180.0f;
  // Face 2 at axis 15: 90 + 15 = 105 degrees.
  EXPECT_FLOAT_EQ(model->elements[kExteriorElement][1].azimuth, 105.0f * d);
  // Face 1: skew -atan(dy/dx) = -45 degrees.
  EXPECT_FLOAT_EQ(model->elements[kWindow][1].azimuth,
                  15.0f * d - std::atan(1.0f));
  // The room entry looks into the room, half a turn from the window's own outward azimuth.
  EXPECT_EQ(S(1, 2).azimuth, model->elements[kWindow][1].azimuth + halfTurn);
  EXPECT_EQ(S(1, 2).tilt, halfTurn - 30.0f * d);
  // Face 4: skew atan(dx/dy).
  EXPECT_FLOAT_EQ(model->elements[kWindow][2].azimuth,
                  -75.0f * d + std::atan(0.25f));
  // The interior wall on face 2 has no skew: 15 + 90 + 180 degrees.
  EXPECT_FLOAT_EQ(S(1, 4).azimuth, (15.0f + 180.0f + 90.0f) * d);
  // Slabs and oriented elements get no azimuth; the slab is horizontal.
  EXPECT_EQ(S(1, 5).azimuth, 0.0f);
  EXPECT_EQ(S(1, 5).tilt, 0.0f);
  EXPECT_EQ(S(1, 6).azimuth, 0.0f);
  EXPECT_EQ(S(1, 6).tilt, 0.0f);
  // Listed twice, the oriented element is turned to the axis once.
  EXPECT_EQ(model->elements[kOrientedExteriorElement][1].azimuth,
            (15.0f + 30.0f) * d);
  // Adiabatic elements: an azimuth on the walls only.
  EXPECT_FLOAT_EQ(S(1, 7).azimuth, (15.0f + 180.0f - 90.0f) * d);
  EXPECT_EQ(S(1, 7).tilt, 90.0f * d);
  EXPECT_EQ(S(1, 8).azimuth, 0.0f);
}

// Five adiabatic elements all on face 1 (the reader's test of the counts
// reads the same file) and an empty second room.
TEST_F(RoomGeometryTest, RoomsWithNothingToExchangeAreReported) {
  // Five small adiabatic elements, each listed on face 1 of room 1.
  for (int n = 1; n <= 5; ++n) Add(kAdiabaticElement, n, 1.0f);
  ASSERT_TRUE(Read(Counts({2, 0, 1, 0, 1, 1}) + Counts({0, 0, 0, 0, 0, 0}) +
                   Entries({{1, 5, 1}, {1, 5, 2}, {1, 5, 3}, {1, 5, 4},
                            {1, 5, 5}})))
      << err;
  // Elements all on one face see nothing of each other, so nothing is
  // reflected; the empty room has nothing to invert, which is reported.
  EXPECT_EQ(model->radiation[1].SolarAbsorptionFactor[1][2], 0.0f);
  // Both lines come from the empty second room: one for the inverse matrix and one for the
  // reciprocal view function.
  EXPECT_EQ(console.str(),
            " no inverse matrix\n no inverse matrix of reciprocal view function\n");
}

// ---- Radiant exchange per room ----------------------------------------------

TEST_F(RoomGeometryTest, EveryRoomGetsItsViewFactorsAndRadiantExchange) {
  // Room 1: each face of the 3 x 4 x 2.5 m box covered by one element.
  const std::array<float, 7> faceArea = {0, 7.5f, 10, 7.5f, 10, 12, 12};
  std::vector<Entry> entries;
  for (int f = 1; f <= 6; ++f) {
    Add(kAdiabaticElement, f, faceArea[f]);
    entries.push_back({f, kAdiabaticElement, f});
  }
  // Room 2: the same, black (no construction).
  std::vector<Entry> black;
  for (int f = 1; f <= 6; ++f) {
    // Construction 0 makes every surface of room 2 black.
    Add(kInteriorOpening, f, faceArea[f], 0);
    black.push_back({f, kInteriorOpening, f, 1});
  }
  ASSERT_TRUE(Read(Counts({6, 0, 0, 0, 0, 0}) + Counts({0, 0, 6, 0, 0, 0}) +
                   Entries(entries) + Entries(black)))
      << err;
  EXPECT_EQ(console.str(), "");

  for (int r = 1; r <= 2; ++r) {
    const RoomRadiation& rad = model->radiation[r];
    const FaceViewFactorTable& faces = model->rooms[r].FaceViewFactor;
    for (int i = 1; i <= 6; ++i) {
      float sum = 0;
      for (int j = 1; j <= 6; ++j) {
        // With one element per face, the element view factors equal the box's face view factors.
        EXPECT_FLOAT_EQ(rad.ElementViewFactor[i][j], faces[i][j]);
        sum += rad.SolarAbsorptionFactor[i][j];
        if (r == 2) {
          // Black surfaces reflect nothing, so the absorption factors and the reciprocal view
          // function reduce to the plain view factors.
          EXPECT_NEAR(rad.SolarAbsorptionFactor[i][j], faces[i][j], 1e-6f);
          EXPECT_NEAR(rad.ReciprocalViewFunction[i][j], faces[i][j], 1e-6f);
        }
        // Reciprocity of the inter-reflected factors.
        const float ai = model->rooms[r].surfaces[i].solarAbsorptance;
        const float aj = model->rooms[r].surfaces[j].solarAbsorptance;
        // Checks that absorptance times area times factor agrees both ways, for the opaque room 1
        // as well as the black room 2.
        EXPECT_NEAR(ai * faceArea[i] * rad.SolarAbsorptionFactor[i][j],
                    aj * faceArea[j] * rad.SolarAbsorptionFactor[j][i], 1e-5f);
      }
      // A closed opaque room absorbs everything.
      EXPECT_NEAR(sum, 1.0f, 1e-5f) << "room " << r << " entry " << i;
    }
  }
}

// ---- Shading devices --------------------------------------------------------

TEST_F(RoomGeometryTest, ShadingLayoutIsPreparedForElementsUnderADevice) {
  model->shadingDeviceCount = 1;
  // The last field, 0.5, is the device's depth; the device sits at height 2 and ends at x = 3.
  model->shadingDevices[1] = {0, 0, 2.0f, 3.0f, 0, 0.5f};
  BuildingElement& window = Add(kWindow, 1, 1.5f);
  // The window spans x from 0.5 to 1.5 in the plane y = 0 and reaches up to the device's height of
  // 2.
  window.corner = {Point3{}, Point3{0.5f, 0, 0.5f}, Point3{1.5f, 0, 2.0f}};
  window.tiltDegrees = 90.0f;
  window.shadingDevice = 1;
  BuildingElement& plain = Add(kWindow, 2, 1.5f);
  plain.corner = window.corner;
  plain.tiltDegrees = window.tiltDegrees;
  ASSERT_TRUE(Read(Counts({2, 0, 0, 0, 0, 0}) + Counts({}) +
                   Entries({{1, kWindow, 1}, {1, kWindow, 2}})))
      << err;
  const DeviceShadowGeometry& g = S(1, 1).deviceShadow;
  EXPECT_FLOAT_EQ(g.u1, 0.5f);
  EXPECT_FLOAT_EQ(g.u2, 1.5f);
  EXPECT_FLOAT_EQ(g.deviceEnd, 3.0f);
  EXPECT_FLOAT_EQ(g.zhi, 2.0f);
  // The same window without a device keeps an empty layout.
  EXPECT_EQ(S(1, 2).deviceShadow.zhi, 0.0f);

  // The same window listed on a face whose plane it does not lie in.
  model->rooms[1] = Room{};
  model->rooms[1].FaceViewFactor = model->rooms[2].FaceViewFactor;
  EXPECT_FALSE(Read(Counts({1, 0, 0, 0, 0, 0}) + Counts({}) +
                    Entries({{2, kWindow, 1}})));
  EXPECT_NE(err.find("room.dat, line 3, columns 11-15 (face of entry 1 of room "
                     "1): window 1 under shading device 1: element under a "
                     "shading device does not lie in the plane of a wall face"),
            std::string::npos)
      << err;
}

// Repeated entries stop the run once the file is read, but every entry is
// still prepared, the repeats with the rest, and the last room completed.
TEST_F(RoomGeometryTest, RepeatedEntriesArePreparedAllTheSame) {
  // One element of each kind, so each repeated entry has an element to resolve.
  for (auto [cls, area] : {std::pair{kInteriorWall, 10.0f},
                           std::pair{kInteriorSlab, 12.0f},
                           std::pair{kExteriorElement, 7.5f}}) {
    Add(cls, 1, area);
  }
  EXPECT_FALSE(Read(RoomFileWithRepeatedEntries()));
  // Repeats fail the read without an input error; they are reported on the console instead.
  EXPECT_EQ(err, "");
  EXPECT_NE(console.str().find("No.122"), std::string::npos);
  EXPECT_EQ(S(1, 2).area, 10.0f);
  EXPECT_EQ(S(2, 3).area, 12.0f);
  // The last room still gets its radiant exchange tables despite the repeats.
  EXPECT_GT(model->radiation[2].SolarAbsorptionFactor[1][2], 0.0f);
}

}  // namespace
}  // namespace hamsim
