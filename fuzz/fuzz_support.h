#pragma once
// Shared pieces of the fuzz targets.
//
// The readers take their input from memory; only the targets that start
// from the control file, which names files to open, write the fuzz input
// into a scratch directory that the process works in. An input the reader refuses must say why:
// either one non-empty line in the error text, or, for the numbered input
// messages, text on the console. Anything else aborts, and libFuzzer keeps
// the input as a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_field.h"

namespace hamsim::fuzz {

/// Separates the files of a multi-file input: a line of its own.
inline constexpr std::string_view kFileSeparator = "#hamsim-file#\n";

[[noreturn]] inline void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "fuzz check failed: %s\n[%s]\n", what, text.c_str());
  std::abort();
}

/// Creates a scratch directory once per process and makes it the working
/// directory, so that relative file names land in it. It is removed when
/// the process exits normally; after a finding it stays for a look.
inline void EnterScratchDirectory() {
  static std::string scratch;
  if (!scratch.empty()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "hamsim-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    Fail("cannot create the scratch directory", pattern);
  }
  scratch = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  });
}

inline void WriteFile(const std::string& name, std::string_view text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) Fail("cannot write a scratch file", name);
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

/// Splits the input at the separator lines into at most `count` parts; the
/// last part takes the rest. Parts that are not there come back absent.
inline std::vector<std::string_view> SplitFiles(std::string_view text,
                                                size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const size_t at = text.find(kFileSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + kFileSeparator.size());
  }
  parts.push_back(text);
  return parts;
}

/// Opens `text` as the input called `name`, in memory.
inline void OpenText(InputFile& file, const std::string& name,
                     std::string_view text) {
  OpenInputText(file, name, std::string(text));
}

/// A refusal reported through the error text: exactly one non-empty line.
inline void RequireOneLine(const std::string& err) {
  if (err.empty()) Fail("refused without a message", err);
  if (err.find('\n') != std::string::npos || err.find('\r') != std::string::npos) {
    Fail("message of more than one line", err);
  }
}

/// A refusal reported either through the error text or, when that is empty,
/// through message groups already on the console.
inline void RequireReason(const std::string& err, const std::string& console) {
  if (err.empty() && console.empty()) {
    Fail("refused without any message", console);
  }
  if (!err.empty()) RequireOneLine(err);
}

/// The same for the start-up, whose refusal may list the faults of one file
/// one a line: every line must say something.
inline void RequireReasonLines(const std::string& err,
                               const std::string& console) {
  if (err.empty() && console.empty()) {
    Fail("refused without any message", console);
  }
  if (err.find('\r') != std::string::npos) Fail("message with a carriage return", err);
  std::size_t begin = 0;
  while (begin <= err.size() && !err.empty()) {
    std::size_t end = err.find('\n', begin);
    if (end == std::string::npos) end = err.size();
    if (end == begin) Fail("empty line in a message", err);
    begin = end + 1;
  }
}

}  // namespace hamsim::fuzz
