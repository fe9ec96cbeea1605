// The thumbnail grid of the "&Index View": the row model plus its painter, which draws
// the rows as page thumbnails in a vertically scrolling grid with the current row framed
// in red, and its gestures. A base of the page view; shown by at most one panel at a
// time, which it talks to through Notify. Thumbnails are render requests keyed by the
// panel's window (kept 500 paints); the cache invalidates that window when one lands.
// UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "classlib/wnd/CDC.h"
#include "platform/JObject.h"
#include "platform/gui/AnimationClock.h"
#include "platform_windows/gdi/wDC.h"
#include "reader/model/ThumbnailGrid.h"

namespace reader {

class CReaderThumbnailsView : public model::ThumbnailGrid {
 public:
  // What a panel showing the grid implements.
  class Notify {
   public:
    virtual ~Notify() = default;
    // The side, the grid's pixel width or the page view's area changed.
    virtual void onPanelLayout(int rightSide, int widthPx, int left, int top, int right, int bottom) = 0;
    // Another paint soon (an animation step, new rows).
    virtual void requestRedraw() = 0;
    // A tap chose a row.
    virtual void onRowChosen() {}
  };

  static constexpr int32_t kRetention = 500;
  static constexpr COLORREF kGround = RGB(0x80, 0x80, 0x80);
  static constexpr COLORREF kSelection = 0x4040FF;
  static constexpr COLORREF kSeam = 0xCCCCCC;

  using RenderPtr = quillora::Ptr<platform_windows::wDC>;
  // The frame's render cache (retention kRetention, origin 0, 0): a finished render, the
  // closest finished one of the page (flagged approximate) or null. Empty: no pictures.
  std::function<RenderPtr(int32_t width, int32_t height, float page, float zoom, int32_t rotation, HWND key)>
      requestThumbnail;
  std::function<void(HWND key)> releaseThumbnails;  // at the end of each paint
  std::function<void(HWND key)> cancelThumbnails;   // when the panel lets the grid go

  // The tick gestures and flings run on; null: the system's. Not owned.
  quillora::gui::AnimationClock* gridClock = nullptr;

  // A panel takes the grid (its window is the key) or, with null, the grid is let go and
  // the old key's renders are cancelled. Either way the scroll jumps back to the current
  // row at the next paint and any gesture ends.
  void attach(Notify* panel, HWND key);
  // Paints the grid into that rectangle of dc (nothing while no panel holds it).
  void paint(CDC* dc, int left, int top, int right, int bottom);
  void paint(HDC dc, int left, int top, int right, int bottom);

  using ThumbnailGrid::onDown;
  using ThumbnailGrid::onMove;
  using ThumbnailGrid::onUp;
  using ThumbnailGrid::onWheel;
  void onDown(int x, int y) { onDown(x, y, gridNow()); }
  void onMove(int x, int y) { onMove(x, y, gridNow()); }
  void onUp(int threshold, int x, int y) { onUp(threshold, x, y, gridNow()); }
  void onWheel(int steps) { onWheel(steps, gridNow()); }
  uint32_t gridNow() const;

  // The labels under a page's thumbnail: its number, "." below 1.
  static void pageLabel(int32_t number, const wchar_t* suffix, wchar_t* out, size_t size);

  Notify* notify = nullptr;  // not owned
  HWND notifyKey = nullptr;  // the panel's window; the key of every render asked for

  // Counted by the last paint, for tests and benchmarks.
  int32_t lastRequests = 0;

 protected:
  // After a thumbnail is copied, with the page of its render (empty here).
  virtual void onHalfDrawn(float page) { (void)page; }
  virtual void onPageDrawn(float page) { (void)page; }
  virtual void onPairDrawn(float page) { (void)page; }

  bool panelAttached() const override { return notify != nullptr; }
  void requestRedraw() override;
  void invalidatePanel() override;
  void panelLayout(int32_t widthPx, const model::Rect& area) override;
  void rowChosen() override;

 private:
  struct PaintContext;
  void drawRow(PaintContext& pc, int32_t index, const model::Rect& cell, int32_t rowTop);
  void drawSingle(PaintContext& pc, const model::RowInfo& row, const model::Rect& box, const model::Rect& cell);
  void drawPair(PaintContext& pc, const model::RowInfo& row, const model::Rect& box, const model::Rect& cell);
  void drawHalf(PaintContext& pc, const model::RowInfo& row, const model::Rect& box, const model::Rect& cell);
  // Copies the render of a request into dest (a right half from halfWidth further right).
  void copyRender(PaintContext& pc, const RenderPtr& render, const model::Rect& dest, float zoom, bool rightHalf,
                  float displayWidth);
  RenderPtr request(PaintContext& pc, int32_t width, int32_t height, float page, float zoom);
  // Page k's size as the file gives it (not turned), without damaged values.
  model::PageSize unturnedSize(int32_t page) const;
};

}  // namespace reader
