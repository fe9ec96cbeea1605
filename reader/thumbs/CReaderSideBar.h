// The pinned index panel: a control bar docked at the left or right edge of the reader
// frame, the thumbnail grid in its outer strip and a grip on the inner side that resizes
// it. Hidden while it shows no grid. UI thread only.
#pragma once

#include <windows.h>

#include "classlib/wnd/CControlBar.h"
#include "reader/thumbs/CReaderThumbnailsView.h"
#include "reader/thumbs/ThumbnailPanel.h"

namespace reader {

class CReaderSideBar : public CControlBar, public CReaderThumbnailsView::Notify {
 public:
  CReaderSideBar() : panel_(*this, *this) {}

  // A hidden child bar of parent with the bar style and id; scale is the DPI scale of
  // the parent's monitor (its effective DPI / 96).
  virtual BOOL create(CWnd* parent, DWORD style, UINT id, float scale);
  void setScale(float s);
  float scale() const { return panel_.scale; }
  // Shows grid (attached with this bar's window as its key) or, with null, lets the grid
  // shown so far go and hides the bar.
  void setThumbnails(CReaderThumbnailsView* grid);
  CReaderThumbnailsView* thumbnails() const { return panel_.thumbnails; }
  bool attached() const { return panel_.thumbnails != nullptr; }
  int widthPx() const { return widthPx_; }

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

  void onPanelLayout(int rightSide, int widthPx, int left, int top, int right, int bottom) override;
  void requestRedraw() override { panel_.requestRedraw(); }
  void onRowChosen() override {}

 protected:
  void DoPaint(CDC* dc) override;
  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnSize(UINT type, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  void relayout();

  ThumbnailPanel panel_;
  int widthPx_ = 0;
};

}  // namespace reader
