// Refusals counted per sender address (wrong keys, a presenter's denial), since a new
// source port is a new peer and per-peer tries alone would allow endless guessing. More
// than the allowed refusals within 60 s put the address on back-off: 60 s, doubling with
// each new back-off up to 16 min. The table is bounded; when it is full the entry touched
// longest ago goes, so forged senders cannot grow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora::net {

class AddressBackOff {
 public:
  static constexpr size_t kCapacity = 256;
  static constexpr uint32_t kWindowMs = 60000;
  static constexpr uint32_t kFirstBackOffMs = 60000;
  static constexpr uint32_t kLongestBackOffMs = 16 * 60000;

  // wrongAllowed: refusals within the window that do not yet start a back-off.
  explicit AddressBackOff(int wrongAllowed = 3) : wrongAllowed_(wrongAllowed) {}

  // Whether the address (host order) is on back-off at now.
  bool blocked(uint32_t address, uint32_t now) const;
  // Counts one wrong key; true when it put the address on back-off.
  bool recordWrong(uint32_t address, uint32_t now);
  // The address is trusted again: its count and back-off are gone.
  void forget(uint32_t address);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint32_t address;
    uint32_t touched;
    uint32_t blockedSince = 0;
    uint32_t blockedFor = 0;  // 0: not on back-off
    uint32_t nextBackOff = kFirstBackOffMs;
    std::vector<uint32_t> wrong;  // times of the recent refusals, at most wrongAllowed_ + 1
  };

  const Entry* find(uint32_t address) const;
  Entry& findOrAdd(uint32_t address, uint32_t now);

  const int wrongAllowed_;
  std::vector<Entry> entries_;
};

}  // namespace quillora::net
