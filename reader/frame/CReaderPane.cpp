#include "reader/frame/CReaderPane.h"

#include "classlib/wnd/CRect.h"

namespace reader {

BOOL CReaderPane::CreatePane(CWnd* parent, UINT id) {
  return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), parent, id);
}

BEGIN_MESSAGE_MAP(CReaderFileView, CReaderPane)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

int CReaderFileView::OnCreate(LPCREATESTRUCTW) {
  CRect client;
  GetClientRect(&client);
  if (!recents_.CreateView(this, 1, client)) return -1;
  recents_.reload();
  return 0;
}

// The lists may have changed while a document was shown: read them again.
void CReaderFileView::OnShowWindow(BOOL show, UINT) {
  Default();
  if (show && recents_.GetSafeHwnd()) recents_.reload();
}

void CReaderFileView::OnSize(UINT, int cx, int cy) {
  if (recents_.GetSafeHwnd()) recents_.MoveWindow(0, 0, cx, cy);
}

// The start page takes the keyboard focus, and with it the wheel.
void CReaderFileView::OnSetFocus(HWND) {
  if (recents_.GetSafeHwnd()) recents_.SetFocus();
}

void CReaderFileView::setScale(double x, double y) {
  CReaderPane::setScale(x, y);
  recents_.setScale(static_cast<float>(x), static_cast<float>(y));
}

void CReaderFileView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  HBRUSH back = CreateSolidBrush(RGB(0xF3, 0xF4, 0xF6));
  FillRect(dc->GetSafeHdc(), &client, back);
  DeleteObject(back);
}

}  // namespace reader
