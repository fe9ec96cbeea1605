/*
 * Decides how a screen rectangle is to be captured: from the first monitor that holds all of it,
 * with the source position relative to that monitor, or else from the virtual screen in its own
 * coordinates. An unusable rectangle gives back the default CaptureArea.
 */
#include "platform/record/media/CaptureArea.h"

#include <cstddef>

namespace quillora::media {

namespace {

bool contains(const ScreenRect& outer, const ScreenRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

CaptureArea findCaptureArea(const ScreenRect& rect, const std::vector<ScreenRect>& monitors,
                            const ScreenRect& virtualScreen) {
  CaptureArea area;
  // 64-bit sides: edges far apart must not overflow the subtraction.
  const int64_t w = int64_t{rect.right} - rect.left;
  const int64_t h = int64_t{rect.bottom} - rect.top;
  // The size limit is 2^31 at 4 bytes a pixel: 32768 x 16384 reaches it exactly and is refused.
  if (w <= 0 || h <= 0 || w * h * 4 >= (int64_t{1} << 31) || !contains(virtualScreen, rect)) return area;
  area.width = static_cast<int32_t>(w);
  area.height = static_cast<int32_t>(h);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (contains(monitors[i], rect)) {
      area.kind = CaptureArea::Kind::kMonitor;
      area.monitor = static_cast<int32_t>(i);
      area.sourceX = rect.left - monitors[i].left;
      area.sourceY = rect.top - monitors[i].top;
      return area;
    }
  }
  area.kind = CaptureArea::Kind::kVirtualScreen;
  area.sourceX = rect.left;
  area.sourceY = rect.top;
  return area;
}

}  // namespace quillora::media
