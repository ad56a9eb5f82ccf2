/*
 * Reads fixed-column input files and turns each failure into a one-line message. OpenInputFile
 * opens a file after CheckInputFile has checked it with stat, and OpenInputText reads text held in
 * memory instead. NextLine then loads each line into the InputFile, and ReadInt, ReadReal and
 * ReadText cut columns out of that current line with FieldText and parse them. Number text is
 * parsed apart from files: blanks are dropped, and CanonicalReal rewrites a real as one decimal
 * literal for strtod or strtof. Messages give the file name, the InputFile's current line number,
 * the columns and the field's name.
 */
#include "common/fixed_field.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hamsim {

namespace {

std::string NameOf(const FieldName& field) {
  std::string name = field.text;
  // An index of 0 is left out, and index2 is written only after a suffix: {"thickness of layer",
  // 3, "of construction", 2} gives "thickness of layer 3 of construction 2".
  if (field.index != 0) name += " " + std::to_string(field.index);
  if (field.suffix != nullptr) {
    name += " ";
    name += field.suffix;
    if (field.index2 != 0) name += " " + std::to_string(field.index2);
  }
  return name;
}

// Blanks inside a numeric field carry no meaning.
std::string WithoutBlanks(std::string_view text) {
  std::string packed;
  for (char c : text) {
    // Blanks anywhere are dropped, so "1 234" reads as 1234 and an all-blank field becomes empty
    // text.
    if (c != ' ' && c != '\t') packed += c;
  }
  return packed;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Turns the packed text of a real field into a plain decimal literal
// ("mantissa.fraction e exponent") that strtod/strtof read exactly.
bool CanonicalReal(std::string_view text, int decimals, std::string* literal) {
  const std::string s = WithoutBlanks(text);
  if (s.empty()) {
    *literal = "0";
    return true;
  }
  std::size_t i = 0;
  std::string sign;
  // Only one leading sign is taken. A later sign ends the mantissa, where it starts a bare
  // exponent.
  if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? "-" : "";
  std::string digits;
  bool point = false;
  std::size_t pointAt = 0;  // digits before the decimal point
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      digits += s[i];
    } else if (s[i] == '.' && !point) {
      point = true;
      pointAt = digits.size();
    } else {
      break;
    }
  }
  long exponent = 0;
  if (i < s.size()) {
    char c = s[i];
    // A letter is skipped and a sign may follow it. A bare sign is left for the sign test below,
    // so "1.5-3" gives exponent -3.
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      // Other trailing text, as in "12a", is not a number.
      return false;
    }
    // An exponent needs mantissa digits, so "E5" and ".E5" fail.
    if (digits.empty()) return false;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // An exponent without digits, as in "1.5E" or "1.5E+", fails.
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!IsDigit(s[i])) return false;
      // Digits past 100000 stop adding, so the long cannot overflow however many digits follow.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (digits.empty()) {
    // A lone sign or point is an empty number, as blanks are.
    *literal = "0";
    return true;
  }
  // Without a point, the implied point goes before the last `decimals` digits, even with an
  // exponent: "12345" with 2 decimals becomes "12345.e-2" (123.45), and "15-3" with 1 decimal
  // becomes "15.e-4".
  if (!point) {
    pointAt = digits.size();
    exponent -= decimals;
  }
  *literal = sign + digits.substr(0, pointAt) + "." + digits.substr(pointAt) +
             "e" + std::to_string(exponent);
  // A 0 goes after the sign when no digit comes before the point: ".5" becomes "0.5e0", and "-.5"
  // becomes "-0.5e0".
  if (pointAt == 0) literal->insert(sign.size(), "0");
  return true;
}

// A single column is named alone, as "column 7"; a range is named as "columns 7-12".
std::string Columns(int first, int last) {
  return first == last ? "column " + std::to_string(first)
                       : "columns " + std::to_string(first) + "-" +
                             std::to_string(last);
}

std::string BadField(const InputFile& file, int first, int last,
                     const FieldName& field, const char* kind) {
  // The problem ends with the field's text as found, control bytes shown as \xHH, for example: not
  // a number: "12a".
  return FieldError(file, first, last, field,
                    std::string("not ") + kind + ": \"" +
                        PrintableText(FieldText(file.line, first, last)) +
                        "\"");
}

}  // namespace

bool CheckInputFile(const std::string& name, std::uintmax_t maxBytes,
                    std::string* err) {
  struct stat st;
  // stat follows links, so a link is judged by the file it points to.
  if (::stat(name.c_str(), &st) != 0) {
    *err = PrintableText(name) + ": cannot open the file for reading (" +
           std::strerror(errno) + ")";
    return false;
  }
  const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO (a named pipe)"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISREG(st.st_mode)  ? nullptr
                                            : "not a regular file";
  if (kind != nullptr) {
    *err = PrintableText(name) + ": is " + kind + ", not a file";
    return false;
  }
  // The shift shows sizes in whole MB, rounded down: a 70.9 MB file is reported as 70.
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    *err = PrintableText(name) + ": holds " +
           std::to_string(static_cast<std::uintmax_t>(st.st_size) >> 20) +
           " MB, more than the " + std::to_string(maxBytes >> 20) +
           " MB an input file may hold";
    return false;
  }
  return true;
}

