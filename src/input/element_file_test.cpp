/*
 * Tests ReadElementFile on small texts built column by column with the element_text helpers: one
 * file with every section, room records, spare rectangles read only when devices exist, counts of
 * zero or less, the error message for each kind of broken input, and the progress left after a
 * stop. Every read goes through the fixture's Read, which fills model, progress and err. The
 * looped cases replace the model before each read, so no earlier case leaves records behind.
 */
#include "input/element_file.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/element_test_files.h"

namespace hamsim {
namespace {

using namespace element_text;

struct ElementFileTest : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::ostringstream console;
  std::string err;

  // Never reset between reads, so the looped cases depend on each ReadElementFile call setting it
  // afresh, on success and on failure alike.
  ElementFileProgress progress;

  bool Read(const std::string& text) {
    InputFile file;
    // Every expected message begins with this name, "element.dat".
    OpenInputText(file, "element.dat", text);
    return ReadElementFile(file, *model, &progress, &err);
  }
  // Element n of classification c; record numbers start at 1, as in the file.
  const BuildingElement& E(int c, int n) const { return model->elements[c][n]; }
};

// ---- Sections and classifications -----------------------------------------

TEST_F(ElementFileTest, ReadsEverySectionWithItsClassificationRules) {
  // Classification 2 and 7 tilts and classification 3 and 7 fields the
  // reader does not read hold "junk" (see EverySection).
  ASSERT_TRUE(Read(EverySection())) << err;
  EXPECT_TRUE(progress.complete);
  EXPECT_EQ(progress.roomsRead, 1);
  EXPECT_EQ(progress.devicesRead, 1);
  EXPECT_EQ(model->roomCount, 1);
  EXPECT_EQ(model->shadingDeviceCount, 1);
  // Indexed by classification, with entry 0 unused. The header's N2..N8 fill classifications 1, 6,
  // 2, 7, 3, 4, 5, so the header's two windows (N3) appear as 2 at index 6.
  const std::array<int, 8> counts = {0, 1, 1, 1, 1, 1, 2, 1};
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(model->elementCount[c], counts[c]) << c;

  const BuildingElement& ext = E(kExteriorElement, 1);
  EXPECT_EQ(ext.tiltDegrees, 90.0f);
  EXPECT_EQ(ext.area, 12.0f);
  EXPECT_EQ(ext.moistureSwitch, 1);
  EXPECT_EQ(ext.construction, 3);
  EXPECT_EQ(ext.shadingDevice, 1);
  EXPECT_EQ(ext.unusedPair[1], 7);
  EXPECT_EQ(ext.unusedPair[2], 8);
  // A 0 field keeps its place in the list, so the third opening is still 2.
  EXPECT_EQ(ext.openings[1], 1);
  EXPECT_EQ(ext.openings[2], 0);
  EXPECT_EQ(ext.openings[3], 2);
  EXPECT_EQ(ext.corner[2].x, 4.0f);
  EXPECT_EQ(ext.corner[2].z, 3.0f);

  // Columns 84-88 of window 1 hold "junk", yet the read succeeds and the switch stays 0.
  EXPECT_EQ(E(kWindow, 1).moistureSwitch, 0);
  EXPECT_EQ(E(kWindow, 2).tiltDegrees, 45.0f);
  EXPECT_EQ(E(kWindow, 2).construction, 4);

  const BuildingElement& wall = E(kInteriorWall, 1);
  EXPECT_EQ(wall.tiltDegrees, 45.0f);  // as given; prepared vertical
  EXPECT_EQ(wall.area, 7.5f);
  EXPECT_EQ(wall.moistureSwitch, 2);
  EXPECT_EQ(wall.openings[1], 1);

  // The tilt columns of this record hold "junk"; the read succeeds and the field keeps 0.
  EXPECT_EQ(E(kInteriorOpening, 1).tiltDegrees, 0.0f);  // not read
  EXPECT_EQ(E(kInteriorOpening, 1).construction, 0);
  EXPECT_EQ(E(kInteriorSlab, 1).tiltDegrees, 0.0f);  // not read
  EXPECT_EQ(E(kInteriorSlab, 1).corner[1].z, 2.5f);

  const BuildingElement& oriented = E(kOrientedExteriorElement, 1);
  // The azimuth 30 comes from the sixth grid field (columns 54-61). The third field holds "junk"
  // and is not read, so corner[1].z stays 0.
  EXPECT_EQ(oriented.azimuthDegrees, 30.0f);
  EXPECT_EQ(oriented.tiltDegrees, 60.0f);
  EXPECT_EQ(oriented.corner[2].x, 3.0f);
  EXPECT_EQ(oriented.corner[2].y, 4.0f);
  EXPECT_EQ(oriented.corner[1].z, 0.0f);
  EXPECT_EQ(oriented.construction, 2);

  EXPECT_EQ(E(kAdiabaticElement, 1).tiltDegrees, 90.0f);
  EXPECT_EQ(E(kAdiabaticElement, 1).moistureSwitch, 1);

  const ShadingDevice& device = model->shadingDevices[1];
  EXPECT_EQ(device.z1, 3.2f);
  EXPECT_EQ(device.x2, 4.0f);
  EXPECT_EQ(device.z2, 0.5f);
  EXPECT_EQ(device.fileLine, 21);
  // Nothing is derived while reading.
  EXPECT_EQ(ext.tilt, 0.0f);
  // Derived values stay 0 until the preparation runs.
  EXPECT_EQ(ext.skyViewFactor, 0.0f);
  EXPECT_EQ(model->rooms[1].FaceViewFactor[5][6], 0.0f);
  EXPECT_EQ(console.str(), "");
}

// ---- Rooms -------------------------------------------------------------------

TEST_F(ElementFileTest, RoomsAreKeptAsWritten) {
  std::string text = Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  text += RoomLine(kBox3x4, "30.", "12.5", "1.");
  // This room's moisture columns are blank and read as 0. Its heat field "125" has no decimal
  // point.
  text += RoomLine({"3.", "0.", "0.", "0.", "4.", "2.5"}, "30.", "125", "");
  ASSERT_TRUE(Read(text)) << err;

  const Room& first = model->rooms[1];
  EXPECT_EQ(first.volume, 30.0f);
  EXPECT_EQ(first.contentsHeatCapacityKilojoules, 12.5f);
  EXPECT_EQ(first.contentsMoistureFactor, 1.0f);
  EXPECT_EQ(first.boxCorner[2].y, 4.0f);
  // 3 implied decimals: "125" is 0.125 kJ/(m3 K).
  EXPECT_FLOAT_EQ(model->rooms[2].contentsHeatCapacityKilojoules, 0.125f);
  EXPECT_EQ(model->rooms[2].contentsMoistureFactor, 0.0f);
  EXPECT_EQ(model->rooms[2].boxCorner[1].x, 3.0f);
  // Only the kJ value from the file is stored; the derived capacity stays 0.
  EXPECT_EQ(first.contentsHeatCapacity, 0.0f);  // prepared later
}

// N10 is ignored when N9 is 0. Once a device is announced, each announced spare line must be
// present.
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
  // Negative counts announce no lines, and each count is stored as 0.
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
  // Each expected text is a fragment matched with find, so a case can check only the part it is
  // about.
  const Case cases[] = {
      {"empty file", "",
       "element.dat: the file ends after line 0; still required: the header"},
      // The counts hold what their 4 columns hold: the reading goes on to
      // the records they announce.
      {"many rooms", Header({9999, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "element.dat: the file ends after line 1; still required: room 1 of "
       "9999"},
      {"many windows", Header({0, 0, 300, 0, 0, 0, 0, 0, 0, 0}),
       "still required: window 1 of 300, line 1 of 2"},
      {"many devices", Header({0, 0, 0, 0, 0, 0, 0, 0, 301, 0}),
       "still required: shading device 1 of 301"},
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
           GridLine("slab", kBox3x4, "", "1.") + SecondLine(-1),
       "line 3, columns 17-21 (construction of interior slab 1): -1 lies "
       "outside 0 to 99999 (the construction numbers the field holds)"},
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
      // A twelfth opening after the line's eleven fields is refused, not
      // dropped.
      {"twelfth opening",
       Header({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}) +
           GridLine("ext", kWall1x1, "90.", "4.") + SecondLine(1) +
           OpeningsLine({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}),
       "line 4, columns 62-65 (openings of exterior element 1): 5 would be "
       "opening 12, and the line holds at most 11 (columns 18-61); a "
       "building file's element holds any number"},
  };
  // The error is cleared so that a message left by an earlier case cannot satisfy this case's
  // find.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<BuildingModel>();
    err.clear();
    EXPECT_FALSE(Read(c.text));
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    EXPECT_FALSE(progress.complete);
  }
}

