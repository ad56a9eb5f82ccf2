/*
 * Tests CheckGeometry end to end: each case is a whole building file, read with ReadBuildingText
 * and then checked, and the exact fault and warning lines are compared. Building() gives a
 * two-room base case with every face of both boxes covered. Each case either edits one string of
 * it with Changed or moves the store and partition through Building's parameters. Check points
 * findings.places at the read FieldPlaces for the check only, so every finding is placed at a key
 * of g.toml and names rooms and elements by their file names.
 */
#include "radiation/geometry_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/building_file.h"

namespace hamsim {
namespace {

// The store's east wall, the one element on that face.
const std::string kStoreEast =
    "[elements.store_east]\n"
    "type = \"exterior wall\"\n"
    "construction = \"wall\"\n"
    "rooms = { store = \"east\" }\n"
    "corners_m = [[6, 0, 0], [6, 3, 2.5]]\n";

// An office and a store side by side, every face of both boxes covered: the
// office's south wall holds a window, the partition between the rooms a
// doorway; flat roofs, adiabatic floors. The store's west face lies at
// x = `storeX`, the partition and its doorway at x = `wallX`.
std::string Building(const std::string& storeX = "4",
                     const std::string& wallX = "4") {
  return "[run]\n"
         "year = 2023\n"
         "start_month = 1\n"
         "start_day = 1\n"
         "days = 2\n"
         "[site]\n"
         "latitude_deg = 36\n"
         "longitude_deg = 140\n"
         "time_zone_h = 9\n"
         "[weather]\n"
         "file = \"weather.dat\"\n"
         "[materials.board]\n"
         "conductivity_W_per_mK = 0.2\n"
         "density_kg_per_m3 = 700\n"
         "specific_heat_J_per_kgK = 1100\n"
         "[constructions.wall]\n"
         "side_1 = { solar_absorptance = 0.5, emissivity = 0.9 }\n"
         "side_2 = { solar_absorptance = 0.5, emissivity = 0.9 }\n"
         "layers = [{ material = \"board\", thickness_m = 0.05 }]\n"
         "[rooms.office]\n"
         "corners_m = [[0, 0, 0], [4, 3, 2.5]]\n"
         "[rooms.store]\n"
         "corners_m = [[" + storeX + ", 0, 0], [6, 3, 2.5]]\n"
         "[elements.south_wall]\n"
         "type = \"exterior wall\"\n"
         "construction = \"wall\"\n"
         "rooms = { office = \"south\" }\n"
         "corners_m = [[0, 0, 0], [4, 0, 2.5]]\n"
         "openings = [\"window\"]\n"
         "[elements.window]\n"
         "type = \"window\"\n"
         "construction = \"wall\"\n"
         "rooms = { office = \"south\" }\n"
         "corners_m = [[1, 0, 0.8], [3, 0, 2]]\n"
         "[elements.west_wall]\n"
         "type = \"exterior wall\"\n"
         "construction = \"wall\"\n"
         "rooms = { office = \"west\" }\n"
         "corners_m = [[0, 0, 0], [0, 3, 2.5]]\n"
         "[elements.north_wall]\n"
         "type = \"exterior wall\"\n"
         "construction = \"wall\"\n"
         "rooms = { office = \"north\" }\n"
         "corners_m = [[0, 3, 0], [4, 3, 2.5]]\n"
         "[elements.partition]\n"
         "type = \"interior wall\"\n"
         "construction = \"wall\"\n"
         "rooms = { office = \"east\", store = \"west\" }\n"
         "corners_m = [[" + wallX + ", 0, 0], [" + wallX + ", 3, 2.5]]\n"
         "openings = [\"door\"]\n"
         "[elements.door]\n"
         "type = \"interior opening\"\n"
         "rooms = { office = \"east\", store = \"west\" }\n"
         "corners_m = [[" + wallX + ", 1, 0], [" + wallX + ", 2, 2]]\n"
         "[elements.store_south]\n"
         "type = \"exterior wall\"\n"
         "construction = \"wall\"\n"
         "rooms = { store = \"south\" }\n"
         "corners_m = [[" + storeX + ", 0, 0], [6, 0, 2.5]]\n"
         "[elements.store_north]\n"
         "type = \"exterior wall\"\n"
         "construction = \"wall\"\n"
         "rooms = { store = \"north\" }\n"
         "corners_m = [[" + storeX + ", 3, 0], [6, 3, 2.5]]\n" +
         kStoreEast +
         "[elements.office_roof]\n"
         "type = \"roof or exterior floor\"\n"
         "construction = \"wall\"\n"
         "rooms = { office = \"ceiling\" }\n"
         "plan_corners_m = [[0, 0], [4, 3]]\n"
         "tilt_deg = 0\n"
         "[elements.store_roof]\n"
         "type = \"roof or exterior floor\"\n"
         "construction = \"wall\"\n"
         "rooms = { store = \"ceiling\" }\n"
         "plan_corners_m = [[" + storeX + ", 0], [6, 3]]\n"
         "tilt_deg = 0\n"
         "[elements.office_floor]\n"
         "type = \"adiabatic\"\n"
         "construction = \"wall\"\n"
         "rooms = { office = \"floor\" }\n"
         "corners_m = [[0, 0, 0], [4, 3, 0]]\n"
         "tilt_deg = 0\n"
         "[elements.store_floor]\n"
         "type = \"adiabatic\"\n"
         "construction = \"wall\"\n"
         "rooms = { store = \"floor\" }\n"
         "corners_m = [[" + storeX + ", 0, 0], [6, 3, 0]]\n"
         "tilt_deg = 0\n";
}

// When the read fails, err holds its message and findings stay empty, because CheckGeometry is
// never called.
struct Checked {
  std::string err;  // of the reading
  ValueFindings findings;
};

// The building file `text` read, then its geometry checked.
std::unique_ptr<Checked> Check(const std::string& text) {
  // The model and the FieldPlaces are owned by this call and freed when it returns; only the
  // findings outlive it.
  auto out = std::make_unique<Checked>();
  RunParameters run;
  auto model = std::make_unique<BuildingModel>();
  BuildingFileSettings settings;
  auto places = std::make_unique<FieldPlaces>();
  // The name passed here matches the one given to CheckGeometry, so every finding starts with
  // g.toml, whether placed by the reader or by the checks.
  if (!ReadBuildingText(text, "g.toml", ".", run, *model, settings, *places,
                        &out->err)) {
    return out;
  }
  // With places set, CheckGeometry reports file keys such as rooms.store.corners_m instead of
  // lines of separate element and room files.
  out->findings.places = places.get();
  CheckGeometry("g.toml", "g.toml", *model, &out->findings);
  // Cleared before returning, because places is destroyed with this call and the returned findings
  // must not keep a pointer to it.
  out->findings.places = nullptr;
  return out;
}

// `text` with its first `from` replaced by `to`.
std::string Changed(std::string text, const std::string& from,
                    const std::string& to) {
  // Only the first match is replaced. For example, "[[0, 0, 0], [4, 3, 2.5]]" first occurs in the
  // office's corners, not in an element's, so the millimetre case changes the office's box.
  const std::size_t at = text.find(from);
  // Fails the case when the base building no longer contains `from`. The unchanged text is then
  // returned, so the case still runs and usually fails its expectations too.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// faults and warnings hold the expected lines in order; the comparison is of whole vectors, so
// both the count and the order of lines matter.
struct GeometryCase {
  const char* what;
  std::string text;
  std::vector<std::string> faults;
  std::vector<std::string> warnings;
};

// Each case must read without error and then give exactly its listed lines. The clean building
// gives none, so every other line comes from the single edit in its case.
TEST(GeometryChecksTest, EachMistakeIsOneLineNamingTheElementOrRoom) {
  const std::string kBuilding = Building();
  // In the millimetre case the office becomes 4000 by 3000 by 2500. It then covers the store's
  // whole box, x 4 to 6, so the store reports an overlap. north_wall stays at y 3 while the
  // office's north face moves to y 3000. The partition at x 4 lies in the gap between the store's
  // west face at 4 and the office's east face at 4000, so it draws no fault. Only the dimension
  // warning appears, since the volume warning is given only when no dimension exceeds 200 m.
  const GeometryCase cases[] = {
      {"a clean two-room building", kBuilding, {}, {}},
      {"corners in millimetres",
       Changed(kBuilding, "[[0, 0, 0], [4, 3, 2.5]]",
               "[[0, 0, 0], [4000, 3000, 2500]]"),
       {"g.toml:23:13: rooms.store.corners_m: the box overlaps the box of room "
        "\"office\" in x 4 to 6 m, y 0 to 3 m, z 0 to 2.5 m; rooms may touch "
        "but not overlap (to 1 cm)",
        "g.toml:43:20: elements.north_wall.rooms.office: \"north_wall\" lies "
        "at y 3 m, off the plane of the north face of room \"office\" at y "
        "3000 m; an element lies in the plane of the face it is listed on "
        "(to 1 cm)"},
       {"g.toml:21:13: rooms.office.corners_m: the box measures 4000 m by "
        "3000 m by 2500 m, more than 200 m along an axis; check that the "
        "corners are in metres"}},
      {"a window beyond its wall",
       Changed(kBuilding, "[[1, 0, 0.8], [3, 0, 2]]",
               "[[11, 0, 0.8], [14, 0, 2]]"),
       {"g.toml:34:13: elements.window.corners_m: x 11 to 14 m, y 0 m, z 0.8 "
        "to 2 m reaches outside its host \"south_wall\", x 0 to 4 m, y 0 m, "
        "z 0 to 2.5 m; an opening lies within its host element (to 1 cm)"},
       {}},
      {"a window listed on another face than its wall",
       Changed(kBuilding, "rooms = { office = \"south\" }\ncorners_m = [[1",
               "rooms = { office = \"north\" }\ncorners_m = [[1"),
       {"g.toml:33:20: elements.window.rooms.office: \"window\" is listed on "
        "the north face of room \"office\", its host \"south_wall\" on the "
        "south face; an opening lies on its host's face"},
       {}},
      {"overlapping rooms",
       Building("3"),
       {"g.toml:23:13: rooms.store.corners_m: the box overlaps the box of room "
        "\"office\" in x 3 to 4 m, y 0 to 3 m, z 0 to 2.5 m; rooms may touch "
        "but not overlap (to 1 cm)"},
       {}},
      {"a wall off its face's plane",
       Changed(kBuilding, "[[0, 0, 0], [0, 3, 2.5]]",
               "[[0.5, 0, 0], [0.5, 3, 2.5]]"),
       {"g.toml:38:20: elements.west_wall.rooms.office: \"west_wall\" lies at "
        "x 0.5 m, off the plane of the west face of room \"office\" at x 0 m; "
        "an element lies in the plane of the face it is listed on (to 1 cm)"},
       {}},
      {"a wall beyond its face",
       Changed(kBuilding, "[[0, 3, 0], [4, 3, 2.5]]",
               "[[0, 3, 0], [4.5, 3, 2.5]]"),
       {"g.toml:44:13: elements.north_wall.corners_m: x 0 to 4.5 m, z 0 to "
        "2.5 m reaches beyond the north face of room \"office\", x 0 to 4 m, "
        "z 0 to 2.5 m; an element lies within the face it is listed on (to 1 "
        "cm)"},
       {}},
      {"a roof's plan beyond its ceiling",
       Changed(kBuilding, "[[0, 0], [4, 3]]", "[[0, 0], [4, 3.5]]"),
       {"g.toml:74:18: elements.office_roof.plan_corners_m: the plan x 0 to "
        "4 m, y 0 to 3.5 m reaches beyond the ceiling of room \"office\", x 0 "
        "to 4 m, y 0 to 3 m; an element lies within the face it is listed on "
        "(to 1 cm)"},
       {}},
      {"a sloping wall is held to nothing but its openings",
       Changed(kBuilding, "[[0, 0, 0], [0, 3, 2.5]]",
               "[[0, 0, 0], [1, 3, 2.5]]\ntilt_deg = 70\narea_m2 = 8"),
       {},
       {}},
      {"within a centimetre",
       Changed(Changed(kBuilding, "[[0, 0, 0], [0, 3, 2.5]]",
                       "[[0.009, 0, 0], [0.009, 3.009, 2.5]]"),
               "[[1, 0, 0.8], [3, 0, 2]]", "[[1, -0.009, 0.8], [3, -0.009, 2]]"),
       {},
       {}},
      {"a face with no element", Changed(kBuilding, kStoreEast, ""), {},
       {"g.toml:23:13: rooms.store.corners_m: the east face has no element; "
        "the radiation the room's elements send toward it reaches nothing. "
        "List every element that bounds the room"}},
      {"a volume of a hundred thousand cubic metres and more",
       Changed(kBuilding, "[[0, 0, 0], [4, 3, 2.5]]\n",
               "[[0, 0, 0], [4, 3, 2.5]]\nvolume_m3 = 120000\n"),
       {},
       {"g.toml:22:13: rooms.office.volume_m3: 120000 m3 of air is more than "
        "100000 m3; check that the volume is in m3"}},
      // The store 0.3 m away: the partition fills the gap.
      {"a wall drawn within the gap between two rooms", Building("4.3", "4.15"),
       {}, {}},
      {"a wall beyond the gap",
       Building("4.3", "4.4"),
       {"g.toml:48:20: elements.partition.rooms.office: \"partition\" lies at "
        "x 4.4 m, off the plane of the east face of room \"office\" at x 4 m "
        "and the gap up to the west face of room \"store\" at x 4.3 m; an "
        "element between two rooms lies on their faces or in the gap between "
        "them (to 1 cm)",
        "g.toml:48:36: elements.partition.rooms.store: \"partition\" lies at "
        "x 4.4 m, off the plane of the west face of room \"store\" at x 4.3 m "
        "and the gap up to the east face of room \"office\" at x 4 m; an "
        "element between two rooms lies on their faces or in the gap between "
        "them (to 1 cm)"},
       {}},
  };
  for (const GeometryCase& c : cases) {
    // Labels any failing expectation with the case's description, since all cases share one loop.
    SCOPED_TRACE(c.what);
    const auto checked = Check(c.text);
    // Stops at the first case that fails to read: its empty findings would otherwise pass for a
    // clean building.
    ASSERT_EQ(checked->err, "");
    EXPECT_EQ(checked->findings.faults, c.faults);
    EXPECT_EQ(checked->findings.warnings, c.warnings);
  }
}

}  // namespace
}  // namespace hamsim
