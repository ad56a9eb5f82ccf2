// Reading a window by performance: what the file states is kept for set-up,
// and a stated value outside what any window has stops the reading with one
// line naming its place and key path.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/building_file.h"

namespace hamsim {
namespace {

const std::string kHead =
    "[run]\n"
    "year = 2023\n"
    "start_month = 1\n"
    "start_day = 1\n"
    "days = 2\n"
    "\n"
    "[site]\n"
    "latitude_deg = 36\n"
    "longitude_deg = 140\n"
    "time_zone_h = 9\n"
    "\n"
    "[weather]\n"
    "file = \"weather.dat\"\n"
    "\n"
    "[materials.board]\n"
    "conductivity_W_per_mK = 0.2\n"
    "density_kg_per_m3 = 700\n"
    "specific_heat_J_per_kgK = 1100\n"
    "\n"
    "[constructions.wall]\n"
    "side_1 = { solar_absorptance = 0.5, emissivity = 0.9 }\n"
    "side_2 = { solar_absorptance = 0.5, emissivity = 0.9 }\n"
    "layers = [{ material = \"board\", thickness_m = 0.05 }]\n"
    "\n";

// The window element uses the "glazing" construction and is an opening in the south wall, so the
// performance construction is referred to.
const std::string kTail =
    "\n"
    "[rooms.office]\n"
    "corners_m = [[0, 0, 0], [4, 3, 2.5]]\n"
    "\n"
    "[elements.south]\n"
    "type = \"exterior wall\"\n"
    "construction = \"wall\"\n"
    "rooms = { office = \"south\" }\n"
    "corners_m = [[0, 0, 0], [4, 0, 2.5]]\n"
    "openings = [\"glass\"]\n"
    "\n"
    "[elements.glass]\n"
    "type = \"window\"\n"
    "construction = \"glazing\"\n"
    "rooms = { office = \"south\" }\n"
    "corners_m = [[1, 0, 1], [3, 0, 2]]\n";

// Collects everything ReadBuildingText fills, together with its result and error text.
struct Read {
  bool ok = false;
  std::string err;
  RunParameters run;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  BuildingFileSettings settings;
  FieldPlaces places;
};

// The glazing table is spliced in after wall, so it is construction 2.
std::unique_ptr<Read> ReadWindow(const std::string& keys) {
  auto r = std::make_unique<Read>();
  const std::string text = kHead +
                           "[constructions.glazing]\n"
                           "kind = \"window by performance\"\n" +
                           keys + kTail;
  r->ok = ReadBuildingText(text, "b.toml", "cases", r->run, *r->model,
                           r->settings, r->places, &r->err);
  return r;
}

TEST(BuildingWindowPerformanceTest, KeepsWhatTheFileStates) {
  const auto r = ReadWindow(
      "u_value_W_per_m2K = 1.6\n"
      "shgc = 0.42\n"
      "visible_transmittance = 0.7\n"
      "angular_profile = \"single clear\"\n");
  ASSERT_TRUE(r->ok) << r->err;
  ASSERT_EQ(r->settings.performanceWindows.size(), 1u);
  const WindowPerformance& w = r->settings.performanceWindows[0];
  EXPECT_EQ(w.construction, 2);
  EXPECT_EQ(w.name, "glazing");
  EXPECT_FLOAT_EQ(w.uValue, 1.6f);
  EXPECT_FLOAT_EQ(w.shgc, 0.42f);
  EXPECT_FLOAT_EQ(w.visibleTransmittance, 0.7f);
  EXPECT_EQ(w.profile, WindowAngularProfile::kSingleClear);
  EXPECT_EQ(w.shgcAt.line, 28);
  EXPECT_EQ(w.shgcAt.path, "constructions.glazing.shgc");
  // Set-up builds its layers; the reader leaves it a glazing without them.
  EXPECT_EQ(r->model->constructions[2].kind, kGlazingKind);
  EXPECT_EQ(r->model->constructions[2].layerCount, 0);

  // Only the two required keys are given, to show what the optional ones default to.
  const auto plain = ReadWindow("u_value_W_per_m2K = 5.8\nshgc = 0.86\n");
  ASSERT_TRUE(plain->ok) << plain->err;
  EXPECT_LT(plain->settings.performanceWindows[0].visibleTransmittance, 0);
  EXPECT_EQ(plain->settings.performanceWindows[0].profile,
            WindowAngularProfile::kByUValue);
}

// Each expected column points just past "key = ": the u-value key is 17 characters, so its value
// starts at column 21; shgc starts at 8 and visible_transmittance at 25.
TEST(BuildingWindowPerformanceTest, RefusesValuesNoWindowHas) {
  const struct {
    const char* keys;
    const char* err;
  } cases[] = {
      {"u_value_W_per_m2K = 0\nshgc = 0.5\n",
       "b.toml:27:21: constructions.glazing.u_value_W_per_m2K = 0: a thermal "
       "transmittance is above 0 and below 100 W/(m2 K)"},
      {"u_value_W_per_m2K = 2\nshgc = 1.2\n",
       "b.toml:28:8: constructions.glazing.shgc = 1.2: a solar heat gain "
       "coefficient is above 0 and below 1"},
      {"u_value_W_per_m2K = 2\nshgc = 0.5\nvisible_transmittance = 0\n",
       "b.toml:29:25: constructions.glazing.visible_transmittance = 0: a "
       "visible transmittance is above 0 and below 1"},
      {"shgc = 0.5\n",
       "constructions.glazing.u_value_W_per_m2K: missing; it is required"},
      {"u_value_W_per_m2K = 2\nshgc = 0.5\nangular_profile = \"triple\"\n",
       "constructions.glazing.angular_profile = \"triple\": must be one of"},
      {"u_value_W_per_m2K = 2\nshgc = 0.5\nlayers = []\n",
       "constructions.glazing.layers"},
  };
  for (const auto& c : cases) {
    const auto r = ReadWindow(c.keys);
    EXPECT_FALSE(r->ok) << c.keys;
    EXPECT_NE(r->err.find(c.err), std::string::npos) << r->err;
    // Every refusal is one line.
    EXPECT_EQ(r->err.find('\n'), std::string::npos) << r->err;
  }
}

}  // namespace
}  // namespace hamsim
