#pragma once
// Japanese words of the console text, as Shift-JIS (code page 932) bytes, the
// console's own encoding, and as UTF-8 for terminals that show UTF-8. In
// Shift-JIS each character takes two bytes, and console columns count bytes.

namespace hamsim {

inline constexpr char kSjisMonth[] = "\x8C\x8E";                        // tsuki, month
inline constexpr char kSjisDay[] = "\x93\xFA";                          // nichi, day
inline constexpr char kSjisDaysLeft[] = "\x8E\x63\x82\xE8\x93\xFA\x90\x94";  // nokori nissu, days left

inline constexpr char kUtf8Month[] = "\xE6\x9C\x88";
inline constexpr char kUtf8Day[] = "\xE6\x97\xA5";
inline constexpr char kUtf8DaysLeft[] =
    "\xE6\xAE\x8B\xE3\x82\x8A\xE6\x97\xA5\xE6\x95\xB0";

}  // namespace hamsim
