// Where the screen copy of a capture rectangle comes from: the first monitor (in the
// system's order) that holds the whole rectangle, copied at monitor-relative
// coordinates; a rectangle across monitors from the whole virtual screen at screen
// coordinates (the desktop's device context). A rectangle that is empty, too large for a
// frame, or not wholly inside the virtual screen has no area: the start fails rather than
// record nothing while the host hears "recording".
#pragma once

#include <cstdint>
#include <vector>

namespace quillora::media {

struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

struct CaptureArea {
  enum class Kind { kNone, kMonitor, kVirtualScreen };
  Kind kind = Kind::kNone;
  int32_t monitor = -1;  // index into the monitor list (kMonitor)
  int32_t sourceX = 0;   // the rectangle's top left in the copied device context
  int32_t sourceY = 0;
  int32_t width = 0;
  int32_t height = 0;
};

CaptureArea findCaptureArea(const ScreenRect& rect, const std::vector<ScreenRect>& monitors,
                            const ScreenRect& virtualScreen);

}  // namespace quillora::media
