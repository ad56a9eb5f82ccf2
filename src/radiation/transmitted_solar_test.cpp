#include "radiation/transmitted_solar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/units.h"
#include "radiation/test_sun.h"
#include "input/room_file.h"
#include "radiation/building_geometry.h"
#include "radiation/exterior_irradiance.h"
#include "radiation/glazing_optics.h"
#include "radiation/view_factors.h"

namespace hamsim {
namespace {

const float kDeg = kRadiansPerDegree;

SunPosition Sun(float altitudeDeg, float azimuthDeg) {
  return TestSun(altitudeDeg, azimuthDeg);
}

// `line` with `value` right-aligned so that it ends in column `last`.
std::string Place(std::string line, int last, const std::string& value) {
  if (static_cast<int>(line.size()) < last) line.resize(last, ' ');
  line.replace(last - value.size(), value.size(), value);
  return line;
}

struct ListEntry {
  int face, classification, number;
};

// Entry positions in the room's list.
enum Position : int {
  kSouthWall = 1, kSouthWindow, kWestWall, kNorthWall, kEastWall, kFloor,
  kRoof,
};

// One room, a box 4 m (x) by 5 m (y) by 2.5 m, every face covered: the
// south wall (face 1, y = 0) holds a window 2 m wide and 1.2 m high, the
// west wall (face 2, x = 0) optionally a second one, the roof (face 6)
// optionally a skylight. The list is read by the real room-file reader, which
// also builds the room's view factors and short-wave table.
struct TransmittedSolarTest : ::testing::Test {
  RunParameters run;
  std::unique_ptr<BuildingModel> model = std::make_unique<BuildingModel>();
  std::unique_ptr<RoomSolar> solar = std::make_unique<RoomSolar>();
  std::unique_ptr<TransmittedSolarWork> work =
      std::make_unique<TransmittedSolarWork>();
  int westWindowAt = 0, skylightAt = 0;  // positions, when listed

  TransmittedSolarTest() {
    model->roomCount = 1;
    Room& room = model->rooms[1];
    room.boxCorner[1] = {0, 0, 0};
    room.boxCorner[2] = {4, 5, 2.5f};
    int warnings = 0;
    room.FaceViewFactor = BoxFaceViewFactors(4, 5, 2.5f, &warnings);
    Opaque(1, 0.6f, 0.7f);  // walls and roof
    Opaque(3, 0.45f, 0.5f);  // floor
    WallConstruction& glass = model->constructions[2];
    glass.kind = kGlazingKind;
    const int types[] = {kGlassPane, kClosedCavity, kGlassPane};
    for (int type : types) {
      Layer& layer = glass.layers[++glass.layerCount];
      layer.layerType = type;
      layer.thickness = type == kGlassPane ? 0.003f : 0.012f;
    }
    GlazingOptics optics;
    SetUpGlazingSolarFields(glass, optics);

    Element(kExteriorElement, 1, {0, 0, 0}, {4, 0, 2.5f}, 90, 1).openings[1] = 1;
    Element(kWindow, 1, {1, 0, 0.8f}, {3, 0, 2.0f}, 90, 2);
    Element(kExteriorElement, 2, {0, 0, 0}, {0, 5, 2.5f}, 90, 1);
    Element(kExteriorElement, 3, {0, 5, 0}, {4, 5, 2.5f}, 90, 1);
    Element(kAdiabaticElement, 2, {4, 0, 0}, {4, 5, 2.5f}, 90, 1);
    Element(kAdiabaticElement, 1, {0, 0, 0}, {4, 5, 0}, 0, 3);
    Element(kExteriorElement, 4, {0, 0, 2.5f}, {4, 5, 2.5f}, 0, 1);
    Element(kWindow, 2, {0, 1.5f, 0.8f}, {0, 3.5f, 2.0f}, 90, 2);
    Element(kWindow, 3, {1, 1, 2.5f}, {2, 2.5f, 2.5f}, 0, 2);
    // Roof and floor again as elements of classification 4, which have plan
    // corners only.
    Element(kOrientedExteriorElement, 1, {0, 0, 0}, {4, 5, 0}, 0, 1);
    Element(kOrientedExteriorElement, 2, {0, 0, 0}, {4, 5, 0}, 0, 3);
  }

