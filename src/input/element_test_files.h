#pragma once
// Small element files for tests: records placed column by column.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/building_model.h"

namespace hamsim {
namespace element_text {

// `line` with `value` right-aligned in columns first..last.
inline std::string Place(std::string line, int first, int last,
                         const std::string& value) {
  if (static_cast<int>(line.size()) < last) line.resize(last, ' ');
  EXPECT_LE(static_cast<int>(value.size()), last - first + 1) << value;
  line.replace(last - value.size(), value.size(), value);
  return line;
}

inline std::string Header(const std::array<int, 10>& counts) {
  std::string line;
  for (int k = 0; k < 10; ++k) {
    line = Place(line, 4 * k + 1, 4 * k + 4, std::to_string(counts[k]));
  }
  return line + "  record counts\n";
}

using Grid = std::array<std::string, 6>;

// The common grid of a record's first line: a label, six 8-column fields
// from column 14, then the fields at 62-71, 72-83 and 84-88 (84-93 for a
// room).
inline std::string GridLine(const std::string& label, const Grid& grid,
                            const std::string& at62 = "",
                            const std::string& at72 = "",
                            const std::string& at84 = "", int last84 = 88) {
  std::string line = label;
  for (int k = 0; k < 6; ++k)
    line = Place(line, 14 + 8 * k, 21 + 8 * k, grid[k]);
  line = Place(line, 62, 71, at62);
  line = Place(line, 72, 83, at72);
  line = Place(line, 84, last84, at84);
  return line + "\n";
}

inline std::string RoomLine(const Grid& box, const std::string& volume,
                            const std::string& heat,
                            const std::string& moisture) {
  return GridLine("room", box, volume, heat, moisture, 93);
}

// Line 2 of an element: construction, and device and unused pair for
// exterior elements and windows.
inline std::string SecondLine(int construction, int device = 0, int unused1 = 0,
                              int unused2 = 0) {
  std::string line =
      Place("  construction", 17, 21, std::to_string(construction));
  line = Place(line, 37, 41, std::to_string(device));
  line = Place(line, 58, 61, std::to_string(unused1));
  line = Place(line, 75, 78, std::to_string(unused2));
  return line + "\n";
}

inline std::string OpeningsLine(const std::vector<int>& openings) {
  std::string line = "  openings";
  for (std::size_t k = 0; k < openings.size(); ++k) {
    const int first = 18 + 4 * static_cast<int>(k);
    line = Place(line, first, first + 3, std::to_string(openings[k]));
  }
  return line + "\n";
}

// A wall 1 m wide and 1 m high in the plane y = 0.
inline const Grid kWall1x1 = {"0.5", "0.", "0.", "1.5", "0.", "1."};
inline const Grid kBox3x4 = {"0.", "0.", "0.", "3.", "4.", "2.5"};

// An element 1 m wide and 1 m high, centred under a device 2 m wide and
// 0.6 m deep, with the given gap above the element.
inline std::string DeviceCase(int classification, const std::string& tilt,
                              const std::string& deviceHeight,
                              const std::string& depth) {
  std::array<int, 10> counts{};
  counts[classification == kExteriorElement ? 1 : 2] = 1;
  counts[8] = 1;
  std::string text = Header(counts);
  text += GridLine("element", kWall1x1, tilt, "1.");
  text += SecondLine(1, 1);
  if (classification == kExteriorElement) text += OpeningsLine({});
  text += GridLine("device", {"0.", "0.", deviceHeight, "2.", "0.", depth});
  return text;
}

// One room, one record or two of every classification, a device over the
// exterior element and two spare rectangles.
inline std::string EverySection() {
  std::string text = Header({1, 1, 2, 1, 1, 1, 1, 1, 1, 2});
  text += RoomLine(kBox3x4, "30.", "12.5", "0.");
  // Classification 1: tilt 90, area 12, switch 1, construction 3, device 1,
  // unused pair 7 8, windows 1 and 2.
  text += GridLine("exterior", {"0.", "0.", "0.", "4.", "0.", "3."}, "90.",
                   "12.", "1");
  text += SecondLine(3, 1, 7, 8) + OpeningsLine({1, 0, 2});
  // Classification 6: columns 84-88 are not read.
  text += GridLine("window 1", kWall1x1, "90.", "1.", "junk");
  text += SecondLine(4, 0);
  text += GridLine("window 2", kWall1x1, "45.", "2.");
  text += SecondLine(4, 0);
  // Classification 2: the tilt given is replaced by 90 degrees.
  text += GridLine("wall", {"0.", "4.", "0.", "3.", "4.", "2.5"}, "45.", "7.5",
                   "2");
  text += SecondLine(5) + OpeningsLine({1});
  // Classification 7: columns 62-71 are not read.
  text += GridLine("door", {"1.", "4.", "0.", "2.", "4.", "2."}, "junk", "2.");
  text += SecondLine(0);
  // Classification 3: columns 62-71 are not read, held horizontal.
  text +=
      GridLine("slab", {"0.", "0.", "2.5", "3.", "4.", "2.5"}, "junk", "12.");
  text += SecondLine(6);
  // Classification 4: plan corners, azimuth 30 in columns 54-61.
  text += GridLine("oriented", {"0.", "0.", "junk", "3.", "4.", "30."}, "60.",
                   "6.");
  text += SecondLine(2);
  // Classification 5.
  text += GridLine("adiabatic", {"3.", "0.", "0.", "3.", "4.", "2.5"}, "90.",
                   "10.", "1");
  text += SecondLine(1);
  text += GridLine("device", {"0.", "0.", "3.2", "4.", "0.", "0.5"});
  text += GridLine("spare", {"1.", "2.", "3.", "4.", "5.", "6."});
  text += GridLine("spare", {"1.", "2.", "3.", "4.", "5.", "6."});

  return text;
}

}  // namespace element_text
}  // namespace hamsim
