/*
 * Tests how layer records are tallied. Each test builds rows with AppendLayerRecordHeader and
 * AppendLayerRecordRow, writes them to a temporary file and reads them back with
 * TallyLayerRecords. That call gives one profile per element, with each node's temperature and
 * humidity range, the coldest record, and what the element holds at the end of each year. The
 * first two tests pass as TallyLayerRecords' second and third arguments the first record number
 * (2, then 1) and the records an hour (1, then 2), matching their own comments. The last test
 * checks that a malformed row is refused with a single message holding the file path and line.
 */
#include "report/layer_record_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/test_files.h"

namespace hamsim {
namespace {

// Records from 2 (a warm-up came before) of two elements, the first of two
// nodes with humidity, the second of one node without.
struct Rows {
  // Collects the header and rows into one string, which is written as the file in a single step.
  std::string text;
  // Every row gets sub-step 1; only the record number, date, hour and element change from row to
  // row.
  void Add(long record, int month, int day, int hour, const char* element,
           const LayerNodeRecord& n) {
    Clock clock;
    clock.recordMonth = month;
    clock.recordDay = day;
    clock.hour = hour;
    clock.subStep = 1;
    AppendLayerRecordRow(text, record, clock, element, n);
  }
};

// Humidity defaults to known; the window rows pass false, so their element's profile must come out
// without humidity.
LayerNodeRecord Node(int node, double position, double thickness, float T,
                     float rh, double change, bool humidity = true) {
  LayerNodeRecord n;
  n.node = node;
  n.position = position;
  n.thickness = thickness;
  n.temperature = T;
  n.humidityKnown = humidity;
  n.relativeHumidity = rh;
  n.moistureChange = change;
  return n;
}

TEST(LayerRecordFileTest, EnvelopesAndTheColdestRecordFromTheRows) {
  TempDir dir;
  Rows rows;
  AppendLayerRecordHeader(rows.text);
  // Node temperatures (a, b) and humidities per record; record 3 has the
  // coldest node (b at -4), though record 4's mean is lower.
  const struct {
    float Ta, Tb, RHa, RHb;
    double change;  // kg/m3 of both nodes
  } records[] = {{20, 0, 50, 80, 0.1}, {21, -4, 52, 90, 0.2}, {18, -3, 60, 85, 0.3}};
  // Records 2, 3 and 4 fall in hours 1, 2 and 3, so the coldest record (k = 1) is expected at hour
  // 2.
  for (int k = 0; k < 3; ++k) {
    const auto& r = records[k];
    rows.Add(2 + k, 1, 1, k + 1, "wall", Node(1, 0, 0.01, r.Ta, r.RHa, r.change));
    rows.Add(2 + k, 1, 1, k + 1, "wall", Node(2, 0.02, 0.01, r.Tb, r.RHb, r.change));
    rows.Add(2 + k, 1, 1, k + 1, "window", Node(1, 0, 0.003, 5, 0, 0, false));
  }
  const std::string path = dir.Write("layers.csv", rows.text);
  std::vector<LayerProfile> profiles;
  std::string err;
  ASSERT_TRUE(TallyLayerRecords(path, 2, 1, &profiles, &err)) << err;
  ASSERT_EQ(profiles.size(), 2u);
  const LayerProfile& wall = profiles[0];
  EXPECT_EQ(wall.element, "wall");
  EXPECT_EQ(wall.records, 3);
  EXPECT_TRUE(wall.humidityKnown);
  ASSERT_EQ(wall.nodes.size(), 2u);
  const LayerNodeTally& b = wall.nodes[1];
  EXPECT_DOUBLE_EQ(b.position, 0.02);
  EXPECT_DOUBLE_EQ(b.temperatureMin, -4);
  EXPECT_DOUBLE_EQ(b.temperatureMax, 0);
  EXPECT_DOUBLE_EQ(b.temperatureSum / wall.records, -7.0 / 3.0);
  EXPECT_DOUBLE_EQ(b.humidityMin, 80);
  EXPECT_DOUBLE_EQ(b.humidityMax, 90);
  EXPECT_DOUBLE_EQ(wall.coldest, -4);
  EXPECT_EQ(wall.coldestAt.hour, 2);
  // Node a's values in the coldest record: 21 degC at 52 %.
  EXPECT_DOUBLE_EQ(wall.nodes[0].coldTemperature, 21);
  EXPECT_DOUBLE_EQ(wall.nodes[0].coldHumidity, 52);
  // One short year: what the nodes hold at its end, 0.3 kg/m3 over 20 mm.
  ASSERT_EQ(wall.years.size(), 1u);
  EXPECT_DOUBLE_EQ(wall.years[0].start, 0);
  // 0.3 kg/m3 times the two 0.01 m node thicknesses gives 0.006 kg/m2. Three records at one an
  // hour make 3 h, which is 3/24 of a day.
  EXPECT_NEAR(wall.years[0].end, 0.006, 1e-12);
  EXPECT_DOUBLE_EQ(wall.years[0].days, 3.0 / 24.0);
  EXPECT_FALSE(profiles[1].humidityKnown);
}

TEST(LayerRecordFileTest, YearsOf365DaysFromTheFirstRecord) {
  TempDir dir;
  Rows rows;
  AppendLayerRecordHeader(rows.text);
  // Two records an hour, a year and a day: the element takes up 1 g/m2 a
  // record (0.1 kg/m3 of 10 mm per 1000 records).
  const long perYear = 365 * 24 * 2;
  for (long k = 0; k < perYear + 48; ++k) {
    // The change at record k is 0.1 (k + 1) kg/m3 over 0.01 m, which is 0.001 (k + 1) kg/m2. After
    // 17520 records that makes 17.52, and the second year starts from it.
    rows.Add(1 + k, 1, 1, 1, "wall", Node(1, 0, 0.01, 10, 60, 0.1 * (k + 1)));
  }
  const std::string path = dir.Write("layers.csv", rows.text);
  std::vector<LayerProfile> profiles;
  std::string err;
  ASSERT_TRUE(TallyLayerRecords(path, 1, 2, &profiles, &err)) << err;
  ASSERT_EQ(profiles.size(), 1u);
  const std::vector<LayerYear>& years = profiles[0].years;
  ASSERT_EQ(years.size(), 2u);
  EXPECT_DOUBLE_EQ(years[0].days, 365);
  EXPECT_NEAR(years[0].end, 0.001 * perYear, 1e-9);
  EXPECT_DOUBLE_EQ(years[1].start, years[0].end);
  EXPECT_DOUBLE_EQ(years[1].days, 1);
  EXPECT_NEAR(years[1].end, 0.001 * (perYear + 48), 1e-9);
}

TEST(LayerRecordFileTest, RowsOfAnotherShapeAreOneLineWithTheirPlace) {
  TempDir dir;
  const struct {
    const char* rows;
    const char* message;
  } cases[] = {
      {"1,1,1,1,1,wall,1,0.0000,0.0100,10.00,60.00\n",
       ":2: a row of 11 cells; the layers' records have 12"},
      {"1,1,1,1,1,wall,1,0.0000,0.0100,ten,60.00,0.0000\n",
       ":2: cell 10 is not a number"},
      {"1,1,1,1,1,wall,1,0.0000,0.0100,10.00,60.00,0.0000\n"
       "1,1,1,1,1,wall,3,0.0000,0.0100,10.00,60.00,0.0000\n",
       ":3: node 3 out of order"},
      {"1,1,1,1,1,wall,1,0.0000,0.0100,10.00,60.00,0.0000\n"
       "3,1,1,1,1,wall,1,0.0000,0.0100,10.00,60.00,0.0000\n",
       ":3: record 3 out of order"},
      {"1,1,1,1,1,wall,1,0.0000,0.0100,10.00,60.00,0.0000\n"
       "1,1,1,1,1,wall,2,0.0100,0.0100,10.00,60.00,0.0000\n"
       "2,1,1,1,1,wall,1,0.0000,0.0100,10.00,60.00,0.0000\n",
       ":4: the last record lacks nodes of its elements"},
  };
  for (const auto& c : cases) {
    std::string text;
    AppendLayerRecordHeader(text);
    // Every case rewrites the same file name in the same directory, so no case reads another
    // case's rows.
    const std::string path = dir.Write("layers.csv", text + c.rows);
    std::vector<LayerProfile> profiles;
    std::string err;
    EXPECT_FALSE(TallyLayerRecords(path, 1, 1, &profiles, &err)) << c.rows;
    EXPECT_EQ(err, path + c.message) << c.rows;
  }
}

}  // namespace
}  // namespace hamsim
