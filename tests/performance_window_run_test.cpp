// A window given by its panes and the same window given by the U-value and
// SHGC its panes have: a year of the example house gives the same annual
// heating and cooling loads to within 3 %.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "case_files.h"
#include "common/test_files.h"
#include "physics/cavity_convection.h"
#include "physics/psychrometrics.h"
#include "radiation/performance_window.h"
#include "report/input_report.h"
#include "run/memory_run.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

std::string House() {
  std::string text =
      Slurp(fs::path(HAMSIM_SOURCE_DIR) / "examples" / "house.toml");
  const std::string weather = "\"weather/tokyo.dat\"";
  const std::size_t at = text.find(weather);
  EXPECT_NE(at, std::string::npos);
  text.replace(at, weather.size(),
               "\"" + (fs::path(HAMSIM_SOURCE_DIR) / "examples" / "weather" /
                       "tokyo.dat").string() + "\"");
  return text;
}

// The building's annual figures of a year of `text`.
SummaryFigures YearOf(const std::string& text, StartedRun& s) {
  std::ostringstream console;
  std::string err;
  TempDir dir;
  EXPECT_TRUE(StartBuildingTextRun(s, text, "house.toml", "",
                                   (dir.path / "out").string(), console,
                                   console, &err))
      << err << console.str();
  KeptRecords kept;
  KeepRecords(s, kept, {});
  EXPECT_TRUE(RunInMemory(s, console, &err)) << err << console.str();
  return SummaryOfKept(s, kept).figures[0][0];
}

// The panes' construction with its closed cavity as a still-air layer of
// the conductance the cavity has where a data sheet's U is stated (the
// glass faces 15 K apart about a mean of 10 degC: convection across the gap
// as the run computes it, and long-wave exchange between the two glass
// faces): the layers whose U and SHGC the standard films give.
WallConstruction AsFixedLayers(WallConstruction c) {
  const float mean = 10.0f + kKelvinOffset;
  for (int k = 1; k <= c.layerCount; ++k) {
    Layer& layer = c.layers[k];
    if (layer.layerType != kClosedCavity) continue;
    const float e1 = c.layers[k - 1].faceEmissivity[2];
    const float e2 = c.layers[k + 1].faceEmissivity[1];
    const double t = mean;
    const double radiative =
        4 * 5.670e-8 * t * t * t * e1 * e2 / (e1 + e2 - e1 * e2);
    const double h = ClosedCavityConductance(layer.thickness, mean - 7.5f,
                                             mean + 7.5f) +
                     radiative;
    layer.layerType = kAirLayer;
    layer.conductivity = static_cast<float>(layer.thickness * h);
  }
  return c;
}

TEST(PerformanceWindowRunTest, SameAnnualLoadsAsThePanesItStandsFor) {
  const std::string panes = House();
  auto byPanes = std::make_unique<StartedRun>();
  const SummaryFigures a = YearOf(panes, *byPanes);
  int glazing = 0;
  for (const auto& [k, name] : byPanes->places.names.constructions) {
    if (name == "double_glazing") glazing = k;
  }
  ASSERT_NE(glazing, 0);
  const WallConstruction fixed =
      AsFixedLayers(byPanes->model->constructions[glazing]);
  const double u = StandardThermalTransmittance(fixed);
  const double shgc = NormalSolarHeatGain(fixed);

  std::string byPerformance = panes;
  const std::size_t from = byPerformance.find("[constructions.double_glazing]");
  const std::size_t to = byPerformance.find("\n\n", from);
  ASSERT_NE(to, std::string::npos);
  char block[200];
  std::snprintf(block, sizeof block,
                "[constructions.double_glazing]\nkind = \"window by "
                "performance\"\nu_value_W_per_m2K = %.3f\nshgc = %.3f",
                u, shgc);
  byPerformance.replace(from, to - from, block);
  auto byStated = std::make_unique<StartedRun>();
  const SummaryFigures b = YearOf(byPerformance, *byStated);

  // The input report tells what was stated and what the equivalent gives.
  std::ostringstream report;
  WriteInputReport(byStated->run, *byStated->model, byStated->source, report);
  char line[200];
  std::snprintf(line, sizeof line,
                "  window by performance: stated U %.2f W/(m2 K), SHGC %.3f; "
                "its equivalent gives U %.2f W/(m2 K), SHGC %.3f",
                u, shgc, u, shgc);
  EXPECT_NE(report.str().find(line), std::string::npos) << report.str();

  std::printf("panes U %.3f SHGC %.3f; heating %.1f / %.1f kWh, cooling %.1f "
              "/ %.1f kWh\n",
              u, shgc, a.heating, b.heating, a.cooling, b.cooling);
  ASSERT_GT(a.heating, 0);
  ASSERT_GT(a.cooling, 0);
  EXPECT_LT(std::abs(b.heating / a.heating - 1), 0.03);
  EXPECT_LT(std::abs(b.cooling / a.cooling - 1), 0.03);
}

}  // namespace
}  // namespace hamsim
