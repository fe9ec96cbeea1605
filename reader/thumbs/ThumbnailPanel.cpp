/*
 * Splits a panel window's client into the thumbnail strip at its outer edge and the grip in the
 * rest, paints both and turns mouse messages into scrolls, taps or resizes. A press records its
 * position and takes the capture; moves and the release count only while that capture lasts, and
 * dragOffset and verticalDrag decide between resizing and scrolling. Strip and grip are computed
 * anew from the client for each paint and hit test, so a width changed by a drag shows up in the
 * next one. Redraw requests are gathered by a one-shot timer.
 */
#include "reader/thumbs/ThumbnailPanel.h"

#include <algorithm>
#include <cstdlib>

#include "platform_windows/gdi/ScopedGdi.h"
#include "reader/model/PixelMath.h"

namespace reader {

using model::truncPixels;

int ThumbnailPanel::gripWidth() const { return truncPixels(GetSystemMetrics(SM_CXDLGFRAME) * double{scale}); }

RECT ThumbnailPanel::stripRect(const RECT& client) const {
  RECT r = client;
  if (!thumbnails) return RECT{0, 0, 0, 0};
  // A window narrower than the panel width gives the strip its whole client: 200 wanted in a
  // client of 150 makes a strip of 150 and an empty grip, which paint() then skips.
  const int width = std::min<int>(thumbnails->panelWidthPixels(), client.right - client.left);
  if (thumbnails->rightSide) {
    r.left = r.right - width;
  } else {
    r.right = r.left + width;
  }
  return r;
}

RECT ThumbnailPanel::gripRect(const RECT& client) const {
  RECT r = client;
  // Without a grid the whole client counts as grip.
  if (!thumbnails) return r;
  const RECT strip = stripRect(client);
  if (thumbnails->rightSide) {
    r.right = strip.left;
  } else {
    r.left = strip.right;
  }
  return r;
}

void ThumbnailPanel::paint(HDC dc) {
  RECT client;
  window_.GetClientRect(&client);
  RECT grip = client;
  if (thumbnails) {
    const RECT strip = stripRect(client);
    const SIZE size{strip.right - strip.left, strip.bottom - strip.top};
    if (size.cx > 0 && size.cy > 0) {
      // The null test also retries after a failed creation, since backSize_ is set either way.
      if (!backBuffer_ || size.cx != backSize_.cx || size.cy != backSize_.cy) {
        HDC screen = GetDC(nullptr);
        // Made from the screen's DC, because a bitmap compatible with a fresh memory DC would be
        // monochrome.
        backBuffer_.reset(CreateCompatibleBitmap(screen, size.cx, size.cy));
        ReleaseDC(nullptr, screen);
        backSize_ = size;
      }
      ScopedCreatedDC memory(CreateCompatibleDC(dc));
      if (memory && backBuffer_) {
        platform_windows::ScopedSelectObject bitmap(memory.get(), backBuffer_.get());
        thumbnails->paint(memory.get(), 0, 0, size.cx, size.cy);
        BitBlt(dc, strip.left, strip.top, size.cx, size.cy, memory.get(), 0, 0, SRCCOPY);
      }
    }
    grip = gripRect(client);
  }
  if (grip.right <= grip.left) return;
  // A raised edge with the button face inside.
  SetBkColor(dc, GetSysColor(COLOR_3DLIGHT));
  // Three nested opaque fills: the light one stays visible as one pixel at the left and top, the
  // shadow as one pixel at the right and bottom.
  RECT edge = grip;
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &edge, nullptr, 0, nullptr);
  SetBkColor(dc, GetSysColor(COLOR_3DDKSHADOW));
  RECT shade = {grip.left + 1, grip.top + 1, grip.right, grip.bottom};
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &shade, nullptr, 0, nullptr);
  RECT inside = {grip.left + 1, grip.top + 1, grip.right - 1, grip.bottom - 1};
  if (inside.right > inside.left) {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &inside, nullptr, 0, nullptr);
  }
}

void ThumbnailPanel::requestRedraw() {
  // A pending timer is left running, so many requests within 10 ms cost one repaint.
  if (redrawTimer == 0 && window_.GetSafeHwnd()) redrawTimer = window_.SetTimer(kRedrawTimer, kRedrawMs);
}

