#pragma once
// What the whole-run tests share: where the cases are, and a file's bytes.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hamsim {

inline const std::filesystem::path kCases =
    std::filesystem::path(HAMSIM_SOURCE_DIR) / "tests" / "cases";

/// The whole content of a file; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace hamsim
