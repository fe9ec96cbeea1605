/*
 * Packs a hot key into one number and turns key events into steps for a settings row. Key-downs
 * gather modifier bits in the caller's held word until an ordinary key takes and clears them;
 * key-ups remove them singly. No state is kept here between calls.
 */
#include "main/setting/HotkeyRules.h"

namespace main::setting {

namespace {

constexpr uint32_t kShift = 16, kCtrl = 17, kAlt = 18, kPause = 19, kCapsLock = 20, kLeftWin = 91, kRightWin = 92;

uint32_t modifierBit(uint32_t vk) {
  switch (vk) {
    case kCtrl: return kModCtrl;
    case kShift: return kModShift;
    case kAlt: return kModAlt;
    case kLeftWin:
    case kRightWin: return kModWin;
    default: return 0;
  }
}

}  // namespace

// Modifiers 0xF8 with key 27 keep only bit 8 and give 0x8001B.
uint32_t hotkeyValue(uint32_t modifiers, uint8_t vk) {
  return vk == 0 ? 0 : ((modifiers & 0xF) << 16) | vk;
}

uint32_t hotkeyModifiers(uint32_t value) { return (value >> 16) & 0xF; }

CaptureStep captureKeyDown(uint32_t* held, uint32_t vk) {
  CaptureStep step;
  *held |= modifierBit(vk);
  step.setBoxes = true;
  step.boxes = *held;
  // The range 16 to 20 takes in Pause and Caps Lock, which add no bit.
  const bool modifierOnly = (vk >= kShift && vk <= kCapsLock) || vk == kLeftWin || vk == kRightWin;
  if (!modifierOnly) {
    step.keyTaken = true;
    step.save = true;
    *held = 0;
  }
  return step;
}

CaptureStep captureKeyUp(uint32_t* held, uint32_t vk) {
  CaptureStep step;
  // Stays false when the bit is no longer held, so a release after a key was taken saves nothing.
  bool applied = false;
  if (vk == kCtrl && (*held & kModCtrl)) {
    step.untick = kModCtrl;
    applied = true;
  } else if (vk == kAlt && (*held & kModAlt)) {
    step.untick = kModAlt;
    applied = true;
  } else if ((vk == kLeftWin || vk == kRightWin) && (*held & kModWin)) {
    // A Windows key released keeps its box ticked: it is hard to hold while typing.
    step.tick = kModWin;
    applied = true;
  } else if (vk == kShift && (*held & kModShift)) {
    step.untick = kModShift;
    applied = true;
  }
  *held &= ~(step.untick | step.tick);
  step.save = applied;
  return step;
}

}  // namespace main::setting
