/*
 * Tests ReadRoomFile on room-file text built with the room_text helpers. It checks that entries
 * are stored exactly as written with their line numbers. It checks that only the sum of a room's
 * per-face counts decides how many entry lines are read. It checks that repeated triples are
 * reported on the console without stopping the read. It also checks that out-of-range fields,
 * oversized counts, short files and non-numeric fields fail with the expected located messages.
 * The fixture holds a two-room model; each test raises its element counts with Add before reading.
 */
#include "input/room_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/room_test_files.h"

namespace hamsim {
namespace {

using namespace room_text;

// Two rooms; the elements only need to exist.
struct RoomFileTest : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::ostringstream console;
  std::string err;

  // Two rooms means two count lines must come before any entry line.
  RoomFileTest() { model->roomCount = 2; }

  BuildingElement& Add(int classification, int number, float area,
                       int construction = 1) {
    // Add raises the classification's element count to `number`. For example, Add(kWindow, 3, ...)
    // lets windows 1 to 3 pass CheckEntry.
    return AddElement(*model, classification, number, area, construction);
  }

  bool Read(const std::string& text) {
    InputFile file;
    // The name "room.dat" begins each located message the error cases expect.
    OpenInputText(file, "room.dat", text);
    return ReadRoomFile(file, *model, console, &err);
  }
  // Returns a reference into the model's room table, so it reflects what the last Read stored.
  const RoomSurface& S(int room, int entry) const {
    return model->rooms[room].surfaces[entry];
  }
};

// ---- Entries ------------------------------------------------------------------

TEST_F(RoomFileTest, EachEntryIsKeptAsWrittenWithItsLine) {
  Add(kExteriorElement, 1, 12.0f);
  Add(kWindow, 3, 2.0f);
  Add(kInteriorWall, 1, 10.0f);
  const std::string text =
      Counts({2, 0, 1, 0, 0, 0}) + Counts({1, 0, 0, 0, 0, 0}) +
      Entries({{1, kExteriorElement, 1}, {1, kWindow, 3}, {3, kInteriorWall, 1, 2}}) +
      Entries({{1, kInteriorWall, 1, 1}});
  ASSERT_TRUE(Read(text)) << err;
  // All four triples differ (room 2's wall is on face 1), so no group is written.
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(model->rooms[1].elementCount, 3);
  // The per-face count is kept as written even though no entry is checked against it.
  EXPECT_EQ(model->rooms[1].faceElementCount[3], 1);
  EXPECT_EQ(model->rooms[2].elementCount, 1);
  struct Case {
    int room, entry;
    Entry written;
    int line;
  };
  // Entries defaults the adjoining room to 0, so the first two cases expect 0.
  const Case cases[] = {{1, 1, {1, kExteriorElement, 1, 0}, 3},
                        {1, 2, {1, kWindow, 3, 0}, 4},
                        {1, 3, {3, kInteriorWall, 1, 2}, 5},
                        {2, 1, {1, kInteriorWall, 1, 1}, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.room) + "/" + std::to_string(c.entry));
    const RoomSurface& s = S(c.room, c.entry);
    EXPECT_EQ(s.face, c.written.face);
    EXPECT_EQ(s.classification, c.written.classification);
    EXPECT_EQ(s.elementNumber, c.written.number);
    EXPECT_EQ(s.adjoiningRoom, c.written.adjoining);
    EXPECT_EQ(s.fileLine, c.line);
    // Nothing is derived while reading.
    EXPECT_EQ(s.area, 0.0f);
    EXPECT_EQ(s.construction, 0);
  }
}

TEST_F(RoomFileTest, OnlyTheSumOfTheCountsMatters) {
  for (int n = 1; n <= 5; ++n) Add(kAdiabaticElement, n, 1.0f);
  // Five entries, all on face 1, whatever the per-face counts say; room 2
  // lists nothing, so no more lines follow.
  const std::string text =
      Counts({2, 0, 1, 0, 1, 1}) + Counts({0, 0, 0, 0, 0, 0}) +
      Entries({{1, 5, 1}, {1, 5, 2}, {1, 5, 3}, {1, 5, 4}, {1, 5, 5}});
  ASSERT_TRUE(Read(text)) << err;
  EXPECT_EQ(model->rooms[1].elementCount, 5);
  EXPECT_EQ(S(1, 5).elementNumber, 5);
  EXPECT_EQ(model->rooms[2].elementCount, 0);
  EXPECT_EQ(console.str(), "");
}

