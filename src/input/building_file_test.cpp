// The building file reader: a small building read into the model tables,
// and faulty files, each stopped with one line naming the file, line,
// column and key path.

#include "input/building_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/control_file.h"
#include "model/occupant.h"
#include "input/value_checks.h"

namespace hamsim {
namespace {

// An office and a store side by side: an exterior wall, a partition between
// the two rooms, 30 m3/h of outdoor air into the office.
const std::string kBuilding =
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
"layers = [\n"
"  { material = \"board\", thickness_m = 0.05 },\n"
"]\n"
"\n"
"[rooms.office]\n"
"corners_m = [[0, 0, 0], [4, 3, 2.5]]\n"
"\n"
"[rooms.store]\n"
"corners_m = [[4, 0, 0], [6, 3, 2.5]]\n"
"\n"
"[elements.south]\n"
"type = \"exterior wall\"\n"
"construction = \"wall\"\n"
"rooms = { office = \"south\" }\n"
"corners_m = [[0, 0, 0], [4, 0, 2.5]]\n"
"\n"
"[elements.partition]\n"
"type = \"interior wall\"\n"
"construction = \"wall\"\n"
"rooms = { office = \"east\", store = \"west\" }\n"
"corners_m = [[4, 0, 0], [4, 3, 2.5]]\n"
"\n"
"[airflows.vent]\n"
"to = \"office\"\n"
"from = \"outdoors\"\n"
"flow_m3_per_h = 30\n";

// Read gathers every output of one ReadBuildingText call together with its verdict. ReadText hands
// it out behind a unique_ptr, so run, model and places keep their addresses for the life of the
// test. The tests look places up by the address of a value in run or in the model (FindPlace,
// places.at.at), and such lookups depend on those values staying where the reader wrote them.
struct Read {
  // ok is the reader's return value; err holds the one-line fault when ok is false.
  bool ok = false;
  std::string err;
  RunParameters run;
  // The reader fills the model this pointer owns. These tests read its tables through indices
  // counted from 1: room 1 is the first room of the file and construction 1 the first
  // construction.
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  BuildingFileSettings settings;
  // places maps each value the reader stored to the file, line, column and key path that gave it.
  // The later value checks and DeriveRunValues take it, so that their messages name the key rather
  // than a table slot.
  FieldPlaces places;
};

// Every test reads text rather than a file. The text is read as "b.toml" in the folder "cases", so
// each fault begins with "b.toml:". A relative path given in the file, like the weather file,
// comes back joined to "cases" ("cases/weather.dat").
std::unique_ptr<Read> ReadText(const std::string& text) {
  auto r = std::make_unique<Read>();
  r->ok = ReadBuildingText(text, "b.toml", "cases", r->run, *r->model,
                           r->settings, r->places, &r->err);
  return r;
}

// `text` with its first `from` replaced by `to`.
std::string Changed(std::string text, const std::string& from,
                    const std::string& to) {
  // Only the first match changes. A case whose text occurs more than once in kBuilding therefore
  // carries the following line too, as "construction = \"wall\"" does to pick the exterior wall
  // rather than the partition. A missing `from` is reported with its text, so the broken case can
  // be found.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The tables take as many rooms, elements, overhangs and airflows as the
// file gives, and every value keeps the key that gave it: here 300 rooms
// side by side, each with a window under an overhang and air from the next.
TEST(BuildingFileTest, TablesTakeWhatTheBuildingHas) {
  // Room i spans x from 10 + 4i to 14 + 4i. For i = 1 that is 14 to 18 m, clear of the store,
  // which ends at x = 6, and each next room starts where the last one ends.
  const int rooms = 300;
  std::string text = kBuilding;
  for (int i = 1; i <= rooms; ++i) {
    const std::string n = std::to_string(i);
    const std::string x0 = std::to_string(10 + 4 * i), x1 = std::to_string(14 + 4 * i);
    // Each room's window lies on y = 0 from 1 m to 2 m up, across the full width of its room,
    // under an overhang of the same x extent at 2.8 m. The air of room 1 comes from outdoors and
    // that of each later room from the one before, so the airflows form a chain.
    text += "\n[rooms.r" + n + "]\ncorners_m = [[" + x0 + ", 0, 0], [" + x1 +
            ", 6, 3]]\n"
            "[overhangs.o" + n + "]\nstart_m = [" + x0 + ", 0]\nend_m = [" + x1 +
            ", 0]\nheight_m = 2.8\ndepth_m = 0.5\n"
            "[elements.w" + n + "]\ntype = \"window\"\nconstruction = \"wall\"\n"
            "rooms = { r" + n + " = \"south\" }\ncorners_m = [[" + x0 + ", 0, 1], [" +
            x1 + ", 0, 2]]\noverhang = \"o" + n + "\"\n"
            "[airflows.a" + n + "]\nto = \"r" + n + "\"\nfrom = \"" +
            (i == 1 ? std::string("outdoors") : "r" + std::to_string(i - 1)) +
            "\"\nflow_m3_per_h = 30\n";
  }
  const auto r = ReadText(text);
  // A failed reading stops the test here and prints the reader's one-line message.
  ASSERT_TRUE(r->ok) << r->err;
  const BuildingModel& m = *r->model;
  // The office and the store are rooms 1 and 2, so r1 is room 3 and r300 is room 302.
  ASSERT_EQ(m.roomCount, rooms + 2);
  // kBuilding has no window, so every window counted here is one of the added ones.
  EXPECT_EQ(m.elementCount[kWindow], rooms);
  EXPECT_EQ(m.shadingDeviceCount, rooms);
  // The vent of kBuilding is record 1, so a_n is record n + 1: a300 is record 301, into room 302
  // (r300) from room 301 (r299).
  ASSERT_EQ(m.airflowRecordCount, rooms + 1);
  EXPECT_EQ(m.airflows[rooms + 1].toRoom, rooms + 2);
  EXPECT_EQ(m.airflows[rooms + 1].fromRoom, rooms + 1);
  // Window 300 points at overhang 300, the one it names.
  EXPECT_EQ(m.elements[kWindow][rooms].shadingDevice, rooms);
  // Room r300 has only its window, so its surface 1 is that window, given by its number within the
  // window table.
  EXPECT_EQ(m.rooms[rooms + 2].surfaces[1].elementNumber, rooms);
  // A single flow value serves the whole day, and hour 1 of the last record still maps back to the
  // key of a300 that gave it.
  const SourcePlace* at = FindPlace(r->places, &m.airflows[rooms + 1].hourlyAirflow[1]);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->path, "airflows.a" + std::to_string(rooms) + ".flow_m3_per_h");
}

TEST(BuildingFileTest, FillsTheTablesByNameInTheOrderOfTheFile) {
  const auto r = ReadText(kBuilding);
  ASSERT_TRUE(r->ok) << r->err;
  const BuildingModel& m = *r->model;
  EXPECT_EQ(r->run.StartMonth, 1);
  EXPECT_EQ(r->run.TimeStep, 3600.0f);  // the default
  // The weather path is joined to the folder passed to the reader, while WallFile keeps only the
  // name given for the building file.
  EXPECT_EQ(r->settings.weatherPath, "cases/weather.dat");
  EXPECT_EQ(r->run.WallFile, "b.toml");
  ASSERT_EQ(m.roomCount, 2);
  // 4 m by 3 m by 2.5 m from the office's corners gives 30 m3, with no volume key in the file.
  EXPECT_FLOAT_EQ(m.rooms[1].volume, 30.0f);  // from the box
  // The single board layer of the only construction is layer 1 of construction 1, and it carries
  // the material's conductivity.
  EXPECT_EQ(m.constructions[1].layerCount, 1);
  EXPECT_FLOAT_EQ(m.constructions[1].layers[1].conductivity, 0.2f);
  // No divisions key is given, and the layer is read as one division.
  EXPECT_EQ(m.constructions[1].layers[1].divisions, 1);
  EXPECT_EQ(m.elementCount[kExteriorElement], 1);
  EXPECT_EQ(m.elementCount[kInteriorWall], 1);
  // The south wall's corners share y = 0, so it stands upright: 4 m by 2.5 m gives 10 m2 at a tilt
  // of 90 degrees.
  EXPECT_FLOAT_EQ(m.elements[kExteriorElement][1].area, 10.0f);
  EXPECT_FLOAT_EQ(m.elements[kExteriorElement][1].tiltDegrees, 90.0f);
  // The partition lies on the office's east face and the store's west
  // face, each naming the other room.
  ASSERT_EQ(m.rooms[1].elementCount, 2);
  const RoomSurface& east = m.rooms[1].surfaces[2];
  // Face numbers follow the order of the face words in the reader's messages (south, west, north,
  // east, floor, ceiling), counted from 1: east is 4 and west is 2.
  EXPECT_EQ(east.face, 4);
  EXPECT_EQ(east.classification, kInteriorWall);
  EXPECT_EQ(east.adjoiningRoom, 2);
  ASSERT_EQ(m.rooms[2].elementCount, 1);
  EXPECT_EQ(m.rooms[2].surfaces[1].face, 2);
  EXPECT_EQ(m.rooms[2].surfaces[1].adjoiningRoom, 1);
  ASSERT_EQ(m.airflowRecordCount, 1);
  // fromRoom 0 stands for outdoors, since rooms are numbered from 1.
  EXPECT_EQ(m.airflows[1].fromRoom, 0);
  // The single value 30 fills every hour, up to hour 24, the last.
  EXPECT_FLOAT_EQ(m.airflows[1].hourlyAirflow[24], 30.0f);
  // Without a [calendar] table each weekday, 1 to 7, is flagged as operating.
  for (int w = 1; w <= 7; ++w) EXPECT_EQ(m.WeekdayFlag[w], 1);
}

TEST(BuildingFileTest, EachFaultIsOneLineWithItsPlaceAndKeyPath) {
  const struct {
    const char* what;
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"not TOML",
       "days = 2",
       "days = = 2",
       "b.toml:5:8: TOML: Error while parsing value: could not determine value type"},
      {"unknown key, nearest suggested",
       "days = 2",
       "dayz = 2",
       "b.toml:5:1: run.dayz: unknown key; did you mean \"days\"?"},
      {"unknown key, far from all",
       "days = 2",
       "days = 2\ncolour = \"red\"",
       "b.toml:6:1: run.colour: unknown key; the keys here are \"year\", \"start_month\", \"start_day\", \"days\", \"warm_up_days\", \"time_step_s\", \"moisture_model\", \"outside_long_wave\", \"sky_model\", \"radiant_gain_percent\", \"inside_convection_W_per_m2K\", \"outside_convection_W_per_m2K\" or \"inside_radiation_W_per_m2K\""},
      {"unknown table",
       "[weather]",
       "[wether]",
       "b.toml:12:2: wether: unknown key; did you mean \"weather\"?"},
      {"wrong type",
       "days = 2",
       "days = \"two\"",
       "b.toml:5:8: run.days = \"two\": must be an integer, not text"},
      {"wrong type of a list item",
       "[[0, 0, 0], [4, 3, 2.5]]",
       "[[0, 0, 0], [4, \"3\", 2.5]]",
       "b.toml:28:29: rooms.office.corners_m[1][1] = \"3\": must be a number, not text"},
      {"missing required key",
       "start_day = 1\n",
       "",
       "b.toml:1:1: run.start_day: missing; it is required"},
      {"missing required table",
       "[weather]\nfile = \"weather.dat\"\n",
       "",
       "b.toml:1:1: weather: missing; it is required"},
      {"unknown material",
       "material = \"board\"",
       "material = \"bord\"",
       "b.toml:24:16: constructions.wall.layers[0].material = \"bord\": no material of this name; did you mean \"board\"?"},
      {"unknown construction",
       "construction = \"wall\"\nrooms = { office = \"south\" }",
       "construction = \"walls\"\nrooms = { office = \"south\" }",
       "b.toml:35:16: elements.south.construction = \"walls\": no construction of this name; did you mean \"wall\"?"},
      {"unknown room",
       "rooms = { office = \"south\" }",
       "rooms = { ofice = \"south\" }",
       "b.toml:36:11: elements.south.rooms.ofice: no room of this name; did you mean \"office\"?"},
      {"unknown room of an airflow",
       "to = \"office\"",
       "to = \"kitchen\"",
       "b.toml:46:6: airflows.vent.to = \"kitchen\": no room of this name"},
      {"word outside its choices",
       "type = \"exterior wall\"",
       "type = \"outside wall\"",
       "b.toml:34:8: elements.south.type = \"outside wall\": must be one of \"exterior wall\", \"interior wall\", \"interior slab\", \"roof or exterior floor\", \"adiabatic\", \"window\", \"interior opening\" or \"ground floor\""},
      {"face outside its words",
       "office = \"south\"",
       "office = \"up\"",
       "b.toml:36:20: elements.south.rooms.office = \"up\": must be one of \"south\", \"west\", \"north\", \"east\", \"floor\" or \"ceiling\""},
      {"duplicate name",
       "[rooms.store]",
       "[rooms.office]",
       "b.toml:30:1: TOML: Error while parsing table header: cannot redefine existing table 'rooms.office'"},
      {"out of range",
       "days = 2",
       "days = 2\nradiant_gain_percent = 120",
       "b.toml:6:24: run.radiant_gain_percent = 120: the radiant share of internal gains must be 0 to 100 percent"},
      {"between rooms on one face",
       "store = \"west\"",
       "store = \"east\"",
       "b.toml:42:36: elements.partition.rooms.store: the two rooms see the element on the same face of their boxes; an element between two rooms lies on opposite faces (east and west, floor and ceiling, ...)"},
      {"between rooms with one room",
       "rooms = { office = \"east\", store = \"west\" }",
       "rooms = { office = \"east\" }",
       "b.toml:42:9: elements.partition.rooms: an interior wall with a construction stands between two rooms; name both"},
      {"cavity divisions",
       "{ material = \"board\", thickness_m = 0.05 },",
       "{ material = \"board\", thickness_m = 0.05 },\n  { type = \"closed cavity\", material = \"board\", thickness_m = 0.02, divisions = 2 },",
       "b.toml:25:81: constructions.wall.layers[1].divisions = 2: a closed cavity has 1 division"},
      {"too few hourly values",
       "flow_m3_per_h = 30",
       "flow_m3_per_h = [30, 30]",
       "b.toml:48:17: airflows.vent.flow_m3_per_h = [30, 30]: must be a list of 24 numbers, not 2"},
      {"result file leading out of the output folder",
       "[weather]",
       "[output]\nresult_file = \"../base.toml\"\n\n[weather]",
       "b.toml:13:15: output.result_file = \"../base.toml\": the result file must be a file name in the output folder, or a path below it (not absolute, no . or .. parts, no \\ or control characters); give --output for another folder"},
      {"result file at an absolute path",
       "[weather]",
       "[output]\nresult_file = \"/tmp/x\"\n\n[weather]",
       "b.toml:13:15: output.result_file = \"/tmp/x\": the result file must be a file name in the output folder, or a path below it (not absolute, no . or .. parts, no \\ or control characters); give --output for another folder"},
      {"result file in a folder above a folder below",
       "[weather]",
       "[output]\nresult_file = \"out/../../x\"\n\n[weather]",
       "b.toml:13:15: output.result_file = \"out/../../x\": the result file must be a file name in the output folder, or a path below it (not absolute, no . or .. parts, no \\ or control characters); give --output for another folder"},
      {"a parser message that quotes a line end",
       "days = 2",
       "days = tr",
       "b.toml:5:10: TOML: Error while parsing boolean: expected 'true', saw 'tr\\x0A'"},
      {"a name with a line end",
       "[rooms.store]",
       "[rooms.\"st\\nore\"]",
       "b.toml:30:1: rooms.\"st\\x0Aore\": a name may not hold control characters (a line end, tab or escape); give it letters, digits, spaces and punctuation"},
      {"conditioned without a calendar",
       "[rooms.store]",
       "[rooms.office.schedule]\nconditioned = true\nheating_setpoint_C = 20\ncooling_setpoint_C = 27\n\n[rooms.store]",
       "b.toml:31:15: rooms.office.schedule.conditioned: the room is conditioned in hour 1, but the calendar never heats or cools (every month \"off\", or no operating weekday); add [calendar] months = [...] with the months it heats or cools, or leave the room unconditioned"},
      {"pressure out of range",
       "time_zone_h = 9",
       "time_zone_h = 9\npressure_kPa = 20",
       "b.toml:11:16: site.pressure_kPa = 20: the mean atmospheric pressure must be 50 to 110 kPa, or 0 for sea level"},
  };
  // Syntax faults and a redefined table are caught by the TOML parser, and its message is kept
  // behind the "TOML:" prefix. Every other fault comes from the reader, which adds the key path
  // and, for a value, the value as written. An unknown key near a known one draws a "did you
  // mean"; one far from all of them lists every key of its table.
  for (const auto& c : cases) {
    const auto r = ReadText(Changed(kBuilding, c.from, c.to));
    EXPECT_FALSE(r->ok) << c.what;
    EXPECT_EQ(r->err, c.message) << c.what;
    // A message never spans lines. A line end quoted by the parser, or held in a name, is written
    // as \x0A, as the cases of the parser quote and of the name with a line end show.
    EXPECT_EQ(r->err.find('\n'), std::string::npos) << c.what;
  }
}

// [comfort] gives the occupant of the rooms' comfort; each key left out,
// or the whole table, keeps its default, and the ends of each range are
// accepted.
// Side fins: read by name into the fin table, listed by the walls and
// windows beside them; each fault stops the reading at its key.
TEST(BuildingFileTest, FinsStandBesideUprightWallsAndWindows) {
  const std::string fins =
      "[fins.west_fin]\nside = \"left\"\ndepth_m = 0.6\nbottom_m = 0\n"
      "top_m = 2.5\n\n[fins.east_fin]\nside = \"right\"\ndepth_m = 0.4\n"
      "distance_m = 0.2\nbottom_m = 1\ntop_m = 2\n\n[rooms.office]";
  const std::string text =
      Changed(Changed(kBuilding, "[rooms.office]", fins),
              "corners_m = [[0, 0, 0], [4, 0, 2.5]]\n",
              "corners_m = [[0, 0, 0], [4, 0, 2.5]]\n"
              "fins = [\"east_fin\", \"west_fin\"]\n");
  const auto r = ReadText(text);
  ASSERT_TRUE(r->ok) << r->err;
  // Fins are numbered in the order of the file: west_fin comes first and is fin 1, and east_fin is
  // fin 2.
  ASSERT_EQ(r->model->fins.count(), 2);
  const SideFin& west = r->model->fins[1];
  EXPECT_EQ(west.side, kLeftFin);
  EXPECT_FLOAT_EQ(west.depth, 0.6f);
  // west_fin gives no distance_m, and its distance reads as 0.
  EXPECT_FLOAT_EQ(west.distance, 0.0f);
  EXPECT_FLOAT_EQ(west.top, 2.5f);
  const SideFin& east = r->model->fins[2];
  EXPECT_EQ(east.side, kRightFin);
  EXPECT_FLOAT_EQ(east.distance, 0.2f);
  EXPECT_FLOAT_EQ(east.bottom, 1.0f);
  // The element keeps its list in the order written, east_fin then west_fin, each turned into its
  // fin number.
  EXPECT_EQ(r->model->elements[kExteriorElement][1].fins,
            (std::vector<int>{2, 1}));

  const struct {
    const char* from;
    const char* to;
    const char* message;
  } faults[] = {
      {"side = \"left\"", "side = \"up\"",
       "b.toml:28:8: fins.west_fin.side = \"up\": must be one of \"left\" or \"right\""},
      {"depth_m = 0.6", "depth_m = 0",
       "b.toml:29:11: fins.west_fin.depth_m: the fin's depth must be above 0 m"},
      {"top_m = 2.5", "top_m = -1",
       "b.toml:31:9: fins.west_fin.top_m: the fin's top must lie above its bottom"},
      {"fins = [\"east_fin\",", "fins = [\"north_fin\",",
       "b.toml:51:9: elements.south.fins[0] = \"north_fin\": no fin of this name"},
      // Their shadows are combined exactly, every overlap counted: four
      // fins to an element.
      {"fins = [\"east_fin\",", "fins = [\"east_fin\", \"east_fin\", \"east_fin\", \"east_fin\",",
       "b.toml:51:8: elements.south.fins: 5 fins; an element lists at most 4"},
      {"[4, 0, 2.5]]\nfins", "[4, 0, 2.5]]\ntilt_deg = 60\nfins",
       "b.toml:52:8: elements.south.fins: fins stand only beside an upright element (tilt_deg 90) lying in a plane of constant x or constant y"},
  };
  // Each fault changes the fin version of the text, not kBuilding, so its line numbers include the
  // shift made by the fins.
  for (const auto& f : faults) {
    const auto bad = ReadText(Changed(text, f.from, f.to));
    EXPECT_FALSE(bad->ok) << f.to;
    EXPECT_EQ(bad->err, f.message);
  }
}

TEST(BuildingFileTest, ComfortTableGivesTheOccupant) {
  // A file without [comfort] gives an occupant equal to a default-built Occupant.
  EXPECT_EQ(ReadText(kBuilding)->run.ComfortOccupant, Occupant{});
  const auto partial = ReadText(kBuilding + "[comfort]\nair_speed_m_per_s = 0\n");
  ASSERT_TRUE(partial->ok) << partial->err;
  Occupant still;
  still.airSpeed = 0.0f;
  // Giving only air_speed_m_per_s changes that field and keeps every other default.
  EXPECT_EQ(partial->run.ComfortOccupant, still);

  // These are the upper ends of the accepted ranges: 232 W/m2, a quarter of that (58) as work, 1
  // m/s and 2 clo. The last month is given 0.01 clo, just above the excluded 0.
  const auto r = ReadText(kBuilding +
                          "[comfort]\n"
                          "metabolic_rate_W_per_m2 = 232\n"
                          "external_work_W_per_m2 = 58\n"
                          "air_speed_m_per_s = 1\n"
                          "clothing_clo = [2, 1.5, 1, 0.9, 0.8, 0.7, 0.6, 0.5, "
                          "0.4, 0.3, 0.2, 0.01]\n");
  ASSERT_TRUE(r->ok) << r->err;
  const Occupant& o = r->run.ComfortOccupant;
  EXPECT_EQ(o.metabolicRate, 232.0f);
  EXPECT_EQ(o.externalWork, 58.0f);
  EXPECT_EQ(o.airSpeed, 1.0f);
  // clothing is indexed 1 to 12, while the key path counts list items from 0, so clothing[12]
  // comes from clothing_clo[11].
  EXPECT_EQ(o.clothing[1], 2.0f);
  EXPECT_EQ(o.clothing[12], 0.01f);
  EXPECT_EQ(r->places.at.at(&o.clothing[12]).path, "comfort.clothing_clo[11]");
  // 46 W/m2, the lower end of the metabolic range, is accepted as well.
  EXPECT_TRUE(ReadText(kBuilding + "[comfort]\nmetabolic_rate_W_per_m2 = 46\n")->ok);
}

TEST(BuildingFileTest, ComfortValuesOutsideTheirRangeStopTheReading) {
  // The bound on external work follows the metabolic rate in force. Given 100 W/m2 it is 25; with
  // no rate given, the default rate gives a bound of 14.55.
  const struct {
    const char* keys;
    const char* message;
  } cases[] = {
      {"metabolic_rate_W_per_m2 = 40",
       "b.toml:50:27: comfort.metabolic_rate_W_per_m2 = 40: the metabolic rate "
       "must be 46 to 232 W/m2 (0.8 to 4 met)"},
      {"metabolic_rate_W_per_m2 = 240.5",
       "b.toml:50:27: comfort.metabolic_rate_W_per_m2 = 240.5: the metabolic "
       "rate must be 46 to 232 W/m2 (0.8 to 4 met)"},
      {"external_work_W_per_m2 = -1",
       "b.toml:50:26: comfort.external_work_W_per_m2 = -1: the external work "
       "must be 0 to a quarter of the metabolic rate, here 0 to 14.55 W/m2"},
      {"metabolic_rate_W_per_m2 = 100\nexternal_work_W_per_m2 = 30",
       "b.toml:51:26: comfort.external_work_W_per_m2 = 30: the external work "
       "must be 0 to a quarter of the metabolic rate, here 0 to 25 W/m2"},
      {"air_speed_m_per_s = 1.5",
       "b.toml:50:21: comfort.air_speed_m_per_s = 1.5: the air speed must be 0 "
       "to 1 m/s"},
      {"air_speed_m_per_s = -0.1",
       "b.toml:50:21: comfort.air_speed_m_per_s = -0.1: the air speed must be "
       "0 to 1 m/s"},
      {"clothing_clo = [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]",
       "b.toml:50:16: comfort.clothing_clo = [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
       "1]: must be a list of 12 numbers, not 11"},
      {"clothing_clo = [1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1]",
       "b.toml:50:32: comfort.clothing_clo[5] = 0: the clothing insulation "
       "must be above 0 and at most 2 clo"},
      {"clothing_clo = [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.5]",
       "b.toml:50:50: comfort.clothing_clo[11] = 2.5: the clothing insulation "
       "must be above 0 and at most 2 clo"},
      {"clothing_cl = 1",
       "b.toml:50:1: comfort.clothing_cl: unknown key; did you mean "
       "\"clothing_clo\"?"},
      {"air_speed_m_per_s = \"still\"",
       "b.toml:50:21: comfort.air_speed_m_per_s = \"still\": must be a number, "
       "not text"},
  };
  for (const auto& c : cases) {
    const auto r = ReadText(kBuilding + "[comfort]\n" + c.keys + "\n");
    EXPECT_FALSE(r->ok) << c.keys;
    EXPECT_EQ(r->err, c.message) << c.keys;
  }
}

// Nesting and dotted keys deep enough to overflow a recursive parser's
// stack are refused from the text, before it is parsed; strings and
// comments full of brackets and dots are not nesting.
TEST(BuildingFileTest, DeepNestingIsRefusedBeforeParsing) {
  // The key is "a" followed by 200000 copies of ".a", far past the 64 parts allowed. Part k starts
  // at column 2k - 1, so the dot before part 65 is at column 128, where the fault is placed.
  // Inside a table header the leading "[" moves it to 129.
  const std::string deepKey = "a" + [] {
    std::string parts;
    for (int i = 0; i < 200000; ++i) parts += ".a";
    return parts;
  }() + " = 1\n";
  // For the brackets, "x = " takes four columns, so the 65th "[" opens at column 69, where the
  // fault is placed.
  const struct {
    std::string text;
    std::string message;  // empty: passes this check
  } cases[] = {
      {kBuilding + deepKey,
       "b.toml:49:128: TOML: a key of more than 64 dotted parts; a building "
       "file's keys have a few"},
      {kBuilding + "[" + deepKey.substr(0, 200) + "]\n",
       "b.toml:49:129: TOML: a key of more than 64 dotted parts; a building "
       "file's keys have a few"},
      {kBuilding + "x = " + std::string(100000, '[') + std::string(100000, ']'),
       "b.toml:49:69: TOML: arrays and inline tables nested more than 64 "
       "deep; a building file needs a few levels"},
      {kBuilding + "x = " + [] {
         // Each "{ b = " is six characters after "x = ", so the 65th brace opens at column 4 + 64
         // × 6 + 1 = 389.
         std::string t;
         for (int i = 0; i < 100; ++i) t += "{ b = ";
         return t + "1" + std::string(100, '}');
       }(),
       "b.toml:49:389: TOML: arrays and inline tables nested more than 64 "
       "deep; a building file needs a few levels"},
      {kBuilding + "# " + deepKey + "note = \"" + std::string(500, '[') +
           deepKey.substr(0, 300) + "\"\n",
       ""},
  };
  for (const auto& c : cases) {
    const auto r = ReadText(c.text);
    // The last text holds the deep key in a comment and brackets in a string. Appended under
    // [airflows.vent], it may still fail for other reasons, so this case checks only that neither
    // nesting message appears, not ok.
    if (c.message.empty()) {
      EXPECT_EQ(r->err.find("TOML: a key of"), std::string::npos) << r->err;
      EXPECT_EQ(r->err.find("nested more than"), std::string::npos) << r->err;
    } else {
      EXPECT_FALSE(r->ok);
      EXPECT_EQ(r->err, c.message);
    }
  }
}

// The checks every input gets, after the reading, name the key that gave
// the value: a layer's thickness at the layer, its conductivity at the
// material, a room's volume at the room (where the box gave it), a run
// value at its key.
TEST(BuildingFileTest, ValueChecksNameTheKeyThatGaveTheValue) {
  // Each change reads without fault; only the value checks, given the places, find it, and all
  // four checks together must report exactly one fault.
  const struct {
    const char* from;
    const char* to;
    const char* fault;
  } cases[] = {
      {"thickness_m = 0.05", "thickness_m = -0.066",
       "b.toml:24:39: constructions.wall.layers[0].thickness_m: -0.066 m; a "
       "layer's thickness must be above 0 and at most 10 m"},
      {"conductivity_W_per_mK = 0.2", "conductivity_W_per_mK = 0",
       "b.toml:16:25: materials.board.conductivity_W_per_mK: 0 W/(m K); a "
       "solid, glass or air layer conducts: its conductivity must be above 0"},
      {"[[0, 0, 0], [4, 3, 2.5]]", "[[0, 0, 0], [4, 3, 0]]",
       "b.toml:27:1: rooms.office.volume_m3: 0 m3; a room's air volume must "
       "be above 0"},
      {"[elements.south]", "[elements.south]\narea_m2 = 12",
       "b.toml:34:11: elements.south.area_m2: 12 m2, while the corners give "
       "10 m2 (4 m by 2.5 m); the two must agree within 5 % + 0.01 m2"},
      {"flow_m3_per_h = 30", "flow_m3_per_h = -30",
       "b.toml:48:17: airflows.vent.flow_m3_per_h: -30 m3/h is below 0; it "
       "must be 0 or more"},
      {"flow_m3_per_h = 30", "flow_m3_per_h = 600000",
       "b.toml:48:17: airflows.vent.flow_m3_per_h: 600000 m3/h into room 1 "
       "of 30 m3 is 20000 air changes an hour; the air flowing into a room "
       "must be at most 10000 air changes an hour"},
      {"[rooms.store]",
       "[rooms.office.schedule]\ninternal_gain_W = 1e30\n\n[rooms.store]",
       "b.toml:31:19: rooms.office.schedule.internal_gain_W: 1e+30 W in room "
       "1 of 30 m3 is 3.33333e+28 W per m3; a room's internal gains must lie "
       "within -100000 to 100000 W per m3 of its volume (3e+06 W either way "
       "here)"},
      {"[rooms.store]",
       "[profiles]\nsteam = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
       "0, 0, 0, 0, 0, 0, 0, 7e5]\n\n[rooms.office.schedule]\n"
       "moisture_generation_g_per_h = \"steam\"\n\n[rooms.store]",
       "b.toml:31:79: profiles.steam[23]: 700000 g/h in room 1 of 30 m3 is "
       "23333.3 g/h per m3; a room's moisture generation must lie within "
       "-20000 to 20000 g/h per m3 of its volume (600000 g/h either way "
       "here)"},
      // Every day of a schedule by day type is checked.
      {"flow_m3_per_h = 30", "flow_m3_per_h = { weekday = 30, sunday = -5 }",
       "b.toml:48:42: airflows.vent.flow_m3_per_h.sunday: -5 m3/h is below "
       "0; it must be 0 or more"},
      {"flow_m3_per_h = 30",
       "flow_m3_per_h = [{ months = [1, 2, 3, 4, 5, 6], weekday = 30 },\n"
       "  { months = [7, 8, 9, 10, 11, 12], weekday = 30, holiday = 6e5 }]",
       "b.toml:49:61: airflows.vent.flow_m3_per_h[1].holiday: 600000 m3/h "
       "into room 1 of 30 m3 is 20000 air changes an hour; the air flowing "
       "into a room must be at most 10000 air changes an hour"},
      {"[rooms.store]",
       "[rooms.office.schedule]\ninternal_gain_W = { weekday = 5, sunday = "
       "1e30 }\n\n[rooms.store]",
       "b.toml:31:43: rooms.office.schedule.internal_gain_W.sunday: 1e+30 W "
       "in room 1 of 30 m3 is 3.33333e+28 W per m3; a room's internal gains "
       "must lie within -100000 to 100000 W per m3 of its volume (3e+06 W "
       "either way here)"},
  };
  for (const auto& c : cases) {
    // The flat office (z from 0 to 0) has no volume key, so its fault is placed at its table
    // header, 27:1, under the path volume_m3.
    const auto r = ReadText(Changed(kBuilding, c.from, c.to));
    ASSERT_TRUE(r->ok) << r->err;
    ValueFindings findings;
    findings.places = &r->places;
    // Worked numbers from the cases: 12 m2 against the 10 m2 of the corners exceeds the allowed 10
    // × 5 % + 0.01 = 0.51 m2. 600000 m3/h into 30 m3 is 20000 air changes an hour, twice the
    // limit. 100000 W per m3 of 30 m3 allows 3e+06 W either way.
    CheckWallValues("b.toml", *r->model, &findings);
    CheckElementValues("b.toml", *r->model, &findings);
    CheckAirflowValues("b.toml", *r->model, &findings);
    CheckScheduleValues("b.toml", *r->model, &findings);
    ASSERT_EQ(findings.faults.size(), 1u) << c.to;
    // For a schedule by day type or by month block, the path names the day, as in .sunday or
    // [1].holiday, where the value came from.
    EXPECT_EQ(findings.faults[0], c.fault);
  }

  // A month of 13 passes the reading and is caught by DeriveRunValues. It uses the same places to
  // name start_month at 3:15; console takes whatever it writes and is not checked.
  const auto r = ReadText(Changed(kBuilding, "start_month = 1", "start_month = 13"));
  ASSERT_TRUE(r->ok) << r->err;
  std::ostringstream console;
  std::string err;
  EXPECT_FALSE(DeriveRunValues(r->run, console, &err, &r->places));
  EXPECT_EQ(err, "b.toml:3:15: run.start_month: a month must be 1 to 12, found 13");
}

}  // namespace
}  // namespace hamsim

