/*
 * Copies a message's contacts out of the system's handle into member buffers, then passes them to
 * the road in one call, together with the window's corner on the screen.
 */
#include "main/view/TouchMessage.h"

namespace main {
namespace view {

LRESULT TouchMessage::onTouch(const platform_windows::TouchEntryPoints& entryPoints, HWND view, WPARAM wParam,
                              LPARAM lParam, uint32_t tick, InputRoad& road, InputRoadSink& sink) {
  HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lParam);
  UINT count = LOWORD(wParam);
  // Keeps the read and the loop inside the member arrays; contacts past the limit are dropped.
  if (count > kMaxTouchContacts) count = kMaxTouchContacts;
  // sizeof rather than a fixed 40: TOUCHINPUT is 48 bytes in a 64-bit process.
  if (count == 0 || !entryPoints.getTouchInputInfo(handle, count, inputs_, static_cast<int>(sizeof(TOUCHINPUT)))) {
    entryPoints.closeTouchInputHandle(handle);
    return 0;
  }
  RECT origin = {};
  // Positions stay in hundredths of a screen pixel here; the road gets the origin to turn them
  // into client pixels.
  GetWindowRect(view, &origin);
  for (UINT i = 0; i < count; ++i) {
    const TOUCHINPUT& in = inputs_[i];
    contacts_[i] = TouchContact{static_cast<int32_t>(in.x), static_cast<int32_t>(in.y), static_cast<uint32_t>(in.dwID),
                                static_cast<uint32_t>(in.dwFlags), static_cast<uint32_t>(in.cxContact),
                                static_cast<uint32_t>(in.cyContact)};
  }
  road.onTouch(contacts_, count, origin.left, origin.top, tick, sink);
  entryPoints.closeTouchInputHandle(handle);
  return 0;
}

}  // namespace view
}  // namespace main
