// The animated look of a push button: an opacity, a fore colour and a back
// colour, each colour as three 8-bit channels, moving linearly to new values in
// 200 ms from the values shown when the transition starts. Colours are COLORREF
// values (0x00BBGGRR).
#pragma once

#include <cstdint>

namespace quillora::gui {

class ColorTransition {
public:
  static constexpr uint32_t kDurationMs = 200;

  // Opacity 255, fore 0x555555, back 0xFFFFFF, nothing running.
  ColorTransition();

  // Starts a transition from the values shown at now.
  void animateTo(uint8_t alpha, uint32_t fore, uint32_t back, uint32_t now);

  // The values shown at now; once the transition has run its time they end it.
  uint8_t alpha(uint32_t now);
  uint32_t foreColor(uint32_t now);
  uint32_t backColor(uint32_t now);

  // Whether now lies before the end of the last transition started.
  bool running(uint32_t now) const;

private:
  // One 8-bit value: its rate per ms while it moves, else 0, and its end value.
  struct Channel {
    float rate = 0.0f;
    uint8_t target = 0;
  };
  enum { kAlpha = 0, kFore = 1, kBack = 4, kChannels = 7 };

  uint8_t value(int index, uint32_t now);
  uint32_t color(int first, uint32_t now);

  Channel
      channels_[kChannels]; // alpha, fore bits 16-23, 8-15, 0-7, back the same
  uint32_t end_ = 0;        // tick at which the running transition ends
};

} // namespace quillora::gui
