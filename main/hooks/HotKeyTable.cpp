/*
 * Copies hot keys into a fixed array closed by an entry with command 0, and scans them in order up
 * to that entry. Both happen under one lock, so a lookup never meets a half-copied table.
 */
#include "main/hooks/HotKeyTable.h"

#include <algorithm>

namespace main::hooks {

void HotKeyTable::set(const HotKey* entries, int32_t count) {
  // A null pointer counts as no entries whatever the count; 60 is cut to 50, -3 to 0.
  const int32_t kept = entries ? std::clamp(count, 0, kCapacity) : 0;
  quillora::os::EventLockGuard guard(lock_);
  std::copy(entries, entries + kept, entries_);
  // With 50 kept this is index 50, the array's spare slot; without it match would run on into
  // older entries or past the end.
  entries_[kept] = HotKey{0, 0, 0};
}

uint16_t HotKeyTable::match(uint8_t modifiers, uint8_t key) {
  quillora::os::EventLockGuard guard(lock_);
  for (const HotKey* entry = entries_; entry->command != 0; ++entry) {
    if (entry->modifiers == modifiers && (entry->key == 0 || entry->key == key)) return entry->command;
  }
  return 0;
}

uint8_t modifierOfKey(uint32_t virtualKey) {
  switch (virtualKey) {
    case 0x10:  // VK_SHIFT
    case 0xA0:  // VK_LSHIFT
    case 0xA1:  // VK_RSHIFT
      return kModShift;
    case 0x11:  // VK_CONTROL
    case 0xA2:  // VK_LCONTROL
    case 0xA3:  // VK_RCONTROL
      return kModCtrl;
    case 0x12:  // VK_MENU
    case 0xA4:  // VK_LMENU
    case 0xA5:  // VK_RMENU
      return kModAlt;
    case 0x5B:  // VK_LWIN
    case 0x5C:  // VK_RWIN
      return kModWin;
    default:
      return 0;
  }
}

}  // namespace main::hooks
