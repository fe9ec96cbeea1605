// The millisecond tick that the own windows' animations (control fades, colour
// transitions, caption-button highlights, the opening of drop-down lists) are timed by.
// The system's tick in use; tests hand a window a clock they set by hand, so no
// animation is waited out.
#pragma once

#include <cstdint>

namespace quillora::gui {

class AnimationClock {
 public:
  virtual ~AnimationClock() = default;
  // A 32-bit tick in milliseconds that wraps: compare two ticks by their signed
  // difference (os::tickDifference). UI thread of the window that uses it.
  virtual uint32_t now() = 0;

  // The system's tick count (os::tickCount).
  static AnimationClock& system();
};

}  // namespace quillora::gui
