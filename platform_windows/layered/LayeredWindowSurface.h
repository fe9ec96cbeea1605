// A bar's layered surface on Windows: a 32-bit DIB section handed to UpdateLayeredWindow
// with per-pixel alpha, source over and constant alpha 255. Each present moves the window
// to the part presented and sizes it to that part: alpha-0 pixels of a layered window
// take clicks under Wine, so only what the bar drew covers the view. UI thread of the
// window.
#pragma once

#include <windows.h>

#include "classlib/wnd/CWnd.h"
#include "platform/view/controlbar/LayeredSurface.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace platform_windows {

class LayeredWindowSurface : public quillora::view::controlbar::LayeredSurface {
 public:
  // window: the layered window presented to (WS_EX_LAYERED); not owned, its HWND is
  // read at each present.
  explicit LayeredWindowSurface(const CWnd* window) : window_(window) {}

  bool create(int32_t width, int32_t height) override;
  void release() override { bitmap_.release(); }
  quillora::bitmap::DisplayTarget pixels() override;
  // false (traced) without a window or when UpdateLayeredWindow fails.
  bool present(const quillora::view::controlbar::BarPoint& dst, const quillora::view::controlbar::BarSize& size,
               const quillora::view::controlbar::BarPoint& src) override;

  const CVkBitmap& bitmap() const { return bitmap_; }

 private:
  const CWnd* window_;  // not owned
  CVkBitmap bitmap_;
};

}  // namespace platform_windows