namespace hamsim {
namespace {

// The mould finish of each construction side: "sensitive" and 0.5 unless
// the side says otherwise; a word or factor out of range stops the reading
// at its key.
TEST(BuildingFileTest, MouldFinishPerConstructionSide) {
  const auto plain = ReadText(kBuilding);
  ASSERT_TRUE(plain->ok) << plain->err;
  for (int side = 1; side <= 2; ++side) {
    // With no mould key, each side gets class number 2, the "sensitive" class, and a decline of
    // 0.5.
    EXPECT_EQ(plain->model->constructions[1].mouldFinish[side].sensitivity, 2);
    EXPECT_FLOAT_EQ(plain->model->constructions[1].mouldFinish[side].decline,
                    0.5f);
  }
  const auto given = ReadText(
      Changed(kBuilding, "side_2 = { solar_absorptance = 0.5, emissivity = 0.9 }",
              "side_2 = { solar_absorptance = 0.5, emissivity = 0.9, "
              "mould_class = \"medium resistant\", mould_decline = 0.1 }"));
  ASSERT_TRUE(given->ok) << given->err;
  // Giving side_2's finish leaves side_1 at its default; "medium resistant" reads as class 3.
  EXPECT_EQ(given->model->constructions[1].mouldFinish[1].sensitivity, 2);
  EXPECT_EQ(given->model->constructions[1].mouldFinish[2].sensitivity, 3);
  EXPECT_FLOAT_EQ(given->model->constructions[1].mouldFinish[2].decline, 0.1f);

  const struct {
    const char* to;
    const char* message;
  } faults[] = {
      {"side_1 = { solar_absorptance = 0.5, emissivity = 0.9, mould_class = "
       "\"fragile\" }",
       "constructions.wall.side_1.mould_class = \"fragile\": must be one of"},
      {"side_1 = { solar_absorptance = 0.5, emissivity = 0.9, mould_decline = "
       "0 }",
       "constructions.wall.side_1.mould_decline = 0: the decline factor of "
       "mould must be above 0 and at most 1"},
      {"side_1 = { solar_absorptance = 0.5, emissivity = 0.9, mould_decline = "
       "1.5 }",
       "constructions.wall.side_1.mould_decline = 1.5: the decline factor"},
  };
  for (const auto& f : faults) {
    const auto r = ReadText(Changed(
        kBuilding, "side_1 = { solar_absorptance = 0.5, emissivity = 0.9 }",
        f.to));
    EXPECT_FALSE(r->ok);
    EXPECT_NE(r->err.find("b.toml:21:"), std::string::npos) << r->err;
    EXPECT_NE(r->err.find(f.message), std::string::npos) << r->err;
  }
}

}  // namespace
}  // namespace hamsim

