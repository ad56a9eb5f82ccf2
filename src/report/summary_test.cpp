#include "report/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace hamsim {
namespace {

// Two rooms, two sub-steps an hour: the last sub-step of 31 January hour 24
// (the first record of a run holds only the last sub-step of its hour),
// then 1 February hours 1 and 2 with two records each.
struct SummaryFixture : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  ResultRecords records;
  RoomRecordTable rooms;

  struct Step {
    int month, day, hour;
    float air[2], humidity[2], sensible[2], latent[2];
    bool conditioned[2], heats[2], cools[2];
    float pmv[2];
  };

  SummaryFixture() {
    model->roomCount = 2;
    model->rooms[1].boxCorner[2] = {5, 4, 2.5};  // 20 m2
    model->rooms[2].boxCorner[1] = {5, 0, 0};
    model->rooms[2].boxCorner[2] = {8, 2, 2.5};  // 6 m2
    const float nan = std::nanf("");
    const Step steps[] = {
        {1, 31, 24, {10.0f, 20.5f}, {50, nan}, {1000, 0}, {0, 0},
         {false, false}, {false, false}, {false, false}, {2.0f, 0}},
        {2, 1, 1, {19.85f, 20.5f}, {40, 60}, {2000, 0}, {200, 0},
         {true, false}, {true, false}, {false, false}, {-0.6f, 0}},
        {2, 1, 1, {19.7f, 20.5f}, {40, 60}, {4000, 0}, {0, 0},
         {true, false}, {true, false}, {false, false}, {-1.2f, 0}},
        {2, 1, 2, {26.3f, 20.5f}, {60, 60}, {-500, 3000}, {-100, 0},
         {true, true}, {false, true}, {true, false}, {0.4f, 0.55f}},
        {2, 1, 2, {26.1f, 20.5f}, {60, 60}, {-1500, 3000}, {0, 0},
         {true, true}, {false, true}, {true, false}, {0.9f, 1.5f}},
    };
    records.roomCount = 2;
    rooms.roomCount = 2;
    for (const Step& s : steps) {
      records.time.push_back({s.month, s.day, s.hour});
      records.outdoor.push_back({0, 0, 0});
      for (const float* group : {s.air, s.humidity, s.sensible, s.sensible,
                                 s.latent}) {
        records.rooms.insert(records.rooms.end(), group, group + 2);
      }
      // The humidity ratio (third group) is not used; it repeats the loads.
      for (int r = 0; r < 2; ++r) {
        RoomRecord room;
        room.air = s.air[r];
        room.conditioned = s.conditioned[r];
        room.heats = s.heats[r];
        room.cools = s.cools[r];
        room.heatingSetpoint = r == 0 ? 20.0f : 21.0f;
        room.coolingSetpoint = 26.0f;
        room.comfortKnown = true;
        room.pmv = s.pmv[r];
        rooms.rows.push_back(room);
      }
    }
  }

  RunSummary Run() const {
    return Summarise(*model, {"living", "study"}, 2, records, rooms);
  }
};

TEST_F(SummaryFixture, EnergyPeaksAndTheirHours) {
  const RunSummary s = Run();
  const SummaryFigures& living = s.figures[0][1];
  const SummaryFigures& study = s.figures[0][2];
  const SummaryFigures& building = s.figures[0][0];
  // Half an hour per record.
  EXPECT_DOUBLE_EQ(living.heating, (1000 + 2000 + 4000) * 0.5 / 1000);
  EXPECT_DOUBLE_EQ(living.cooling, (500 + 1500) * 0.5 / 1000);
  EXPECT_DOUBLE_EQ(living.latentHeating, 200 * 0.5 / 1000);
  EXPECT_DOUBLE_EQ(living.latentCooling, 100 * 0.5 / 1000);
  EXPECT_DOUBLE_EQ(study.heating, 3.0);
  EXPECT_DOUBLE_EQ(building.heating, 6.5);
  EXPECT_DOUBLE_EQ(building.floorArea, 26.0);
  // Peaks are means of an hour: 3 kW in hour 1 although a record shows 4.
  EXPECT_DOUBLE_EQ(living.peakHeating.kW, 3.0);
  EXPECT_EQ(living.peakHeating.hour, 1);
  EXPECT_EQ(living.peakHeating.day, 1);
  EXPECT_EQ(living.peakHeating.month, 2);
  EXPECT_DOUBLE_EQ(living.peakCooling.kW, 1.0);
  EXPECT_EQ(living.peakCooling.hour, 2);
  EXPECT_EQ(study.peakHeating.hour, 2);
  // The building's peak is that of the sum of its rooms (3 kW in hours 1
  // and 2, the first wins), not the sum of the rooms' peaks (6 kW).
  EXPECT_DOUBLE_EQ(building.peakHeating.kW, 3.0);
  EXPECT_EQ(building.peakHeating.hour, 1);
  EXPECT_DOUBLE_EQ(building.peakCooling.kW, 1.0);
}

