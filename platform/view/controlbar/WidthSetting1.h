// The width adjuster of a pen or eraser: a slider with a handle per width slot over the
// width box, on a scale that gives small widths more room than large ones. Dragging a
// handle shows its value live in the pen's width box (through slot 0, which is put back
// when the drag ends or the adjuster goes mid-drag); a drag past a neighbour swaps the two
// so the values stay in order; the release writes the six widths, chooses the dragged
// slot and applies the pen quietly. A tap outside fades it and is refused. UI thread of
// the bar.
#pragma once

#include <cstdint>

#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/IPenWidthes.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace quillora {
namespace view {
namespace controlbar {

class WidthSetting1 : public ControlBar::Touchable {
 public:
  static constexpr int32_t kSlots = 6;
  static constexpr int32_t kFadeInMs = 500;
  static constexpr int32_t kFadeOutMs = 300;

  // left, width, height: the width box; values run from minWidth to maxWidth. pen: not
  // owned, outlives the adjuster.
  WidthSetting1(float left, float width, float height, float minWidth, float maxWidth, float zoom, IPenWidthes* pen,
                uint32_t now);
  // Mid-drag: the pen's slot 0 and chosen slot as they were before the drag.
  ~WidthSetting1() override;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  bool draw(Canvas& canvas, uint32_t now) override;

  // The scale: slider position y (0 at the bottom, trackTop() at the top) <-> value.
  float valueAt(float y) const;
  float yOf(float value) const;
  // A dragged value: valueAt(y) truncated to a tenth (a hair above, so a value the scale
  // gives a rounding below a tenth keeps it), at least minWidth.
  float steppedValueAt(float y) const;

  float trackTop() const { return trackTop_; }
  float handleY(int32_t i) const { return handleY_[i]; }
  float value(int32_t i) const { return values_[i]; }
  int32_t selected() const { return selected_; }
  int32_t dragging() const { return dragging_; }
  int32_t alphaAt(uint32_t now) const { return alpha_.value(now); }

 private:
  void placeHandles();
  float axis() const { return left_ + width_ / 2; }
  float panelLeft() const { return axis() - zoom_ * maxWidth_ - height_ / 2; }

  int32_t selected_;
  float values_[kSlots];
  float handleY_[kSlots];
  int32_t dragging_ = -1;
  float grabOffset_ = 0;
  float left_, width_, height_;
  float minWidth_, maxWidth_;
  float zoom_;
  IPenWidthes* pen_;  // not owned
  float trackTop_;
  LinearAnimation<int32_t> alpha_;
  // The pen's slot 0 and chosen slot when the drag began, put back should it never end.
  float slot0BeforeDrag_ = 0;
  int32_t selectedBeforeDrag_ = -1;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
