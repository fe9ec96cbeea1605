/*
 * Creates the placeholder window, sized for the monitor's DPI and centred in its work area. open
 * makes the object, creates the window and passes it to the bar, or deletes the object if creation
 * fails.
 */
#include "main/view/controlbar/CBarWindowStandIn.h"

#include "platform_windows/gui/GuiEnvironment.h"

namespace main {
namespace view {
namespace controlbar {

BOOL CBarWindowStandIn::create(CWnd* owner, const wchar_t* title) {
  HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
  HMONITOR monitor = MonitorFromWindow(ownerHandle, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  UINT dpiX = 96, dpiY = 96;
  platform_windows::GuiEnvironment::system().monitorDpi(monitor, &dpiX, &dpiY);
  // 96 dpi is the base: at 144 dpi, 370 x 400 becomes 555 x 600. Width and height scale by their
  // own axis.
  const int width = MulDiv(kWidth, static_cast<int>(dpiX), 96);
  const int height = MulDiv(kHeight, static_cast<int>(dpiY), 96);
  const RECT& work = info.rcWork;
  const int left = (work.left + work.right - width) / 2;
  const int top = (work.top + work.bottom - height) / 2;
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  return CreateEx(0, windowClass, title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                  CRect(left, top, left + width, top + height), owner, 0);
}

void CBarWindowStandIn::open(quillora::view::controlbar::ControlBar* bar, CWnd* owner, const wchar_t* title) {
  auto* window = new CBarWindowStandIn(bar);
  if (!window->create(owner, title)) {
    delete window;
    return;
  }
  // Reached only with a created window. bar must not be null here, although the constructor
  // accepts null.
  bar->setWindowOnBar(window);
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
