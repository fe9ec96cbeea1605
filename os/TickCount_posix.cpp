/*
 * Derives the tick from the steady clock, so changes to the wall clock do not move it.
 */
#include "os/TickCount.h"

#include <chrono>

namespace quillora::os {

uint32_t tickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return tickFromMilliseconds(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

}  // namespace quillora::os
