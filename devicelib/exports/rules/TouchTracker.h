#pragma once
// The touch contacts' state between touch-point records: which contact went down, moved
// or came up, and where each was last seen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devicelib/exports/rules/Qm80Flat.h"
#include "devicelib/exports/rules/ScreenArea.h"

namespace qm8_hid_library {

class TouchTracker {
 public:
  static constexpr size_t kPointBytes = 10;  // X, Y, Width, Height, Status: uint16 each

  // Reads `count` points of the record (count * 10 bytes) into `out`, in screen
  // coordinates of `area` when `screen` is set. True when at least one contact changed.
  bool Update(const uint8_t* points, uint16_t count, bool screen, const ScreenArea& area,
              std::vector<Qm80TouchPoint>& out);

 private:
  struct Contact {
    uint16_t status = 0;
    int32_t x = 0, y = 0;
  };
  std::vector<Contact> contacts_;
};

}  // namespace qm8_hid_library
