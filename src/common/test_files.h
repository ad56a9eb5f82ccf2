#pragma once
// Scratch files for tests: a temporary directory removed when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hamsim {

struct TempDir {
  std::filesystem::path path;

  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "hamsim-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// Writes `text` to `name` inside the directory; returns the full path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
};

/// The [elements.NAME] tables of the faces of a box room that a test does
/// not look at: adiabatic, of `construction`, each named after its face of
/// room `room` from (0, 0, 0) to (x, y, z), in the order south, north,
/// west, east, floor, ceiling; the faces named in `given` are the test's.
inline std::string AdiabaticBoxFaces(const std::string& room,
                                     const std::string& construction,
                                     double x, double y, double z,
                                     const std::vector<std::string>& given) {
  struct Face {
    const char* name;
    double corners[6];
    int tilt;
  };
  const Face faces[] = {
      {"south", {0, 0, 0, x, 0, z}, 90},   {"north", {0, y, 0, x, y, z}, 90},
      {"west", {0, 0, 0, 0, y, z}, 90},    {"east", {x, 0, 0, x, y, z}, 90},
      {"floor", {0, 0, 0, x, y, 0}, 180},  {"ceiling", {0, 0, z, x, y, z}, 0},
  };
  std::ostringstream text;
  for (const Face& f : faces) {
    bool skip = false;
    for (const std::string& g : given) skip = skip || g == f.name;
    if (skip) continue;
    const double* c = f.corners;
    text << "\n[elements." << f.name << "]\ntype = \"adiabatic\"\n"
         << "construction = \"" << construction << "\"\n"
         << "rooms = { " << room << " = \"" << f.name << "\" }\n"
         << "corners_m = [[" << c[0] << ", " << c[1] << ", " << c[2] << "], ["
         << c[3] << ", " << c[4] << ", " << c[5] << "]]\n"
         << "tilt_deg = " << f.tilt << "\n";
  }
  return text.str();
}

}  // namespace hamsim
