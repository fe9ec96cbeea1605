#include "platform_windows/gui/QuilloraFrame.h"

#include "classlib/wnd/CDialog.h"
#include "platform_windows/gui/WindowPrint.h"

namespace platform_windows {

// BEGIN_MESSAGE_MAP written out for a template.
template <class Base>
const AfxMsgMap* QuilloraFrame<Base>::GetMessageMap() const {
  return GetThisMessageMap();
}

template <class Base>
const AfxMsgMap* QuilloraFrame<Base>::GetThisMessageMap() {
  typedef QuilloraFrame ThisClass;
  typedef Base TheBaseClass;
  static const AfxMsgMapEntry entries[] = {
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
  ON_MESSAGE(WM_PRINT, &ThisClass::OnPrint)
END_MESSAGE_MAP()

template <class Base>
int QuilloraFrame<Base>::OnCreate(LPCREATESTRUCTW cs) {
  setDpi(0, 0);
  if (this->CWnd::OnCreate(cs) == -1) return -1;
  frameCreated(this);
  return 0;
}

template <class Base>
void QuilloraFrame<Base>::OnDestroy() {
  this->CWnd::OnDestroy();
  frameDestroyed();
}

template <class Base>
BOOL QuilloraFrame<Base>::OnNcActivate(BOOL active) {
  frameActivated(active);
  this->Default();
  paintFrame();
  return TRUE;
}

template <class Base>
void QuilloraFrame<Base>::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  const RECT before = params->rgrc[0];
  this->CWnd::OnNcCalcSize(calcValidRects, params);
  calcFrame(before, &params->rgrc[0]);
}

template <class Base>
LRESULT QuilloraFrame<Base>::OnNcHitTest(CPoint point) {
  return hitTestFrame(point.x, point.y);
}

template <class Base>
void QuilloraFrame<Base>::OnWindowPosChanged(WINDOWPOS* pos) {
  this->CWnd::OnWindowPosChanged(pos);
  checkMonitorDpi();
}

template <class Base>
void QuilloraFrame<Base>::OnSettingChange(UINT flags, LPCWSTR section) {
  this->CWnd::OnSettingChange(flags, section);
  lookUpBaseDpi();
  checkMonitorDpi();
}

template <class Base>
void QuilloraFrame<Base>::OnNcPaint() {
  this->Default();
  paintFrame();
}

template <class Base>
void QuilloraFrame<Base>::OnNcMouseMove(UINT, CPoint point) {
  updateCaptionHover(point.x, point.y);
  this->Default();
}

template <class Base>
void QuilloraFrame<Base>::OnNcLButtonDown(UINT, CPoint point) {
  onFrameLButtonDown(point.x, point.y);
  this->Default();
}

template <class Base>
void QuilloraFrame<Base>::OnNcLButtonUp(UINT, CPoint point) {
  onFrameLButtonUp(point.x, point.y);
  this->Default();
}

template <class Base>
void QuilloraFrame<Base>::OnTimer(UINT_PTR id) {
  onFrameTimer(id);
  this->Default();
}

template <class Base>
LRESULT QuilloraFrame<Base>::OnPrint(WPARAM wParam, LPARAM lParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  if ((lParam & PRF_CHECKVISIBLE) && !this->IsWindowVisible()) return 0;
  if (lParam & PRF_NONCLIENT) paintFrame(dc);
  if (lParam & PRF_CLIENT) {
    const POINT origin = clientOriginInWindow(this->m_hWnd);
    const int saved = SaveDC(dc);
    POINT viewport;
    GetViewportOrgEx(dc, &viewport);
    SetViewportOrgEx(dc, viewport.x + origin.x, viewport.y + origin.y, nullptr);
    this->SendMessage(WM_PRINTCLIENT, wParam, lParam);
    RestoreDC(dc, saved);
  }
  if (lParam & PRF_CHILDREN) printChildren(this->m_hWnd, dc, lParam);
  return 0;
}

template class QuilloraFrame<CWnd>;
template class QuilloraFrame<CDialog>;

}  // namespace platform_windows