  void Opaque(int number, float absorptanceRoomSide, float absorptanceOutside) {
    WallConstruction& c = model->constructions[number];
    c.solarAbsorptance = {0, absorptanceRoomSide, absorptanceOutside};
    c.solarReflectance = {0, 1 - absorptanceRoomSide, 1 - absorptanceOutside};
    c.emissivity = {0, 0.9f, 0.9f};
  }

  BuildingElement& Element(int classification, int number, Point3 a, Point3 b,
                           float tiltDeg, int construction) {
    model->elementCount[classification] =
        std::max(model->elementCount[classification], number);
    BuildingElement& e = model->elements[classification][number];
    e.corner[1] = a;
    e.corner[2] = b;
    e.tilt = tiltDeg * kDeg;
    e.construction = construction;
    const float w = std::hypot(a.x - b.x, a.y - b.y);
    const float h = std::fabs(a.z - b.z);
    e.area = h == 0.0f ? std::fabs(a.x - b.x) * std::fabs(a.y - b.y) : w * h;
    SetSkyAndGroundViewFactors(e);
    return e;
  }

  // Reads the room's list: the seven faces' elements, plus the west window
  // and the skylight when asked for, each taken off its wall's area. Roof and
  // floor are of classification 4 when `oriented`.
  void ReadRoom(bool westWindow, bool skylight, bool oriented = false) {
    std::vector<ListEntry> list = {
        {1, kExteriorElement, 1}, {1, kWindow, 1},          {2, kExteriorElement, 2},
        {3, kExteriorElement, 3}, {4, kAdiabaticElement, 2},
        oriented ? ListEntry{5, kOrientedExteriorElement, 2}
                 : ListEntry{5, kAdiabaticElement, 1},
        oriented ? ListEntry{6, kOrientedExteriorElement, 1}
                 : ListEntry{6, kExteriorElement, 4}};
    if (westWindow) {
      model->elements[kExteriorElement][2].openings[1] = 2;
      list.push_back({2, kWindow, 2});
      westWindowAt = static_cast<int>(list.size());
    }
    if (skylight) {
      model->elements[kExteriorElement][4].openings[1] = 3;
      list.push_back({6, kWindow, 3});
      skylightAt = static_cast<int>(list.size());
    }
    std::string text = Place("room", 10, std::to_string(list.size())) + "\n";
    for (const ListEntry& e : list) {
      std::string line = "entry";
      line = Place(line, 15, std::to_string(e.face));
      line = Place(line, 25, std::to_string(e.classification));
      line = Place(line, 30, std::to_string(e.number));
      line = Place(line, 35, "0");
      text += line + "\n";
    }
    InputFile file;
    std::string err;
    OpenInputText(file, "room.dat", text);
    std::ostringstream console;
    ASSERT_TRUE(ReadRoomFile(file, *model, console, &err)) << err;
    ASSERT_TRUE(PrepareRooms(run, file.name, *model, console, &err)) << err;
    ASSERT_EQ(console.str(), "");
  }

  const Room& room() const { return model->rooms[1]; }

  void ExpectTheWindowDisplacedOntoTheFloor(bool oriented);

  // Sun on the outer side of a window entry, as the exterior steps leave it.
  void Glazing(int position, float transmittance, float direct, float diffuse) {
    EntrySolar& e = (*solar)[position];
    e.directTransmittance = transmittance;
    e.directSunlit = direct;
    e.diffuse = diffuse;
  }

