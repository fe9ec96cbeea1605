// Paces a redraw that repeats for as long as something animates (the select tool's moving
// dashes): at most one frame is armed at a time, due at the next multiple of the period
// on the caller's clock, and it arrives on the UI thread as a delayed handler message.
// Redrawing faster than the picture changes shows nothing new and keeps the UI thread
// busy; redrawing at the period keeps the animation moving at its own pace.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Handler.h"

namespace quillora {
namespace stroke {

class FramePacer : private Handler {
 public:
  using Frame = std::function<void()>;

  // Registers with the process's current dispatcher; without one nothing is ever armed.
  // frame runs on the dispatcher's thread, once per armed frame, and may arm the next.
  FramePacer(uint32_t periodMs, Frame frame);
  // Drops an armed frame. UI thread.
  ~FramePacer() override;
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // UI thread. Arms a frame for the first multiple of the period after now (a tick of the
  // clock the animation reads); a frame already armed stays as it is. False when the
  // dispatcher refused it (nothing is armed then).
  bool schedule(uint32_t now);
  // UI thread: a frame is armed and has not run yet.
  bool armed() const { return armed_; }

  // Milliseconds from now to the next multiple of period: 1 .. period.
  static uint32_t delayToNext(uint32_t now, uint32_t period);

 private:
  void handleMessage(Message* message) override;

  const uint32_t periodMs_;
  Frame frame_;
  bool armed_ = false;  // UI thread
};

}  // namespace stroke
}  // namespace quillora
