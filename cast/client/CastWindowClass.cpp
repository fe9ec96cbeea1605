/*
 * Registers a window class without a background brush, so its windows must paint their whole
 * client area themselves.
 */
#include "cast/client/CastWindowClass.h"

#include <windows.h>

#include "classlib/wnd/CWnd.h"

namespace cast {

void registerCastWindowClass(const wchar_t* name, HICON icon) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.hIcon = icon;
  c.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.lpszClassName = name;
  AfxRegisterClass(c);
}

}  // namespace cast
