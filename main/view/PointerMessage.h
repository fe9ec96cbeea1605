// A drawing view's WM_POINTERDOWN, WM_POINTERUPDATE and WM_POINTERUP. Pens go straight to
// the view's live stroke with their pressure as a negative size, bypassing the router and
// its palm handling; touch and other pointers go to the input router. A pointer message
// whose type or pen data cannot be read is dropped.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform_windows/input/TouchEntryPoints.h"

namespace main {
namespace view {

// The view's side. Bar positions in screen pixels, the others in client pixels.
class PointerSink {
 public:
  virtual ~PointerSink() = default;
  // Every down first (the view hides its cursor there); false without a bar.
  virtual bool barDown(float x, float y) = 0;
  virtual bool barUp(float x, float y) = 0;
  // Makes the live stroke when the view has none (downs only).
  virtual void prepareLiveStroke() = 0;
  virtual bool hasLiveStroke() = 0;
  virtual void penDown(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  virtual void penMove(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  virtual void penUp(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  // The input router; touch false for pointers that are neither pen nor touch.
  virtual void routerDown(uint32_t id, bool touch, float x, float y, float size, uint32_t tick) = 0;
  virtual void routerMove(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  virtual void routerUp(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  // A hovering pen or a pen without a live stroke brings the cursor back.
  virtual void showCursor() = 0;
};

class PointerMessage {
 public:
  // message: one of the three pointer messages. Always 0.
  static LRESULT onPointer(const platform_windows::TouchEntryPoints& entryPoints, HWND view, UINT message,
                           WPARAM wParam, LPARAM lParam, uint32_t tick, PointerSink& sink);
};

}  // namespace view
}  // namespace main
