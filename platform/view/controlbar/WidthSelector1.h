// The width list of a pen or eraser: a column of six sample lines over the width box, one
// per width slot, the bottom row slot 0, the chosen slot outlined. Every tap closes it (it
// fades out); a tap on a row also chooses that width and applies the tool. The samples
// are drawn once, by the pen's own renderer (newLineDrawable), into one picture.
// UI thread of the bar.
#pragma once

#include <cstdint>

#include "platform/IRect.h"
#include "platform/stroke/engine/DrawableStroke.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/IPenWidthes.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace quillora {
namespace view {
namespace controlbar {

class WidthSelector1 : public ControlBar::Touchable {
 public:
  static constexpr int32_t kRows = 6;
  static constexpr int32_t kFadeInMs = 500;
  static constexpr int32_t kFadeOutMs = 300;

  // pen: not owned, outlives the list. left, width, height: the width box.
  WidthSelector1(IPenWidthes* pen, float left, float width, float height, float zoom, uint32_t now);
  ~WidthSelector1() override = default;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float, float, uint32_t) override {}
  bool up(float, float, uint32_t) override { return false; }
  // false once faded out.
  bool draw(Canvas& canvas, uint32_t now) override;

  // One row's sample: the pen's line of width lineWidth (view pixels) along x = t xScale
  // + centreX, y = sin(t) amplitude + centreY, rendered within rowRect into the coverage
  // of a bitmapWidth x bitmapHeight picture; returned undrawn, null when none is made.
  virtual Ptr<stroke::DrawableStroke> newLineDrawable(float lineWidth, IPenWidthes* pen, int32_t bitmapWidth,
                                                      int32_t bitmapHeight, float xScale, float centreX,
                                                      float amplitude, float centreY, const IRect& rowRect) = 0;
  // Draws the six samples over the background ramp into lines().
  void UpdateLinesBitmap();

  // The row under y (bar-relative, rows stacked up from y = 0), -1 when none.
  int32_t rowAt(float y) const;
  // The top (most negative y) of row i.
  float rowTop(int32_t i) const;
  float rowHeight(int32_t i) const { return rowHeights_[i]; }
  int32_t selected() const { return selected_; }
  bitmap::wBitmap32* lines() const { return lines_.get(); }
  int32_t alphaAt(uint32_t now) const { return alpha_.value(now); }

 private:
  int32_t selected_;
  float widths_[kRows];
  float rowHeights_[kRows];
  Ptr<bitmap::wBitmap32> lines_;
  int32_t cornerRadius_;
  float left_;
  float width_;
  float height_;
  IPenWidthes* pen_;  // not owned
  float zoom_;
  LinearAnimation<int32_t> alpha_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
