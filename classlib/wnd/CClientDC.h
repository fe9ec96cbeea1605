// The client-area context of a window outside WM_PAINT: GetDC when made, ReleaseDC when
// it goes.
#pragma once

#include "classlib/wnd/CDC.h"

class CWnd;

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  explicit CClientDC(HWND window);
  ~CClientDC() override;

 private:
  HWND window_;  // not owned
};
