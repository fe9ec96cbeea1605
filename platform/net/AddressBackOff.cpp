/*
 * Keeps a small table of refusals per address and decides when an address is on back-off.
 * recordWrong finds or makes the entry, drops refusals that have aged out and starts a back-off
 * once too many remain; blocked only reads. Times are compared as unsigned differences from now,
 * which stay right across the tick's wrap.
 */
#include "platform/net/AddressBackOff.h"

#include <algorithm>

namespace quillora::net {

const AddressBackOff::Entry* AddressBackOff::find(uint32_t address) const {
  for (const Entry& e : entries_) {
    if (e.address == address) return &e;
  }
  return nullptr;
}

AddressBackOff::Entry& AddressBackOff::findOrAdd(uint32_t address, uint32_t now) {
  for (Entry& e : entries_) {
    if (e.address == address) return e;
  }
  if (entries_.size() >= kCapacity) {
    // Ticks wrap: the oldest is the one furthest back from now.
    auto oldest = std::max_element(entries_.begin(), entries_.end(), [now](const Entry& a, const Entry& b) {
      return now - a.touched < now - b.touched;
    });
    entries_.erase(oldest);
  }
  // The returned reference points into the vector, so it holds only until entries_ next changes.
  entries_.push_back(Entry{address, now});
  return entries_.back();
}

void AddressBackOff::forget(uint32_t address) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [address](const Entry& e) { return e.address == address; }),
                 entries_.end());
}

bool AddressBackOff::blocked(uint32_t address, uint32_t now) const {
  const Entry* e = find(address);
  return e && e->blockedFor != 0 && now - e->blockedSince < e->blockedFor;
}

bool AddressBackOff::recordWrong(uint32_t address, uint32_t now) {
  Entry& e = findOrAdd(address, now);
  e.touched = now;
  // Refusals during a back-off are neither counted nor lengthen it, though they do refresh
  // touched.
  if (e.blockedFor != 0 && now - e.blockedSince < e.blockedFor) return false;
  e.blockedFor = 0;
  e.wrong.erase(std::remove_if(e.wrong.begin(), e.wrong.end(), [now](uint32_t t) { return now - t >= kWindowMs; }),
                e.wrong.end());
  e.wrong.push_back(now);
  if (static_cast<int>(e.wrong.size()) <= wrongAllowed_) return false;
  // Counting starts afresh after the back-off, while nextBackOff keeps its doubled value until the
  // entry is removed.
  e.wrong.clear();
  e.blockedSince = now;
  e.blockedFor = e.nextBackOff;
  e.nextBackOff = std::min(e.nextBackOff * 2, kLongestBackOffMs);
  return true;
}

}  // namespace quillora::net
