/*
 * Runs a modal frame built from the content's template with the items removed, with the content as
 * its child window. The constructor prepares the template, DoModal checks it, and creation then
 * goes through OnCreate, which makes the child, to OnInitDialog, which sets the font. There is no
 * dialogFont before that last step, so painting and DPI changes test for it first.
 */
#include "platform_windows/gui/CQuilloraDialog.h"

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CPaintDC.h"
#include "classlib/wnd/CWinApp.h"

namespace platform_windows {

IMPLEMENT_DYNAMIC(CQuilloraDialog, CDialog)

BEGIN_MESSAGE_MAP(CQuilloraDialog, QuilloraFrame<CDialog>)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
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
  // The constructor cannot report a failed load, so the check is made here, before a window
  // exists.
  if (!content || content->childTemplate.empty() || frameTemplate.empty()) {
    AfxTraceError(AFX_HERE, L"CQuilloraDialog: no usable template for the content; the dialog does not open");
    return -1;
  }
  return CDialog::DoModal();
}

void CQuilloraDialog::updateDpi() {
  setDpi(baseDpiX(), baseDpiY());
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
  // The first call starts from the font the window already has, later calls from the previous
  // dialogFont, so the typeface carries over and only the height changes.
  const HFONT current = dialogFont ? static_cast<HFONT>(dialogFont) : GetFont();
  if (!current || !GetObjectW(current, sizeof logFont, &logFont)) return;
  // Computed from the DPI and not from the old height, so rounding does not build up: 144 gives
  // 21, and 120 gives 17.5, cut to 17.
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
  applyFont(dpiY());
  return TRUE;
}

int CQuilloraDialog::OnCreate(LPCREATESTRUCTW cs) {
  if (QuilloraFrame::OnCreate(cs) == -1) return -1;
  // No null test is needed, since DoModal refuses to open without content; -1 makes the creation
  // of the frame fail.
  if (!content->CreateIndirect(content->childTemplate, this)) return -1;
  return 0;
}

void CQuilloraDialog::OnPaint() {
  CPaintDC dc(this);
  if (dialogFont) dc.SelectObject(dialogFont);
  paintClient(&dc, contentRect());
  dc.RestoreSelections();
  paintFrame();
}

BOOL CQuilloraDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void CQuilloraDialog::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A size that arrives before OnCreate has made the child is not passed on.
  if (content && content->GetSafeHwnd()) content->MoveWindow(contentRect(), TRUE);
}

LRESULT CQuilloraDialog::OnPrintClient(WPARAM wParam, LPARAM) {
  CDC dc(reinterpret_cast<HDC>(wParam));
  if (dialogFont) dc.SelectObject(dialogFont);
  paintClient(&dc, contentRect());
  return 0;
}

}  // namespace platform_windows
