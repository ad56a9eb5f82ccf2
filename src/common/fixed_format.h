#pragma once
// Fixed-width number fields for the result file and the console.
//
// Numbers are right-aligned in their field and rounded to the stated
// decimals. A value too wide for its field becomes a field of asterisks, so
// a record's columns never shift. A real below 1 in magnitude drops its
// leading zero when only that makes it fit (".50" in a field of 3).

#include <string>

namespace hamsim {

/// Writes `value` with `decimals` digits after the point, exactly as
/// printf's "%.*f" does (correctly rounded, "-0.00" for a small negative
/// value), NUL-terminated; returns its length, or -1 when `size` is too
/// small.
int FixedText(char* text, int size, double value, int decimals);

/// Appends `value` right-aligned in `width` columns.
void AppendInt(std::string& out, long long value, int width);

/// Appends `value` right-aligned in `width` columns with `decimals` digits
/// after the point.
void AppendReal(std::string& out, double value, int width, int decimals);

}  // namespace hamsim
