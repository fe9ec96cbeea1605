// The frame's side bar until its own window is built: it holds the docked index panel.
// A control bar with the style and id the frame gives it and a fixed thickness, scaled
// with the monitor's DPI.
#pragma once

#include <windows.h>

#include "classlib/wnd/CControlBar.h"

namespace reader {

class CReaderBar : public CControlBar {
 public:
  explicit CReaderBar(int thickness) : thickness_(thickness) {}
  // The least width the bar needs to show itself whole.
  virtual int minimumWidth() const { return 0; }
  // The DPI scale of the frame's monitor against the primary monitor.
  void setScale(double scale);
  double scale() const { return scale_; }
  BOOL CreateReaderBar(CWnd* parent, DWORD style, UINT id);

 private:
  int thickness_;
  double scale_ = 1.0;
};

// Holds the index panel docked at the left or right of the document.
class CReaderSideBar : public CReaderBar {
 public:
  CReaderSideBar() : CReaderBar(200) {}
  bool panelAttached = false;
};

}  // namespace reader