bool OpenInputFile(InputFile& file, const std::string& name, std::string* err,
                   std::uintmax_t maxBytes) {
  // The InputFile is reset before any check, so after a failure it holds no stream, and a later
  // NextLine fails with its end-of-file message.
  file.name = name;
  file.lineNumber = 0;
  file.line.clear();
  file.stream.reset();
  if (!CheckInputFile(name, maxBytes, err)) return false;
  // errno is cleared first because a failed open need not set it; in that case the message says
  // "not found".
  errno = 0;
  // Binary mode keeps the CR at each line end, and NextLine strips it, so CRLF and LF files give
  // the same lines.
  auto stream = std::make_unique<std::ifstream>(name, std::ios::in | std::ios::binary);
  if (!stream->is_open()) {
    *err = PrintableText(name) + ": cannot open the file for reading (" +
           (errno != 0 ? std::string(std::strerror(errno)) : "not found") + ")";
    return false;
  }
  file.stream = std::move(stream);
  return true;
}

bool ReadInputText(const std::string& name, std::string* text,
                   std::string* err) {
  InputFile file;
  if (!OpenInputFile(file, name, err)) return false;
  std::ostringstream all;
  all << file.stream->rdbuf();
  *text = all.str();
  return true;
}

void OpenInputText(InputFile& file, const std::string& name, std::string text) {
  file.name = name;
  file.lineNumber = 0;
  file.line.clear();
  // Text in memory gets no size check, and its lineNumber restarts at 0.
  file.stream = std::make_unique<std::istringstream>(std::move(text));
}

bool NextLine(InputFile& file, const char* required, std::string* err) {
  if (!file.stream || !std::getline(*file.stream, file.line)) {
    *err = PrintableText(file.name) + ": the file ends after line " +
           std::to_string(file.lineNumber) + "; still required: " + required;
    return false;
  }
  ++file.lineNumber;
  if (!file.line.empty() && file.line.back() == '\r') file.line.pop_back();
  return true;
}

void RewindInputFile(InputFile& file) {
  if (file.stream) {
    // clear() drops the end-of-file and fail state left by the last getline; without it seekg
    // would not move the stream.
    file.stream->clear();
    file.stream->seekg(0);
  }
  file.lineNumber = 0;
  file.line.clear();
}

std::string_view FieldText(const std::string& line, int first, int last) {
  const std::size_t begin = static_cast<std::size_t>(first - 1);
  // Columns past the line's end give a shorter or empty view rather than blanks. Empty number text
  // reads as 0 and ReadText trims, so this matches blank padding. For "abc", columns 2-10 give
  // "bc" and columns 5-8 give nothing.
  if (first < 1 || last < first || begin >= line.size()) return {};
  const std::size_t length = static_cast<std::size_t>(last - first + 1);
  return std::string_view(line).substr(begin, length);
}

bool ParseFixedInt(std::string_view text, int* value) {
  // An empty or all-blank field, or a lone sign, reads as 0.
  const std::string s = WithoutBlanks(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    // The limit is checked after each digit against INT_MAX + 1, so v never overflows and
    // -2147483648 stays allowed. "2147483648" passes this check but fails the range check below.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  *value = static_cast<int>(v);
  return true;
}

bool ParseFixedReal(std::string_view text, int decimals, double* value) {
  std::string literal;
  if (!CanonicalReal(text, decimals, &literal)) return false;
  *value = std::strtod(literal.c_str(), nullptr);
  // An exponent beyond the type's range gives an infinity, which is refused: "1E400" for a double,
  // "1E39" for a float.
  return std::isfinite(*value);
}

bool ParseFixedReal(std::string_view text, int decimals, float* value) {
  std::string literal;
  // strtof reads the literal itself, so the float is rounded once from the decimal rather than
  // through a double.
  if (!CanonicalReal(text, decimals, &literal)) return false;
  *value = std::strtof(literal.c_str(), nullptr);
  return std::isfinite(*value);
}

bool ReadInt(const InputFile& file, int first, int last, const FieldName& field,
             int* value, std::string* err) {
  if (ParseFixedInt(FieldText(file.line, first, last), value)) return true;
  *err = BadField(file, first, last, field, "an integer");
  return false;
}

bool ReadReal(const InputFile& file, int first, int last, int decimals,
              const FieldName& field, float* value, std::string* err) {
  if (ParseFixedReal(FieldText(file.line, first, last), decimals, value)) {
    return true;
  }
  *err = BadField(file, first, last, field, "a number");
  return false;
}

bool ReadReal(const InputFile& file, int first, int last, int decimals,
              const FieldName& field, double* value, std::string* err) {
  if (ParseFixedReal(FieldText(file.line, first, last), decimals, value)) {
    return true;
  }
  *err = BadField(file, first, last, field, "a number");
  return false;
}

std::string ReadText(const InputFile& file, int first, int last) {
  std::string_view text = FieldText(file.line, first, last);
  // Only trailing blanks and tabs are removed; leading blanks stay in the text.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

std::string PrintableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass through unchanged, so multibyte Shift-JIS or UTF-8 text stays as it
    // is. A tab shows as \x09 and a CR as \x0D.
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string FieldNameText(const FieldName& field) { return NameOf(field); }

std::string FieldError(const InputFile& file, int first, int last,
                       const FieldName& field, const std::string& problem) {
  // The line number is the file's current lineNumber, so this must be called before the next
  // NextLine moves it.
  return FieldErrorAt(file.name, file.lineNumber, first, last, field, problem);
}

std::string FieldErrorAt(const std::string& fileName, int line, int first,
                         int last, const FieldName& field,
                         const std::string& problem) {
  return PrintableText(fileName) + ", line " + std::to_string(line) + ", " +
         Columns(first, last) + " (" + NameOf(field) + "): " + problem;
}

}  // namespace hamsim
