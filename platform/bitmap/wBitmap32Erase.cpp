// Soft erasing of the colour layer: the eraser's core clears pixels whole, its soft margin
// lowers only the alpha byte and keeps the colour bytes.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/bitmap/DiscScan.h"
#include "platform/bitmap/DiscTangents.h"
#include "platform/bitmap/QuadrilateralScan.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/SourceOver.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr char kCategory[] = "QX:Bitmap";

// Stores 0 in all four bytes, colour included, unlike the margin, which goes through withAlpha.
// Empty or reversed spans are skipped.
void clearSpan(uint32_t* row, int32_t from, int32_t to) {
  if (from < to) std::fill(row + from, row + to, 0u);
}

// alpha must not exceed 255: a 256 would be shifted out of the word and leave 0.
uint32_t withAlpha(uint32_t pixel, uint32_t alpha) { return (pixel & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace

IRect wBitmap32::EraseCircle(float cx, float cy, float radius, float width) {
  if (radius < 0.0f || width < 0.0f) logError(QX_HERE, kCategory, "EraseCircle 1");
  IRect dirty;
  EraseGradationalCircle(cx, cy, radius, radius + width, dirty);
  return dirty;
}

// Builds the sweep from four pieces: the solid band between the discs, a soft strip along each of
// its two sides, and the end disc with its margin. The directions found by DiscTangents, scaled by
// a radius, lead from a centre to the band's edge, and scaled by radius + width to the margin's
// outer edge. With centre (0, 0), r0 = 5, width = 2 and direction (0, -1) these points are (0, -5)
// and (0, -7).
IRect wBitmap32::EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) {
  if (r0 < 0.0f || r1 < 0.0f || width < 0.0f || bitsPerPixel_ != 32) {
    logError(QX_HERE, kCategory, "EraseLineTo 1");
  }
  IRect dirty;
  DiscTangents t = {};
  switch (t.find(x0, y0, r0, x1, y1, r1)) {
    case DiscTangents::kBand:
      break;
    case DiscTangents::kEndDiscOnly:
      // A growing contact erases its larger end disc, so that the eraser leaves no ink
      // behind where it grew.
      EraseGradationalCircle(x1, y1, r1, r1 + width, dirty);
      return dirty;
    case DiscTangents::kNothing:
      return dirty;
  }
  const float e1x = t.ax, e1y = t.ay, e2x = t.bx, e2y = t.by;
  const float o0 = r0 + width;
  const float o1 = r1 + width;
  // Reports no dirty area itself; its corners are also the inner corners of the two strips below,
  // whose boxes therefore cover it.
  FillQuadrilateral(x0 + r0 * e1x, y0 + r0 * e1y, x0 + r0 * e2x, y0 + r0 * e2y, x1 + r1 * e2x, y1 + r1 * e2y,
                    x1 + r1 * e1x, y1 + r1 * e1y);
  EraseGradationalQuadrilateral(x0 + r0 * e1x, y0 + r0 * e1y, x1 + r1 * e1x, y1 + r1 * e1y, x1 + o1 * e1x,
                                y1 + o1 * e1y, x0 + o0 * e1x, y0 + o0 * e1y, width, dirty);
  // The inner edge runs from the end disc back to the start here, opposite to the first strip, so
  // that both strips keep the corner order the scan requires.
  EraseGradationalQuadrilateral(x1 + r1 * e2x, y1 + r1 * e2y, x0 + r0 * e2x, y0 + r0 * e2y, x0 + o0 * e2x,
                                y0 + o0 * e2y, x1 + o1 * e2x, y1 + o1 * e2y, width, dirty);
  EraseGradationalCircle(x1, y1, r1, r1 + width, dirty);
  return dirty;
}

void wBitmap32::FillQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  if (!pixels_ || bitsPerPixel_ != 32) {
    logError(QX_HERE, kCategory, "FillQuadrilateral 1");
    return;
  }
  fillQuadrilateral(row(0), pitch_, width_, height_, QuadrilateralScan(x0, y0, x1, y1, x2, y2, x3, y3), 0u);
}

