#include "input/toml_depth.h"

#include <vector>

#include "input/field_places.h"

namespace hamsim {

namespace {

// Where the scan is: in a key (line start, a table header, after "{" or ","
// in an inline table) or in a value (after "=").
enum class Part { kKey, kValue };

struct Scan {
  std::string_view text;
  std::size_t i = 0;
  int line = 1, lineStart = 0;
  int Column() const { return static_cast<int>(i) - lineStart + 1; }
  void NewLine() {
    ++line;
    lineStart = static_cast<int>(i) + 1;
  }
};

// Steps over a string that starts at s.i, its quotes included; a string
// may span lines (""" and ''').
void SkipString(Scan& s) {
  const char quote = s.text[s.i];
  const bool triple = s.text.substr(s.i, 3) == std::string(3, quote);
  s.i += triple ? 3 : 1;
  while (s.i < s.text.size()) {
    const char c = s.text[s.i];
    if (c == '\\' && quote == '"') {
      s.i += 2;
      continue;
    }
    if (c == '\n') {
      if (!triple) return;  // the parser will say the string is open
      s.NewLine();
    }
    if (c == quote &&
        (!triple || s.text.substr(s.i, 3) == std::string(3, quote))) {
      s.i += triple ? 3 : 1;
      return;
    }
    ++s.i;
  }
}

}  // namespace

bool TomlDepthWithinLimits(std::string_view text, const std::string& name,
                           std::string* err) {
  Scan s{text};
  std::vector<char> open;  // '[' arrays and '{' inline tables
  Part part = Part::kKey;
  int dots = 0;
  const auto fail = [&](const char* what) {
    *err = PlaceMessage(name, SourcePlace{s.line, s.Column(), "TOML"}, what);
    return false;
  };
  while (s.i < text.size()) {
    const char c = text[s.i];
    if (c == '"' || c == '\'') {
      SkipString(s);
      continue;
    }
    if (c == '#') {
      while (s.i < text.size() && text[s.i] != '\n') ++s.i;
      continue;
    }
    if (c == '\n') {
      s.NewLine();
      if (open.empty()) {
        part = Part::kKey;
        dots = 0;
      }
    } else if (part == Part::kKey) {
      if (c == '.' && ++dots >= kMaxTomlDepth) {
        return fail("a key of more than 64 dotted parts; a building file's "
                    "keys have a few");
      }
      if (c == '=') {
        part = Part::kValue;
        dots = 0;
      } else if (c == '}' && !open.empty() && open.back() == '{') {
        open.pop_back();  // an empty inline table, or a trailing ","
        part = Part::kValue;
      }
    } else {
      if (c == '[' || c == '{') {
        open.push_back(c);
        if (static_cast<int>(open.size()) > kMaxTomlDepth) {
          return fail("arrays and inline tables nested more than 64 deep; a "
                      "building file needs a few levels");
        }
        if (c == '{') {
          part = Part::kKey;
          dots = 0;
        }
      } else if ((c == ']' || c == '}') && !open.empty()) {
        open.pop_back();
      } else if (c == ',' && !open.empty() && open.back() == '{') {
        part = Part::kKey;
        dots = 0;
      }
    }
    ++s.i;
  }
  return true;
}

}  // namespace hamsim
