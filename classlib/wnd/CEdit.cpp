/*
 * Wraps the system's edit control: once it is created, the methods work by sending it edit
 * messages, and the text and selection stay in the control.
 */
#include "classlib/wnd/CEdit.h"

#include <vector>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"EDIT", L"", style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
  // EM_SETSEL alone does not bring the caret into view.
  if (!noScroll) ScrollCaret();
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD first = 0;
  DWORD last = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

void CEdit::SetCueBanner(LPCWSTR text) {
  // EM_SETCUEBANNER (ECM_FIRST + 1), from the common controls' edit.
  SendMessage(0x1501, FALSE, reinterpret_cast<LPARAM>(text));
}

CString CEdit::GetLine(int line) const {
  const int start = LineIndex(line);
  // A line number past the end gives -1, answered with an empty string.
  if (start < 0) return CString();
  const int length = static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(start)));
  // EM_GETLINE reads the buffer size from its first word.
  std::vector<wchar_t> text(static_cast<size_t>(length) + 2, L'\0');
  // For a line of 5 characters the buffer has 7 places and this says 6. EM_GETLINE adds no
  // terminator, so the returned count sets the string's length.
  text[0] = static_cast<wchar_t>(length + 1);
  const int copied =
      static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data())));
  return CString(text.data(), copied);
}
