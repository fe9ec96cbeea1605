/*
 * Wraps the combo box control: texts are fetched by length first, and owner-draw messages sent
 * back by the parent go to the virtual DrawItem and MeasureItem.
 */
#include "classlib/wnd/CComboBox.h"

#include <vector>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"COMBOBOX", L"", style, rect, parent, id);
}

CString CComboBox::GetLBText(int index) const {
  const int length = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
  // CB_ERR is -1, so a bad index and an empty item both end here.
  if (length <= 0) return CString();
  // The reported length leaves out the terminator that CB_GETLBTEXT also writes.
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
  const int copied =
      static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())));
  return copied > 0 ? CString(text.data(), copied) : CString();
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      break;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      break;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  // Both messages count as handled even when the default, empty method ran.
  if (result) *result = TRUE;
  return TRUE;
}
