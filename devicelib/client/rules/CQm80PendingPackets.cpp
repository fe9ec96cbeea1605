/*
 * Holds heap copies of records in a map by key, with a second list of the keys that a waiting
 * command expects. Add fills both under the lock, and Take and TakeAwaited move a copy out to the
 * caller, so whichever comes first gets it and the other finds nothing. Allocation and copying
 * happen before the lock is taken.
 */
#include "devicelib/client/rules/CQm80PendingPackets.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qm8_hid_library {

std::atomic<int64_t> CQm80PendingPackets::live_{0};

void CQm80PendingPackets::Deleter::operator()(MmPacket* packet) const {
  if (!packet) return;
  delete packet;
  live_.fetch_sub(1);
}

CQm80PendingPackets::~CQm80PendingPackets() { Clear(); }

CQm80PendingPackets::Key CQm80PendingPackets::Add(const MmPacket& record, bool awaited) {
  // The copy is a whole record, zero behind the bytes its size names, so a reader of any
  // field stays inside it.
  Copy copy(new (std::nothrow) MmPacket());
  if (!copy) return kNoKey;
  live_.fetch_add(1);
  // A size of 0 is raised to the head's length and 0xFFFF is lowered to a whole record, so the
  // copy stays within both buffers.
  const size_t size = std::min<size_t>(std::max<size_t>(record.size, kMmHeadBytes), sizeof(MmPacket));
  std::memcpy(copy.get(), &record, size);
  copy->size = static_cast<uint16_t>(size);
  std::lock_guard<std::mutex> hold(lock_);
  Key key = nextKey_++;
  if (key == kNoKey) key = nextKey_++;  // after a wrap of a 32-bit key
  copies_[key] = std::move(copy);
  if (awaited) awaited_.push_back(key);
  return key;
}

CQm80PendingPackets::Copy CQm80PendingPackets::Take(Key key) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = copies_.find(key);
  if (found == copies_.end()) return Copy();
  Copy copy = std::move(found->second);
  copies_.erase(found);
  awaited_.erase(std::remove(awaited_.begin(), awaited_.end(), key), awaited_.end());
  return copy;
}

CQm80PendingPackets::Copy CQm80PendingPackets::TakeAwaited() {
  std::lock_guard<std::mutex> hold(lock_);
  while (!awaited_.empty()) {
    const Key key = awaited_.front();
    awaited_.erase(awaited_.begin());
    auto found = copies_.find(key);
    if (found == copies_.end()) continue;
    Copy copy = std::move(found->second);
    copies_.erase(found);
    return copy;
  }
  return Copy();
}

void CQm80PendingPackets::Clear() {
  // Declared outside the locked block, so the copies are freed after the lock is released.
  // nextKey_ is not reset, which keeps old keys from matching new copies.
  std::map<Key, Copy> gone;
  {
    std::lock_guard<std::mutex> hold(lock_);
    gone.swap(copies_);
    awaited_.clear();
  }
}

size_t CQm80PendingPackets::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return copies_.size();
}

}  // namespace qm8_hid_library
