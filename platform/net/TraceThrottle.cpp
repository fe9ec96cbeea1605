/*
 * Counts the refusals of a key until its period has run out, then hands over the count and
 * restarts it.
 */
#include "platform/net/TraceThrottle.h"

#include "platform/net/Clock.h"

namespace quillora::net {

bool TraceThrottle::pass(uint32_t key, uint32_t now, uint32_t& heldBack) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    entries_.emplace(key, Entry{now, 0});
    heldBack = 0;
    return true;
  }
  Entry& entry = found->second;
  if (ticksSince(now, entry.lastWritten) < periodMs_) {
    ++entry.heldBack;
    // heldBack is left unwritten here; read it only after true.
    return false;
  }
  heldBack = entry.heldBack;
  entry = Entry{now, 0};
  return true;
}

}  // namespace quillora::net
