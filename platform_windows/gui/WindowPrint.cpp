#include "platform_windows/gui/WindowPrint.h"

#include "platform_windows/gdi/CVkBitmap.h"

namespace platform_windows {

POINT clientOriginInWindow(HWND window) {
  RECT windowRect, client;
  GetWindowRect(window, &windowRect);
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const LONG left = client.left < client.right ? client.left : client.right;
  return POINT{left - windowRect.left, client.top - windowRect.top};
}

void printChildren(HWND parent, HDC dc, LPARAM flags) {
  RECT parentRect;
  GetWindowRect(parent, &parentRect);
  for (HWND child = GetWindow(GetWindow(parent, GW_CHILD), GW_HWNDLAST); child; child = GetWindow(child, GW_HWNDPREV)) {
    if (!IsWindowVisible(child)) continue;
    RECT childRect;
    GetWindowRect(child, &childRect);
    const int x = childRect.left - parentRect.left, y = childRect.top - parentRect.top;
    const int width = childRect.right - childRect.left, height = childRect.bottom - childRect.top;
    // Each child prints into a context of its own whose origin is its own corner: the
    // system's controls and dialogs erase and paint assuming that origin. It starts from
    // what lies under it, for the parts it leaves alone.
    CVkBitmap picture;
    if (!picture.create(32, width, height)) continue;
    BitBlt(picture.dc(), 0, 0, width, height, dc, x, y, SRCCOPY);
    SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(picture.dc()), flags);
    BitBlt(dc, x, y, width, height, picture.dc(), 0, 0, SRCCOPY);
  }
}

}  // namespace platform_windows
