// The crayon's rule of mixing grain and coverage.

#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

namespace quillora {
namespace stroke {

uint32_t StrokeDrawCrayon::mixPixel(uint32_t target, uint32_t coverage, uint32_t grain, const GrainInk& ink) {
  uint32_t a;
  if (coverage >= 255) {
    a = 2 * grain + 2;
    if (a >= 255) return ink.opaque;
  } else {
    // Grain decides more than coverage: the wax catches on the bright grain even at the
    // soft rim, and misses the dark grain even well inside it.
    const int wax = ((9 * static_cast<int>(coverage) - 2295) / 2 + 6 * static_cast<int>(grain)) / 2;
    if (wax >= 255) return ink.opaque;
    a = wax < 0 ? 0 : static_cast<uint32_t>(wax);
  }
  const uint32_t ad = target >> 24;
  const uint32_t g = ad - ad * a / 255;
  const uint32_t h = g + a;
  if (h == 0) return target;
  const uint32_t r = (a * ink.red + g * (target >> 16 & 0xFF)) / h;
  const uint32_t gr = (a * ink.green + g * (target >> 8 & 0xFF)) / h;
  const uint32_t b = (a * ink.blue + g * (target & 0xFF)) / h;
  return h << 24 | r << 16 | gr << 8 | b;
}

}  // namespace stroke
}  // namespace quillora
