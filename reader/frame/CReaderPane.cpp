#include "reader/frame/CReaderPane.h"

#include "classlib/wnd/CRect.h"

namespace reader {

BOOL CReaderPane::CreatePane(CWnd* parent, UINT id) {
  return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), parent, id);
}

void CReaderFileView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  HBRUSH back = CreateSolidBrush(RGB(0xF3, 0xF4, 0xF6));
  FillRect(dc->GetSafeHdc(), &client, back);
  DeleteObject(back);
}

}  // namespace reader
