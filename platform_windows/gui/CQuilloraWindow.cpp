/*
 * Passes mouse input to a list of windowless controls and paints the window around them. Each
 * mouse handler calls its route operation and then the default handling, whatever the route
 * returned. A route first looks at capturedControl_, which takes the event alone when set, and
 * otherwise searches controls_ in attach order. Both hold plain pointers, so a control has to
 * leave through removeControl before it is deleted.
 */
#include "platform_windows/gui/CQuilloraWindow.h"

#include <algorithm>

#include "classlib/wnd/CPaintDC.h"

namespace platform_windows {

IMPLEMENT_DYNAMIC(CQuilloraWindow, CWnd)

BEGIN_MESSAGE_MAP(CQuilloraWindow, QuilloraFrame<CWnd>)
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_SETTEXT, &CQuilloraWindow::OnSetText)
  ON_MESSAGE(WM_PRINTCLIENT, &CQuilloraWindow::OnPrintClient)
END_MESSAGE_MAP()

CQuilloraWindow::CQuilloraWindow() = default;

CQuilloraWindow::~CQuilloraWindow() {
  if (m_hWnd) DestroyWindow();
  // Controls that outlive the window forget it.
  for (CxControl* control : controls_) control->owner = nullptr;
}

template <class Deliver>
int CQuilloraWindow::route(int x, int y, Deliver deliver) {
  if (CxControl* captured = capturedControl_) {
    // The point is not tested against the rect here, so the control also gets points outside it:
    // with its left edge at 100, x = 90 arrives as -10.
    deliver(captured, x - captured->rect.left, y - captured->rect.top);
    return 1;
  }
  int taken = 0;
  // By index: a control may attach another while it handles the event.
  for (size_t i = 0; i < controls_.size(); ++i) {
    // The size is read again on each pass, so a control attached by a handler is offered the same
    // event. A capture taken by a handler counts from the next event on.
    CxControl* control = controls_[i];
    const POINT p = {x, y};
    // PtInRect leaves out the right and bottom edges: a rect from 10 to 20 takes 10 to 19, so
    // neighbours that share an edge do not both get the event.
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
  if (CxControl* captured = capturedControl_) {
    captured->onMouseWheel(flags, delta, x, y);
    return 1;
  }
  int taken = 0;
  for (size_t i = 0; i < controls_.size(); ++i) {
    CxControl* control = controls_[i];
    RECT onScreen = control->rect;
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    // PtInRect finds no point in a rect whose left lies beyond its right, so the edges are put in
    // order first.
    if (onScreen.left > onScreen.right) std::swap(onScreen.left, onScreen.right);
    if (!PtInRect(&onScreen, POINT{x, y})) continue;
    control->onMouseWheel(flags, delta, x, y);
    taken = 1;
  }
  return taken;
}

void CQuilloraWindow::addControl(CxControl* control) {
  // A second entry would deliver each event to the control twice.
  if (control && std::find(controls_.begin(), controls_.end(), control) == controls_.end()) controls_.push_back(control);
}

void CQuilloraWindow::removeControl(const CxControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  // Otherwise a removed control that held the capture would go on receiving the mouse.
  releaseControl(control);
}

void CQuilloraWindow::captureControl(CxControl* control) { capturedControl_ = control; }

void CQuilloraWindow::releaseControl(const CxControl* control) {
  if (capturedControl_ == control) capturedControl_ = nullptr;
}

void CQuilloraWindow::onDpiChanged(unsigned, unsigned, unsigned, unsigned) {
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CQuilloraWindow::OnDestroy() {
  QuilloraFrame::OnDestroy();
  // Only the capture ends with the window; the controls stay in the list.
  capturedControl_ = nullptr;
}

void CQuilloraWindow::OnPaint() {
  CPaintDC dc(this);
  const RECT painted = dc.m_ps.rcPaint;
  const RECT content = contentRect();
  {
    const int saved = dc.SaveDC();
    // Keeps paintClient off the caption and margins until RestoreDC lifts the clip.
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
  // The new text is stored before the frame is redrawn, so the redraw follows the change.
  const LRESULT result = DefWindowProc(WM_SETTEXT, wParam, lParam);
  paintFrame();
  return result;
}

LRESULT CQuilloraWindow::OnPrintClient(WPARAM wParam, LPARAM) {
  CDC dc(reinterpret_cast<HDC>(wParam));
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(contentRect());
  paintClient(&dc, contentRect());
  dc.RestoreDC(saved);
  return 0;
}

}  // namespace platform_windows
