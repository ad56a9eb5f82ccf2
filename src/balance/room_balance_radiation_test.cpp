// Long-wave radiation at the exterior surfaces coupled to their temperature,
// and internal gains given partly to the room's surfaces as radiation.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "balance/balance_test_room.h"
#include "balance/room_balance.h"
#include "common/units.h"

namespace hamsim {
namespace {

constexpr double kSigma = 5.67e-8;

// A box room of 4 x 5 x 2.5 m whose six elements are adiabatic, with fixed
// coefficients: 3 W/(m2 K) convection inside, `outside` outside.
struct RadiationBox : ::testing::Test, BalanceTestRoom {
  using BalanceTestRoom::Run;  // not the test's own

  void SetUp() override {
    FixedCoefficientsAndOneSolidLayer();
    BuildBoxes(kAdiabaticElement, kAdiabaticElement, 1);
    outdoor.OutdoorTemperature = outdoor.PreviousOutdoorTemperature = 273.15f;
    outdoor.SkyTemperature = outdoor.PreviousSkyTemperature = 273.15f;
    outdoor.OutdoorHeatCapacity = 1205.856f;
    clock.hour = 1;
    clock.subStep = 1;
  }

  void Start(float T) {
    std::string err;
    ASSERT_TRUE(PrepareBalance(*model, run, *state, &err)) << err;
    InitialiseRooms(*model, T, *state);
  }

  // Face 6 made a horizontal roof open to sky and ground, its outer side of
  // emissivity `e2`.
  BuildingElement& Roof(float e2, float skyView, float groundView) {
    model->constructions[2] =
        SolidConstruction(0.05f, 0.25f, 100.0f, 1000.0f, 4, run.TimeStep);
    model->constructions[2].emissivity[2] = e2;
    BuildingElement& e = Place(6, kExteriorElement, 1, 2);
    e.skyViewFactor = skyView;
    e.groundViewFactor = groundView;
    return e;
  }

  float Outer(int j) const { return state->room[1].T[state->layout[1].chain[j].last]; }
  float Air() const { return state->room[1].T[state->room[1].airNode]; }
};

// A roof of an otherwise adiabatic room under a sky 20 K colder than the
// air: at steady state nothing flows through the room, so what the outer
// surface loses by long-wave radiation the outdoor air gives it by
// convection, h_o (To - Ts). With the coupled model that loss is
// e2 sigma [F_sky (Ts^4 - Tsky^4) + F_ground (Ts^4 - To^4)], the ground being
// at the air temperature, within the linearisation's accuracy; the fixed
// flux of the weather (set absurdly high here) plays no part. With the
// convection strong, the surface sits near the air temperature and a black
// plate open to the sky loses sigma (To^4 - Tsky^4).
TEST_F(RadiationBox, CoupledOutsideLongWaveLosesWhatTheSkyAndGroundTake) {
  const struct {
    float e2, skyView, groundView;
  } cases[] = {{1.0f, 1.0f, 0.0f}, {0.9f, 0.5f, 0.5f}, {0.6f, 0.75f, 0.25f}};
  const double To = 273.15, Tsky = 253.15;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "e2 " << c.e2 << ", sky " << c.skyView);
    state = std::make_unique<BalanceState>();
    run.OutsideLongWaveModel = 1;
    run.OutsideConvectiveCoefficient = 1000.0f;
    Roof(c.e2, c.skyView, c.groundView);
    outdoor.SkyTemperature = outdoor.PreviousSkyTemperature =
        static_cast<float>(Tsky);
    outdoor.MeanNocturnalRadiation = 500.0;
    outdoor.MeanGroundLongWaveTerm = 300.0;
    Start(273.15f);
    Run(3000);
    const double Ts = Outer(6);
    // The row's long-wave loss, now and in the sub-step before.
    const SurfaceState& s = state->room[1].surface[6];
    const double lost =
        (s.outsideLongWaveHalf + s.outsideLongWaveHalfPrev) * Ts -
        s.outsideLongWaveSource - s.outsideLongWaveSourcePrev;
    const double radiated =
        c.e2 * kSigma *
        (c.skyView * (std::pow(Ts, 4) - std::pow(Tsky, 4)) +
         c.groundView * (std::pow(Ts, 4) - std::pow(To, 4)));
    EXPECT_NEAR(lost, radiated, 0.01 * radiated);
    // The outdoor air makes up for it, to the single-precision temperatures
    // of the solution (1e-3 K).
    EXPECT_NEAR(1000.0 * (To - Ts), lost, 1.0);
    // The room follows its roof: nothing flows through it.
    EXPECT_NEAR(Air(), Ts, 0.01);
    if (c.e2 == 1.0f && c.skyView == 1.0f) {
      const double plate = kSigma * (std::pow(To, 4) - std::pow(Tsky, 4));
      EXPECT_NEAR(lost, plate, 0.01 * plate);
      EXPECT_GT(lost, 75.0);  // some 80 W/m2: the test has something to see
    }
  }
}

