#pragma once
// The touch contacts' state between touch-point records: which contact went down, moved
// or came up, and where each was last seen. Both faces of the device library use it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devicelib/client/rules/ScreenArea.h"

namespace qm8_hid_library {

struct TouchContact {
  int32_t X, Y, Width, Height, Flag;
};

class TouchTracker {
 public:
  static constexpr size_t kPointBytes = 10;  // X, Y, Width, Height, Status: uint16 each
  static constexpr int32_t kMove = 1;
  static constexpr int32_t kDown = 2;
  static constexpr int32_t kUp = 4;

  // What a contact that came up is reported with: its last position (and the size it was
  // sent with), or its last position and size. The faces differ here.
  enum class UpAt { kLastPosition, kLastPositionAndSize };

  explicit TouchTracker(UpAt upAt = UpAt::kLastPosition) : upAt_(upAt) {}

  // Reads `count` points of the record (count * 10 bytes) into `out`, in screen
  // coordinates of `area` when `screen` is set. True when at least one contact changed.
  // The first contact takes the largest status of the others (0 when it is alone); the
  // state grows to the largest count seen and is kept across records.
  bool Update(const uint8_t* points, uint16_t count, bool screen, const ScreenArea& area,
              std::vector<TouchContact>& out);

 private:
  struct Contact {
    uint16_t status = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
  };
  UpAt upAt_;
  std::vector<Contact> contacts_;
};

}  // namespace qm8_hid_library