  float Absorbed(int position, bool direct) const {
    const EntrySolar& e = (*solar)[position];
    return 2.0f * (direct ? e.AbsorbedSolarFlux : e.AbsorbedDiffuseFlux) *
           room().surfaces[position].area;
  }
};

// Follows radiation bounce by bounce between the room's entries through
// their view factors (double precision): what each absorbs and what leaves
// the room through transmitting entries. `arriving` is power (W) that
// reaches each entry first, `leaving` power that leaves each entry's room
// side diffusely.
struct Reflections {
  std::vector<double> absorbed;
  double escaped = 0;
};
Reflections FollowReflections(const BuildingModel& model, int r,
                              std::vector<double> arriving,
                              std::vector<double> leaving) {
  const Room& room = model.rooms[r];
  const auto& V = model.radiation[r].ElementViewFactor;
  const int n = room.elementCount;
  Reflections out;
  out.absorbed.assign(n + 1, 0.0);
  for (int round = 0; round < 10000; ++round) {
    for (int j = 1; j <= n; ++j) {
      for (int c = 1; c <= n; ++c) arriving[c] += leaving[j] * V[j][c];
      leaving[j] = 0;
    }
    double moving = 0;
    for (int c = 1; c <= n; ++c) {
      const RoomSurface& s = room.surfaces[c];
      out.absorbed[c] += s.solarAbsorptance * arriving[c];
      out.escaped += s.solarTransmittance * arriving[c];
      leaving[c] = s.solarReflectance * arriving[c];
      moving += arriving[c];
      arriving[c] = 0;
    }
    if (moving < 1e-12) break;
  }
  return out;
}

// Every sample point of an element tested one by one: the definition that
// the bounded sampling must reproduce exactly.
int BruteForceLitPoints(const BuildingModel& model, const RoomSurface& s,
                        const SunPatchAperture& a) {
  const BuildingElement& e = model.elements[s.classification][s.elementNumber];
  const Point3& p1 = e.corner[1];
  const Point3& p2 = e.corner[2];
  const auto count = [](float start, float end) {
    return static_cast<int>((end - start + kSunPatchSpacing) / kSunPatchSpacing);
  };
  const auto hit = [&](float x, float y, float* lateral, float* path) {
    const bool normalIsY = a.face == 1 || a.face == 3;
    const float D = std::fabs((normalIsY ? y : x) - a.plane);
    *lateral = (normalIsY ? x : y) + a.sign * D * a.tanPsi;
    *path = D / a.cosPsi;
  };
  int lit = 0;
  if (s.face == 5) {
    const float x0 = std::min(p1.x, p2.x), y0 = std::min(p1.y, p2.y);
    const float z = std::min(p1.z, p2.z);
    const int nx = count(x0, std::max(p1.x, p2.x));
    const int ny = count(y0, std::max(p1.y, p2.y));
    for (int i = 0; i < nx; ++i) {
      for (int k = 0; k < ny; ++k) {
        float lateral, path;
        hit(x0 + kSunPatchSpacing * i, y0 + kSunPatchSpacing * k, &lateral, &path);
        if (lateral < a.lateralLow || lateral > a.lateralHigh) continue;
        const float height = z + a.tanAltitude * path;
        if (height >= a.zLow && height <= a.zTop) ++lit;
      }
    }
    return lit;
  }
  if (s.face < 1 || s.face > 4) return 0;
  const float zMin = std::min(p1.z, p2.z);
  const int nz = count(zMin, std::max(p1.z, p2.z));
  const bool alongY = p1.x == p2.x;
  const Point3& lo = alongY ? (p1.y <= p2.y ? p1 : p2) : (p1.x <= p2.x ? p1 : p2);
  const Point3& hi = &lo == &p1 ? p2 : p1;
  const int ns = alongY ? count(lo.y, hi.y) : count(lo.x, hi.x);
  for (int i = 0; i < ns; ++i) {
    const float step = kSunPatchSpacing * i;
    const float x = alongY ? lo.x : lo.x + step;
    const float y = alongY ? lo.y + step
                           : lo.y + (x - lo.x) / (hi.x - lo.x) * (hi.y - lo.y);
    float lateral, path;
    hit(x, y, &lateral, &path);
    if (lateral < a.lateralLow || lateral > a.lateralHigh) continue;
    const float back =
        a.lateralHigh > a.lateralLow
            ? a.pathLow + (lateral - a.lateralLow) /
                              (a.lateralHigh - a.lateralLow) *
                              (a.pathHigh - a.pathLow)
            : a.pathLow;
    const float rise = a.tanAltitude * (path - back);
    for (int m = 0; m < nz; ++m) {
      const float z = zMin + kSunPatchSpacing * m + rise;
      if (z >= a.zLow && z <= a.zTop) ++lit;
    }
  }
  return lit;
}

TEST_F(TransmittedSolarTest, BoundedSamplingCountsEveryLitPoint) {
  ReadRoom(true, false);
  int compared = 0;
  for (float altitude = 5; altitude < 85; altitude += 7.3f) {
    for (float azimuth = -170; azimuth < 180; azimuth += 11.7f) {
      for (int window : {2, westWindowAt}) {
        SunPatchAperture aperture;
        if (!BuildSunPatchAperture(*model, 1, window, Sun(altitude, azimuth), 0,
                                   &aperture)) {
          continue;
        }
        for (int k = 1; k <= room().elementCount; ++k) {
          ASSERT_EQ(LitSamplePoints(*model, 1, k, aperture),
                    BruteForceLitPoints(*model, room().surfaces[k], aperture))
              << altitude << " " << azimuth << " window " << window
              << " entry " << k;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 500);
}

// A floor of absurd size costs what its sun patch covers, not its area, and
// a floor too large to count its samples in single precision is no fault.
TEST_F(TransmittedSolarTest, HugeFloorsAreSampledOnlyWhereTheSunCanFall) {
  model->elements[kAdiabaticElement][1].corner[1] = {-1e5f, -1e5f, 0};
  model->elements[kAdiabaticElement][1].corner[2] = {1e5f, 1e5f, 0};
  ReadRoom(false, false);
  SunPatchAperture aperture;
  ASSERT_TRUE(BuildSunPatchAperture(*model, 1, 2, Sun(40, 0), 0, &aperture));
  // The window's 2 m x 1.2 m seen at 40 degrees: 2 m by 1.43 m, at the same
  // distances on both sides of the window's plane (the floor reaches out of
  // the room), about 286 points each.
  EXPECT_NEAR(LitSamplePoints(*model, 1, 6, aperture), 2 * 286, 40);
  model->elements[kAdiabaticElement][1].corner[2] = {1e30f, 1e30f, 0};
  LitSamplePoints(*model, 1, 6, aperture);
}

// ---- Aperture and sun patches -------------------------------------------------

TEST_F(TransmittedSolarTest, AWindowInItsFacePlaneIsItsOwnAperture) {
  ReadRoom(false, false);
  SunPatchAperture a;
  ASSERT_TRUE(BuildSunPatchAperture(*model, 1, kSouthWindow, Sun(40, 25), 0, &a));
  EXPECT_EQ(a.face, 1);
  EXPECT_FLOAT_EQ(a.lateralLow, 1.0f);
  EXPECT_FLOAT_EQ(a.lateralHigh, 3.0f);
  EXPECT_EQ(a.pathLow, 0.0f);
  EXPECT_EQ(a.pathHigh, 0.0f);
  EXPECT_FLOAT_EQ(a.zLow, 0.8f);
  EXPECT_FLOAT_EQ(a.zTop, 2.0f);
  // No aperture with the sun behind the face, nor for a skylight.
  EXPECT_FALSE(BuildSunPatchAperture(*model, 1, kSouthWindow, Sun(40, 120), 0, &a));
  ReadRoom(false, true);
  EXPECT_FALSE(BuildSunPatchAperture(*model, 1, skylightAt, Sun(40, 25), 0, &a));
}

TEST_F(TransmittedSolarTest, UnderADeviceTheApertureEndsAtTheShadow) {
  // A 0.6 m deep device right above the window, sun in the window's normal
  // plane at 45 degrees: the top 0.6 m of the window lie in its shadow.
  model->shadingDeviceCount = 1;
  model->shadingDevices[1] = ShadingDevice{0, 0, 2.0f, 4, 0, 0.6f};
  model->elements[kWindow][1].shadingDevice = 1;
  ReadRoom(false, false);
  SunPatchAperture a;
  ASSERT_TRUE(BuildSunPatchAperture(*model, 1, kSouthWindow, Sun(45, 0), 0, &a));
  EXPECT_NEAR(a.zTop, 1.4f, 1e-5f);
  EXPECT_FLOAT_EQ(a.zLow, 0.8f);
}

// Window x 1.03..2.97, z 0.83..2.03 (edges off the 0.1 m grid), sun
// straight in front at 45 degrees: a floor point y m from the wall is lit
// when its x lies within the window's and y within its height range. The
// floor is an adiabatic element, or with `oriented` an element of
// classification 4 (a floor over a crawl space), which gives only its plan.
void TransmittedSolarTest::ExpectTheWindowDisplacedOntoTheFloor(bool oriented) {
  BuildingElement& w = model->elements[kWindow][1];
  w.corner[1] = {1.03f, 0, 0.83f};
  w.corner[2] = {2.97f, 0, 2.03f};
  ReadRoom(false, false, oriented);
  ASSERT_EQ(room().surfaces[kFloor].classification,
            oriented ? kOrientedExteriorElement : kAdiabaticElement);
  const SunPosition sun = Sun(45, 0);
  SunPatchAperture a;
  ASSERT_TRUE(BuildSunPatchAperture(*model, 1, kSouthWindow, sun, 0, &a));
  int expected = 0;
  for (int i = 0; i <= 40; ++i) {
    for (int k = 0; k <= 50; ++k) {
      const double x = 0.1 * i, y = 0.1 * k;
      if (x >= 1.03 && x <= 2.97 && y >= 0.83 && y <= 2.03) ++expected;
    }
  }
  EXPECT_EQ(expected, 19 * 12);
  EXPECT_EQ(LitSamplePoints(*model, 1, kFloor, a), expected);
  for (int wall : {kWestWall, kNorthWall, kEastWall}) {
    EXPECT_EQ(LitSamplePoints(*model, 1, wall, a), 0) << wall;
  }

  // The whole transmitted beam then lands on the floor, which absorbs its
  // share there and reflects the rest to the room as its table says.
  Glazing(kSouthWindow, 0.7f, 400.0f, 0.0f);
  TransmittedSolar(*model, 1, sun, 0, *solar, *work);
  const float power = room().surfaces[kSouthWindow].area * 0.7f * 400.0f;
  const RoomSurface& floor = room().surfaces[kFloor];
  const auto& B = model->radiation[1].SolarAbsorptionFactor;
  for (int c = 1; c <= room().elementCount; ++c) {
    const float reflected = 0.5f * floor.solarReflectance * power * B[kFloor][c] /
                            room().surfaces[c].area;
    const float direct = c == kFloor ? 0.5f * floor.solarAbsorptance * power / floor.area
                                     : 0.0f;
    EXPECT_NEAR((*solar)[c].AbsorbedSolarFlux, direct + reflected, 1e-3f) << c;
    EXPECT_EQ((*solar)[c].AbsorbedDiffuseFlux, 0.0f) << c;
  }
}

TEST_F(TransmittedSolarTest, TheFloorPatchIsTheWindowDisplacedIntoTheRoom) {
  ExpectTheWindowDisplacedOntoTheFloor(false);
}

TEST_F(TransmittedSolarTest, AFloorGivenByItsPlanTakesTheSamePatch) {
  ExpectTheWindowDisplacedOntoTheFloor(true);
}

TEST_F(TransmittedSolarTest, WallsFacingAwayAndTheCeilingGetNoSun) {
  ReadRoom(true, true);
  const SunPosition sun = Sun(15, -40);  // morning: the west wall is lit inside
  SunPatchAperture a;
  ASSERT_TRUE(BuildSunPatchAperture(*model, 1, kSouthWindow, sun, 0, &a));
  for (int k = 1; k <= room().elementCount; ++k) {
    const RoomSurface& s = room().surfaces[k];
    work->cosIncidence[k] = CosIncidence(sun, s.tilt, s.azimuth);
  }
  const float total = SunPatchWeights(*model, 1, a, *work);
  EXPECT_GT(total, 0.0f);
  for (int k : {int{kSouthWall}, int{kSouthWindow}, int{kEastWall}, int{kRoof}, skylightAt}) {
    EXPECT_EQ(work->SunPatchWeight[k], 0.0f) << k;
  }
  EXPECT_GT(work->SunPatchWeight[kFloor], 0.0f);
  // The west wall's patch is counted net of the part on its window.
  const float cosWest = work->cosIncidence[kWestWall];
  const int wallPoints = LitSamplePoints(*model, 1, kWestWall, a);
  const int windowPoints = LitSamplePoints(*model, 1, westWindowAt, a);
  ASSERT_GT(windowPoints, 0);
  EXPECT_FLOAT_EQ(work->SunPatchWeight[westWindowAt], cosWest * windowPoints);
  EXPECT_FLOAT_EQ(work->SunPatchWeight[kWestWall],
                  std::max(0.0f, cosWest * wallPoints - cosWest * windowPoints));
}

TEST_F(TransmittedSolarTest, NoSunAndNoGlazingLeaveNothing) {
  ReadRoom(true, false);
  Glazing(kSouthWindow, 0.7f, 0.0f, 0.0f);  // the exterior step's night values
  Glazing(westWindowAt, 0.7f, 0.0f, 0.0f);
  TransmittedSolar(*model, 1, Sun(-4, 120), 0, *solar, *work);
  for (int k = 1; k <= room().elementCount; ++k) {
    EXPECT_EQ((*solar)[k].AbsorbedSolarFlux, 0.0f);
    EXPECT_EQ((*solar)[k].AbsorbedDiffuseFlux, 0.0f);
  }
  // Without glazing neither the sun on opaque walls nor the sky enters.
  model->constructions.resize(2);
  model->constructions[2] = model->constructions[1];
  ReadRoom(true, false);
  for (int k = 1; k <= room().elementCount; ++k) (*solar)[k] = EntrySolar{};
  (*solar)[kSouthWall].directSunlit = 500.0f;
  (*solar)[kSouthWall].diffuse = 150.0f;
  TransmittedSolar(*model, 1, Sun(40, 0), 0, *solar, *work);
  for (int k = 1; k <= room().elementCount; ++k) {
    EXPECT_EQ((*solar)[k].AbsorbedSolarFlux, 0.0f);
    EXPECT_EQ((*solar)[k].AbsorbedDiffuseFlux, 0.0f);
  }
}

// ---- Conservation of the transmitted power --------------------------------------

struct BalanceCase {
  const char* name;
  bool westWindow, skylight;
  float altitude, azimuth;
  float floorAbsorptance = 0.45f;  // room side; 0 reflects all it receives
  bool oriented = false;           // roof and floor of classification 4
};

void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.name; }

class TransmittedSolarBalanceTest
    : public TransmittedSolarTest,
      public ::testing::WithParamInterface<BalanceCase> {};

// What the room's entries absorb plus what leaves through its glazing equals
// what its windows transmit, for the direct beam and for the diffuse sun;
// each entry's share agrees with following the reflections bounce by bounce.
TEST_P(TransmittedSolarBalanceTest, AbsorbedPlusEscapedIsTransmitted) {
  const BalanceCase& c = GetParam();
  Opaque(3, c.floorAbsorptance, 0.5f);
  ReadRoom(c.westWindow, c.skylight, c.oriented);
  const SunPosition sun = Sun(c.altitude, c.azimuth);
  const int n = room().elementCount;
  const float tau[] = {0.72f, 0.65f, 0.6f};
  const float direct[] = {420.0f, 250.0f, 600.0f};
  const float diffuse[] = {140.0f, 120.0f, 180.0f};
  int windows[3], windowCount = 0;
  windows[windowCount++] = kSouthWindow;
  if (c.westWindow) windows[windowCount++] = westWindowAt;
  if (c.skylight) windows[windowCount++] = skylightAt;
  double directIn = 0, diffuseIn = 0;
  std::vector<double> fallback(n + 1, 0.0), diffuseSource(n + 1, 0.0);
  for (int i = 0; i < windowCount; ++i) {
    const int w = windows[i];
    const BuildingElement& e = model->elements[kWindow][room().surfaces[w].elementNumber];
    const float beam = CosIncidence(sun, e.tilt, e.azimuth) > 0.0f ? direct[i] : 0.0f;
    Glazing(w, tau[i], beam, diffuse[i]);
    const double area = room().surfaces[w].area;
    directIn += area * tau[i] * beam;
    if (room().surfaces[w].face == 6) fallback[w] = area * tau[i] * beam;
    const double tauDiffuse = model->constructions[2].solarTransmittance;
    diffuseSource[w] = area * tauDiffuse * diffuse[i];
    diffuseIn += diffuseSource[w];
  }
  ASSERT_GT(directIn, 0.0);
  TransmittedSolar(*model, 1, sun, 0, *solar, *work);

  std::vector<double> patches(n + 1, 0.0);
  double patchPower = 0;
  for (int k = 1; k <= n; ++k) {
    patches[k] = static_cast<double>(work->SunPatchIrradiance[k]) * room().surfaces[k].area;
    patchPower += patches[k];
    // A roof of classification 4 has no corners to place a sun patch on
    // (and faces down into the room).
    if (room().surfaces[k].classification == kOrientedExteriorElement &&
        room().surfaces[k].face == 6) {
      EXPECT_EQ(patches[k], 0.0) << k;
    }
  }
  double fallbackPower = 0;
  for (double p : fallback) fallbackPower += p;
  EXPECT_NEAR(patchPower + fallbackPower, directIn, 1e-4 * directIn);

  const Reflections d = FollowReflections(*model, 1, patches, fallback);
  const Reflections f =
      FollowReflections(*model, 1, std::vector<double>(n + 1, 0.0), diffuseSource);
  double directAbsorbed = 0, diffuseAbsorbed = 0;
  for (int k = 1; k <= n; ++k) {
    EXPECT_NEAR(Absorbed(k, true), d.absorbed[k], 1e-4 * directIn) << k;
    EXPECT_NEAR(Absorbed(k, false), f.absorbed[k], 1e-4 * diffuseIn) << k;
    directAbsorbed += Absorbed(k, true);
    diffuseAbsorbed += Absorbed(k, false);
  }
  EXPECT_NEAR(directAbsorbed + d.escaped, directIn, 2e-4 * directIn);
  EXPECT_NEAR(diffuseAbsorbed + f.escaped, diffuseIn, 2e-4 * diffuseIn);
  EXPECT_GT(d.escaped, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, TransmittedSolarBalanceTest,
    ::testing::Values(BalanceCase{"OneWindowNoon", false, false, 50, 5},
                      BalanceCase{"OneWindowLowSun", false, false, 12, -50},
                      BalanceCase{"TwoWindowsAfternoon", true, false, 30, 45},
                      BalanceCase{"TwoWindowsMorning", true, false, 15, -40},
                      BalanceCase{"WindowAndSkylight", false, true, 55, 20},
                      BalanceCase{"ThreeWindows", true, true, 25, 70},
                      BalanceCase{"FloorAbsorbingNothing", false, false, 50, 5, 0.0f},
                      BalanceCase{"FloorAbsorbingNothingTwoWindows", true, false, 30, 45, 0.0f},
                      BalanceCase{"RoofAndFloorWithoutCorners", true, false, 30, 45, 0.45f,
                                  true}),
    [](const ::testing::TestParamInfo<BalanceCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(TransmittedSolarTest, ABeamThatMissesEverySamplePointIsNotLost) {
  // A window 5 cm wide between two columns of sample points, sun straight
  // in front: no point is lit, and the beam enters from the window's side.
  BuildingElement& w = model->elements[kWindow][1];
  w.corner[1] = {1.02f, 0, 0.8f};
  w.corner[2] = {1.07f, 0, 2.0f};
  w.area = 0.06f;
  ReadRoom(false, false);
  Glazing(kSouthWindow, 0.7f, 500.0f, 0.0f);
  const SunPosition sun = Sun(40, 0);
  TransmittedSolar(*model, 1, sun, 0, *solar, *work);
  const int n = room().elementCount;
  for (int k = 1; k <= n; ++k) EXPECT_EQ(work->SunPatchIrradiance[k], 0.0f);
  const double power = 0.06 * 0.7 * 500.0;
  std::vector<double> leaving(n + 1, 0.0);
  leaving[kSouthWindow] = power;
  const Reflections d = FollowReflections(*model, 1, std::vector<double>(n + 1, 0.0), leaving);
  double absorbed = 0;
  for (int k = 1; k <= n; ++k) {
    EXPECT_NEAR(Absorbed(k, true), d.absorbed[k], 1e-5 * power) << k;
    absorbed += Absorbed(k, true);
  }
  EXPECT_GT(absorbed, 0.9 * power);
  EXPECT_NEAR(absorbed + d.escaped, power, 1e-4 * power);
}

}  // namespace
}  // namespace hamsim
