// The monitor picker's rules: the monitors drawn to scale in the picker, the size of
// their labels, and what a click stores in `Cast\ClntScreen`.
#pragma once

#include <cstdint>
#include <vector>

#include "cast/model/MonitorChoice.h"

namespace quillora::cast {

struct PickerRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Each monitor's rectangle in a w x h picker, in enumeration order: the monitors' union
// scaled into the picker less a margin of h / 10 on every side, centred across the
// direction with room to spare. Empty rectangles when there is nothing to scale (no
// monitors, an empty union or no room).
std::vector<PickerRect> placeScreens(const std::vector<ClientMonitor>& monitors, int32_t w, int32_t h);

// The label font height for n monitors in a picker h high: (h / 9) / sqrt(n).
int32_t screenLabelHeight(int32_t h, size_t n);

// The first monitor whose rectangle holds (x, y) in a picker w wide, -1 for none; right
// to left the picker is mirrored, so x counts from the right edge.
int hitScreen(const std::vector<PickerRect>& placed, int32_t x, int32_t y, int32_t w, bool rightToLeft);

// The stored value after a click on monitor i: the stored bit i flips, whatever the
// primary default showed. Monitors past the 32nd have no bit and change nothing.
uint32_t toggledScreens(uint32_t stored, int i);

}  // namespace quillora::cast