namespace hamsim {
namespace {

// output.layer_profiles names elements of the file, each once; a fault is
// one line naming the item, and for a name of no element the names that
// are there.
TEST(BuildingFileTest, LayerProfilesNameElementsOfTheFile) {
  const auto named = [](const std::string& list) {
    return Changed(kBuilding, "[weather]",
                   "[output]\nlayer_profiles = " + list + "\n\n[weather]");
  };
  const auto r = ReadText(named("[\"partition\", \"south\"]"));
  ASSERT_TRUE(r->ok) << r->err;
  // The names are kept in the order given, not in the file's order of elements.
  EXPECT_EQ(r->settings.layerProfiles,
            (std::vector<std::string>{"partition", "south"}));
  // An unknown name is answered with the names that exist, partition before south, the reverse of
  // their order in the file. A fault of an item is placed at that item (column 28 for the second);
  // a bare string is placed at the value.
  const struct {
    const char* list;
    const char* message;
  } cases[] = {
      {"[\"south\", \"nowhere\"]",
       "b.toml:13:28: output.layer_profiles[1] = \"nowhere\": no element of "
       "this name; the elements are partition, south"},
      {"\"south\"",
       "b.toml:13:18: output.layer_profiles = \"south\": must be a list of "
       "element names"},
      {"[\"south\", 3]",
       "b.toml:13:28: output.layer_profiles[1] = 3: must be the name of an "
       "element"},
      {"[\"south\", \"south\"]",
       "b.toml:13:28: output.layer_profiles[1] = \"south\": the element is "
       "named twice; name it once"},
  };
  for (const auto& c : cases) {
    const auto fault = ReadText(named(c.list));
    EXPECT_FALSE(fault->ok) << c.list;
    EXPECT_EQ(fault->err, c.message) << c.list;
  }
}

// Hourly keys by day type: a day type not given takes the one before it,
// month blocks give each month its own days, and the distinct days become
// the profiles the time loop picks from; the same for an airflow.
TEST(BuildingFileTest, SchedulesAndAirflowsByDayTypeAndMonth) {
  // The airflow gives a weekday and a Sunday value, leaving Saturday and holiday to follow. The
  // office gain gives weekday and Saturday values, and its moisture comes in two month blocks. The
  // store's gain is one value for every hour.
  const std::string text =
      Changed(kBuilding, "flow_m3_per_h = 30\n",
              "flow_m3_per_h = { weekday = 30, sunday = 0 }\n") +
      "\n[rooms.office.schedule]\n"
      "internal_gain_W = { weekday = 100, saturday = 50 }\n"
      "moisture_generation_g_per_h = [\n"
      "  { months = [1, 2, 12], weekday = 10, holiday = 0 },\n"
      "  { months = [3, 4, 5, 6, 7, 8, 9, 10, 11], weekday = 20 },\n"
      "]\n"
      "\n[rooms.store.schedule]\n"
      "internal_gain_W = 7\n";
  const auto r = ReadText(text);
  ASSERT_TRUE(r->ok) << r->err;
  // The model is not const because SelectDayProfiles puts the chosen day's values into schedules
  // and hourlyAirflow, which the checks then read.
  BuildingModel& m = *r->model;
  EXPECT_TRUE(HasDayProfiles(m));
  EXPECT_TRUE(m.scheduleProfiles[2].empty());  // the same every day
  // The rows trace the rule that a missing day type takes the one before it, in the order weekday,
  // Saturday, Sunday, holiday. The gain on Sunday and holiday takes Saturday's 50. The flow on
  // Saturday takes the weekday's 30, and on a holiday Sunday's 0. Winter moisture on Saturday and
  // Sunday takes 10, the holiday gives 0, and the other block gives 20 to all four.
  const struct {
    int month, dayType;
    float gain, moisture, flow;
  } days[] = {
      {1, kWeekdayType, 100, 10, 30},  {1, kSaturdayType, 50, 10, 30},
      {1, kSundayType, 50, 10, 0},     {1, kHolidayType, 50, 0, 0},
      {2, kHolidayType, 50, 0, 0},     {3, kWeekdayType, 100, 20, 30},
      {3, kHolidayType, 50, 20, 0},    {11, kSundayType, 50, 20, 0},
      {12, kWeekdayType, 100, 10, 30}, {12, kSaturdayType, 50, 10, 30},
  };
  for (const auto& d : days) {
    SelectDayProfiles(m, d.month, d.dayType);
    SCOPED_TRACE(std::to_string(d.month) + "/" + std::to_string(d.dayType));
    // Each day's values are the same in every hour, so three hours stand for all 24.
    for (int h : {1, 12, 24}) {
      EXPECT_EQ(m.schedules[1][h].internalHeatGain, d.gain);
      EXPECT_EQ(m.schedules[1][h].moistureGenerationPerHour, d.moisture);
      EXPECT_EQ(m.schedules[2][h].internalHeatGain, 7.0f);
      EXPECT_EQ(m.airflows[1].hourlyAirflow[h], d.flow);
    }
  }
  // Winter: weekday, weekend, holiday; the rest: weekday, weekend.
  EXPECT_EQ(m.scheduleProfiles[1].size(), 5u);
  // The airflow has two distinct days, 30 and 0 m3/h, and they are the same in every month.
  EXPECT_EQ(m.airflows[1].dayProfiles.size(), 2u);
}

// Holidays are days of their own type, whatever their weekday; the other
// days go by the weather's weekday (1 Sunday .. 7 Saturday).
TEST(BuildingFileTest, HolidaysOfTheCalendar) {
  const auto r = ReadText(kBuilding +
                          "\n[calendar]\nholidays = [\"01-01\", \"12-25\"]\n"
                          "holidays_operate_as = \"Saturday\"\n");
  ASSERT_TRUE(r->ok) << r->err;
  const BuildingModel& m = *r->model;
  // "Saturday" is 7 on the scale of 1 Sunday .. 7 Saturday; without the key it is 1.
  EXPECT_EQ(m.holidayWeekday, 7);
  // DayTypeOf takes month, day and the weather's weekday: 1 January on a Monday (2) is still a
  // holiday.
  EXPECT_EQ(DayTypeOf(m, 1, 1, 2), kHolidayType);
  EXPECT_EQ(DayTypeOf(m, 12, 25, 1), kHolidayType);
  EXPECT_EQ(DayTypeOf(m, 1, 2, 3), kWeekdayType);
  // A Friday (6) is a plain weekday, while 7 gives the Saturday type and 1 the Sunday type.
  EXPECT_EQ(DayTypeOf(m, 1, 6, 6), kWeekdayType);
  EXPECT_EQ(DayTypeOf(m, 1, 7, 7), kSaturdayType);
  EXPECT_EQ(DayTypeOf(m, 1, 8, 1), kSundayType);
  EXPECT_EQ(ReadText(kBuilding)->model->holidayWeekday, 1);  // Sunday
}

// Each fault of a schedule by day type or of the holidays is one line at
// the value or key that gives it.
TEST(BuildingFileTest, FaultsOfDayTypesAndHolidays) {
  const struct {
    const char* schedule;
    const char* message;
  } cases[] = {
      {"internal_gain_W = { saturday = 5 }",
       "b.toml:51:19: rooms.office.schedule.internal_gain_W.weekday: missing; "
       "it is required"},
      {"internal_gain_W = { weekday = 5, friday = 2 }",
       "b.toml:51:34: rooms.office.schedule.internal_gain_W.friday: unknown "
       "key; the keys here are \"weekday\", \"saturday\", \"sunday\" or "
       "\"holiday\""},
      {"internal_gain_W = [{ months = [1, 2], weekday = 5 }]",
       "b.toml:51:19: rooms.office.schedule.internal_gain_W = [{...}]: month 3 "
       "is in no block; the blocks' months must cover the year"},
      {"internal_gain_W = [{ months = [1, 2, 3, 4, 5, 6], weekday = 5 }, "
       "{ months = [6, 7, 8, 9, 10, 11, 12], weekday = 6 }]",
       "b.toml:51:78: rooms.office.schedule.internal_gain_W[1].months[0] = 6: "
       "month 6 is already in another block; each month belongs to one "
       "block"},
      {"internal_gain_W = [{ months = [13], weekday = 5 }]",
       "b.toml:51:32: rooms.office.schedule.internal_gain_W[0].months[0] = 13: "
       "must be a month number, 1 to 12"},
      {"internal_gain_W = [{ weekday = 5 }]",
       "b.toml:51:20: rooms.office.schedule.internal_gain_W[0].months: "
       "missing; it is required"},
      {"conditioned = { weekday = 0, sunday = 1 }\nheating_setpoint_C = 20\n"
       "cooling_setpoint_C = 26",
       "b.toml:51:39: rooms.office.schedule.conditioned.sunday: the room is "
       "conditioned in hour 1, but the calendar never heats or cools (every "
       "month \"off\", or no operating weekday); add [calendar] months = "
       "[...] with the months it heats or cools, or leave the room "
       "unconditioned"},
      {"conditioned = 1\nheating_setpoint_C = 20\n"
       "cooling_setpoint_C = { weekday = 26, saturday = 18 }\n"
       "[calendar]\nmonths = [\"off\", \"off\", \"off\", \"off\", \"off\", "
       "\"off\", \"heating and cooling\", \"off\", \"off\", \"off\", \"off\", "
       "\"off\"]",
       "b.toml:53:49: rooms.office.schedule.cooling_setpoint_C.saturday: in "
       "hour 1, conditioned in a month that heats and cools, the cooling set "
       "point (18 degC) must lie above the heating set point (20 degC)"},
      {"conditioned = { weekday = 1, sunday = 2 }",
       "b.toml:51:39: rooms.office.schedule.conditioned.sunday: must be 0 "
       "(off) or 1 (conditioned) in every hour, found 2 in hour 1"},
  };
  // The block cases show both coverage rules. Months 1 and 2 alone leave month 3 as the first
  // uncovered month, and month 6 repeated in a second block is placed at that block's first month.
  // In the set-point case only July heats and cools, and Saturday's cooling set point of 18 degC
  // lies below the heating set point of 20 degC.
  for (const auto& c : cases) {
    const auto fault =
        ReadText(kBuilding + "\n[rooms.office.schedule]\n" + c.schedule + "\n");
    EXPECT_FALSE(fault->ok) << c.schedule;
    EXPECT_EQ(fault->err, c.message) << c.schedule;
  }
  const struct {
    const char* calendar;
    const char* message;
  } calendars[] = {
      {"holidays = [\"02-30\"]",
       "b.toml:51:13: calendar.holidays[0] = \"02-30\": must be a date of the "
       "365-day year as \"MM-DD\", e.g. \"12-25\""},
      {"holidays = [\"1-1\"]",
       "b.toml:51:13: calendar.holidays[0] = \"1-1\": must be a date of the "
       "365-day year as \"MM-DD\", e.g. \"12-25\""},
      {"holidays = \"01-01\"",
       "b.toml:51:12: calendar.holidays = \"01-01\": must be a list of dates "
       "\"MM-DD\""},
      {"holidays_operate_as = \"Funday\"",
       "b.toml:51:23: calendar.holidays_operate_as = \"Funday\": must be a "
       "weekday: \"Sunday\", \"Monday\", ..., \"Saturday\""},
  };
  for (const auto& c : calendars) {
    const auto fault = ReadText(kBuilding + "\n[calendar]\n" + c.calendar + "\n");
    EXPECT_FALSE(fault->ok) << c.calendar;
    EXPECT_EQ(fault->err, c.message) << c.calendar;
  }
}

}  // namespace
}  // namespace hamsim
