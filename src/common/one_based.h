#pragma once
// Tables numbered from 1 like the numbers in the input files.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace hamsim {

/// A table indexed 1..N; index 0 is a spare slot that stays zero.
template <class T, int N>
using OneBased = std::array<T, N + 1>;

/// A table indexed from 1 whose length the building sets: as many slots as
/// the set-up sizes it to (`resize`) or writes. Writing slot i makes the
/// table at least i long; reading a slot beyond its length gives an empty
/// (value-initialised) slot, as the unused slots of a fixed table did.
/// Index 0 is a spare slot that stays empty. Size the tables the time loop
/// writes at set-up: a write beyond the length allocates, and moves every
/// slot (size the table before `t[j] = t[i]` with j beyond it).
template <class T>
class OneBasedTable {
 public:
  OneBasedTable() = default;
  explicit OneBasedTable(int count) { resize(count); }
  OneBasedTable(const OneBasedTable&) = default;
  OneBasedTable& operator=(const OneBasedTable&) = default;
  // A table moved from is left empty.
  OneBasedTable(OneBasedTable&& other) noexcept
      : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)) {}
  OneBasedTable& operator=(OneBasedTable&& other) noexcept {
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    other.slots_.clear();
    return *this;
  }

  /// The highest index held, 0 for an empty table.
  int count() const { return size_ == 0 ? 0 : static_cast<int>(size_) - 1; }
  /// Slots 1..count, new ones empty, slots kept up to the smaller length.
  void resize(int count) {
    slots_.resize(static_cast<std::size_t>(count < 0 ? 0 : count) + 1);
    size_ = slots_.size();
  }
  /// Every slot set to `value` (the spare one too, as std::array::fill).
  void fill(const T& value) {
    for (T& slot : slots_) slot = value;
  }

  // Every slot, the spare one first, as over a fixed table.
  auto begin() { return slots_.begin(); }
  auto end() { return slots_.end(); }
  auto begin() const { return slots_.begin(); }
  auto end() const { return slots_.end(); }

  T& operator[](int i) {
    const auto at = static_cast<std::size_t>(i);
    if (at >= size_) {
      slots_.resize(at + 1);
      size_ = slots_.size();
    }
    return slots_[at];
  }
  const T& operator[](int i) const {
    const auto at = static_cast<std::size_t>(i);
    return at < size_ ? slots_[at] : kEmpty;
  }

 private:
  // Set up with the program, so that a read needs no guard.
  inline static const T kEmpty{};
  std::vector<T> slots_;
  // slots_.size(), held so that the check of a read is one comparison (the
  // vector's size divides by the slot's size).
  std::size_t size_ = 0;
};

}  // namespace hamsim
