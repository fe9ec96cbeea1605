/*
 * Holds the context from GetWindowDC until destruction, restoring its selections before ReleaseDC
 * and clearing the handle afterwards.
 */
#include "classlib/wnd/CWindowDC.h"

#include "classlib/wnd/CWnd.h"

CWindowDC::CWindowDC(CWnd* window) : CWindowDC(window ? window->GetSafeHwnd() : nullptr) {}

CWindowDC::CWindowDC(HWND window) : window_(window) { setBorrowed(GetWindowDC(window)); }

CWindowDC::~CWindowDC() {
  RestoreSelections();
  if (m_hDC) ReleaseDC(window_, m_hDC);
  setBorrowed(nullptr);
}
