// The frame's start page (the file view), shown while no document is, until its own
// window is built.
#pragma once

#include <windows.h>

#include "classlib/wnd/CView.h"
#include "reader/frame/ReaderDocument.h"

namespace reader {

class CReaderPane : public CView {
 public:
  BOOL CreatePane(CWnd* parent, UINT id);
  void setScale(double x, double y) {
    scaleX_ = x;
    scaleY_ = y;
  }
  double scaleY() const { return scaleY_; }

 private:
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;
};

class CReaderFileView : public CReaderPane {
 protected:
  void OnDraw(CDC* dc) override;
};

}  // namespace reader
