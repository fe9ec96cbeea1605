#pragma once
// The entries of an indexed data object (touch points, ranges): a count, a capacity and
// an array. Raising the count past the capacity replaces the array by zeroed entries;
// any other count keeps the array, so a lowered count hides entries that a raised one
// shows again. Portable: the allocation is a policy, so a test can make it fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace qm8_hid_library {

template <class Entry>
Entry* AllocateZeroedEntries(size_t count) {
  return new (std::nothrow) Entry[count]();
}

template <class Entry>
class Qm8IndexedTable {
 public:
  using Allocate = Entry* (*)(size_t count);  // zeroed entries from new[], or null

  explicit Qm8IndexedTable(Allocate allocate = &AllocateZeroedEntries<Entry>) : allocate_(allocate) {}

  int16_t Count() const { return count_; }
  int16_t Capacity() const { return capacity_; }

  // False when a larger array cannot be had; then nothing changes.
  bool SetCount(int16_t count) {
    if (count > 0 && count > capacity_) {
      Entry* fresh = allocate_(static_cast<size_t>(count));
      if (!fresh) return false;
      entries_.reset(fresh);
      capacity_ = count;
    }
    count_ = count;
    return true;
  }

  // The entry at index, or null when the index is below 0 or not below the count.
  Entry* At(int16_t index) {
    if (index < 0 || index >= count_) return nullptr;
    return &entries_[static_cast<size_t>(index)];
  }

 private:
  Allocate allocate_;
  int16_t count_ = 0;
  int16_t capacity_ = 0;
  std::unique_ptr<Entry[]> entries_;
};

}  // namespace qm8_hid_library
