/*
 * Inks a thick, round-ended segment by measuring each pixel's distance to it. Bad input and an
 * empty overlap are turned away first, then the work is narrowed to a box around the segment. The
 * returned box bounds every pixel written, though not every pixel in it need have changed.
 */
#include "main/view/ProvisionalTail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/bitmap/SourceOver.h"

namespace main {
namespace view {

quillora::IRect drawProvisionalTail(quillora::bitmap::wBitmap32* target, const quillora::IRect& clip,
                                    const quillora::stroke::Stroke::InkTail& tail, float toX, float toY) {
  // A NaN passes through std::clamp unchanged, and casting it to int is undefined.
  if (!target || !(std::isfinite(tail.x) && std::isfinite(tail.y) && std::isfinite(toX) && std::isfinite(toY) &&
                   std::isfinite(tail.radius))) {
    return quillora::IRect::empty();
  }
  // Below 0.5 the middle of the line would never reach full colour: radius 0.2 gives a coverage of
  // 0.7 at most.
  const float radius = std::max(tail.radius, 0.5f);
  // The box the line can touch, within clip and the target; clamped as floats, so that
  // no far point overflows an int.
  const int lowX = std::max(clip.left, 0), lowY = std::max(clip.top, 0);
  const int highX = std::min(clip.right, target->width()), highY = std::min(clip.bottom, target->height());
  // std::clamp needs low <= high, so an empty overlap has to leave before within is used.
  if (lowX >= highX || lowY >= highY) return quillora::IRect::empty();
  // Ink ends at radius + 0.5, so one pixel more holds it all. From x 5 to 30 with radius 3, the
  // columns run from 1 up to but not including 34.
  const float reach = radius + 1.0f;
  const auto within = [](float v, int low, int high) {
    return static_cast<int>(std::clamp(v, static_cast<float>(low), static_cast<float>(high)));
  };
  const int left = within(std::floor(std::min(tail.x, toX) - reach), lowX, highX);
  const int top = within(std::floor(std::min(tail.y, toY) - reach), lowY, highY);
  const int right = within(std::ceil(std::max(tail.x, toX) + reach), lowX, highX);
  const int bottom = within(std::ceil(std::max(tail.y, toY) + reach), lowY, highY);
  if (left >= right || top >= bottom) return quillora::IRect::empty();

  const float ax = toX - tail.x, ay = toY - tail.y;
  // Zero when the pen has not moved; t then stays 0 and the segment becomes a dot.
  const float length2 = ax * ax + ay * ay;
  const uint32_t alpha = tail.colour >> 24, rgb = tail.colour & 0x00FFFFFFu;
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = target->row(y);
    const float py = static_cast<float>(y) - tail.y;
    for (int x = left; x < right; ++x) {
      const float px = static_cast<float>(x) - tail.x;
      // Distance from the pixel to the nearest point of the segment.
      const float t = length2 > 0.0f ? std::clamp((px * ax + py * ay) / length2, 0.0f, 1.0f) : 0.0f;
      const float ex = px - t * ax, ey = py - t * ay;
      // For radius 3, full up to distance 2.5, half at 3 and nothing from 3.5.
      const float coverage = std::clamp(radius + 0.5f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
      if (coverage <= 0.0f) continue;
      const uint32_t a = static_cast<uint32_t>(coverage * static_cast<float>(alpha) + 0.5f);
      if (a == 0) continue;
      row[x] = quillora::bitmap::sourceOver(a << 24 | rgb, row[x]);
    }
  }
  return quillora::IRect(left, top, right, bottom);
}

}  // namespace view
}  // namespace main
