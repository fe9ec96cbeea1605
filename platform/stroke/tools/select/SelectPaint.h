// The select tool's paint, shared with the tools that draw like it (the crop tool): the
// lasso dots (yellow core, black ring, soft rim) composited from a coverage mask, and the
// selection image (a 16-bit grey silhouette) composited with a dashed rim whose dashes
// shift by one pixel every kDashPeriodMs. Targets are straight 32-bit ARGB bitmaps.
#pragma once

#include <cstdint>

#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/bitmap/wSingleBufferBitmap.h"

namespace quillora {
namespace stroke {

class SelectPaint {
 public:
  // The dashes move one pixel per period.
  static constexpr uint32_t kDashPeriodMs = 50;
  // How the selection image is shown: an ordinary selection as a translucent grey
  // silhouette with dashes on its rim; a pinned object keeps its own look (the image's
  // opaque pixels are skipped) and only its rim carries the dashes.
  enum Mode : int32_t { kOrdinary = 1, kPinned = 2 };

  // One table entry: alpha and the straight colour.
  struct Argb {
    int16_t a;
    int16_t r;
    int16_t g;
    int16_t b;
  };

  // The colour of a lasso-dot pixel by its coverage c: 0..30 black fading in
  // (alpha c * 255 / 30), 31..89 black, 90..119 black turning yellow, 120.. yellow.
  static const Argb& dotColour(uint8_t c);
  // The dash pattern, index 0..15: 0..7 grey (127) at alpha 63, 8..15 black.
  static const Argb& dash(int index);
  // The rim alpha of a silhouette pixel by its coverage h: 4 h up to 63, then 255.
  static int16_t edgeAlpha(uint8_t h);
  // The dash phase at a tick (ms): (tick / kDashPeriodMs) & 15.
  static int phaseAt(uint32_t tick) { return static_cast<int>((tick / kDashPeriodMs) & 15); }

  // Composites colour (straight) at alpha a over the straight ARGB pixel (integer
  // arithmetic; a pixel that ends with alpha 0 is left as it was).
  static void blend(uint32_t& pixel, int a, int r, int g, int b);

  // The lasso dots: area of coverage onto target at (area.left + dx, area.top + dy), each
  // non-zero coverage byte in its dotColour. Nothing unless target is 32-bit.
  static void drawDots(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy,
                       bitmap::wBitmap8* coverage);
  // The selection image: each target pixel of area shifted by (dx, dy) shows the image
  // pixel that displayInverse maps its view position (x - dx, y - dy) to (truncated;
  // pixels mapped outside the image are skipped), with the dash of phase. Nothing unless
  // target is 32-bit.
  static void drawSelection(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy,
                            const bitmap::wBitmap16& image, const Matrix23& displayInverse, Mode mode, int phase);
  // One pixel of drawSelection: image value l at dash index i.
  static void compositeSelectionPixel(uint32_t& pixel, uint16_t l, int i, Mode mode);
};

}  // namespace stroke
}  // namespace quillora
