/*
 * Wraps the common-controls tab control: Create registers the class and makes the window, and the
 * tab calls become TCM_ messages, with the control holding the tabs and the selection. Drawing
 * takes the opposite way: a WM_DRAWITEM that arrives through OnChildNotify goes to the virtual
 * DrawItem.
 */
#include "classlib/wnd/CTabCtrl.h"

#include <commctrl.h>

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Registration runs once, at the first Create, and has to come before the window is made.
  static const BOOL registered = [] {
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_TAB_CLASSES};
    return InitCommonControlsEx(&init);
  }();
  (void)registered;
  return CWnd::Create(WC_TABCONTROLW, L"", style, rect, parent, id);
}

int CTabCtrl::InsertItem(int index, LPCWSTR text, LPARAM data) {
  TCITEMW item = {};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  // TCITEMW has a non-const text pointer because it also serves for reading. A null text becomes
  // an empty label.
  item.pszText = const_cast<LPWSTR>(text ? text : L"");
  item.lParam = data;
  return static_cast<int>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CTabCtrl::DeleteItem(int index) {
  return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index)));
}

BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }

int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }

// Gives -1 when no tab is selected.
int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }

int CTabCtrl::SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
  return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) const {
  SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect));
}

CString CTabCtrl::GetItemText(int index) const {
  wchar_t text[512] = L"";
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  // The limit is in characters, not bytes, and matches the buffer above.
  item.cchTextMax = 512;
  if (!SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return CString();
  // Reads through item.pszText rather than the buffer, since the control may redirect that pointer
  // to text of its own.
  return CString(item.pszText);
}

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    // For WM_DRAWITEM, lParam points to the DRAWITEMSTRUCT. The message counts as handled even if
    // DrawItem is not overridden, and the result is stored only if the caller wants it.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}
