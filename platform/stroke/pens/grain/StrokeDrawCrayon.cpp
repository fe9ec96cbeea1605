#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

#include <algorithm>

namespace quillora {
namespace stroke {

GrainPenStroke::SizeRule StrokeDrawCrayon::sizeRule(float size) const {
  // 0 - size: a size of 0 gives a width of +0, not -0.
  return SizeRule{size <= 0.0f ? std::min(0.0f - size, 2.0f) : 1.0f, size};
}

bool StrokeDrawCrayon::agePoint(Point& p, uint32_t age, float) const {
  if (p.opacity == 255) return false;
  p.opacity = static_cast<uint8_t>(age > kAgeMs ? 255 : age * 253 / kAgeMs + 2);
  return true;
}

}  // namespace stroke
}  // namespace quillora
