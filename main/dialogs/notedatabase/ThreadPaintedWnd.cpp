/*
 * Runs a child window whose picture is drawn from a loop on another thread instead of in WM_PAINT.
 * Creating the window takes the start tick, tells the subclass and starts the loop; each frame
 * then borrows a DC and hands it to paintInto.
 */
#include "main/dialogs/notedatabase/ThreadPaintedWnd.h"

#include <chrono>

namespace main {
namespace dialogs {

namespace {

constexpr std::chrono::milliseconds kPaintPeriod{20};

}  // namespace

BOOL ThreadPaintedWnd::createChild(CWnd* parent, const RECT& area) {
  // Set before CreateEx, because WM_CREATE arrives during that call and already reads the clock.
  if (!clock) clock = [] { return static_cast<uint32_t>(GetTickCount()); };
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  return CreateEx(0, windowClass, L"", WS_CHILD | WS_VISIBLE, area, parent, 0);
}

void ThreadPaintedWnd::endPainting() {
  // Destroying the window stops the loop through WM_DESTROY; the stop below also covers an object
  // without a window.
  if (m_hWnd) DestroyWindow();
  loop_.stop();
}

void ThreadPaintedWnd::frame() {
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  paintInto(dc);
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT ThreadPaintedWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The tick and started() come before the loop, so the first frame finds both done.
      startTick_ = clock();
      started(startTick_);
      loop_.start([this] { frame(); }, kPaintPeriod);
      return result;
    }
    case WM_DESTROY:
      // The thread paints into this window: it ends before the window does.
      loop_.stop();
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // The thread paints; this only validates.
      PAINTSTRUCT paint;
      ::BeginPaint(m_hWnd, &paint);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      paintInto(reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace dialogs
}  // namespace main
