// The camera page's orientation list: its entries in the order shown, each with its
// text key (section "CameraSetting") and the orientation value it stores.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillora::video {

struct OrientationChoice {
  const char* textKey;
  int32_t value;
};

constexpr OrientationChoice kOrientationChoices[] = {
    {"DOt", 0}, {"DOtf", 4}, {"DOr", 1}, {"DOrf", 5},
    {"DOl", 3}, {"DOlf", 7}, {"DOb", 2}, {"DObf", 6},
};
constexpr size_t kOrientationChoiceCount = sizeof kOrientationChoices / sizeof kOrientationChoices[0];

// The entry that shows a stored Camera\Orientation; the first (upright) for a value
// that no entry stores.
size_t orientationChoiceFor(int64_t storedValue);

}  // namespace quillora::video
