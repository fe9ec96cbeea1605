/*
 * Draws and hit-tests a triangle of tint cells and a fan of hue petals, both placed by formula
 * around one vertical axis. A tap in down changes the hue, white or dark step and reports the
 * mixed colour. Two animations, one for opacity and one for the fan's turn, feed draw, which asks
 * the parent for a further frame while either runs.
 */
#include "platform/view/controlbar/ColorPicker1.h"

#include <cmath>

#include "platform/view/controlbar/PickerColours.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr DWORD kGrey = 0x808080;

DWORD withAlpha(DWORD colour, int32_t a) { return (static_cast<DWORD>(a & 0xFF) << 24) | (colour & 0xFFFFFF); }

// Filled in colour, grown by by on every side.
void drawShape(Canvas& canvas, const ColorPicker1::Shape& s, float by, DWORD colour) {
  if (s.disc) {
    canvas.drawCircle(s.x, s.y, 1.2f * s.size + by, colour);
  } else {
    const float h = s.size + by;
    canvas.drawRect(s.x - h, s.y - h, s.x + h, s.y + h, colour);
  }
}

}  // namespace

ColorPicker1::ColorPicker1(DWORD color, float centreX, int32_t size, Parent* parent, uint32_t now)
    : centreX_(centreX), size_(size), parent_(parent), alpha_(1), turn_(0.0f) {
  const picker::Start start = picker::startOf(color);
  hue_ = start.hue;
  white_ = start.white;
  dark_ = start.dark;
  // Starts at 1, not 0, because draw takes an alpha of 0 as the end of the fade and would return
  // false on the first frame.
  alpha_.restart(now, 255, kFadeInMs, 1);
  turn_.set(static_cast<float>(hue_));
  parent_->invalidate();
}

// White steps lean right, dark steps left, and both climb from the bottom tip (0, 0). With size
// 60, cell (2, 3) lies 60 / 2.944 = 20.4 left of the axis at y = -24 - 5 x 35.3 = -200.5.
ColorPicker1::Shape ColorPicker1::cell(int32_t w, int32_t k) const {
  const float s = static_cast<float>(size_);
  return Shape{centreX_ + static_cast<float>(w - k) * s / (1.7f * 1.732f), -s / 2.5f - static_cast<float>(w + k) * s / 1.7f,
               s / 3, true};
}

ColorPicker1::Shape ColorPicker1::petal(float p, float t, bool below) const {
  const float s = static_cast<float>(size_);
  const float pi = std::acos(-1.0f);
  // Six steps from t make a quarter turn. With size 60 that gives k = 1 and d = 1.5, so x is 220 +
  // 21.4 from the axis, y is -230 and the size shrinks to 14.4.
  const float theta = pi * (p - t) / 12;
  const float c = std::cos(theta);
  const float k = 1 - c;
  const float d = 1 + k / 2;
  Shape shape{};
  shape.x = centreX_ + 5.5f * s * std::sin(theta) / d + (below ? -s / 2.8f : s / 2.8f);
  shape.y = -3.5f * s * k / d - 1.5f * s;
  shape.size = s / ((k / 1.5f + 1) * 2.5f);
  const int32_t whole = static_cast<int32_t>(std::lround(p));
  // The second modulo is for negative p, as % keeps the sign: -3 gives 1, -4 gives 0.
  shape.disc = ((whole % 4) + 4) % 4 == 0;
  return shape;
}

DWORD ColorPicker1::color() const { return picker::colourOf(hue_, white_, dark_); }

bool ColorPicker1::holds(const Shape& shape, float x, float y) {
  const float dx = x - shape.x, dy = y - shape.y;
  if (shape.disc) {
    const float r = 1.2f * shape.size;
    return dx * dx + dy * dy <= r * r;
  }
  return std::fabs(dx) <= shape.size && std::fabs(dy) <= shape.size;
}

void ColorPicker1::report(uint32_t now) { parent_->colorPicked(color(), now); }

