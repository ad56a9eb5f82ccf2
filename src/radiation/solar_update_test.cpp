#include "radiation/solar_update.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/units.h"
#include "radiation/exterior_irradiance.h"
#include "radiation/view_factors.h"

namespace hamsim {
namespace {

const float kDeg = kRadiansPerDegree;

// One room with a south wall, its window, an oriented roof element and a
// slab, on 21 June at latitude 35 N.
struct SolarUpdateTest : ::testing::Test {
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::unique_ptr<SolarState> solar = std::make_unique<SolarState>();
  RunParameters run;
  Clock clock;
  OutdoorState outdoor;

  SolarUpdateTest() {
    run.Year = 2022;
    run.Latitude = 35.0f * kDeg;
    run.Longitude = 135.0f;
    run.GroundAbsorptance = 0.8f;
    clock.recordMonth = 6;
    clock.recordDay = 21;
    outdoor.DirectNormalRadiation = 600.0f;
    outdoor.DiffuseSkyRadiation = 100.0f;

    WallConstruction& glass = model->constructions[2];
    glass.kind = kGlazingKind;
    glass.layerCount = 1;
    glass.layers[1].layerType = kGlassPane;
    glass.layers[1].thickness = 0.003f;
    model->constructions[1].solarAbsorptance = {0, 0.6f, 0.7f};

    model->roomCount = 1;
    Room& room = model->rooms[1];
    room.elementCount = 4;
    const int classes[] = {kExteriorElement, kWindow, kOrientedExteriorElement,
                           kInteriorSlab};
    const float tilts[] = {90, 90, 30, 0};
    for (int j = 1; j <= 4; ++j) {
      RoomSurface& s = room.surfaces[j];
      s.classification = classes[j - 1];
      s.elementNumber = 1;
      s.face = j == 4 ? 5 : 1;
      s.area = 2.0f;
      s.construction = j == 2 ? 2 : 1;
      BuildingElement& e = model->elements[s.classification][1];
      e.tilt = tilts[j - 1] * kDeg;
      e.azimuth = 0.0f;
      e.construction = s.construction;
      SetSkyAndGroundViewFactors(e);
    }
  }
};

TEST_F(SolarUpdateTest, FillsExteriorEntriesAndGlazingAndShiftsThem) {
  StartSolarDay(run, clock, *solar);
  EXPECT_EQ(solar->daily.declination, DailySolar(2022, 6, 21).declination);
  clock.time = 11.5f;
  UpdateSolar(run, *model, clock, outdoor, *solar);
  ASSERT_TRUE(solar->sun.up);
  const SkyRadiation sky{600.0f, 100.0f, 0.8f};
  for (int j = 1; j <= 3; ++j) {
    EntrySolar expected;
    ExteriorIrradiance(*model, 1, j, solar->sun, sky, expected);
    const EntrySolar& got = solar->entry[1][j];
    EXPECT_GT(got.total, 100.0f) << j;
    EXPECT_EQ(got.total, expected.total) << j;
    EXPECT_EQ(got.directSunlit, expected.directSunlit) << j;
    EXPECT_EQ(got.diffuse, expected.diffuse) << j;
  }
  // The window's optics at its own angle of incidence, sun on side 2.
  GlazingOptics optics;
  const EntrySolar& window = solar->entry[1][2];
  EvaluateGlazing(model->constructions[2], SolarMode::kDirect, window.cosIncidence, 2,
                  optics);
  EXPECT_GT(window.directTransmittance, 0.3f);  // high summer sun
  EXPECT_EQ(window.directTransmittance, optics.transmittance);
  EXPECT_EQ(window.directLayerFraction[1], optics.LayerAbsorbedFraction[1]);
  EXPECT_EQ(solar->entry[1][1].directTransmittance, 0.0f);  // opaque
  EXPECT_EQ(solar->entry[1][4].total, 0.0f);                 // not exterior

  ShiftSolar(*model, *solar);
  const EntrySolar noon = solar->entry[1][1];
  EXPECT_EQ(noon.totalPrev, noon.total);
  EXPECT_EQ(noon.directSunlitPrev, noon.directSunlit);
  EXPECT_EQ(noon.diffusePrev, noon.diffuse);

  // At night the sun leaves nothing direct; the previous values remain.
  clock.time = 22.0f;
  outdoor.DirectNormalRadiation = 0.0f;
  outdoor.DiffuseSkyRadiation = 0.0f;
  UpdateSolar(run, *model, clock, outdoor, *solar);
  EXPECT_FALSE(solar->sun.up);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(solar->entry[1][j].total, 0.0f) << j;
    EXPECT_EQ(solar->entry[1][j].directSunlit, 0.0f) << j;
  }
  EXPECT_EQ(solar->entry[1][1].totalPrev, noon.total);
}

TEST_F(SolarUpdateTest, TheRunsSkyModelChoosesTheSkyOnEveryExteriorEntry) {
  StartSolarDay(run, clock, *solar);
  clock.time = 11.5f;
  outdoor.DirectNormalRadiation = 800.0f;  // a clear sky
  UpdateSolar(run, *model, clock, outdoor, *solar);
  const EntrySolar wall = solar->entry[1][1];
  const EntrySolar roof = solar->entry[1][3];
  run.SkyModel = 1;
  UpdateSolar(run, *model, clock, outdoor, *solar);
  // The day's extraterrestrial irradiance: 1367 W/m2 at the sun's distance
  // of late June.
  SkyRadiation sky{800.0f, 100.0f, 0.8f, 1,
                   1367.0f * DailySolar(2022, 6, 21).sunDistanceFactor};
  for (int j = 1; j <= 3; ++j) {
    EntrySolar expected;
    ExteriorIrradiance(*model, 1, j, solar->sun, sky, expected);
    EXPECT_EQ(solar->entry[1][j].diffuse, expected.diffuse) << j;
    EXPECT_EQ(solar->entry[1][j].directSunlit, expected.directSunlit) << j;
  }
  // The midsummer noon sun stands almost overhead: the bright sky around it
  // lies in front of the roof, tilted 30 degrees toward it, and behind the
  // south wall's view, which loses diffuse.
  EXPECT_GT(solar->entry[1][3].diffuse, roof.diffuse + 5.0f);
  EXPECT_LT(solar->entry[1][1].diffuse, wall.diffuse - 5.0f);
  EXPECT_EQ(solar->entry[1][1].directSunlit, wall.directSunlit);
}

}  // namespace
}  // namespace hamsim
