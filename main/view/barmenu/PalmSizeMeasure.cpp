/*
 * Turns the down, move and up calls of a contact into a palm size, and works out the window's
 * rectangle, its demonstration picture and the record flash. down starts a stroke, move files
 * sizes under the band at y, and up judges the bands, picks the next stage and clears them. Once
 * kConfirm is reached no call leaves it, so a new measurement needs a new object.
 */
#include "main/view/barmenu/PalmSizeMeasure.h"

#include <algorithm>

namespace main {
namespace view {
namespace controlbar {

bool PalmSizeMeasure::down(int32_t x, int32_t y, float size, float* palm) {
  if (stage_ == kConfirm) {
    *palm = (eraserSize_ + penSize_) * 0.5f;
    return true;
  }
  touchSize_ = currentMax_ = size;
  touchX_ = x;
  touchY_ = y;
  currentBand_ = -1;
  return false;
}

void PalmSizeMeasure::move(float size, int32_t x, int32_t y, int32_t contentTop, int32_t contentBottom) {
  touchSize_ = size;
  touchX_ = x;
  touchY_ = y;
  currentMax_ = std::max(currentMax_, size);
  // Whole-number division can leave rows over at the bottom: 146 rows give bands of 20, and the
  // last 6 rows come out as b = 7 and are ignored.
  const int32_t bandHeight = (contentBottom - contentTop) / kBands;
  if (bandHeight <= 0) return;
  const int32_t b = (y - contentTop) / bandHeight;
  if (b < 0 || b >= kBands) return;
  bands_[static_cast<size_t>(b)] = currentMax_;
  if (b != currentBand_) {
    currentBand_ = b;
    currentMax_ = 0;
  }
}

bool PalmSizeMeasure::anyBandEmpty() const {
  return std::any_of(bands_.begin(), bands_.end(), [](float v) { return v == 0.0f; });
}

void PalmSizeMeasure::clearBands() {
  // 0 marks a band as empty, so a contact that reports size 0 never fills one.
  bands_.fill(0.0f);
  currentBand_ = -1;
}

void PalmSizeMeasure::up() {
  touchSize_ = 0;
  if (stage_ == kPen && !anyBandEmpty()) {
    penSize_ = *std::max_element(bands_.begin(), bands_.end());
    stage_ = kEraser;
  } else if (stage_ == kEraser && !anyBandEmpty()) {
    // The smallest eraser band must beat the largest pen band: 5 and 9 lead to kConfirm, while 5
    // and 5 go back to kPen and both strokes are made again.
    eraserSize_ = *std::min_element(bands_.begin(), bands_.end());
    const bool allEqual = std::all_of(bands_.begin(), bands_.end(), [&](float v) { return v == bands_[0]; });
    if (eraserSize_ > penSize_) {
      stage_ = kConfirm;
      noSize_ = false;
    } else {
      stage_ = kPen;
      noSize_ = allEqual;
    }
  }
  clearBands();
}

TouchSizeRect touchSizeWindowRect(const TouchSizeRect& work) {
  const int32_t w = work.right - work.left;
  const int32_t h = work.bottom - work.top;
  const int32_t m = std::min(w, h);
  const int32_t side = (w - m / 3) / 2;
  return {work.left + side, work.top + h / 20, work.right - side, work.bottom - h / 20};
}

TouchSizeDemoFrame touchSizeDemoFrame(uint32_t t, int32_t W, int32_t H) {
  const int32_t ti = static_cast<int32_t>(t % 2000u);
  int32_t s = W / 5;
  if (ti < 400) {
    // The divisor grows in whole steps from 5 to 9, so with W 300 the width goes 120, 100, 85, 75,
    // 66 and then 60.
    s = 2 * W / (5 + (5 * ti) / 400);
  } else if (ti >= 1401 && ti <= 1899) {
    s = 2 * W / (5 + (5 * (1900 - ti)) / 500);
  }
  const int32_t d = ti <= 400 ? 0 : (std::min(ti, 1400) - 400) * (H - W / 2) / 1000;
  return {ti < 1900, s, d};
}

int32_t recordFlashAlpha(int32_t t) {
  if (t < 1700) return -1;
  // The division truncates toward zero: t 1850 gives -127 + 255 = 128.
  return (1700 - t) * 255 / 300 + 255;
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
