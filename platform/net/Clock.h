// The millisecond tick that the network time-outs count in. The system's tick count in
// use; tests hand the sockets a clock they set by hand, so no time-out is waited out.
#pragma once

#include <cstdint>

namespace quillora::net {

class Clock {
 public:
  virtual ~Clock() = default;
  // A 32-bit tick in milliseconds that wraps; compare two by their unsigned difference.
  // Any thread.
  virtual uint32_t now() = 0;

  // The system's tick count (os::tickCount).
  static Clock& system();
};

// Milliseconds from earlier to later, right across a wrap of the tick.
inline uint32_t ticksSince(uint32_t later, uint32_t earlier) { return later - earlier; }

}  // namespace quillora::net
