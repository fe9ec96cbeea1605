// What the docked and the floating index panel share: the grid strip and the grip beside
// it, the back buffer the strip is painted through, the one-shot redraw timer, and the
// mouse rules (press, drag to scroll, a sideways drag past 50 pixels turns into a resize
// through the grip, release, wheel). The panel window forwards its messages here.
// UI thread only.
#pragma once

#include <windows.h>

#include <climits>

#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/ScopedWin32.h"
#include "reader/thumbs/CReaderThumbnailsView.h"

namespace reader {

class ThumbnailPanel {
 public:
  static constexpr UINT_PTR kRedrawTimer = 3412;
  static constexpr UINT kRedrawMs = 10;

  // Both not owned: the panel's window and its side of the grid's interface.
  ThumbnailPanel(CWnd& window, CReaderThumbnailsView::Notify& self) : window_(window), self_(self) {}

  // The grid's strip at the outer edge of the client and the grip on its inner side.
  RECT stripRect(const RECT& client) const;
  RECT gripRect(const RECT& client) const;
  int gripWidth() const;

  void paint(HDC dc);
  void requestRedraw();
  // True when id was the redraw timer (the window invalidated, the timer gone).
  bool onTimer(UINT_PTR id);
  void onLButtonDown(POINT p);
  // While captured: true (an interaction). Not captured: the resize cursor over the grip.
  bool onMouseMove(POINT p);
  void onLButtonUp(POINT p);
  bool onMouseWheel(short delta);
  void loadCursor();
  void destroy();
  // The grid let go when this panel holds it: its renders cancelled, its state reset.
  void detach();

  float scale = 1.0f;
  CReaderThumbnailsView* thumbnails = nullptr;  // not owned
  HCURSOR resizeCursor = nullptr;
  int dragOffset = INT_MAX;  // INT_MAX: no resize runs
  int downX = 0;
  int downY = 0;
  int verticalDrag = 0;
  UINT_PTR redrawTimer = 0;

 private:
  void resizeTo(int x);
  int frameClientWidth() const;

  CWnd& window_;
  CReaderThumbnailsView::Notify& self_;
  ScopedGdiObj backBuffer_;  // kept while the strip keeps its size
  SIZE backSize_{0, 0};
};

}  // namespace reader
