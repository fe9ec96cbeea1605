/*
 * Passes each request to the system's own modal box or dialog and returns its result unchanged,
 * leaving a trace when the call failed.
 */
#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/UserPrompts.h"

int SystemPrompts::messageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const int answer = MessageBoxW(owner, text, caption, type);
  // No button has the value 0. The error is read at once, before another call can overwrite it.
  if (answer == 0) AfxTraceLastError(AFX_HERE, GetLastError(), L"MessageBoxW");
  return answer;
}

BOOL SystemPrompts::fileDialog(BOOL open, OPENFILENAMEW& request) {
  const BOOL chosen = open ? GetOpenFileNameW(&request) : GetSaveFileNameW(&request);
  if (!chosen) {
    // 0 is a cancel; anything else is a failure worth a trace.
    if (const DWORD error = CommDlgExtendedError()) AfxTraceError(AFX_HERE, L"file dialog failed (0x%lx)", error);
  }
  return chosen;
}

BOOL SystemPrompts::colorDialog(CHOOSECOLORW& request) {
  const BOOL chosen = ChooseColorW(&request);
  if (!chosen) {
    // As with files, a cancel gives 0 here and leaves no trace.
    if (const DWORD error = CommDlgExtendedError()) AfxTraceError(AFX_HERE, L"colour dialog failed (0x%lx)", error);
  }
  return chosen;
}
