/*
 * Brackets painting between BeginPaint and EndPaint, with the base class merely borrowing the
 * device context in between.
 */
#include "classlib/wnd/CPaintDC.h"

#include "classlib/wnd/CWnd.h"

CPaintDC::CPaintDC(CWnd* window) : CPaintDC(window ? window->GetSafeHwnd() : nullptr) {}

CPaintDC::CPaintDC(HWND window) : m_ps(), window_(window) { setBorrowed(window ? BeginPaint(window, &m_ps) : nullptr); }

CPaintDC::~CPaintDC() {
  // Selections are undone while the context is still valid, since EndPaint releases it.
  RestoreSelections();
  if (m_hDC) EndPaint(window_, &m_ps);
  setBorrowed(nullptr);
}
