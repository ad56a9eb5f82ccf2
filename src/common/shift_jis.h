#pragma once
// Japanese words of the console text, as Shift-JIS (code page 932) bytes.
// Each character takes two bytes, and console columns count bytes.

namespace hamsim {

inline constexpr char kSjisMonth[] = "\x8C\x8E";                        // tsuki, month
inline constexpr char kSjisDay[] = "\x93\xFA";                          // nichi, day
inline constexpr char kSjisDaysLeft[] = "\x8E\x63\x82\xE8\x93\xFA\x90\x94";  // nokori nissu, days left

}  // namespace hamsim