// ---- Duplicates and errors -------------------------------------------------------

TEST_F(RoomFileTest, DuplicateEntriesAreReportedAndTheFileIsReadToTheEnd) {
  Add(kInteriorWall, 1, 10.0f);
  Add(kInteriorSlab, 1, 12.0f);
  Add(kExteriorElement, 1, 7.5f);
  // In this text, entries (1, 2), (2, 2) and (2, 3) repeat an earlier triple of the file.
  const std::string text = RoomFileWithRepeatedEntries();
  // A non-empty value shows that FinishRoomFile clears the report rather than leaving it
  // untouched.
  err = "left over";
  EXPECT_FALSE(Read(text));
  EXPECT_EQ(err, "");
  // The groups appear in read order: room 1 entry 2, then room 2 entries 2 and 3.
  EXPECT_EQ(console.str(), Duplicate(1, 2, kInteriorWall, 1) +
                               Duplicate(2, 2, kInteriorWall, 1) +
                               Duplicate(2, 3, kInteriorSlab, 1));
  // Duplicates are kept all the same, and the last room is read whole.
  EXPECT_EQ(S(1, 2).elementNumber, 1);
  EXPECT_EQ(S(1, 2).classification, kInteriorWall);
  EXPECT_EQ(S(2, 3).classification, kInteriorSlab);
  EXPECT_EQ(S(2, 3).fileLine, 9);
}

TEST_F(RoomFileTest, ReportsEntriesOutsideTheTablesAndBrokenFiles) {
  Add(kWindow, 3, 1.0f);
  Add(kInteriorWall, 1, 10.0f);
  // Counts({}) value-initialises all six counts to zero, so room 2 lists nothing and room 1 has
  // one entry.
  const std::string counts = Counts({1, 0, 0, 0, 0, 0}) + Counts({});
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  // Each expected text is a substring of the report. Some cases give the full located message and
  // others only the distinctive wording.
  const Case cases[] = {
      {"face 7", counts + Entries({{7, kWindow, 1}}),
       "room.dat, line 3, columns 11-15 (face of entry 1 of room 1): face 7 "
       "is not a face of the room box (1 to 6)"},
      {"face 0", counts + Entries({{0, kWindow, 1}}), "face 0 is not a face"},
      {"classification 8", counts + Entries({{1, 8, 1}}),
       "line 3, columns 21-25 (classification of entry 1 of room 1): "
       "classification 8 is not an element classification (1 to 7)"},
      {"classification 0", counts + Entries({{1, 0, 1}}),
       "classification 0 is not"},
      {"element beyond the count read", counts + Entries({{1, kWindow, 4}}),
       "line 3, columns 26-30 (element number of entry 1 of room 1): window "
       "4 is not in the element file, which holds 3 of classification 6"},
      {"element 0", counts + Entries({{1, kInteriorWall, 0}}),
       "interior wall 0 is not in the element file"},
      {"element of a classification with none", counts + Entries({{1, 3, 1}}),
       "interior slab 1 is not in the element file, which holds 0"},
      {"adjoining room beyond the rooms",
       counts + Entries({{1, kInteriorWall, 1, 3}}),
       "line 3, columns 31-35 (adjoining room of entry 1 of room 1): room 3 "
       "is not a room of the building (rooms 1 to 2, 0 = none)"},
      {"negative adjoining room", counts + Entries({{1, kInteriorWall, 1, -1}}),
       "room -1 is not a room"},
      {"too many entries", Counts({50, 1, 0, 0, 0, 0}),
       "room.dat, line 1, columns 6-35 (entry counts of room 1): the six "
       "counts add up to 51 entries; a room lists 0 to 50"},
      {"missing count line", Counts({}),
       "room.dat: the file ends after line 1; still required: the count line "
       "of room 2"},
      {"missing entry line", Counts({1, 0, 1, 0, 0, 0}) + Counts({}) +
                                 Entries({{1, kWindow, 1}}),
       "the file ends after line 3; still required: entry 2 of the 2 of room 1"},
      {"not a number", counts + "entry       x",
       "line 3, columns 11-15 (face of entry 1 of room 1): not an integer"},
  };
  // Each case reads into the same model, so state from the previous case must be cleared first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears room 1's counts and stored entries left by the previous case.
    model->rooms[1] = Room{};
    // Clears the report so a message from an earlier case cannot satisfy the match.
    err.clear();
    EXPECT_FALSE(Read(c.text));
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace hamsim
