#pragma once
// A look at a building file's text before the TOML parser reads it: how
// deeply its arrays and inline tables nest, and how many dotted parts its
// keys have. The parser descends once per level; a file of a few hundred
// kilobytes could otherwise nest deeply enough to overflow the stack. A
// building file needs a few levels of each.

#include <string>
#include <string_view>

namespace hamsim {

/// The most levels of arrays and inline tables, and of parts of one
/// dotted key, a building file may have.
inline constexpr int kMaxTomlDepth = 64;

/// Fails with one line "NAME:LINE:COLUMN: TOML: ..." at the first place
/// where `text` nests deeper or dots a key further than `kMaxTomlDepth`.
/// Everything else is left to the parser: text it cannot read passes here.
bool TomlDepthWithinLimits(std::string_view text, const std::string& name,
                           std::string* err);

}  // namespace hamsim
