#pragma once
// The copies of decoded records on their way from the reader thread to the opening thread.
// Each copy has a key of pointer size that is never handed out twice, so a message that
// outlived a close (or a close and a re-open) finds nothing instead of another copy.
// Answers to a waiting synchronous command are also queued apart, so the opening thread
// can hand them over while it waits.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "devicelib/wire/MmPacket.h"

namespace qm8_hid_library {

class CQm80PendingPackets {
 public:
  using Key = uintptr_t;  // travels as a message's LPARAM
  static constexpr Key kNoKey = 0;
  struct Deleter {
    void operator()(MmPacket* packet) const;
  };
  using Copy = std::unique_ptr<MmPacket, Deleter>;

  CQm80PendingPackets() = default;
  ~CQm80PendingPackets();
  CQm80PendingPackets(const CQm80PendingPackets&) = delete;
  CQm80PendingPackets& operator=(const CQm80PendingPackets&) = delete;

  // Copies the record (its size field bounds the bytes copied); kNoKey when the copy
  // cannot be allocated.
  Key Add(const MmPacket& record, bool awaited);
  // The copy of the key, removed; null when it is gone.
  Copy Take(Key key);
  // The oldest awaited copy still present, removed; null when there is none.
  Copy TakeAwaited();
  // Frees every copy.
  void Clear();
  size_t Count() const;

  // Copies alive in the whole process: a test's heap count.
  static int64_t LiveCopies() { return live_.load(); }

 private:

  mutable std::mutex lock_;
  std::map<Key, Copy> copies_;
  std::vector<Key> awaited_;
  Key nextKey_ = 1;
  static std::atomic<int64_t> live_;
};

}  // namespace qm8_hid_library
