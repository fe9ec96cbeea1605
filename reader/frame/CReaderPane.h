// The frame's start page (the file view, holding the recent files and bookmarks), shown
// while no document is.
#pragma once

#include <windows.h>

#include "classlib/wnd/CView.h"
#include "reader/frame/ReaderDocument.h"
#include "reader/startpage/CReaderFileRecentView.h"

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
 public:
  // Before the pane is made: where the start page's lists, covers and opening come from.
  void setRecentParts(const CReaderFileRecentView::Parts& parts) { recents_.setParts(parts); }
  void setScale(double x, double y);
  CReaderFileRecentView& recents() { return recents_; }

 protected:
  void OnDraw(CDC* dc) override;
  int OnCreate(LPCREATESTRUCTW cs);
  void OnSize(UINT type, int cx, int cy);
  void OnShowWindow(BOOL show, UINT status);
  void OnSetFocus(HWND previous);

  DECLARE_MESSAGE_MAP()

 private:
  CReaderFileRecentView recents_;
};

}  // namespace reader
