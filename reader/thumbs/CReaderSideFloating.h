// The unpinned index panel: a layered popup that never takes the focus, laid over the
// left or right edge of the page view. It fades in when shown, stays 15 s after the last
// use, fades out over the last 3 s (600 ms after a tap chose a row) and then goes,
// letting the grid go. The frame shows it again when the panel is asked for. UI thread
// only.
#pragma once

#include <windows.h>

#include <functional>

#include "classlib/wnd/CWnd.h"
#include "platform/gui/AnimationClock.h"
#include "reader/model/PanelFade.h"
#include "reader/thumbs/CReaderThumbnailsView.h"
#include "reader/thumbs/ThumbnailPanel.h"

namespace reader {

class CReaderSideFloating : public CWnd, public CReaderThumbnailsView::Notify {
 public:
  static constexpr UINT_PTR kFadeTimer = 500;

  CReaderSideFloating() : panel_(*this, *this) {}

  // Shows grid against its area (the page view's client on the screen), owned by parent.
  // FALSE, and nothing shown, for a grid without rows or when the window cannot be made.
  BOOL show(CReaderThumbnailsView* grid, CWnd* parent);
  // Lets the grid go and destroys the window at once.
  void hide();
  void setScale(float s);
  float scale() const { return panel_.scale; }
  CReaderThumbnailsView* thumbnails() const { return panel_.thumbnails; }
  int alpha() const { return fade_.alpha; }
  const model::PanelFade& fade() const { return fade_; }

  // The tick the fade runs on; null: the system's. Not owned.
  quillora::gui::AnimationClock* clock = nullptr;
  // Called when the panel has faded out and gone by itself.
  std::function<void()> onFadedOut;

  void onPanelLayout(int rightSide, int widthPx, int left, int top, int right, int bottom) override;
  void requestRedraw() override { panel_.requestRedraw(); }
  void onRowChosen() override;

 protected:
  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  void OnPaint();
  void OnTimer(UINT_PTR id);
  BOOL OnEraseBkgnd(CDC*);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnSize(UINT type, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  uint32_t now() const { return clock ? clock->now() : quillora::gui::AnimationClock::system().now(); }
  // The window's rectangle for a side, a grid width and the page view's area.
  RECT placement(int rightSide, int widthPx, const RECT& area) const;
  void fadeTick();

  ThumbnailPanel panel_;
  model::PanelFade fade_;
  UINT_PTR fadeTimer_ = 0;
};

}  // namespace reader