// The fixed flux leaves the surface whatever its temperature: the roof sits
// below the air by (e2 RN F_sky - Lg F_ground) / h_o, and the sky
// temperature plays no part, to the last bit.
TEST_F(RadiationBox, FixedOutsideLongWaveIgnoresTheSkyTemperature) {
  const double To = 273.15;
  float first[2] = {0, 0};
  const float skies[2] = {200.0f, 260.0f};
  for (int k = 0; k < 2; ++k) {
    state = std::make_unique<BalanceState>();
    run.OutsideLongWaveModel = 0;
    Roof(0.9f, 0.5f, 0.5f);
    outdoor.SkyTemperature = outdoor.PreviousSkyTemperature = skies[k];
    outdoor.MeanNocturnalRadiation = 80.0;
    outdoor.MeanGroundLongWaveTerm = -10.0;
    Start(273.15f);
    Run(1500);
    first[k] = Outer(6);
    EXPECT_EQ(state->room[1].surface[6].outsideLongWaveHalf, 0.0f);
  }
  EXPECT_EQ(first[0], first[1]);
  const double flux = 0.9 * 80.0 * 0.5 - (-10.0) * 0.5;
  EXPECT_NEAR(To - first[0], flux / 20.0, 0.005);
}

// A ventilated room of adiabatic elements with 500 W of gains: at steady
// state every watt leaves with the air, so the air settles at the same
// temperature whether the gain is convective or partly radiant. The
// radiant part warms the surfaces, each giving what it absorbs to the air:
// with no long-wave exchange between them here (the room's exchange table
// is left empty), surface j stands above the air by
// p G e_j / (h_c sum A_k e_k), and the surfaces together give the air p G.
TEST_F(RadiationBox, RadiantGainWarmsTheSurfacesNotTheAir) {
  const float emissivities[7] = {0, 0.9f, 0.3f, 0.9f, 0.6f, 0.9f, 0.1f};
  const struct {
    int percent;
    bool mixed;  // the emissivities above, else 0.9 everywhere
  } cases[] = {{0, false}, {60, false}, {100, false}, {40, true}};
  const double G = 500.0, h = 3.0;
  float convectiveAir = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << " %, mixed " << c.mixed);
    state = std::make_unique<BalanceState>();
    run.RadiantGainPercent = c.percent;
    double absorbing = 0;
    for (int j = 1; j <= 6; ++j) {
      RoomSurface& s = model->rooms[1].surfaces[j];
      s.emissivity = c.mixed ? emissivities[j] : 0.9f;
      absorbing += s.area * s.emissivity;
    }
    for (int hr = 1; hr <= 24; ++hr) {
      model->schedules[1][hr].internalHeatGain = static_cast<float>(G);
    }
    model->airflowRecordCount = 0;
    Supply(*model, 0, 1, 100.0f);
    Start(273.15f);
    Run(3000);
    const double rise = G / (outdoor.OutdoorHeatCapacity * 100.0 / 3600.0);
    EXPECT_NEAR(Air() - 273.15, rise, 0.01);
    if (c.percent == 0) convectiveAir = Air();
    EXPECT_NEAR(Air(), convectiveAir, 0.01);
    const double p = c.percent / 100.0;
    double given = 0;
    for (int j = 1; j <= 6; ++j) {
      const RoomSurface& s = model->rooms[1].surfaces[j];
      const double Tj = state->room[1].T[state->layout[1].chain[j].first];
      EXPECT_NEAR(Tj - Air(), p * G * s.emissivity / (h * absorbing), 0.01)
          << "surface " << j;
      if (c.percent > 0) {
        EXPECT_GT(Tj, Air() + 0.1) << "surface " << j;
      }
      given += s.area * h * (Tj - Air());
    }
    EXPECT_NEAR(given, p * G, 0.01 * G);
  }
}

}  // namespace
}  // namespace hamsim