TEST_F(SummaryFixture, MonthsAddUpToThePeriod) {
  const RunSummary s = Run();
  EXPECT_TRUE(s.hasPeriod[1]);
  EXPECT_TRUE(s.hasPeriod[2]);
  EXPECT_FALSE(s.hasPeriod[3]);
  for (int r = 0; r <= 2; ++r) {
    EXPECT_DOUBLE_EQ(s.figures[1][r].heating + s.figures[2][r].heating,
                     s.figures[0][r].heating);
    EXPECT_DOUBLE_EQ(s.figures[1][r].hours + s.figures[2][r].hours, 2.5);
  }
  EXPECT_DOUBLE_EQ(s.figures[1][1].peakHeating.kW, 1.0);
  EXPECT_EQ(s.figures[1][1].peakHeating.hour, 24);
}

TEST_F(SummaryFixture, UnmetAndComfortHoursCountWhileConditioned) {
  const RunSummary s = Run();
  const SummaryFigures& living = s.figures[0][1];
  const SummaryFigures& study = s.figures[0][2];
  const SummaryFigures& building = s.figures[0][0];
  EXPECT_DOUBLE_EQ(living.conditionedHours, 2.0);
  // 19.85 is within 0.2 K of 20; 19.7 is not; 26.3 is above 26.2; the
  // unconditioned 10 degC counts nowhere.
  EXPECT_DOUBLE_EQ(living.unmetHours, 1.0);
  EXPECT_DOUBLE_EQ(study.unmetHours, 1.0);
  // Hours in which any room is unmet: three records, not four.
  EXPECT_DOUBLE_EQ(building.unmetHours, 1.5);
  EXPECT_DOUBLE_EQ(building.conditionedHours, 2.0);
  // The vote of 2 in the unconditioned first record counts nowhere.
  EXPECT_DOUBLE_EQ(living.pmvAboveHalfHours, 1.5);
  EXPECT_DOUBLE_EQ(living.pmvAboveOneHours, 0.5);
  EXPECT_DOUBLE_EQ(study.pmvAboveHalfHours, 1.0);
  EXPECT_DOUBLE_EQ(study.pmvAboveOneHours, 0.5);
  EXPECT_DOUBLE_EQ(building.pmvAboveHalfHours, 2.0);
  EXPECT_DOUBLE_EQ(building.pmvAboveOneHours, 1.0);
}

TEST_F(SummaryFixture, AirTemperatureAndHumidity) {
  const RunSummary s = Run();
  const SummaryFigures& living = s.figures[0][1];
  EXPECT_NEAR(living.meanAir, (10 + 19.85 + 19.7 + 26.3 + 26.1) / 5, 1e-5);
  EXPECT_NEAR(living.minAir, 10.0, 1e-6);
  EXPECT_NEAR(living.maxAir, 26.3, 1e-5);
  // A value written as asterisks is left out.
  EXPECT_NEAR(s.figures[0][2].meanHumidity, 60.0, 1e-6);
  // The building weighs its rooms by floor area; its extremes are any room's.
  const double weighted = (20 * living.meanAir + 6 * 20.5) / 26;
  EXPECT_NEAR(s.figures[0][0].meanAir, weighted, 1e-5);
  EXPECT_NEAR(s.figures[0][0].minAir, 10.0, 1e-6);
  EXPECT_NEAR(s.figures[0][0].minHumidity, 40.0, 1e-6);
}

TEST_F(SummaryFixture, CsvHasOneRowPerPeriodAndRoomWithTheBuildingLast) {
  std::ostringstream out;
  WriteSummaryCsv(Run(), out);
  std::istringstream lines(out.str());
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 1u + 3 * 3);  // header; all, Jan, Feb x 3 rows
  EXPECT_EQ(rows[0].rfind("period,room_number,room,floor_area_m2,heating_kWh,",
                          0),
            0u);
  EXPECT_EQ(rows[1].rfind("all,1,living,20.00,3.50,0.17,1.00,0.05,", 0), 0u)
      << rows[1];
  EXPECT_EQ(rows[3].rfind("all,0,building,26.00,6.50,", 0), 0u) << rows[3];
  EXPECT_NE(rows[3].find(",3.000,02-01,1,1.000,02-01,2,"), std::string::npos)
      << rows[3];
  EXPECT_EQ(rows[4].rfind("1,1,living,", 0), 0u);
}

}  // namespace
}  // namespace hamsim
