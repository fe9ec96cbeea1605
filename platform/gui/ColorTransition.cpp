/*
 * Moves seven byte channels to new end values along straight lines that share one end tick.
 * animateTo sets each channel's rate and target, and the getters compute the value shown by
 * counting back from the end, setting the rate to 0 once that tick has passed.
 */
#include "platform/gui/ColorTransition.h"

#include "os/TickCount.h"

namespace quillora::gui {

namespace {

void setColor(uint8_t *channels, uint32_t colour) {
  channels[0] = static_cast<uint8_t>(colour >> 16);
  channels[1] = static_cast<uint8_t>(colour >> 8);
  channels[2] = static_cast<uint8_t>(colour);
}

} // namespace

ColorTransition::ColorTransition() {
  uint8_t start[kChannels] = {255};
  setColor(start + kFore, 0x555555);
  setColor(start + kBack, 0xFFFFFF);
  for (int i = 0; i < kChannels; ++i)
    channels_[i].target = start[i];
}

void ColorTransition::animateTo(uint8_t alpha, uint32_t fore, uint32_t back,
                                uint32_t now) {
  // Read before end_ and the targets change, because value computes from both; a restart would
  // otherwise jump instead of going on from the colour on screen.
  uint8_t shown[kChannels];
  for (int i = 0; i < kChannels; ++i)
    shown[i] = value(i, now);
  uint8_t next[kChannels] = {alpha};
  setColor(next + kFore, fore);
  setColor(next + kBack, back);
  end_ = now + kDurationMs;
  for (int i = 0; i < kChannels; ++i) {
    channels_[i].target = next[i];
    channels_[i].rate = static_cast<float>(next[i] - shown[i]) /
                        static_cast<float>(kDurationMs);
  }
}

uint8_t ColorTransition::alpha(uint32_t now) { return value(kAlpha, now); }
uint32_t ColorTransition::foreColor(uint32_t now) { return color(kFore, now); }
uint32_t ColorTransition::backColor(uint32_t now) { return color(kBack, now); }

bool ColorTransition::running(uint32_t now) const {
  return os::tickDifference(now, end_) < 0;
}

uint8_t ColorTransition::value(int index, uint32_t now) {
  Channel &c = channels_[index];
  if (c.rate == 0.0f)
    return c.target;
  const int32_t toEnd = os::tickDifference(now, end_);
  if (toEnd >= 0) {
    c.rate = 0.0f;
    return c.target;
  }
  // toEnd is negative, so the distance still to go is taken off the target. From 255 to 128 the
  // rate is -0.635; 100 ms before the end 63.5 is cut to 63, giving 191.
  return static_cast<uint8_t>(
      c.target + static_cast<int32_t>(c.rate * static_cast<float>(toEnd)));
}

uint32_t ColorTransition::color(int first, uint32_t now) {
  return (static_cast<uint32_t>(value(first, now)) << 16) |
         (static_cast<uint32_t>(value(first + 1, now)) << 8) |
         value(first + 2, now);
}

} // namespace quillora::gui