bool ColorPicker1::down(float x, float y, int32_t, int32_t, uint32_t now) {
  for (int32_t w = 0; w <= picker::kSteps; ++w) {
    for (int32_t k = 0; k <= picker::kSteps - w; ++k) {
      const Shape c = cell(w, k);
      const float dx = x - c.x, dy = y - c.y;
      if (dx * dx + dy * dy > c.size * c.size) continue;
      dark_ = k;
      white_ = w;
      parent_->invalidate();
      report(now);
      return true;
    }
  }
  const float t = static_cast<float>(hue_);
  for (int32_t side = 0; side < 2; ++side) {
    // Petals nearest the axis are tried first, matching draw, which paints them last and so on
    // top.
    for (int32_t step = 1; step <= 6; ++step) {
      const int32_t p = side == 0 ? hue_ - step : hue_ + step;
      if (!holds(petal(static_cast<float>(p), t, side == 0), x, y)) continue;
      // Kept within one turn so the fan's angle stays small after many taps.
      const int32_t turned = ((p % picker::kHues) + picker::kHues) % picker::kHues;
      // The shown angle gets the same whole turn as p, so the fan takes the short way: from hue 0,
      // petal -1 becomes 11 and the turn runs from 12 to 11.
      const float from = turn_.value(now) + static_cast<float>(turned - p);
      hue_ = turned;
      turn_.restart(now, static_cast<float>(hue_), kTurnMs, from);
      report(now);
      return true;
    }
  }
  alpha_.restart(now, 0, kFadeOutMs);
  parent_->invalidate();
  return false;
}

bool ColorPicker1::draw(Canvas& canvas, uint32_t now) {
  int32_t a = 0;
  bool fading = alpha_.advance(now, &a);
  if (a <= 0) return false;
  float turn = 0;
  const bool turning = turn_.advance(now, &turn);
  if (fading || turning) parent_->invalidate();
  const float s = static_cast<float>(size_);
  const float r = s / 60;
  const DWORD grey = withAlpha(kGrey, a);
  // Going from hue 11 to 0 runs the turn from -1 up to 0, hence the wrap.
  float t = turn;
  while (t < 0) t += picker::kHues;
  // Below the axis, then above it.
  for (int32_t p = static_cast<int32_t>(std::ceil(t - 6)); static_cast<float>(p) < t; ++p) {
    const Shape shape = petal(static_cast<float>(p), t, true);
    drawShape(canvas, shape, r, grey);
    drawShape(canvas, shape, -r, withAlpha(picker::hueColour(static_cast<float>(p)), a));
  }
  for (int32_t p = static_cast<int32_t>(std::floor(t + 6)); static_cast<float>(p) > t; --p) {
    const Shape shape = petal(static_cast<float>(p), t, false);
    drawShape(canvas, shape, r, grey);
    drawShape(canvas, shape, -r, withAlpha(picker::hueColour(static_cast<float>(p)), a));
  }
  for (int32_t w = 0; w <= picker::kSteps; ++w) {
    for (int32_t k = 0; k <= picker::kSteps - w; ++k) {
      const Shape c = cell(w, k);
      canvas.drawCircle(c.x, c.y, c.size + r, grey);
      canvas.drawCircle(c.x, c.y, c.size - r, withAlpha(picker::colourOf(hue_, w, k), a));
    }
  }
  // Drawn after the other cells because its ring covers parts of them: with size 60 it reaches 27
  // from its centre, while neighbours of radius 20 lie about 41 away.
  const Shape chosen = cell(white_, dark_);
  canvas.drawCircle(chosen.x, chosen.y, chosen.size + s / 10 + r, grey);
  canvas.drawCircle(chosen.x, chosen.y, chosen.size + s / 10 - r, withAlpha(0xFFFFFF, a));
  canvas.drawCircle(chosen.x, chosen.y, chosen.size + r, grey);
  canvas.drawCircle(chosen.x, chosen.y, chosen.size - r, withAlpha(color(), a));
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
