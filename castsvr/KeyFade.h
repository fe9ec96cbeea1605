// The key window's life after the key was last shown: fully visible for 28 s, then a
// fade over 2 s, then gone.
#pragma once

#include <cstdint>

namespace castsvr {

constexpr uint32_t kKeyVisibleMs = 28000;
constexpr uint32_t kKeyFadeMs = 2000;

// Opacity 255..1 at elapsed ms since the key was last shown, or -1 once the window is
// to go.
int32_t keyOpacity(uint32_t elapsedMs);

}  // namespace castsvr
