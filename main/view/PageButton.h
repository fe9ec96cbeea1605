// A side button of the page views that turns to the previous or the next page. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/view/PageTouchable.h"

namespace main {
namespace view {

class PageButtons;

// glyph over target at (x, y), source over, its alpha divided by divisor.
void drawGlyph(const quillora::bitmap::wBitmap32* glyph, quillora::bitmap::wBitmap32* target, int32_t x, int32_t y,
               int32_t divisor);

class PageButton : public PageTouchable {
 public:
  enum Direction : int32_t { kPrevious = 0, kNext = 1 };
  enum Edge : int32_t { kLeftEdge = 0, kRightEdge = 1 };

  PageButton(PageButtons* owner, Direction direction, Edge edge) : owner_(owner), direction_(direction), edge_(edge) {}

  void layout() override;
  BOOL down(float x, float y, uint32_t tick) override;
  void move(float x, float y, uint32_t tick) override;
  void up(float x, float y, uint32_t tick) override;
  void Draw(quillora::bitmap::wBitmap32* target, int32_t depth, uint32_t tick) override;

  // The box's left and top; it is side x side.
  POINT boxAt() const;
  int32_t state() const { return state_; }
  int32_t rippleAt(uint32_t now) const { return ripple_.at(now); }
  int32_t stripAt(uint32_t now) const { return strip_.at(now); }

 private:
  bool inside(float x, float y) const;
  bool possible() const;

  PageButtons* owner_;  // not owned
  const Direction direction_;
  const Edge edge_;
  int32_t state_ = 0;  // 0 idle, 1 pressed, 2 left while pressed
  LinearValue ripple_;
  LinearValue strip_;
};

}  // namespace view
}  // namespace main
