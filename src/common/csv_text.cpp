/*
 * Writes and reads the cells of the program's CSV files. CsvText guards a text cell and quotes it.
 * AppendCsvFixed writes a number with fixed decimals: AppendNearWhole tries to build it from the
 * rounded scaled value, and FixedText writes it whenever that path declines. On reading,
 * SplitCsvRow returns plain lines as views and passes lines with quotes to SplitCsvLine.
 * PlainCsvNumber reads the program's own number form without strtod, while CsvNumber accepts any
 * form strtod takes.
 */
#include "common/csv_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/fixed_format.h"

namespace hamsim {

std::string CsvText(std::string_view text) {
  std::string cell;
  // The guard quote goes in before the quoting test, so it ends up inside the quotes: "=1,2"
  // becomes "'=1,2" and then "\"'=1,2\"".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) !=
                           std::string_view::npos) {
    cell += '\'';
  }
  cell += text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

// `value` with `decimals` (0-9) digits after the point from the whole
// number nearest value * 10^decimals, when that is the number the exact
// value rounds to: the product is within 1.2e-4 of the exact one below
// 1e12, so a product more than 1e-3 from a half (a tie or near one) rounds
// as the exact value does. False, writing nothing, otherwise.
bool AppendNearWhole(std::string& out, double value, double scale,
                     int decimals) {
  // For 3.14159 to 2 decimals, scaled is 314.159, which is 0.341 from a half, so whole is 314,
  // written as "3", ".", "14".
  const double scaled = value * scale;
  // Also false for NaN and infinities, because the comparison fails for them; the caller then
  // writes through FixedText.
  if (!(std::abs(scaled) < 1e12)) return false;
  const double below = std::floor(scaled);
  // 1.25 to 1 decimal gives 12.5, exactly a half, so it is left to FixedText.
  if (std::abs(scaled - below - 0.5) <= 1e-3) return false;
  // Halves were turned away above, so llround's rounding of them away from zero never decides a
  // digit.
  long long whole = std::llround(scaled);
  if (whole < 0) {
    out += '-';
    whole = -whole;
  }
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  const int count = static_cast<int>(end - digits);
  // 0.05 to 3 decimals gives whole 50, which is two digits for three places: "0.", then one zero,
  // then "50", giving 0.050.
  if (count <= decimals) {  // 0.00x
    out += "0.";
    out.append(static_cast<std::size_t>(decimals - count), '0');
    out.append(digits, end);
    return true;
  }
  out.append(digits, end - decimals);
  if (decimals > 0) {
    out += '.';
    out.append(end - decimals, end);
  }
  return true;
}

}  // namespace

void AppendCsvFixed(std::string& out, double value, int decimals) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                      1e5, 1e6, 1e7, 1e8, 1e9};
  char text[400];
  // Outside 0-9 the scale serves only the zero test below, and such decimals always go to
  // FixedText.
  const double scale = decimals >= 0 && decimals <= 9 ? kScale[decimals]
                                                      : std::pow(10.0, decimals);
  // A value that rounds to zero loses its sign here, so -0.001 to 2 decimals is written 0.00, and
  // -0.0 becomes 0.0.
  if (std::abs(value) * scale < 0.5) value = 0.0;
  if (decimals >= 0 && decimals <= 9 &&
      AppendNearWhole(out, value, scale, decimals)) {
    return;
  }
  const int length = FixedText(text, sizeof text, value, decimals);
  if (length > 0) out.append(text, static_cast<std::size_t>(length));
}

void AppendCsvField(std::string& out, double value, int decimals) {
  out += ',';
  AppendCsvFixed(out, value, decimals);
}

void AppendCsvField(std::string& out, long value) {
  char text[24];
  text[0] = ',';
  const auto end = std::to_chars(text + 1, text + sizeof text, value).ptr;
  out.append(text, end);
}

int SplitCsvRow(std::string_view line, std::vector<std::string>& quoted,
                std::string_view* cells, int capacity) {
  int count = 0;
  // Any quote sends the line through SplitCsvLine's copies, so these views last only until
  // `quoted` is next changed.
  if (line.find('"') != std::string_view::npos) {
    SplitCsvLine(std::string(line), quoted);
    for (const std::string& cell : quoted) {
      // With more cells than capacity, the first capacity views are already filled when capacity +
      // 1 comes back.
      if (count == capacity) return capacity + 1;
      cells[count++] = cell;
    }
    return count;
  }
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = line.find(',', begin);
    if (count == capacity) return capacity + 1;
    // Each comma ends a cell: "a,,b" gives three cells with the middle one empty, and an empty
    // line gives one empty cell.
    cells[count++] = line.substr(
        begin, end == std::string_view::npos ? std::string_view::npos
                                             : end - begin);
    if (end == std::string_view::npos) return count;
    begin = end + 1;
  }
}

void SplitCsvLine(const std::string& line, std::vector<std::string>& cells) {
  cells.clear();
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes is one quote character. A single quote ends the quoting, and
      // any text after it still joins the same cell.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell is pushed after the loop, so a line ending in a comma ends with an empty cell.
  cells.push_back(cell);
}

bool CsvNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // strtod must use up the whole text: "12a" fails, though strtod reads 12 from it.
  return end == text.c_str() + text.size();
}

bool PlainCsvNumber(std::string_view text, double* value) {
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  std::uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9' && count < 15) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                       1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15};
  // Both operands are exact doubles, so the single correctly rounded division gives the double
  // nearest the decimal: "-12.50" is 1250 / 1e2, then negated, and "-0.00" gives -0.0.
  const double magnitude =
      static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals];
  *value = text[0] == '-' ? -magnitude : magnitude;
  return true;
}

}  // namespace hamsim
