// The paint context of a WM_PAINT handler: BeginPaint when made, EndPaint when it goes.
#pragma once

#include "classlib/wnd/CDC.h"

class CWnd;

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  explicit CPaintDC(HWND window);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps;  // what BeginPaint filled in

 private:
  HWND window_;  // not owned
};
