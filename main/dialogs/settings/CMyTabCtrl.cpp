/*
 * Draws the tab control in two steps that share no stored state: the erase handler colours the
 * band behind the tab rows, then DrawItem puts one tab's background and caption on top of it. Both
 * ask for the system colours afresh at each call.
 */
#include "main/dialogs/settings/CMyTabCtrl.h"

#include <commctrl.h>

#include "classlib/wnd/CDC.h"
#include "main/setting/SettingsTabs.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(CMyTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CMyTabCtrl, CTabCtrl)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// The button face as a COLORREF, three quarters of it.
COLORREF stripColour() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return static_cast<COLORREF>(tabStripColour(static_cast<uint32_t>(face)));
}

}  // namespace

BOOL CMyTabCtrl::OnEraseBkgnd(CDC* dc) {
  RECT client = {};
  GetClientRect(&client);
  RECT display = client;
  // FALSE turns the control's rectangle into its display area, so the tab rows end at display.top,
  // however many rows there are.
  AdjustRect(FALSE, &display);
  RECT strip = client;
  strip.bottom = display.top;
  if (strip.bottom > strip.top) {
    HBRUSH brush = CreateSolidBrush(stripColour());
    FillRect(dc->GetSafeHdc(), &strip, brush);
    DeleteObject(brush);
  }
  return TRUE;
}

void CMyTabCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  wchar_t text[510] = L"";
  TCITEMW tab = {};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  tab.cchTextMax = 510;  // up to 509 characters and the terminator
  SendMessage(TCM_GETITEMW, item->itemID, reinterpret_cast<LPARAM>(&tab));
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  RECT r = item->rcItem;
  if (selected) FillRect(item->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(item->hDC, RGB(0, 0, 0));
  // Draws from tab.pszText, not text: the control may answer TCM_GETITEM by pointing that member
  // at a string of its own.
  DrawTextW(item->hDC, tab.pszText, -1, &r, DT_SINGLELINE | DT_CENTER | (selected ? DT_VCENTER : DT_BOTTOM));
  SetTextColor(item->hDC, oldColour);
  SetBkMode(item->hDC, oldMode);
}

}  // namespace main::setting
