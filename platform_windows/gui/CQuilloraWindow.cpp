#include "platform_windows/gui/CQuilloraWindow.h"

#include "classlib/wnd/CPaintDC.h"
#include "platform_windows/gui/WindowPrint.h"

namespace platform_windows {

IMPLEMENT_DYNAMIC(CQuilloraWindow, CWnd)

BEGIN_MESSAGE_MAP(CQuilloraWindow, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_NCACTIVATE()
  ON_WM_NCCALCSIZE()
  ON_WM_NCHITTEST()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_SETTINGCHANGE()
  ON_WM_NCPAINT()
  ON_WM_NCMOUSEMOVE()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONUP()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_SETTEXT, &CQuilloraWindow::OnSetText)
  ON_MESSAGE(WM_PRINT, &CQuilloraWindow::OnPrint)
  ON_MESSAGE(WM_PRINTCLIENT, &CQuilloraWindow::OnPrintClient)
END_MESSAGE_MAP()

CQuilloraWindow::CQuilloraWindow() = default;

CQuilloraWindow::~CQuilloraWindow() {
  if (m_hWnd) DestroyWindow();
}

template <class Deliver>
int CQuilloraWindow::route(int x, int y, Deliver deliver) {
  if (CxControl* captured = capturedControl) {
    deliver(captured, x - captured->rect.left, y - captured->rect.top);
    return 1;
  }
  int taken = 0;
  // By index: a control may attach another while it handles the event.
  for (size_t i = 0; i < controls.size(); ++i) {
    CxControl* control = controls[i];
    const POINT p = {x, y};
    if (!PtInRect(&control->rect, p)) continue;
    deliver(control, x - control->rect.left, y - control->rect.top);
    taken = 1;
  }
  return taken;
}

int CQuilloraWindow::routeMouseMove(UINT flags, int x, int y) {
  return route(x, y, [flags](CxControl* c, int cx, int cy) { c->onMouseMove(flags, cx, cy); });
}

int CQuilloraWindow::routeLButtonDown(UINT flags, int x, int y) {
  return route(x, y, [flags](CxControl* c, int cx, int cy) { c->onLButtonDown(flags, cx, cy); });
}

int CQuilloraWindow::routeLButtonUp(UINT flags, int x, int y) {
  return route(x, y, [flags](CxControl* c, int cx, int cy) { c->onLButtonUp(flags, cx, cy); });
}

int CQuilloraWindow::routeMouseWheel(UINT flags, short delta, int x, int y) {
  if (CxControl* captured = capturedControl) {
    captured->onMouseWheel(flags, delta, x, y);
    return 1;
  }
  int taken = 0;
  for (size_t i = 0; i < controls.size(); ++i) {
    CxControl* control = controls[i];
    RECT onScreen = control->rect;
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    if (onScreen.left > onScreen.right) std::swap(onScreen.left, onScreen.right);
    if (!PtInRect(&onScreen, POINT{x, y})) continue;
    control->onMouseWheel(flags, delta, x, y);
    taken = 1;
  }
  return taken;
}

void CQuilloraWindow::onDpiChanged(unsigned, unsigned, unsigned, unsigned) {
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CQuilloraWindow::OnCreate(LPCREATESTRUCTW cs) {
  dpiX = dpiY = 0;
  if (CWnd::OnCreate(cs) == -1) return -1;
  frameCreated(this);
  return 0;
}

void CQuilloraWindow::OnDestroy() {
  CWnd::OnDestroy();
  capturedControl = nullptr;
  frameDestroyed();
}

BOOL CQuilloraWindow::OnNcActivate(BOOL active) {
  frameActivated(active);
  Default();
  paintFrame();
  return TRUE;
}

void CQuilloraWindow::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  const RECT before = params->rgrc[0];
  CWnd::OnNcCalcSize(calcValidRects, params);
  calcFrame(before, &params->rgrc[0]);
}

LRESULT CQuilloraWindow::OnNcHitTest(CPoint point) { return hitTestFrame(point.x, point.y); }

void CQuilloraWindow::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  checkMonitorDpi();
}

void CQuilloraWindow::OnSettingChange(UINT flags, LPCWSTR section) {
  CWnd::OnSettingChange(flags, section);
  lookUpBaseDpi();
  checkMonitorDpi();
}

void CQuilloraWindow::OnNcPaint() {
  Default();
  paintFrame();
}

void CQuilloraWindow::OnNcMouseMove(UINT, CPoint point) {
  updateCaptionHover(point.x, point.y);
  Default();
}

void CQuilloraWindow::OnNcLButtonDown(UINT, CPoint point) {
  onFrameLButtonDown(point.x, point.y);
  Default();
}

void CQuilloraWindow::OnNcLButtonUp(UINT, CPoint point) {
  onFrameLButtonUp(point.x, point.y);
  Default();
}

void CQuilloraWindow::OnTimer(UINT_PTR id) {
  onFrameTimer(id);
  Default();
}

void CQuilloraWindow::OnPaint() {
  CPaintDC dc(this);
  const RECT painted = dc.m_ps.rcPaint;
  const RECT content = contentRect;
  {
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(content);
    paintClient(&dc, content);
    dc.RestoreDC(saved);
  }
  // The caption band and the margins lie in the client area too: without composition
  // (Wine, basic themes) an uncovered part of them comes back only through WM_PAINT.
  if (painted.top < content.top || painted.left < content.left || painted.right > content.right ||
      painted.bottom > content.bottom) {
    paintFrame();
  }
}

void CQuilloraWindow::OnMouseMove(UINT flags, CPoint point) {
  routeMouseMove(flags, point.x, point.y);
  Default();
}

void CQuilloraWindow::OnLButtonDown(UINT flags, CPoint point) {
  routeLButtonDown(flags, point.x, point.y);
  Default();
}

void CQuilloraWindow::OnLButtonUp(UINT flags, CPoint point) {
  routeLButtonUp(flags, point.x, point.y);
  Default();
}

BOOL CQuilloraWindow::OnMouseWheel(UINT flags, short delta, CPoint point) {
  routeMouseWheel(flags, delta, point.x, point.y);
  return static_cast<BOOL>(Default());
}

LRESULT CQuilloraWindow::OnSetText(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProc(WM_SETTEXT, wParam, lParam);
  paintFrame();
  return result;
}

LRESULT CQuilloraWindow::OnPrint(WPARAM wParam, LPARAM lParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible()) return 0;
  if (lParam & PRF_NONCLIENT) paintFrame(dc);
  if (lParam & PRF_CLIENT) {
    const POINT origin = clientOriginInWindow(m_hWnd);
    const int saved = SaveDC(dc);
    POINT viewport;
    GetViewportOrgEx(dc, &viewport);
    SetViewportOrgEx(dc, viewport.x + origin.x, viewport.y + origin.y, nullptr);
    SendMessage(WM_PRINTCLIENT, wParam, lParam);
    RestoreDC(dc, saved);
  }
  if (lParam & PRF_CHILDREN) printChildren(m_hWnd, dc, lParam);
  return 0;
}

LRESULT CQuilloraWindow::OnPrintClient(WPARAM wParam, LPARAM) {
  CDC dc(reinterpret_cast<HDC>(wParam));
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(contentRect);
  paintClient(&dc, contentRect);
  dc.RestoreDC(saved);
  return 0;
}

}  // namespace platform_windows
