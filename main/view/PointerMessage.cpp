/*
 * Turns one pointer message into calls on the sink. The bar gets the first chance at a down or up;
 * what it leaves goes by pointer type, pens to the live stroke calls and the rest to the router.
 * Each path returns 0, also when the pointer's type cannot be read.
 */
#include "main/view/PointerMessage.h"

#include "main/view/input/InputRoad.h"

namespace main {
namespace view {
namespace {

float touchContactSize(const platform_windows::TouchEntryPoints& entryPoints, UINT32 pointerId) {
  POINTER_TOUCH_INFO info = {};
  if (!entryPoints.getPointerTouchInfo(pointerId, &info)) return 0.0f;
  return InputRoad::pointerTouchSize(info.rcContact.left, info.rcContact.top, info.rcContact.right,
                                     info.rcContact.bottom);
}

}  // namespace

LRESULT PointerMessage::onPointer(const platform_windows::TouchEntryPoints& entryPoints, HWND view, UINT message,
                                  WPARAM wParam, LPARAM lParam, uint32_t tick, PointerSink& sink) {
  const UINT32 pointerId = LOWORD(wParam);
  // The halves are signed: left of the primary monitor x may arrive as 0xFFF6, which must read as
  // -10, not 65526.
  POINT screen = {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  POINT client = screen;
  ScreenToClient(view, &client);
  const float x = static_cast<float>(client.x);
  const float y = static_cast<float>(client.y);
  // The router knows a contact by the low 8 bits of its id, at its down and after.
  const uint32_t contact = InputRoad::contactId(pointerId);

  if (message == WM_POINTERDOWN) {
    // The bar is asked in screen coordinates; a press it takes reaches neither the pen calls nor
    // the router.
    if (sink.barDown(static_cast<float>(screen.x), static_cast<float>(screen.y))) return 0;
    sink.prepareLiveStroke();
  } else if (message == WM_POINTERUP) {
    if (sink.barUp(static_cast<float>(screen.x), static_cast<float>(screen.y))) return 0;
  } else if (message != WM_POINTERUPDATE) {
    return 0;
  }

  POINTER_INPUT_TYPE type = PT_POINTER;
  if (!entryPoints.getPointerType(pointerId, &type)) return 0;
  if (type == PT_PEN) {
    POINTER_PEN_INFO pen = {};
    const bool read = entryPoints.getPointerPenInfo(pointerId, &pen) != FALSE;
    if (message == WM_POINTERUPDATE) {
      const bool live = sink.hasLiveStroke();
      if (live && read) sink.penMove(pointerId, x, y, InputRoad::penSize(pen.pressure), tick);
      // A pen without a live stroke or with zero pressure shows the cursor; a zero-pressure move
      // in a live stroke does so after penMove.
      if (!live || (read && pen.pressure == 0)) sink.showCursor();
      return 0;
    }
    // Without pen data or a live stroke, a pen's down or up is dropped, not passed to the router.
    if (!read || !sink.hasLiveStroke()) return 0;
    const float size = InputRoad::penSize(pen.pressure);
    if (message == WM_POINTERDOWN) {
      sink.penDown(pointerId, x, y, size, tick);
    } else {
      sink.penUp(pointerId, x, y, size, tick);
    }
    return 0;
  }
  const bool touch = type == PT_TOUCH;
  // Size 0 stands for no contact area: pointers other than touch, and a touch whose info cannot be
  // read.
  const float size = touch ? touchContactSize(entryPoints, pointerId) : 0.0f;
  if (message == WM_POINTERDOWN) {
    sink.routerDown(contact, touch, x, y, size, tick);
  } else if (message == WM_POINTERUPDATE) {
    sink.routerMove(contact, x, y, size, tick);
  } else {
    sink.routerUp(contact, x, y, size, tick);
  }
  return 0;
}

}  // namespace view
}  // namespace main
