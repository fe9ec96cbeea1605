// Coalesces repeated trace lines: a line of one key is written at most once per period,
// and the next one written tells how many were held back in between. A flood of equal
// datagrams then costs a line a second instead of the whole trace ring.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace quillora::net {

class TraceThrottle {
 public:
  explicit TraceThrottle(uint32_t periodMs) : periodMs_(periodMs) {}

  // True when a line of key may be written at now: its first, or the first a period
  // after the last one written. heldBack: the lines of key refused since that one.
  // Keys come from a small fixed set (the caller's kinds of line).
  bool pass(uint32_t key, uint32_t now, uint32_t& heldBack);

 private:
  struct Entry {
    uint32_t lastWritten;
    uint32_t heldBack;
  };
  const uint32_t periodMs_;
  std::unordered_map<uint32_t, Entry> entries_;
};

}  // namespace quillora::net
