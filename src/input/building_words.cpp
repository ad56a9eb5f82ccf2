/*
 * Formats a number with printf's %g for messages.
 */
#include "input/building_words.h"

#include <cstdio>

namespace hamsim {

std::string ValueWords(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace hamsim
