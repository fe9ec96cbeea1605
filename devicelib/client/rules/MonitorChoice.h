#pragma once
// Which monitor a device targets, from the list the system gave.
#include <cstdint>

namespace qm8_hid_library {

// The primary monitor's index, or 0 without one.
int32_t PrimaryOrFirst(int32_t primary);
// The index when it is within a list of `count` monitors, else the primary or first.
int32_t ChooseTarget(int32_t index, int32_t count, int32_t primary);

}  // namespace qm8_hid_library
