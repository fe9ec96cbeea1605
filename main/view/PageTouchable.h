// A side button of the page views: takes a pointer that goes down on it and then that
// pointer's moves and up. UI thread of the view.
#pragma once

#include <windows.h>

#include <cstdint>

#include "os/TickCount.h"
#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace main {
namespace view {

class PageTouchable {
 public:
  virtual ~PageTouchable() = default;
  virtual void layout() = 0;
  virtual BOOL down(float x, float y, uint32_t tick) = 0;
  virtual void move(float x, float y, uint32_t tick) = 0;
  virtual void up(float x, float y, uint32_t tick) = 0;
  virtual void Draw(quillora::bitmap::wBitmap32* target, int32_t depth, uint32_t tick) = 0;
};

// A linear value: end + speed x (t - end tick), truncated, while it runs.
struct LinearValue {
  float speed = 0.0f;
  uint32_t end = 0;
  int32_t value = 0;

  bool runs(uint32_t now) const { return speed != 0.0f && quillora::os::tickDifference(now, end) < 0; }
  int32_t at(uint32_t now) const {
    if (!runs(now)) return value;
    return static_cast<int32_t>(static_cast<float>(value) +
                                speed * static_cast<float>(quillora::os::tickDifference(now, end)));
  }
  // From the value at now to target in ms.
  void to(uint32_t now, int32_t target, int32_t ms) {
    const int32_t from = at(now);
    end = now + static_cast<uint32_t>(ms);
    value = target;
    speed = static_cast<float>(target - from) / static_cast<float>(ms);
  }
  // Past its end the speed becomes 0 (the value stays the end value).
  void settle(uint32_t now) {
    if (speed != 0.0f && quillora::os::tickDifference(now, end) >= 0) speed = 0.0f;
  }
};

}  // namespace view
}  // namespace main
