// The board's hot-key table: up to 50 key combinations, each naming the WM_COMMAND id
// that the keyboard hook posts to its target window. Written by the UI thread, read by
// the hook thread; any thread may call any member.
#pragma once

#include <cstdint>

#include "os/EventLock.h"
#include "os/ThreadAnnotations.h"

namespace main::hooks {

// Modifier bits of a hot key and of the keys held.
enum HotKeyModifier : uint8_t { kModCtrl = 1, kModShift = 2, kModAlt = 4, kModWin = 8 };

#pragma pack(push, 1)
struct HotKey {
  uint8_t modifiers;  // must equal the modifiers held, bit for bit
  uint8_t key;        // virtual-key code; 0 matches any key
  uint16_t command;   // WM_COMMAND id; 0 closes a table
};
#pragma pack(pop)
static_assert(sizeof(HotKey) == 4, "a table entry is 4 bytes");

class HotKeyTable {
 public:
  static constexpr int32_t kCapacity = 50;

  // Keeps the first min(count, 50) entries (none for a count of 0 or less); an entry
  // with command 0 among them ends the table there, as it does for the reader.
  void set(const HotKey* entries, int32_t count);
  // The command of the first entry whose modifiers equal `modifiers` and whose key is 0
  // or `key`; 0 when none matches.
  uint16_t match(uint8_t modifiers, uint8_t key);

 private:
  quillora::os::EventLock lock_;
  HotKey entries_[kCapacity + 1] GUARDED_BY(lock_) = {};  // closed by a command of 0
};

// The modifier bit of a virtual-key code (Ctrl, Shift, Alt, either Windows key, left or
// right forms), 0 for any other key.
uint8_t modifierOfKey(uint32_t virtualKey);

}  // namespace main::hooks
