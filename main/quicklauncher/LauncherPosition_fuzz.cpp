// Places a quick-launcher bar from an arbitrary stored position word (a profile value
// per monitor), monitor, work area, scale and button count, as the board does at every
// start. The input: the stored word, then the screen's and the work area's edges as
// 16-bit numbers, the dpi and the button count. The place is a fraction of the screen;
// a stack of buttons that fits the work area lies inside it, top and bottom pieces both.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "main/quicklauncher/LauncherGeometry.h"
#include "os/FuzzSupport.h"

namespace {

int32_t word16(const uint8_t* at) { return static_cast<int16_t>(at[0] << 8 | at[1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace main::quicklauncher;
  if (size < 22) return 0;
  const uint32_t stored = static_cast<uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3];
  Rect screen{word16(data + 4), word16(data + 6), word16(data + 8), word16(data + 10)};
  Rect area{word16(data + 12), word16(data + 14), word16(data + 16), word16(data + 18)};
  const int32_t dpi = 48 + data[20] % 241;  // 48..288, as monitors report it
  const int32_t buttons = 1 + data[21] % 16;
  // A monitor is at least a few pixels wide and tall; its work area lies within it.
  if (screen.width() < 16 || screen.height() < 16) return 0;
  if (area.left < screen.left || area.top < screen.top || area.right > screen.right || area.bottom > screen.bottom ||
      area.empty()) {
    return 0;
  }

  const float position = positionFromStored(stored);
  check(std::isfinite(position) && position >= 0.0f && position <= 1.0f);
  check(stored > 65536u || position == static_cast<float>(stored) / 65536.0f);

  const Scaled scaled = scaleFor(screen, dpi);
  const Stack stack = stackFor(screen, scaled, position, buttons);
  check(stack.top() >= screen.top);

  const Stack kept = keptInside(stack, scaled, area);
  check(kept.above == stack.above);
  if (kept.above + scaled.bottom <= area.height()) {
    check(kept.top() >= area.top);
    check(kept.anchor + scaled.bottom <= area.bottom);
  } else {
    check(kept.top() == area.top);
  }
  return 0;
}
