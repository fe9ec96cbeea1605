/*
 * Ties a window's GetDC to its ReleaseDC through one handle; selections are restored before the
 * context goes back.
 */
#include "classlib/wnd/CClientDC.h"

#include "classlib/wnd/CWnd.h"

CClientDC::CClientDC(CWnd* window) : CClientDC(window ? window->GetSafeHwnd() : nullptr) {}

CClientDC::CClientDC(HWND window) : window_(window) { setBorrowed(GetDC(window)); }

CClientDC::~CClientDC() {
  RestoreSelections();
  if (m_hDC) ReleaseDC(window_, m_hDC);
  setBorrowed(nullptr);
}
