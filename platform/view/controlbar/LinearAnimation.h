// A value that moves linearly to a target by a tick: {target, speed per ms, end tick}.
// While speed is not 0 and now - end < 0 (signed, so the tick's wrap is harmless) the
// value is target + speed x (now - end), the product truncated toward zero for integer
// values; after that the target. UI thread of the bar.
#pragma once

#include <cstdint>

namespace quillora {
namespace view {
namespace controlbar {

template <class T>
class LinearAnimation {
 public:
  LinearAnimation() = default;
  explicit LinearAnimation(T value) : target_(value) {}

  // The value at now.
  T value(uint32_t now) const {
    if (!runsAt(now)) return target_;
    return target_ + static_cast<T>(speed_ * static_cast<float>(elapsed(now)));
  }
  // The value at now; stops the animation once it has ended. true while it runs.
  bool advance(uint32_t now, T* out) {
    if (speed_ != 0.0f && elapsed(now) >= 0) speed_ = 0.0f;
    *out = value(now);
    return speed_ != 0.0f;
  }
  // Towards target over ms milliseconds from start.
  void restart(uint32_t now, T target, int32_t ms, T start) {
    target_ = target;
    end_ = now + static_cast<uint32_t>(ms);
    speed_ = ms > 0 ? static_cast<float>(target - start) / static_cast<float>(ms) : 0.0f;
  }
  // Towards target over ms milliseconds from the current value.
  void restart(uint32_t now, T target, int32_t ms) { restart(now, target, ms, value(now)); }
  // Held at value, no animation.
  void set(T value) {
    target_ = value;
    speed_ = 0.0f;
  }

  bool runsAt(uint32_t now) const { return speed_ != 0.0f && elapsed(now) < 0; }
  T target() const { return target_; }
  float speed() const { return speed_; }

 private:
  int32_t elapsed(uint32_t now) const { return static_cast<int32_t>(now - end_); }

  T target_ = T();
  float speed_ = 0.0f;
  uint32_t end_ = 0;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
