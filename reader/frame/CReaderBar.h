// The frame's bars until their own windows are built: the tool bar along the bottom and
// the side bar that holds the docked index panel. Each is a plain child window with the
// style and id the frame gives it, a fixed thickness and the colour of a bar.
#pragma once

#include <windows.h>

#include "classlib/wnd/CWnd.h"

namespace reader {

class CReaderBar : public CWnd {
 public:
  explicit CReaderBar(int thickness) : thickness_(thickness) {}
  BOOL CreateBar(CWnd* parent, DWORD style, UINT id);
  // Height of a bottom bar, width of a side bar, in pixels at the primary DPI.
  int thickness() const { return thickness_; }
  // The least width the bar needs to show itself whole.
  virtual int minimumWidth() const { return 0; }
  // The DPI scale of the monitor the frame is on against the primary monitor.
  void setScale(double scale) { scale_ = scale; }
  double scale() const { return scale_; }

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  int thickness_;
  double scale_ = 1.0;
};

// Bottom of the document, shown while the user wants it and no annotation runs.
class CReaderToolBar : public CReaderBar {
 public:
  CReaderToolBar() : CReaderBar(40) {}
  bool wanted = false;
};

// Holds the index panel docked at the left or right of the document.
class CReaderSideBar : public CReaderBar {
 public:
  CReaderSideBar() : CReaderBar(200) {}
  bool panelAttached = false;
  bool rightSide = false;
};

}  // namespace reader
