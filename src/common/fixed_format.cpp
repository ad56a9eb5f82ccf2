/*
 * Writes integers and reals into fixed-width, right-aligned fields. AppendInt and AppendReal each
 * render the number into a local buffer with std::to_chars and pass it to AppendFitted, which pads
 * on the left or, when the text is wider than the field, fills the whole width with asterisks.
 * AppendReal goes through FixedText, writes asterisks directly for NaN, infinities and a failed
 * conversion, and drops the leading zero of a value below 1 only when the text is too wide.
 */
#include "common/fixed_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace hamsim {

namespace {

// Text "12" in width 5 gives "   12", while "123" in width 2 gives "**", so the field's width
// never changes.
void AppendFitted(std::string& out, const char* text, int length, int width) {
  if (length > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(text, static_cast<std::size_t>(length));
}

}  // namespace

int FixedText(char* text, int size, double value, int decimals) {
  // to_chars writes what printf writes, without its locale and format
  // parsing: a year's result file is several million numbers.
  const auto [end, error] = std::to_chars(text, text + size - 1, value,
                                          std::chars_format::fixed, decimals);
  // The last byte is held back from to_chars so the NUL always fits: with size 6, "12.50" fits but
  // "123.50" fails and gives -1.
  if (error != std::errc()) return -1;
  *end = '\0';
  return static_cast<int>(end - text);
}

void AppendInt(std::string& out, long long value, int width) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  AppendFitted(out, text, static_cast<int>(end - text), width);
}

void AppendReal(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  // Room for the integer digits of any finite double (up to 309) plus the decimals; a text too
  // long makes FixedText return -1, handled below.
  char text[400];
  int length = FixedText(text, sizeof text, value, decimals);
  if (length < 0) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  // For 0.5 in width 3 with 2 decimals, "0.50" is 4 wide and becomes ".50"; the memmove carries
  // the NUL along. A text still too wide becomes asterisks in AppendFitted.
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
