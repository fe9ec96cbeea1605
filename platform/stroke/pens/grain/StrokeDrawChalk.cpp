#include "platform/stroke/pens/grain/StrokeDrawChalk.h"

#include <algorithm>

namespace quillora {
namespace stroke {

namespace {

// min(limit, trunc(v)) for v >= 0; 0 for anything else (a NaN size among them).
int clampedTrunc(float v, int limit) {
  if (!(v > 0.0f)) return 0;
  return v >= static_cast<float>(limit) ? limit : static_cast<int>(v);
}

}  // namespace

GrainPenStroke::SizeRule StrokeDrawChalk::sizeRule(float size) const {
  return SizeRule{1.0f, size <= 0.0f ? -1.5f * size : size};
}

uint8_t StrokeDrawChalk::rampOpacity(float strength) const {
  return static_cast<uint8_t>(clampedTrunc(255.0f * strength, 255));
}

bool StrokeDrawChalk::agePoint(Point& p, uint32_t age, float strength) const {
  const int gained = static_cast<int>(age * 253 / kAgeMs);
  p.opacity = static_cast<uint8_t>(std::min(255, clampedTrunc(strength * static_cast<float>(gained), 253) + 2));
  return true;
}

}  // namespace stroke
}  // namespace quillora
