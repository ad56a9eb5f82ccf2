#pragma once
// Fixed-column text input, shared by every input file of a run.
//
// Columns are counted from 1. A line shorter than the columns read counts as
// padded with blanks. In numeric fields blanks are ignored and an all-blank
// field reads as 0. A real field without a decimal point gets an implied
// decimal point before its last `decimals` digits. An exponent may follow the
// mantissa as E or D (either case) with an optional sign, or as a bare signed
// exponent ("1.5-3" is 0.0015). Text fields lose their trailing blanks.
//
// Every failure comes back as false plus one message line that names the
// file, the line, the columns, the field and the text found; the caller
// prints it and stops the run.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace hamsim {

/// An input read line by line, from a file or from text in memory. `line`
/// holds the current line without its line end; `lineNumber` counts from 1
/// (0 before the first read). `name` is what messages call it.
struct InputFile {
  std::string name;
  std::unique_ptr<std::istream> stream;
  std::string line;
  int lineNumber = 0;
};

/// Names a field in error messages: `text`, followed by `index` when it is
/// not 0 ("thickness of layer" 3). Built only when a message is written.
struct FieldName {
  const char* text;
  int index = 0;
  const char* suffix = nullptr;  // optional words after the index
  int index2 = 0;
};

/// The field's name as messages write it: "thickness of layer 3 of
/// construction 2".
std::string FieldNameText(const FieldName& field);

/// The most an input file (building file, weather, column file) may hold:
/// many times what a real one does, and few enough that reading it is
/// quick.
inline constexpr std::uintmax_t kMaxInputFileBytes = std::uintmax_t{64} << 20;

/// Whether `name` is a file that can be read as input: a regular file
/// (through links) of at most `maxBytes`. A folder, device, FIFO or socket is
/// refused with its kind named, before anything is read from it (a FIFO
/// without a writer would wait for ever, a device never end).
bool CheckInputFile(const std::string& name, std::uintmax_t maxBytes,
                    std::string* err);

/// Opens `name` for reading line by line, after `CheckInputFile`.
bool OpenInputFile(InputFile& file, const std::string& name, std::string* err,
                   std::uintmax_t maxBytes = kMaxInputFileBytes);

/// The whole of the input file `name`, after `CheckInputFile`.
bool ReadInputText(const std::string& name, std::string* text,
                   std::string* err);

/// Reads `text` as the content of an input called `name` (tests, fuzzing,
/// input converted in memory).
void OpenInputText(InputFile& file, const std::string& name, std::string text);

/// Reads the next line. At the end of the file, fails with a message saying
/// that `required` (what the line should have held) is missing.
bool NextLine(InputFile& file, const char* required, std::string* err);

/// Goes back to the first line of the file.
void RewindInputFile(InputFile& file);

/// Parses the text of a numeric field. These know nothing about files; the
/// readers below wrap them with the file-layer messages.
bool ParseFixedInt(std::string_view text, int* value);
bool ParseFixedReal(std::string_view text, int decimals, float* value);
bool ParseFixedReal(std::string_view text, int decimals, double* value);

/// The columns first..last of `line` (1-based, inclusive), blank-padded.
std::string_view FieldText(const std::string& line, int first, int last);

bool ReadInt(const InputFile& file, int first, int last, const FieldName& field,
             int* value, std::string* err);
bool ReadReal(const InputFile& file, int first, int last, int decimals,
              const FieldName& field, float* value, std::string* err);
bool ReadReal(const InputFile& file, int first, int last, int decimals,
              const FieldName& field, double* value, std::string* err);
/// Columns first..last with trailing blanks removed.
std::string ReadText(const InputFile& file, int first, int last);

/// `text` with every control character (a carriage return, a tab, a NUL
/// byte) written as \xHH, so that a message quoting a file stays one
/// readable line.
std::string PrintableText(std::string_view text);

/// A message about the current line of `file` for a value that was read
/// correctly but cannot be used (a month 13, a room beyond the table).
std::string FieldError(const InputFile& file, int first, int last,
                       const FieldName& field, const std::string& problem);

/// The same message for line `line` of the file called `fileName`, for a
/// value checked after its file has been read.
std::string FieldErrorAt(const std::string& fileName, int line, int first,
                         int last, const FieldName& field,
                         const std::string& problem);

}  // namespace hamsim
