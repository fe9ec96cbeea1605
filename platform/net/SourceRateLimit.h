// At most one event per source address and period, for a bounded number of sources at
// once: what one sender (or a crowd of forged ones) can make the owner do is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace quillora::net {

class SourceRateLimit {
 public:
  // maxSources: how many sources may be within their period at once; beyond them every
  // new source is refused until older periods run out.
  SourceRateLimit(uint32_t periodMs, size_t maxSources) : periodMs_(periodMs), maxSources_(maxSources) {}

  // True when an event of source (an IPv4 address, host order) may pass at now.
  bool admit(uint32_t source, uint32_t now);

 private:
  const uint32_t periodMs_;
  const size_t maxSources_;
  std::unordered_map<uint32_t, uint32_t> lastAdmitted_;  // source -> tick
};

}  // namespace quillora::net
