#pragma once
// Tables numbered from 1 like the numbers in the input files.

#include <array>

namespace hamsim {

/// A table indexed 1..N; index 0 is a spare slot that stays zero.
template <class T, int N>
using OneBased = std::array<T, N + 1>;

}  // namespace hamsim
