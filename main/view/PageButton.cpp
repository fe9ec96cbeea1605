/*
 * Blends glyphs pixel by pixel and runs one side button's press, from the hit test to the start of
 * a page turn. The press passes through down, move and up, with state_ carrying its outcome, and a
 * release turns the page only if the press is still in state 1. The ripple and the strip of the
 * neighbouring page are timed values that the pointer methods set and Draw samples, asking for
 * another recompose while either runs. Size, glyphs, host and slide all come from the owner.
 */
#include "main/view/PageButton.h"

#include "main/view/PageButtons.h"

namespace main {
namespace view {

// The source's pixels over the target at (x, y) with source over; the source's alpha
// divided by divisor (1, or 4 for a direction that is not possible).
void drawGlyph(const quillora::bitmap::wBitmap32* glyph, quillora::bitmap::wBitmap32* target, int32_t x, int32_t y,
               int32_t divisor) {
  if (!glyph || !target) return;
  for (int32_t row = 0; row < glyph->height(); ++row) {
    const int32_t ty = y + row;
    if (ty < 0 || ty >= target->height()) continue;
    const uint32_t* src = glyph->row(row);
    uint32_t* dst = target->row(ty);
    for (int32_t col = 0; col < glyph->width(); ++col) {
      const int32_t tx = x + col;
      if (tx < 0 || tx >= target->width()) continue;
      const uint32_t s = src[col];
      const uint32_t a = (s >> 24) / static_cast<uint32_t>(divisor);
      if (a == 0) continue;
      const uint32_t d = dst[tx];
      const uint32_t da = d >> 24;
      // Colours are stored unmultiplied, so the weighted sum is divided by outA again. With
      // divisor 4 an opaque black pixel gets a = 63; over opaque white outA is 63 + 192 = 255 and
      // each channel becomes 192.
      const uint32_t outA = a + da * (255 - a) / 255;
      uint32_t out = outA << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t c = outA ? (sc * a + dc * da * (255 - a) / 255) / outA : 0;
        out |= (c > 255 ? 255 : c) << shift;
      }
      dst[tx] = out;
    }
  }
}

POINT PageButton::boxAt() const {
  const PageButtonHost::Geometry g = owner_->host()->geometry();
  const int32_t side = owner_->side();
  // Previous on the left edge and next on the right edge stand at mid height; the
  // others one step lower.
  const bool upper = (direction_ == kPrevious) == (edge_ == kLeftEdge);
  const int32_t top = upper ? g.height / 2 : 8 * g.height / 14;
  return POINT{edge_ == kLeftEdge ? 0 : g.width - side, top};
}

bool PageButton::inside(float x, float y) const {
  const POINT box = boxAt();
  const float side = static_cast<float>(owner_->side());
  const float left = static_cast<float>(box.x), top = static_cast<float>(box.y);
  return x >= left && x <= left + side && y >= top && y <= top + side;
}

bool PageButton::possible() const { return owner_->possible(direction_); }

void PageButton::layout() {
  strip_.speed = 0.0f;
  strip_.value = static_cast<int32_t>(static_cast<float>(owner_->side()) * 0.15f);
}

// Takes a press inside the box even when no turn is possible or one is running, so strokes end and
// the caller sees it as handled; only the animation depends on a possible turn.
BOOL PageButton::down(float x, float y, uint32_t tick) {
  if (!inside(x, y)) return FALSE;
  state_ = 1;
  PageButtonHost* host = owner_->host();
  host->releaseStrokes();
  if (possible() && !owner_->slide().turning()) {
    const int32_t side = owner_->side();
    ripple_.to(tick, side / 2, 1000);
    strip_.to(tick, static_cast<int32_t>(static_cast<float>(side) * 0.75f), 1000);
    host->requestRecompose();
  }
  return TRUE;
}

// Leaving the box is final for this press: coming back inside does not restore state 1, so up will
// not turn. The strip shrinks back to its resting 15% of the side.
void PageButton::move(float x, float y, uint32_t tick) {
  if (state_ == 2 || inside(x, y)) return;
  state_ = 2;
  if (possible() && !owner_->slide().turning()) {
    ripple_.to(tick, 0, 100);
    strip_.to(tick, static_cast<int32_t>(static_cast<float>(owner_->side()) * 0.15f), 100);
    owner_->host()->requestRecompose();
  }
}

void PageButton::up(float, float, uint32_t tick) {
  const int32_t was = state_;
  state_ = 0;
  if (was != 1 || !possible() || owner_->slide().turning()) return;
  const int32_t side = owner_->side();
  ripple_.to(tick, side / 2, 200);
  // Read before strip_ is overwritten, because the arriving page starts where the strip stood at
  // the release: with s = 60 and a page 800 wide, a previous page starts spanning -740 to 60.
  const int32_t s = strip_.at(tick);
  const PageButtonHost::Geometry g = owner_->host()->geometry();
  strip_.value = static_cast<int32_t>(static_cast<float>(side) * 0.15f);
  strip_.end = tick + 500;
  // Pixels per millisecond over the same 500 ms as the turn: side 100 and a page 985 wide give (15
  // + 985) / 500 = 2.
  strip_.speed = static_cast<float>(strip_.value + g.pageWidth) / 500.0f;
  const PageBox start = direction_ == kPrevious
                            ? PageBox{s - g.pageWidth, g.pageTop, s, g.pageTop + g.pageHeight}
                            : PageBox{g.width - s, g.pageTop, g.width - s + g.pageWidth, g.pageTop + g.pageHeight};
  owner_->turn(direction_, tick, start);
}

void PageButton::Draw(quillora::bitmap::wBitmap32* target, int32_t depth, uint32_t tick) {
  PageButtonHost* host = owner_->host();
  const PageButtonHost::Geometry g = host->geometry();
  const int32_t side = owner_->side();
  if (ripple_.speed != 0.0f && !ripple_.runs(tick)) {
    // The ripple vanishes at its end.
    ripple_.speed = 0.0f;
    ripple_.value = 0;
  }
  const int32_t radius = ripple_.at(tick);
  const int32_t w = strip_.at(tick);
  strip_.settle(tick);
  if (ripple_.runs(tick) || strip_.runs(tick)) host->requestRecompose();

  const bool can = possible();
  if (can && w > 0) {
    const int32_t t = g.pageTop, h = g.pageHeight;
    // The strip's side follows direction_, while the box and glyph follow edge_: a previous button
    // on the right edge still uncovers its page at the left.
    if (direction_ == kPrevious) {
      host->drawShadow(target, 0, t, w, h, depth);
      target->FillRect(w, t, 1, h, 0xFF555555);
      target->FillRect(0, t + h, w, 1, 0xFF555555);
      target->FillRect(0, t - 1, w, 1, 0xFFAAAAAA);
      target->FillRect(0, t, w, h, g.pageColour);
    } else {
      const int32_t x = g.width - w;
      host->drawShadow(target, x, t, w, h, depth);
      target->FillRect(x, t + h, w, 1, 0xFF555555);
      target->FillRect(x - 1, t, 1, h, 0xFFAAAAAA);
      target->FillRect(x, t - 1, w, 1, 0xFFAAAAAA);
      target->FillRect(x, t, w, h, g.pageColour);
    }
  }
  const POINT box = boxAt();
  const int32_t inset = owner_->inset();
  const int32_t px = edge_ == kLeftEdge ? inset : g.width - side - inset;
  if (radius != 0 && side / 2 > 0) {
    // The circle fades as it grows: with side 80, radius 10 gives 30 * 96 / 40 = 72 and the full
    // radius 40 gives 0. The guard on side / 2 prevents a division by zero.
    const int32_t alpha = (side / 2 - radius) * 96 / (side / 2);
    quillora::bitmap::wBitmap32::DrawCircle(static_cast<DWORD>(alpha & 0xFF) << 24, target,
                                            static_cast<float>(px + side / 2), static_cast<float>(box.y + side / 2),
                                            static_cast<float>(radius), box.x, box.y, box.x + side, box.y + side);
  }
  const auto& glyph = direction_ == kPrevious ? owner_->prevGlyph() : owner_->nextGlyph();
  drawGlyph(glyph.get(), target, px, box.y, can ? 1 : 4);
}

}  // namespace view
}  // namespace main
