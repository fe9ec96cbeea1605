// The colour picker of a pen's selected swatch: a triangle of 45 tints and shades of the
// chosen hue above the swatch, and a fan of hue petals over it. A tap on a cell chooses
// that tint and shade, a tap on a petal that hue (the fan turns to it); each choice is
// reported at once. A tap elsewhere fades the picker and is refused, so it goes on to the
// bar's other items. UI thread of the bar.
#pragma once

#include <cstdint>

#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace quillora {
namespace view {
namespace controlbar {

class ColorPicker1 : public ControlBar::Touchable {
 public:
  class Parent {
   public:
    virtual void invalidate() = 0;
    // color 0x00RRGGBB.
    virtual void colorPicked(DWORD color, uint32_t now) = 0;

   protected:
    ~Parent() = default;
  };

  static constexpr int32_t kFadeInMs = 500;
  static constexpr int32_t kFadeOutMs = 300;
  static constexpr int32_t kTurnMs = 300;

  // Where a cell or petal lies (bar-relative) and how large it is; disc petals (red,
  // green, blue) have radius 1.2 x size, square ones half-side size.
  struct Shape {
    float x;
    float y;
    float size;
    bool disc;
  };

  // color 0x00RRGGBB; centreX: the swatch cell's centre; parent: not owned, outlives it.
  ColorPicker1(DWORD color, float centreX, int32_t size, Parent* parent, uint32_t now);

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float, float, uint32_t) override {}
  bool up(float, float, uint32_t) override { return false; }
  // false once faded out.
  bool draw(Canvas& canvas, uint32_t now) override;

  // Cell (w, k), w + k <= 8; its size is the disc's radius.
  Shape cell(int32_t w, int32_t k) const;
  // The petal of hue position p with the fan turned to t; below: p lies below t.
  Shape petal(float p, float t, bool below) const;
  // 0x00RRGGBB of the current choice.
  DWORD color() const;

  int32_t hue() const { return hue_; }
  int32_t white() const { return white_; }
  int32_t dark() const { return dark_; }
  float turnAt(uint32_t now) const { return turn_.value(now); }
  int32_t alphaAt(uint32_t now) const { return alpha_.value(now); }

 private:
  static bool holds(const Shape& shape, float x, float y);
  void report(uint32_t now);

  int32_t hue_;
  int32_t dark_;
  int32_t white_;
  float centreX_;
  int32_t size_;
  Parent* parent_;  // not owned
  LinearAnimation<int32_t> alpha_;
  LinearAnimation<float> turn_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