// Only records read whole are counted. With one room line and two announced, roomsRead is 1. With
// two devices announced and one given, devicesRead is 1. A missing spare rectangle still leaves
// the device counted.
TEST_F(ElementFileTest, ProgressCountsTheRecordsReadWhole) {
  struct Case {
    const char* name;
    std::string text;
    int roomsRead, devicesRead;
  };
  const std::string room = RoomLine(kBox3x4, "30.", "1.", "");
  const std::string device = GridLine("device", {"0.", "0.", "3.", "1.", "0.", "0.5"});
  // No case reaches the end of the file, so complete stays false in all three.
  const Case cases[] = {
      {"second room broken", Header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + room,
       1, 0},
      {"second device missing",
       Header({2, 0, 0, 0, 0, 0, 0, 0, 2, 0}) + room + room + device, 2, 1},
      {"spare rectangle missing",
       Header({1, 0, 0, 0, 0, 0, 0, 0, 1, 1}) + room + device, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<BuildingModel>();
    EXPECT_FALSE(Read(c.text));
    EXPECT_EQ(progress.roomsRead, c.roomsRead);
    EXPECT_EQ(progress.devicesRead, c.devicesRead);
    EXPECT_FALSE(progress.complete);
  }
}

}  // namespace
}  // namespace hamsim
