// The values the Quick Launcher and Hotkeys pages read and write. A hot key is
// (modifiers << 16) | virtual-key code with modifier bits Ctrl 1, Shift 2, Alt 4, Win 8;
// 0 is no hot key and 27 (ESC alone) the default. Bits above the four modifiers may be
// stored by older versions: they tick nothing and are only replaced when the user
// changes the row.
#pragma once

#include <cstdint>

namespace main::setting {

constexpr uint32_t kModCtrl = 1;
constexpr uint32_t kModShift = 2;
constexpr uint32_t kModAlt = 4;
constexpr uint32_t kModWin = 8;
constexpr uint32_t kDefaultHotkey = 27;
// The launcher keys' "button shown" bit.
constexpr uint32_t kLauncherKeyBit = 0x1000;

// The value saved for a row: 0 when the key is 0 whatever the modifiers.
uint32_t hotkeyValue(uint32_t modifiers, uint8_t vk);
// The four modifier bits of a stored value (the rest ignored).
uint32_t hotkeyModifiers(uint32_t value);
// The Reset button shows exactly when the row is not the default.
inline bool resetVisible(uint32_t value) { return value != kDefaultHotkey; }

// Key capture while a key-name box has focus. held is the process' word of modifiers
// pressed (Ctrl bit 0, Shift 1, Alt 2, Win 3).
struct CaptureStep {
  bool keyTaken = false;  // a non-modifier key: the name box shows it, held cleared
  bool save = false;      // the row is saved
  bool setBoxes = false;  // the row's modifier boxes are ticked from boxes
  uint32_t boxes = 0;     // for setBoxes: the modifier bits to tick
  // Key-up: boxes to untick (Ctrl, Alt, Shift) and to tick (Win) on their own.
  uint32_t untick = 0;
  uint32_t tick = 0;
};
CaptureStep captureKeyDown(uint32_t* held, uint32_t vk);
CaptureStep captureKeyUp(uint32_t* held, uint32_t vk);

}  // namespace main::setting
