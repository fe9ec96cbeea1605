// The frame's panes: a child view with the display scale the frame gives it.
#pragma once

#include <windows.h>

#include "classlib/wnd/CView.h"

namespace reader {

class CReaderPane : public CView {
 public:
  BOOL CreatePane(CWnd* parent, UINT id);
  void setScale(double x, double y) {
    scaleX_ = x;
    scaleY_ = y;
  }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }

 private:
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;
};

}  // namespace reader
