#pragma once
// A text cell of the CSV files the program writes (room names in
// "summary.csv" and "rooms-hourly.csv").
//
// RFC 4180 quoting: a cell holding a comma, a quote or a line end is put in
// quotes, its quotes doubled. And a text that begins with =, +, -, @, a tab
// or a carriage return, which a spreadsheet would take for a formula, is
// written with a ' before it: spreadsheets show such a cell as the text
// after the '. Number cells are not texts and are written as they are.

#include <string>
#include <string_view>
#include <vector>

namespace hamsim {

/// `text` as one CSV cell.
std::string CsvText(std::string_view text);

/// Appends `value` with `decimals` digits after the point; a value that
/// rounds to zero is written without a sign.
void AppendCsvFixed(std::string& out, double value, int decimals);

/// Appends a comma and then `value` as `AppendCsvFixed` writes it.
void AppendCsvField(std::string& out, double value, int decimals);

/// Appends a comma and then the whole number `value`.
void AppendCsvField(std::string& out, long value);

/// The cells of one CSV line; a quoted cell may hold commas and doubled
/// quotes.
void SplitCsvLine(const std::string& line, std::vector<std::string>& cells);

/// The cells of one line of a records file as views into `line`, at most
/// `capacity` of them into `cells`; a line with quotes is unquoted into
/// `quoted`, which the views then point into. Gives the number of cells,
/// capacity + 1 for a line with more. The records files hold some hundred
/// thousand rows a year, so a line without quotes is split without copying.
int SplitCsvRow(std::string_view line, std::vector<std::string>& quoted,
                std::string_view* cells, int capacity);

/// The number a whole cell holds; false for an empty cell or other text.
bool CsvNumber(const std::string& text, double* value);

/// The number of a cell as the program writes numbers: an optional minus,
/// at most 15 digits in all, with or without a point among them. The digits
/// as a whole number divided by the power of ten is the double nearest the
/// decimal value, as `CsvNumber` gives it, without its cost; false for any
/// other form (which `CsvNumber` may still read).
bool PlainCsvNumber(std::string_view text, double* value);

}  // namespace hamsim
