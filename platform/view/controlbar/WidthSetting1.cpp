/*
 * Draws and drives a vertical slider with six width handles, y being 0 at the bottom and negative
 * upwards. A press picks a handle, moves turn pointer heights into widths on a curved scale, and
 * the release hands all six to the pen. Until then edits stay in values_ and pen slot 0 carries a
 * preview. Handles sit half a box height above their track positions.
 */
#include "platform/view/controlbar/WidthSetting1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "os/Utf16.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr DWORD kFrameGrey = 0x777777;
// Makes valueAt reach maxWidth when f is 1, as sqrt(1 + 1) - 1 cancels against it.
const double kD = std::sqrt(2.0) - 1;

DWORD withAlpha(DWORD colour, int32_t a) { return (static_cast<DWORD>(a & 0xFF) << 24) | (colour & 0xFFFFFF); }

}  // namespace

WidthSetting1::WidthSetting1(float left, float width, float height, float minWidth, float maxWidth, float zoom,
                             IPenWidthes* pen, uint32_t now)
    : selected_(pen->selectedWidthIndex()),
      left_(left),
      width_(width),
      height_(height),
      minWidth_(minWidth),
      maxWidth_(maxWidth),
      zoom_(zoom),
      pen_(pen),
      trackTop_(-10 * height),
      alpha_(1) {
  for (int32_t i = 0; i < kSlots; ++i) values_[i] = std::min(std::max(pen->width(i), minWidth), maxWidth);
  alpha_.restart(now, 255, kFadeInMs, 1);
  placeHandles();
}

WidthSetting1::~WidthSetting1() {
  // A move has put the preview into slot 0 and selected it; up clears dragging_, so a finished
  // drag skips this.
  if (dragging_ < 0) return;
  // Only the slots: the owner redraws the width box once the adjuster is gone.
  pen_->setWidth(0, slot0BeforeDrag_);
  pen_->setSelectedWidthIndex(selectedBeforeDrag_);
}

// f runs linearly from f0 at the bottom to 1 at the top, and the width follows a hyperbola in f.
// With widths from 0.1 to 20, half way up gives about 6.4, not 10.
float WidthSetting1::valueAt(float y) const {
  const double e = 1 + kD * minWidth_ / maxWidth_;
  const double f0 = std::sqrt(e * e - 1);
  const double f = f0 + (1 - f0) * y / trackTop_;
  return static_cast<float>((std::sqrt(f * f + 1) - 1) * maxWidth_ / kD);
}

float WidthSetting1::yOf(float value) const {
  const double e = 1 + kD * minWidth_ / maxWidth_;
  const double f0 = std::sqrt(e * e - 1);
  const double g = 1 + kD * value / maxWidth_;
  // A value below 0 makes g less than 1; the clamp keeps the root from turning into NaN.
  const double f = std::sqrt(std::max(g * g - 1, 0.0));
  return static_cast<float>((f - f0) / (1 - f0) * trackTop_);
}

float WidthSetting1::steppedValueAt(float y) const {
  const float v = static_cast<float>(static_cast<int32_t>(10.0 * valueAt(y) + 1e-4)) / 10;
  return std::max(v, minWidth_);
}

void WidthSetting1::placeHandles() {
  for (int32_t i = 0; i < kSlots; ++i) handleY_[i] = yOf(values_[i]) - height_ / 2;
}

bool WidthSetting1::down(float x, float y, int32_t, int32_t, uint32_t now) {
  if (!(panelLeft() < x && x < left_ + width_ && trackTop_ - height_ / 2 <= y && y <= 0)) {
    alpha_.restart(now, 0, kFadeOutMs);
    pen_->redraw();
    return false;
  }
  if (x > axis()) return true;
  const float g = height_ / 2;
  float bound = 0;
  for (int32_t i = 0; i < kSlots; ++i) {
    // Neighbours closer than a box height split the gap at its middle. With height 30 and handles
    // at -40 and -60, slot 0 takes y above -50 up to -25, and -50 itself goes to slot 1.
    const float mid = i < kSlots - 1 ? (handleY_[i] + handleY_[i + 1]) / 2 : 0;
    const float low = i < kSlots - 1 ? std::max(mid, handleY_[i] - g) : handleY_[i] - g;
    const float high = std::min(bound, handleY_[i] + g);
    bound = mid;
    if (!(low < y && y <= high)) continue;
    slot0BeforeDrag_ = pen_->width(0);
    selectedBeforeDrag_ = i;
    dragging_ = i;
    grabOffset_ = handleY_[i] - y;
    selected_ = i;
    pen_->setSelectedWidthIndex(i);
    pen_->widthChanged(0, 0, now);
    break;
  }
  return true;
}

