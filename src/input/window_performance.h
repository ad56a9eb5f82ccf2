#pragma once
// A window given as product data sheets state it: its thermal transmittance
// (U), its solar heat gain coefficient at normal incidence (SHGC) and its
// visible transmittance. The building file's reader keeps what the file
// says; set-up turns it into an equivalent glazing construction of panes
// and a gap (radiation/performance_window.h).

#include <string>

#include "input/field_places.h"

namespace hamsim {

/// The shape of the equivalent's angular dependence: that of one clear pane
/// or of two; by default chosen from the U-value.
enum class WindowAngularProfile { kByUValue = 0, kSingleClear = 1, kDoubleClear = 2 };

/// The words of `WindowAngularProfile` in the building file, by its value.
inline constexpr const char* kAngularProfileWords[3] = {"", "single clear",
                                                         "double clear"};

/// What a building file states of a window by performance.
struct WindowPerformance {
  int construction = 0;              // the construction it fills
  std::string name;                  // the construction's name
  float uValue = 0;                  // W/(m2 K), with standard films
  float shgc = 0;                    // at normal incidence
  float visibleTransmittance = -1;   // -1: not stated
  WindowAngularProfile profile = WindowAngularProfile::kByUValue;
  // Where the U-value and the SHGC were given, for the messages that
  // refuse what no equivalent can give.
  SourcePlace uAt;
  SourcePlace shgcAt;
  SourcePlace profileAt;
};

}  // namespace hamsim
