/*
 * Runs the press, growth and drawing of a button that inserts a page. A press inside the box arms
 * it, leaving the box disarms it, and a release while armed asks the owner for the page. The press
 * also starts a growing square and a shift of the owner's slide, and Draw keeps the growth moving
 * by requesting further frames. Each handler takes its time from the tick passed in.
 */
#include "main/view/AddButton.h"

#include "main/view/PageButtons.h"

namespace main {
namespace view {

POINT AddButton::boxAt() const {
  // Worked out afresh on each call, so it follows a resized view. With a height of 1400 the top is
  // at 900.
  const PageButtonHost::Geometry g = owner_->host()->geometry();
  return POINT{edge_ == PageButton::kLeftEdge ? 0 : g.width - owner_->side(), 9 * g.height / 14};
}

bool AddButton::inside(float x, float y) const {
  const POINT box = boxAt();
  const float side = static_cast<float>(owner_->side());
  const float left = static_cast<float>(box.x), top = static_cast<float>(box.y);
  return x >= left && x <= left + side && y >= top && y <= top + side;
}

BOOL AddButton::down(float x, float y, uint32_t tick) {
  if (!inside(x, y)) return FALSE;
  state_ = 1;
  PageButtonHost* host = owner_->host();
  // The background stays until a page is inserted: a press that ends elsewhere keeps it.
  host->releaseStrokes();
  // While a page turn runs, the slide is left alone. The press still counts, without the growth.
  if (!owner_->slide().turning()) {
    const int32_t side = owner_->side();
    grow_.to(tick, side, 1000);
    owner_->slide().slideTo(tick, edge_ == PageButton::kLeftEdge ? side / 2 : -side / 2, 1000);
  }
  host->requestRecompose();
  return TRUE;
}

void AddButton::move(float x, float y, uint32_t tick) {
  // State 2 lasts until the release, so coming back into the box does not arm the button again.
  if (state_ == 2 || inside(x, y)) return;
  state_ = 2;
  if (!owner_->slide().turning()) {
    grow_.to(tick, 0, 100);
    owner_->slide().slideTo(tick, 0, 100);
  }
  owner_->host()->requestRecompose();
}

void AddButton::up(float, float, uint32_t tick) {
  const int32_t was = state_;
  state_ = 0;
  // Only state 1 inserts. How far the square has grown is not asked, so a short press is enough.
  if (was != 1) return;
  const BOOL inserted =
      edge_ == PageButton::kLeftEdge ? owner_->insertPageBefore(tick) : owner_->insertPageAfter(tick);
  if (inserted) {
    grow_.value = 0;
    grow_.speed = 0.0f;
  } else {
    grow_.to(tick, 0, 100);
  }
  owner_->host()->requestRecompose();
}

void AddButton::Draw(quillora::bitmap::wBitmap32* target, int32_t, uint32_t tick) {
  PageButtonHost* host = owner_->host();
  const PageButtonHost::Geometry g = host->geometry();
  const int32_t side = owner_->side();
  const int32_t inset = owner_->inset();
  const int32_t grow = grow_.at(tick);
  if (grow_.runs(tick)) host->requestRecompose();
  grow_.settle(tick);
  const int32_t top = 9 * g.height / 14;
  if (grow != 0 && side > 0) {
    // The square's outer side stays fixed and it widens toward the middle of the view. With side
    // 80 and grow 40 it is 80 pixels wide and its alpha is 40 * 255 / 80 = 127.
    const int32_t left = edge_ == PageButton::kLeftEdge ? inset + side / 4 : g.width - 2 * grow - side / 4 - inset;
    const uint32_t alpha = static_cast<uint32_t>(grow * 255 / side) & 0xFF;
    target->blendRect((alpha << 24) | (g.pageColour & 0xFFFFFF), left, top + side / 2 - grow, 2 * grow, 2 * grow);
  }
  drawGlyph(owner_->addGlyph().get(), target, edge_ == PageButton::kLeftEdge ? inset : g.width - side - inset, top, 1);
}

}  // namespace view
}  // namespace main