bool ThumbnailPanel::onTimer(UINT_PTR id) {
  if (id != kRedrawTimer) return false;
  window_.Invalidate(FALSE);
  window_.KillTimer(kRedrawTimer);
  // Zero lets the coming paint ask for the next animation step.
  redrawTimer = 0;
  return true;
}

void ThumbnailPanel::onLButtonDown(POINT p) {
  if (!thumbnails) return;
  RECT client;
  window_.GetClientRect(&client);
  const RECT grip = gripRect(client);
  if (p.x >= grip.left && p.x < grip.right) {
    SetCursor(resizeCursor);
    dragOffset = p.x - grip.left;
  } else {
    dragOffset = INT_MAX;
  }
  downX = p.x;
  downY = p.y;
  verticalDrag = 0;
  thumbnails->onDown(p.x, p.y);
  SetCapture(window_.GetSafeHwnd());
}

int ThumbnailPanel::frameClientWidth() const {
  HWND parent = GetParent(window_.GetSafeHwnd());
  if (!parent) return 0;
  RECT r;
  GetClientRect(parent, &r);
  return r.right - r.left;
}

void ThumbnailPanel::resizeTo(int x) {
  RECT client;
  window_.GetClientRect(&client);
  const RECT grip = gripRect(client);
  const int width = thumbnails->panelWidthPixels();
  // Keeps the pointer at the same spot of the grip. Left side, width 200, grip at 200, pressed at
  // 203 (dragOffset 3): x = 243 gives 200 + 243 - 3 - 200 = 240.
  const int px = thumbnails->rightSide ? width + dragOffset + grip.left - x : width + x - dragOffset - grip.left;
  thumbnails->setPanelWidthPixels(px, frameClientWidth());
}

bool ThumbnailPanel::onMouseMove(POINT p) {
  const bool captured = GetCapture() == window_.GetSafeHwnd();
  if (!captured || !thumbnails) {
    if (thumbnails) {
      RECT client;
      window_.GetClientRect(&client);
      const RECT grip = gripRect(client);
      if (p.x >= grip.left && p.x < grip.right) SetCursor(resizeCursor);
    }
    return false;
  }
  if (dragOffset == INT_MAX && !verticalDrag && std::abs(downX - p.x) > model::ThumbnailGrid::kGestureSlop) {
    // Sideways first: a resize, even over the thumbnails. The grid's gesture ends; it
    // can only end or fling here, never tap.
    RECT client;
    window_.GetClientRect(&client);
    dragOffset = p.x - gripRect(client).left;
    thumbnails->onUp(0, p.x, p.y);
  }
  if (dragOffset != INT_MAX) {
    SetCursor(resizeCursor);
    resizeTo(p.x);
    return true;
  }
  // Stays set until the next press, so later sideways movement keeps scrolling.
  if (std::abs(downY - p.y) > model::ThumbnailGrid::kGestureSlop) verticalDrag = 1;
  thumbnails->onMove(p.x, p.y);
  return true;
}

void ThumbnailPanel::onLButtonUp(POINT p) {
  if (GetCapture() != window_.GetSafeHwnd()) return;
  ReleaseCapture();
  // Read before the reset below, as it picks the tap threshold.
  const bool resized = dragOffset != INT_MAX;
  dragOffset = INT_MAX;
  // The end of a resize through the grip is never a tap on the row beside it.
  if (thumbnails) thumbnails->onUp(resized ? 0 : model::ThumbnailGrid::kGestureSlop, p.x, p.y);
}

bool ThumbnailPanel::onMouseWheel(short delta) {
  if (!thumbnails) return false;
  // A wheel notch is 120, and turning it away from the user is positive: 240 becomes -2 steps.
  thumbnails->onWheel(delta / -120);
  return true;
}

void ThumbnailPanel::loadCursor() { resizeCursor = LoadCursorW(nullptr, IDC_SIZEWE); }

void ThumbnailPanel::detach() {
  // Another panel may hold the grid by now.
  if (thumbnails && thumbnails->notify == &self_) thumbnails->attach(nullptr, nullptr);
}

void ThumbnailPanel::destroy() {
  if (redrawTimer && window_.GetSafeHwnd()) window_.KillTimer(kRedrawTimer);
  // A window created later can then arm the timer again.
  redrawTimer = 0;
  backBuffer_.reset();
  backSize_ = {0, 0};
}

}  // namespace reader