void WidthSetting1::move(float, float y, uint32_t now) {
  if (dragging_ < 0) return;
  // Adding half a height undoes the handle shift, and grabOffset_ keeps a handle held off its
  // centre from jumping to the pointer.
  const float p = std::min(std::max(y + height_ / 2 + grabOffset_, trackTop_), 0.0f);
  const float v = steppedValueAt(p);
  // Relies on ascending values. Dragging the 5 of 1 2 3 5 8 12 down to 1.5 moves 3 and 2 up a
  // slot, leaving 1 1.5 2 3 8 12 with slot 1 dragged.
  while (dragging_ > 0 && values_[dragging_ - 1] > v) {
    values_[dragging_] = values_[dragging_ - 1];
    --dragging_;
  }
  while (dragging_ < kSlots - 1 && values_[dragging_ + 1] < v) {
    values_[dragging_] = values_[dragging_ + 1];
    ++dragging_;
  }
  values_[dragging_] = v;
  selected_ = dragging_;
  placeHandles();
  pen_->setSelectedWidthIndex(0);
  pen_->setWidth(0, v);
  pen_->widthChanged(0, 0, now);
}

bool WidthSetting1::up(float, float, uint32_t now) {
  if (dragging_ >= 0) {
    dragging_ = -1;
    pen_->setSelectedWidthIndex(selected_);
    for (int32_t i = 0; i < kSlots; ++i) pen_->setWidth(i, values_[i]);
    pen_->widthChanged(1, 1, now);
  }
  return false;
}

bool WidthSetting1::draw(Canvas& canvas, uint32_t now) {
  int32_t a = 0;
  if (alpha_.advance(now, &a)) pen_->redraw();
  if (a <= 0) return false;
  const float h = height_;
  const float xc = axis();
  const float xl = panelLeft();
  const float top = trackTop_ - h;
  canvas.drawRect(xl, top, xc, 0, withAlpha(0xEEEEEE, a));
  canvas.drawRect(xc, top, left_ + width_, 0, withAlpha(0xEEEEEE, a / 2));
  // The area between the axis and the curve: its width at a height is the line's width
  // at that slider position.
  int32_t lastX = static_cast<int32_t>(xc) - static_cast<int32_t>(zoom_ * maxWidth_);
  int32_t lastRow = static_cast<int32_t>(trackTop_ - h / 2);
  const float step = h / 3;
  for (float y = trackTop_ + step; step > 0; y += step) {
    const float at = std::min(y, 0.0f);
    const int32_t x = static_cast<int32_t>(xc - valueAt(at) * zoom_);
    const int32_t row = static_cast<int32_t>(at - h / 2);
    if (row > lastRow) canvas.fillTrapezoid(lastX, x, static_cast<int32_t>(xc), lastRow, row, withAlpha(0xCCCCCC, a));
    lastX = x;
    lastRow = row;
    if (at >= 0) break;
  }
  // The first pass, from the bottom, spaces labels at least a third of a height apart; the second
  // pushes them back below the track top. With height 30 and six handles at -315, the labels end
  // up from -250 to -300.
  float labels[kSlots];
  float bound = -h / 6;
  for (int32_t i = 0; i < kSlots; ++i) {
    labels[i] = std::min(handleY_[i], bound);
    bound = labels[i] - h / 3;
  }
  bound = trackTop_;
  for (int32_t i = kSlots - 1; i >= 0; --i) {
    labels[i] = std::max(labels[i], bound);
    bound = labels[i] + h / 3;
  }
  canvas.setFont(static_cast<float>(static_cast<int32_t>(h / 3)), 400);
  for (int32_t i = 0; i < kSlots; ++i) {
    const DWORD colour = i == selected_ ? 0xFF6666 : 0x888888;
    canvas.drawRect(xl, handleY_[i], xc, handleY_[i] + 1, withAlpha(colour, a));
    char text[32];
    std::snprintf(text, sizeof text, "% 4.1fmm", static_cast<double>(values_[i]));
    const os::Utf16String label = os::utf8ToUtf16(text);
    canvas.drawText(label.c_str(), left_ + 0.54f * width_, labels[i] + h / 12, withAlpha(0x000000, a), FALSE);
    // The circle touches the axis and is as wide as the line, so its left edge meets the curve.
    const float radius = values_[i] * zoom_ / 2;
    canvas.drawCircle(xc - radius, handleY_[i], radius, withAlpha(colour, a / 2));
  }
  // The frame runs down to 10 but is cut at 0, which hides its bottom edge.
  const IRect clip{static_cast<int32_t>(xl - 5), static_cast<int32_t>(top - 5), static_cast<int32_t>(left_ + width_ + 5),
                   0};
  canvas.drawRoundRect(xl - 2, top - 2, left_ + width_ + 2, 10, static_cast<float>(static_cast<int32_t>(h / 4)) / 2,
                       withAlpha(kFrameGrey, a), 2, &clip);
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
