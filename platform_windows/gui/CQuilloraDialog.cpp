#include "platform_windows/gui/CQuilloraDialog.h"

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CPaintDC.h"
#include "classlib/wnd/CWinApp.h"
#include "platform_windows/gui/WindowPrint.h"

namespace platform_windows {

IMPLEMENT_DYNAMIC(CQuilloraDialog, CDialog)

BEGIN_MESSAGE_MAP(CQuilloraDialog, CDialog)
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
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(WM_PRINT, &CQuilloraDialog::OnPrint)
  ON_MESSAGE(WM_PRINTCLIENT, &CQuilloraDialog::OnPrintClient)
END_MESSAGE_MAP()

CQuilloraDialog::CQuilloraDialog(CChildDialog* ownedContent) : content(ownedContent) {
  if (!content) return;
  // The frame is the content's template without its items.
  if (frameTemplate.load(AfxGetResourceHandle(), content->templateId)) {
    frameTemplate.setItemCount(0);
    InitModalIndirect(frameTemplate, nullptr);
  }
}

CQuilloraDialog::~CQuilloraDialog() {
  // The content goes with the frame's window, while every object is whole.
  if (m_hWnd) DestroyWindow();
}

INT_PTR CQuilloraDialog::DoModal() {
  if (!content || content->childTemplate.empty() || frameTemplate.empty()) {
    AfxTraceError(AFX_HERE, L"CQuilloraDialog: no usable template for the content; the dialog does not open");
    return -1;
  }
  return CDialog::DoModal();
}

void CQuilloraDialog::updateDpi() {
  dpiX = baseDpiX;
  dpiY = baseDpiY;
  if (const HWND parent = GetParent()) {
    RECT area;
    ::GetWindowRect(parent, &area);
    centerOn(&area, TRUE);
  }
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
}

void CQuilloraDialog::onDpiChanged(unsigned, unsigned newDpiY, unsigned, unsigned oldDpiY) {
  if (newDpiY != oldDpiY && dialogFont) applyFont(newDpiY);
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CQuilloraDialog::applyFont(unsigned dpi) {
  LOGFONTW logFont = {};
  const HFONT current = dialogFont ? static_cast<HFONT>(dialogFont) : GetFont();
  if (!current || !GetObjectW(current, sizeof logFont, &logFont)) return;
  logFont.lfHeight = static_cast<int>(dpi / 96.0 * 14.0);
  CFont font;
  if (!font.CreateFontIndirect(&logFont)) return;
  // The old font stays alive until every window has the new one.
  CFont old = std::move(dialogFont);
  dialogFont = std::move(font);
  SetFont(dialogFont, TRUE);
  SendMessageToDescendants(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(dialogFont)), TRUE, TRUE);
}

BOOL CQuilloraDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  applyFont(dpiY);
  return TRUE;
}

int CQuilloraDialog::OnCreate(LPCREATESTRUCTW cs) {
  dpiX = dpiY = 0;
  if (CWnd::OnCreate(cs) == -1) return -1;
  frameCreated(this);
  if (!content->CreateIndirect(content->childTemplate, this)) return -1;
  return 0;
}

void CQuilloraDialog::OnDestroy() {
  CWnd::OnDestroy();
  frameDestroyed();
}

BOOL CQuilloraDialog::OnNcActivate(BOOL active) {
  frameActivated(active);
  Default();
  paintFrame();
  return TRUE;
}

void CQuilloraDialog::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  const RECT before = params->rgrc[0];
  CWnd::OnNcCalcSize(calcValidRects, params);
  calcFrame(before, &params->rgrc[0]);
}

LRESULT CQuilloraDialog::OnNcHitTest(CPoint point) { return hitTestFrame(point.x, point.y); }

void CQuilloraDialog::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  checkMonitorDpi();
}

void CQuilloraDialog::OnSettingChange(UINT flags, LPCWSTR section) {
  CWnd::OnSettingChange(flags, section);
  lookUpBaseDpi();
  checkMonitorDpi();
}

void CQuilloraDialog::OnNcPaint() {
  Default();
  paintFrame();
}

void CQuilloraDialog::OnNcMouseMove(UINT, CPoint point) {
  updateCaptionHover(point.x, point.y);
  Default();
}

void CQuilloraDialog::OnNcLButtonDown(UINT, CPoint point) {
  onFrameLButtonDown(point.x, point.y);
  Default();
}

void CQuilloraDialog::OnNcLButtonUp(UINT, CPoint point) {
  onFrameLButtonUp(point.x, point.y);
  Default();
}

void CQuilloraDialog::OnTimer(UINT_PTR id) {
  onFrameTimer(id);
  Default();
}

void CQuilloraDialog::OnPaint() {
  CPaintDC dc(this);
  if (dialogFont) dc.SelectObject(dialogFont);
  paintClient(&dc, contentRect);
  dc.RestoreSelections();
  paintFrame();
}

BOOL CQuilloraDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void CQuilloraDialog::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (content && content->GetSafeHwnd()) content->MoveWindow(contentRect, TRUE);
}

LRESULT CQuilloraDialog::OnPrint(WPARAM wParam, LPARAM lParam) {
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

LRESULT CQuilloraDialog::OnPrintClient(WPARAM wParam, LPARAM) {
  CDC dc(reinterpret_cast<HDC>(wParam));
  if (dialogFont) dc.SelectObject(dialogFont);
  paintClient(&dc, contentRect);
  return 0;
}

}  // namespace platform_windows
