#include "reader/frame/CReaderBar.h"

#include "classlib/wnd/CPaintDC.h"

namespace reader {

BEGIN_MESSAGE_MAP(CReaderBar, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CReaderBar::CreateBar(CWnd* parent, DWORD style, UINT id) {
  return Create(nullptr, L"", style, CRect(0, 0, 0, 0), parent, id);
}

void CReaderBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  FillRect(dc.GetSafeHdc(), &client, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace reader
