/*
 * Keeps a bar's frame in a bitmap and shows parts of it: after create, the caller writes through
 * pixels, then present moves, sizes and repaints the window in one UpdateLayeredWindow call.
 */
#include "platform_windows/layered/LayeredWindowSurface.h"

#include "platform/Log.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"

namespace platform_windows {

bool LayeredWindowSurface::create(int32_t width, int32_t height) { return bitmap_.create(32, width, height) == 1; }

quillora::bitmap::DisplayTarget LayeredWindowSurface::pixels() { return displayTarget(bitmap_); }

bool LayeredWindowSurface::present(const quillora::view::controlbar::BarPoint& dst,
                                   const quillora::view::controlbar::BarSize& size,
                                   const quillora::view::controlbar::BarPoint& src) {
  const HWND window = window_->GetSafeHwnd();
  if (!window || !bitmap_.dc()) {
    quillora::logError(QX_HERE, "QX", "LayeredWindowSurface::present - no window or surface !!");
    return false;
  }
  // dst is in screen coordinates, src in the bitmap's; one extent serves both, so nothing is
  // scaled.
  POINT to = {dst.x, dst.y};
  SIZE extent = {size.cx, size.cy};
  POINT from = {src.x, src.y};
  // AC_SRC_ALPHA takes colours already multiplied by their alpha: half-transparent white is
  // 0x80808080, not 0x80FFFFFF.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The pixels were written directly: GDI must not hold a batch over them.
  GdiFlush();
  if (!UpdateLayeredWindow(window, nullptr, &to, &extent, bitmap_.dc(), &from, 0, &blend, ULW_ALPHA)) {
    quillora::logError(QX_HERE, "QX", "LayeredWindowSurface::present - UpdateLayeredWindow failed: %lu !!",
                       GetLastError());
    return false;
  }
  return true;
}

}  // namespace platform_windows
