#include "cast/model/ScreenPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillora::cast {

namespace {

constexpr int32_t kFar = 1 << 30;

// s x v in single precision, cut toward zero: the picker's scale is a float, and a
// product widened to double can land one pixel short (260 became 259.99999), leaving the
// area's last column on no monitor. Products are held within 2^30 either way, so adding
// the offsets to them stays within int32 whatever the monitors claim.
int32_t scaled(float s, int64_t v) {
  const float product = s * static_cast<float>(v);
  if (!(product > -static_cast<float>(kFar))) return -kFar;
  if (!(product < static_cast<float>(kFar))) return kFar;
  return static_cast<int32_t>(product);
}

}  // namespace

std::vector<PickerRect> placeScreens(const std::vector<ClientMonitor>& monitors, int32_t w, int32_t h) {
  std::vector<PickerRect> placed(monitors.size());
  if (monitors.empty()) return placed;
  int64_t ul = monitors[0].left, ut = monitors[0].top, ur = monitors[0].right, ub = monitors[0].bottom;
  for (const ClientMonitor& m : monitors) {
    ul = std::min<int64_t>(ul, m.left);
    ut = std::min<int64_t>(ut, m.top);
    ur = std::max<int64_t>(ur, m.right);
    ub = std::max<int64_t>(ub, m.bottom);
  }
  const int32_t margin = h / 10;
  const int32_t al = margin, at = margin, ar = w - margin, ab = h - margin;
  const int64_t uw = ur - ul, uh = ub - ut;
  // A zero-sized union or picker has no scale: nothing is placed rather than dividing by 0.
  if (uw <= 0 || uh <= 0 || ar <= al || ab <= at) return placed;
  const float aw = static_cast<float>(ar - al), ah = static_cast<float>(ab - at);
  float s = 0;
  int32_t xo = 0, yo = 0;
  if (static_cast<float>(uh) / static_cast<float>(uw) > ah / aw) {
    s = ah / static_cast<float>(uh);
    xo = (ar - scaled(s, uw) - al) / 2 + al - scaled(s, ul);
    yo = at - scaled(s, ut);
  } else {
    s = aw / static_cast<float>(uw);
    xo = al - scaled(s, ul);
    yo = (ab - scaled(s, uh) - at) / 2 + at - scaled(s, ut);
  }
  for (size_t i = 0; i < monitors.size(); ++i) {
    const ClientMonitor& m = monitors[i];
    placed[i] = {scaled(s, m.left) + xo, scaled(s, m.top) + yo, scaled(s, m.right) + xo, scaled(s, m.bottom) + yo};
  }
  return placed;
}

int32_t screenLabelHeight(int32_t h, size_t n) {
  return static_cast<int32_t>((h / 9) / std::sqrt(static_cast<double>(std::max<size_t>(n, 1))));
}

int hitScreen(const std::vector<PickerRect>& placed, int32_t x, int32_t y, int32_t w, bool rightToLeft) {
  if (rightToLeft) x = w - x;
  for (size_t i = 0; i < placed.size(); ++i) {
    const PickerRect& r = placed[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

uint32_t toggledScreens(uint32_t stored, int i) {
  if (i < 0 || i >= 32) return stored;
  return stored ^ (1u << i);
}

}  // namespace quillora::cast
