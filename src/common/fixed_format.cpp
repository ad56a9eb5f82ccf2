#include "common/fixed_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace hamsim {

namespace {

void AppendFitted(std::string& out, const char* text, int length, int width) {
  if (length > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(text, static_cast<std::size_t>(length));
}

}  // namespace

void AppendInt(std::string& out, long long value, int width) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%lld", value);
  AppendFitted(out, text, length, width);
}

void AppendReal(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  char text[400];
  int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (length > width) {
    // "0.50" -> ".50", "-0.50" -> "-.50": the leading zero is optional.
    char* zero = text[0] == '-' ? text + 1 : text;
    if (zero[0] == '0' && zero[1] == '.') {
      std::memmove(zero, zero + 1, std::strlen(zero + 1) + 1);
      --length;
    }
  }
  AppendFitted(out, text, length, width);
}

}  // namespace hamsim
