#pragma once
// What the whole-run tests share: where the cases are, a file's bytes, and
// running the program.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

/// What a command left: its exit status (-1 when it did not exit) and what
/// it wrote to standard output and standard error.
struct Ran {
  int status = -1;
  std::string out, errors;
};

/// Runs the shell command line `command` in `folder` and waits for it. Its
/// two streams are caught in files outside the folder, so that the folder
/// holds only what the command made.
inline Ran RunIn(const std::filesystem::path& folder,
                 const std::string& command) {
  const auto scratch = [] {
    std::string name =
        (std::filesystem::temp_directory_path() / "hamsim-ran-XXXXXX").string();
    close(mkstemp(name.data()));
    return name;
  };
  const std::string out = scratch(), err = scratch();
  const std::string line = "cd '" + folder.string() + "' && " + command +
                           " > '" + out + "' 2> '" + err + "'";
  const int raw = std::system(line.c_str());
  Ran ran;
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  ran.out = Slurp(out);
  ran.errors = Slurp(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return ran;
}

/// Runs the program with `arguments` in `folder`.
inline Ran Hamsim(const std::filesystem::path& folder,
                  const std::string& arguments) {
  return RunIn(folder, std::string("'") + HAMSIM_BINARY + "' " + arguments);
}

}  // namespace hamsim
