// The times and the fade of one popup of the advice window: waiting until its start tick,
// fading in, shown until its end tick (or for ever), fading out, gone.
#pragma once

#include <cstdint>

namespace main {

class PopupFade {
 public:
  enum Step { kSteady, kChanged, kGone };

  // duration < 0: shown until clicked.
  PopupFade(uint32_t now, int32_t duration, int32_t delay);

  // True before the start tick.
  bool waiting(uint32_t now) const;
  // One tick: fades in by fadeIn while not closing, out by the fade-out step once the end
  // tick has come.
  Step tick(uint32_t now, int32_t fadeIn);
  // Ends the popup now, fading out by step per tick.
  void close(uint32_t now, int32_t step);
  void setStep(int32_t step) { fadeOut_ = step; }
  bool closing(uint32_t now) const;

  int32_t alpha() const { return alpha_; }
  uint32_t end() const { return end_; }
  int32_t step() const { return fadeOut_; }

 private:
  uint32_t start_;
  uint32_t end_;
  bool endless_;
  int32_t alpha_ = 0;
  int32_t fadeOut_ = 5;
};

}  // namespace main
