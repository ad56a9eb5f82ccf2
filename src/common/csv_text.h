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

namespace hamsim {

/// `text` as one CSV cell.
std::string CsvText(std::string_view text);

}  // namespace hamsim