// Caps the alpha instead of multiplying it, so repeating the same circle changes nothing more.
// With radii 10 and 14, a pixel at distance 12 gets the limit 127: alpha 200 drops to 127, alpha
// 100 stays.
void wBitmap32::EraseGradationalCircle(float cx, float cy, float innerRadius, float outerRadius, IRect& dirty) {
  if (!pixels_ || bitsPerPixel_ != 32) {
    logError(QX_HERE, kCategory, "EraseGradationalCircle 1");
    return;
  }
  const GradationalDiscScan disc(cx, cy, innerRadius, outerRadius);
  const float outer2 = outerRadius * outerRadius;
  const float coreLimit = disc.coreLimit();
  // For equal radii this is infinite; the comparisons that bound the ramp then turn an infinite or
  // NaN product into 256 or 0 before the conversion.
  const float scale = 255.0f / (outerRadius - innerRadius);
  // Written with masks instead of branches so that the loop vectorises.
  disc.scanRims(
      row(0), pitch_, 0, 0, width_, height_, [](uint32_t* line, int32_t k, int32_t l) { clearSpan(line, k, l); },
      [&](uint32_t& pixel, float d2) {
        // The margin's value, kept within 0..256 so that no conversion is undefined; a
        // value below 0 (a rounding hair inside the inner circle) lowers the alpha to 0.
        float ramp = (std::sqrt(d2) - innerRadius) * scale;
        ramp = ramp > 0.0f ? ramp : 0.0f;
        ramp = ramp < 256.0f ? ramp : 256.0f;
        const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(ramp));
        const uint32_t p = pixel;
        const uint32_t alpha = p >> 24;
        const uint32_t core = maskOf(d2 < coreLimit);
        // Requiring v < alpha keeps the alpha from rising and also keeps a ramp of 256 out of
        // withAlpha.
        const uint32_t lower = maskOf(d2 < outer2) & maskOf(v < alpha);
        pixel = withAlpha(p, (v & lower) | (alpha & ~lower)) & ~core;
      });
  IRect box;
  disc.box(cx, outerRadius, width_, height_, box);
  // Adds to dirty instead of replacing it, so EraseLineTo can gather several pieces in one box.
  uniteIfAny(dirty, box);
}

// Multiplies the alpha, so unlike the circle a second pass lowers it again. With width 4, a pixel
// 2 from the inner edge has step 127, and alpha 200 falls to about 100, then to about 50.
void wBitmap32::EraseGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                              float y4, float width, IRect& dirty) {
  if (!pixels_ || bitsPerPixel_ != 32) {
    logError(QX_HERE, kCategory, "EraseGradationalQuadrilateral 1");
    return;
  }
  const QuadrilateralScan quad(x1, y1, x2, y2, x3, y3, x4, y4);
  quad.uniteCornerBox(width_, height_, dirty);
  // Masks instead of branches, so that the loop vectorises.
  quad.scanEdgeDistance(row(0), pitch_, width_, height_, [width](uint32_t& pixel, float d) {
    const float t = 255.0f * d / width;
    float step = t > 0.0f ? t : 0.0f;
    step = step < 255.0f ? step : 255.0f;
    const uint32_t p = pixel;
    const uint32_t alpha = p >> 24;
    const uint32_t scaled = divide255(static_cast<uint32_t>(static_cast<int32_t>(step)) * alpha);
    const uint32_t clear = maskOf(t <= 0.0f);
    // At t = 255 and beyond neither mask is set and the pixel is written back unchanged.
    const uint32_t scale = maskOf(t > 0.0f) & maskOf(t < 255.0f);
    pixel = withAlpha(p, (scaled & scale) | (alpha & ~scale)) & ~clear;
  });
}

}  // namespace bitmap
}  // namespace quillora
