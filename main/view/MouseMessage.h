// A drawing view's WM_LBUTTONDOWN, WM_MOUSEMOVE and WM_LBUTTONUP. A mouse message Windows
// made from a touch is dropped (the touch reached the view already); one made from a pen is
// handled as mouse. The mouse draws with contact id 0 and size -1 while the view holds the
// capture. The caller does the default handling afterwards in every case.
#pragma once

#include <windows.h>

#include <cstdint>

namespace main {
namespace view {

class MouseSink {
 public:
  virtual ~MouseSink() = default;
  // Screen pixels; true when the bar took the point.
  virtual bool barDown(float x, float y) = 0;
  virtual bool barUp(float x, float y) = 0;
  // Makes the live stroke when the view has none.
  virtual void prepareLiveStroke() = 0;
  virtual bool hasLiveStroke() = 0;
  // Client pixels.
  virtual void strokeDown(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  virtual void strokeMove(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  virtual void strokeUp(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  // The view's cursor: hidden while drawing, back when the mouse moves without drawing.
  virtual void hideCursor() = 0;
  virtual void showCursor() = 0;
};

class MouseMessage {
 public:
  // extraInfo: GetMessageExtraInfo() of the message.
  static void onMouse(HWND view, UINT message, LPARAM lParam, uintptr_t extraInfo, uint32_t tick, MouseSink& sink);
};

}  // namespace view
}  // namespace main
