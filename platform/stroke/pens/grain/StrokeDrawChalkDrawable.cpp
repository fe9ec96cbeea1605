// The chalk's rule of mixing grain and coverage.
#include <cstdlib>

#include "platform/stroke/pens/grain/StrokeDrawChalk.h"

namespace quillora {
namespace stroke {

uint32_t StrokeDrawChalk::mixPixel(uint32_t target, uint32_t coverage, uint32_t grain, const GrainInk& ink) {
  uint32_t ad = target >> 24;
  uint32_t a;
  if (coverage >= 255) {
    a = 2 * grain + 2;
    if (a >= 255) return ink.opaque;
  } else {
    a = 2 * coverage * grain / 255;
    if (a >= 255) return ink.opaque;
    // Thin ink lets the target through less around alpha 128: dust, not glaze.
    const uint32_t k = static_cast<uint32_t>(std::abs(static_cast<int>(4 * a * a / 255) - 255));
    if (k < 255) ad = ad * k / 255;
  }
  const uint32_t g = ad - ad * a / 255;
  const uint32_t h = g + a;
  if (h == 0) return 0;
  const uint32_t r = (a * ink.red + g * (target >> 16 & 0xFF)) / h;
  const uint32_t gr = (a * ink.green + g * (target >> 8 & 0xFF)) / h;
  const uint32_t b = (a * ink.blue + g * (target & 0xFF)) / h;
  return h << 24 | r << 16 | gr << 8 | b;
}

}  // namespace stroke
}  // namespace quillora
