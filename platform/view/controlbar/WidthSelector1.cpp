/*
 * Lets the user pick one of six pen widths from a column of sample lines. The constructor copies
 * the widths and derives the row heights, on which both the drawing and the hit test rest.
 * UpdateLinesBitmap then renders the samples into lines_ through the virtual newLineDrawable, so
 * it has to be called once the derived object is fully constructed. Until that picture exists draw
 * paints nothing but still returns true, while down already works.
 */
#include "platform/view/controlbar/WidthSelector1.h"

#include <cmath>

#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr DWORD kFrameGrey = 0x777777;

// The mask on colour lets the fade alpha replace whatever its top byte held.
DWORD withAlpha(DWORD colour, int32_t a) { return (static_cast<DWORD>(a & 0xFF) << 24) | (colour & 0xFFFFFF); }

}  // namespace

WidthSelector1::WidthSelector1(IPenWidthes* pen, float left, float width, float height, float zoom, uint32_t now)
    : selected_(pen->selectedWidthIndex()),
      cornerRadius_(static_cast<int32_t>(height / 4)),
      left_(left),
      width_(width),
      height_(height),
      pen_(pen),
      zoom_(zoom),
      alpha_(1) {
  for (int32_t i = 0; i < kRows; ++i) {
    widths_[i] = pen->width(i);
    // A row grows once its line would fill more than half of it: at height 40 and zoom 1, width 12
    // keeps 40 and width 30 gets 60.
    rowHeights_[i] = height / 2 >= widths_[i] * zoom ? height : 2 * widths_[i] * zoom;
  }
  alpha_.restart(now, 255, kFadeInMs, 1);
}

// Sums the heights of rows 0 to i downwards from 0, so a negative i gives 0 and one past the end
// gives the top of the last row.
float WidthSelector1::rowTop(int32_t i) const {
  float top = 0;
  for (int32_t j = 0; j <= i && j < kRows; ++j) top -= rowHeights_[j];
  return top;
}

int32_t WidthSelector1::rowAt(float y) const {
  float bottom = 0;
  for (int32_t i = 0; i < kRows; ++i) {
    const float top = bottom - rowHeights_[i];
    // The bottom edge belongs to the row and the top edge to the next one, so no y falls between
    // two rows. With heights of 40, y = -39 is row 0 and y = -40 is row 1.
    if (top < y && y <= bottom) return i;
    bottom = top;
  }
  return -1;
}

void WidthSelector1::UpdateLinesBitmap() {
  float total = 0;
  for (float h : rowHeights_) total += h;
  const int32_t w = static_cast<int32_t>(width_);
  const int32_t h = static_cast<int32_t>(total);
  lines_ = w > 0 && h > 0 ? bitmap::wBitmap32::create(w, h) : nullptr;
  if (!lines_) return;
  lines_->Clear();
  const float pi = preview::pi();
  const float half = height_ / 2;
  // Row 0 at the bottom of the picture.
  float bottom = static_cast<float>(h);
  for (int32_t i = 0; i < kRows; ++i) {
    const float top = bottom - rowHeights_[i];
    const float u = widths_[i] * zoom_;
    float amplitude = height_ / 4;
    float xScale = (static_cast<float>(w) - half) / (2 * pi);
    // Wide lines get a proportionally larger wave, which keeps the amplitude at a quarter of the
    // row height: at height 40 and u = 30 it grows from 10 to 15 in a row of 60.
    if (half > 0 && u > half) {
      amplitude *= u / half;
      xScale *= u / half;
    }
    const IRect row{0, static_cast<int32_t>(top), w, static_cast<int32_t>(top + rowHeights_[i])};
    Ptr<stroke::DrawableStroke> line = newLineDrawable(u, pen_, w, h, xScale, static_cast<float>(w) / 2, amplitude,
                                                       top + rowHeights_[i] / 2, row);
    if (line) line->Draw(lines_.get(), row, 0, 0);
    bottom = top;
  }
  // Over a ramp from the light background at the left to the dark one at the right.
  const DWORD light = pen_->backgroundColor(1);
  const DWORD dark = pen_->backgroundColor(0);
  for (int32_t x = 0; x < w; ++x) {
    uint32_t background[3];
    for (int c = 0; c < 3; ++c) {
      const int32_t from = static_cast<int32_t>((light >> (8 * c)) & 0xFF);
      const int32_t to = static_cast<int32_t>((dark >> (8 * c)) & 0xFF);
      // Linear from the first column to the last: with w = 101, a channel going from 255 to 155 is
      // 205 at x = 50. A single column takes the light value, which avoids dividing by zero.
      background[c] = static_cast<uint32_t>(w > 1 ? from + (to - from) * x / (w - 1) : from);
    }
    for (int32_t y = 0; y < h; ++y) {
      uint32_t& pixel = lines_->row(y)[x];
      const uint32_t a = pixel >> 24;
      // Fully covered pixels keep their colour. The others are blended with the ramp and made
      // opaque, so draw can fade the whole picture with one alpha.
      if (a >= 255) continue;
      uint32_t out = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const uint32_t channel = (pixel >> (8 * c)) & 0xFF;
        out |= ((channel * a + (255 - a) * background[c]) / 255) << (8 * c);
      }
      pixel = out;
    }
  }
}

bool WidthSelector1::down(float x, float y, int32_t, int32_t, uint32_t now) {
  bool taken = false;
  if (left_ < x && x < left_ + width_) {
    const int32_t row = rowAt(y);
    if (row >= 0) {
      // The slot is chosen before widthChanged, so that the pen already holds the new choice when
      // told to apply it. selected_ is left alone, and the outline stays on the old row during the
      // fade.
      pen_->setSelectedWidthIndex(row);
      pen_->widthChanged(1, 0, now);
      taken = true;
    }
  }
  alpha_.restart(now, 0, kFadeOutMs);
  pen_->redraw();
  return taken;
}

bool WidthSelector1::draw(Canvas& canvas, uint32_t now) {
  int32_t a = 0;
  if (alpha_.advance(now, &a)) pen_->redraw();
  if (a <= 0) return false;
  if (!lines_) return true;
  const float w = static_cast<float>(lines_->width());
  const float h = static_cast<float>(lines_->height());
  canvas.drawBitmapAt(lines_.get(), static_cast<int>(left_), static_cast<int>(-h), a);
  // The frame below reaches down to y = 10, but this clip ends at 0, so its lower edge and corners
  // are cut off and it stays open towards the bar.
  const IRect frameClip{static_cast<int32_t>(left_ - 5), static_cast<int32_t>(-h - 5), static_cast<int32_t>(left_ + w + 5),
                        0};
  canvas.drawRoundRect(left_ - 2, -h - 2, left_ + w + 2, 10, static_cast<float>(cornerRadius_) / 2,
                       withAlpha(kFrameGrey, a), 2, &frameClip);
  // A slot outside the six (none chosen, or a stored byte up to 255) outlines no row.
  if (selected_ >= 0 && selected_ < kRows) {
    const float top = rowTop(selected_);
    const float bottom = top + rowHeights_[selected_];
    // A white outline with a black one a pixel outside it keeps the chosen row visible on both the
    // light and the dark end of the ramp.
    canvas.drawRoundRect(left_ - 2, top, left_ + w + 2, bottom, 1, withAlpha(0xFFFFFF, a), 1, nullptr);
    canvas.drawRoundRect(left_ - 3, top - 1, left_ + w + 3, bottom + 1, 1, withAlpha(0x000000, a), 1, nullptr);
  }
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
