// The whole-window context (caption and borders included): GetWindowDC when made,
// ReleaseDC when it goes.
#pragma once

#include "classlib/wnd/CDC.h"

class CWnd;

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* window);
  explicit CWindowDC(HWND window);
  ~CWindowDC() override;

 private:
  HWND window_;  // not owned
};
