/*
 * Turns a target area and its DPI into pixel sizes for the popups, finds where their stack starts
 * and moves a popup there tick by tick. The results depend on the arguments alone; a popup's
 * position is kept by the caller.
 */
#include "main/advice/AdviceLayout.h"

#include <algorithm>
#include <cstdlib>

namespace main {

namespace {

int32_t part(float scale, int32_t height, int32_t perMille) {
  return static_cast<int32_t>(static_cast<double>(scale) * height * perMille / 1000.0);
}

}  // namespace

float adviceScale(const AdviceRect& target, uint32_t dpiY) {
  const int32_t shortSide = std::min(target.right - target.left, target.bottom - target.top);
  // The rules meet at 720, as 1012.5 / 720 = 1.40625. Above that, scale times short side stays
  // 1012.5 at 96 DPI, so 15 per mille gives 15 pixels at both 800 and 1080 high.
  const float base = shortSide <= 720 ? 1.40625f : 1012.5f / static_cast<float>(shortSide);
  return static_cast<float>(dpiY) * base / 96.0f;
}

AdviceLayout makeAdviceLayout(const AdviceRect& target, float scale, void* parent) {
  AdviceLayout layout;
  layout.left = target.left;
  layout.top = target.top;
  layout.right = target.right;
  layout.bottom = target.bottom;
  layout.parent = parent;
  const int32_t height = target.bottom - target.top;
  // Unlike the sizes below, this ignores the scale: a height of 1080 gives 75.
  layout.nextTop = target.top + height * 70 / 1000;
  layout.margin = part(scale, height, 10);
  layout.spacing = part(scale, height, 8);
  layout.lineGap = part(scale, height, 3);
  layout.fontHeight = part(scale, height, 15);
  return layout;
}

int32_t noticesTop(const AdviceLayout& layout, const std::vector<AdviceRect>& bars) {
  int32_t top = layout.nextTop;
  const int32_t middle = layout.left + (layout.right - layout.left) / 2;
  for (const AdviceRect& bar : bars) {
    const bool overStack = bar.right > middle && bar.left < layout.right && bar.top <= layout.nextTop;
    const bool strip = 4 * (bar.bottom - layout.top) <= layout.bottom - layout.top;
    if (overStack && strip && bar.bottom > layout.top) top = std::max(top, bar.bottom + layout.lineGap);
  }
  return top;
}

bool moveTowards(int32_t& y, int32_t& storedRight, int32_t wantedTop, int32_t right) {
  if (storedRight != right) {
    y = wantedTop;
    storedRight = right;
    return true;
  }
  const int32_t distance = wantedTop - y;
  // Division drops the fraction: a distance of 25 moves 12. A last single pixel is left as it is
  // but still counts as changed.
  if (std::abs(distance) > 1) y += distance / 2;
  return distance != 0;
}

}  // namespace main
