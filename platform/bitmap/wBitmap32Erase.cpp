// Soft erasing of the colour layer: the eraser's core clears pixels whole, its soft margin
// lowers only the alpha byte and keeps the colour bytes.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/bitmap/QuadrilateralScan.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/SourceOver.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr char kCategory[] = "QX:Bitmap";

void clearSpan(uint32_t* row, int32_t from, int32_t to) {
  if (from < to) std::fill(row + from, row + to, 0u);
}

// Unites a box that holds at least one pixel; one that misses the bitmap leaves dirty as it was.
void uniteBox(IRect& dirty, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (left < right && top < bottom) dirty.uniteBounds(left, top, right, bottom);
}

uint32_t withAlpha(uint32_t pixel, uint32_t alpha) { return (pixel & 0x00FFFFFFu) | (alpha << 24); }

// All ones when the condition holds, else 0.
uint32_t maskOf(bool condition) { return 0u - static_cast<uint32_t>(condition); }

}  // namespace

IRect wBitmap32::EraseCircle(float cx, float cy, float radius, float width) {
  if (radius < 0.0f || width < 0.0f) logError(QX_HERE, kCategory, "EraseCircle 1");
  IRect dirty;
  EraseGradationalCircle(cx, cy, radius, radius + width, dirty);
  return dirty;
}

IRect wBitmap32::EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) {
  if (r0 < 0.0f || r1 < 0.0f || width < 0.0f || bitsPerPixel_ != 32) {
    logError(QX_HERE, kCategory, "EraseLineTo 1");
  }
  IRect dirty;
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float dR = r0 - r1;
  // The two outer tangents of the circles; none when one circle contains the other. A
  // growing contact (the end circle contains the start) still erases its end disc, so
  // that the eraser leaves no ink behind where it grew.
  const float tangents = length * length - dR * dR;
  if (!(length > 0.0f) || (dR != 0.0f && !(tangents > 0.0f))) {
    if (dR < 0.0f) EraseGradationalCircle(x1, y1, r1, r1 + width, dirty);
    return dirty;
  }
  const float ux = dx / length;
  const float uy = dy / length;
  float e1x, e1y, e2x, e2y;
  if (dR == 0.0f) {
    e1x = uy;
    e1y = -ux;
    e2x = -uy;
    e2y = ux;
  } else {
    const float sinT = dR / length;
    const float cosT = std::sqrt(tangents) / length;
    e1x = cosT * uy + sinT * ux;
    e1y = sinT * uy - cosT * ux;
    e2x = sinT * ux - cosT * uy;
    e2y = sinT * uy + cosT * ux;
  }
  const float o0 = r0 + width;
  const float o1 = r1 + width;
  FillQuadrilateral(x0 + r0 * e1x, y0 + r0 * e1y, x0 + r0 * e2x, y0 + r0 * e2y, x1 + r1 * e2x, y1 + r1 * e2y,
                    x1 + r1 * e1x, y1 + r1 * e1y);
  EraseGradationalQuadrilateral(x0 + r0 * e1x, y0 + r0 * e1y, x1 + r1 * e1x, y1 + r1 * e1y, x1 + o1 * e1x,
                                y1 + o1 * e1y, x0 + o0 * e1x, y0 + o0 * e1y, width, dirty);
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
  const QuadrilateralScan quad(x0, y0, x1, y1, x2, y2, x3, y3);
  int32_t first, end;
  quad.rows(height_, first, end);
  for (int32_t y = first; y < end; ++y) {
    int32_t left, right;
    quad.span(y, width_, left, right);
    clearSpan(row(y), left, right);
  }
}

void wBitmap32::EraseGradationalCircle(float cx, float cy, float innerRadius, float outerRadius, IRect& dirty) {
  if (!pixels_ || bitsPerPixel_ != 32) {
    logError(QX_HERE, kCategory, "EraseGradationalCircle 1");
    return;
  }
  const float outer2 = outerRadius * outerRadius;
  const float inner2 = innerRadius * innerRadius;
  // A negative inner radius has no core (its square would otherwise make one); no distance
  // squared is below -1.
  const bool hasCore = innerRadius > 0.0f;
  const float coreLimit = hasCore ? inner2 : -1.0f;
  const float scale = 255.0f / (outerRadius - innerRadius);
  const int32_t y0 = std::max(ceilToInt(cy - outerRadius), 0);
  const int32_t y1 = std::min(ceilToInt(cy + outerRadius), height_);
  for (int32_t y = y0; y < y1; ++y) {
    const float dy = static_cast<float>(y) - cy;
    const float dy2 = dy * dy;
    const float ho = std::sqrt(outer2 - dy2);
    const int32_t s = std::max(ceilToInt(cx - ho), 0);
    const int32_t e = std::min(ceilToInt(cx + ho), width_);
    if (s >= e) continue;
    uint32_t* line = row(y);
    int32_t k = s;  // the core span [k, l) of this row, within the outer span
    int32_t l = s;
    if (hasCore && inner2 - dy2 > 0.0f) {
      const float hi = std::sqrt(inner2 - dy2);
      k = clampInt(ceilToInt(cx - hi), s, e);
      l = clampInt(ceilToInt(cx + hi), k, e);
      clearSpan(line, k, l);
    }
    // Written with masks instead of branches so that the loop vectorises.
    auto rim = [&](int32_t from, int32_t to) {
      for (int32_t x = from; x < to; ++x) {
        const float dx = static_cast<float>(x) - cx;
        const float d2 = dx * dx + dy2;
        // The margin's value, kept within 0..256 so that no conversion is undefined; a
        // value below 0 (a rounding hair inside the inner circle) lowers the alpha to 0.
        float ramp = (std::sqrt(d2) - innerRadius) * scale;
        ramp = ramp > 0.0f ? ramp : 0.0f;
        ramp = ramp < 256.0f ? ramp : 256.0f;
        const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(ramp));
        const uint32_t p = line[x];
        const uint32_t alpha = p >> 24;
        const uint32_t core = maskOf(d2 < coreLimit);
        const uint32_t lower = maskOf(d2 < outer2) & maskOf(v < alpha);
        line[x] = withAlpha(p, (v & lower) | (alpha & ~lower)) & ~core;
      }
    };
    rim(s, k);
    rim(l, e);
  }
  uniteBox(dirty, std::max(ceilToInt(cx - outerRadius), 0), y0, std::min(ceilToInt(cx + outerRadius), width_), y1);
}

void wBitmap32::EraseGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                              float y4, float width, IRect& dirty) {
  if (!pixels_ || bitsPerPixel_ != 32) {
    logError(QX_HERE, kCategory, "EraseGradationalQuadrilateral 1");
    return;
  }
  const int32_t cxs[4] = {clampInt(ceilToInt(x1), 0, width_), clampInt(ceilToInt(x2), 0, width_),
                          clampInt(ceilToInt(x3), 0, width_), clampInt(ceilToInt(x4), 0, width_)};
  const int32_t cys[4] = {clampInt(ceilToInt(y1), 0, height_), clampInt(ceilToInt(y2), 0, height_),
                          clampInt(ceilToInt(y3), 0, height_), clampInt(ceilToInt(y4), 0, height_)};
  uniteBox(dirty, *std::min_element(cxs, cxs + 4), *std::min_element(cys, cys + 4),
           *std::max_element(cxs, cxs + 4), *std::max_element(cys, cys + 4));

  const QuadrilateralScan quad(x1, y1, x2, y2, x3, y3, x4, y4);
  const float ex = x2 - x1;
  const float ey = y2 - y1;
  const float edge = std::sqrt(ex * ex + ey * ey);
  int32_t first, end;
  quad.rows(height_, first, end);
  for (int32_t y = first; y < end; ++y) {
    int32_t left, right;
    quad.span(y, width_, left, right);
    uint32_t* line = row(y);
    const float across = (static_cast<float>(y) - y1) * ex;
    for (int32_t x = left; x < right; ++x) {
      // Signed distance from the inner edge, positive outwards; masks instead of branches
      // so that the loop vectorises.
      const float d = ((static_cast<float>(x) - x1) * ey - across) / edge;
      const float t = 255.0f * d / width;
      float step = t > 0.0f ? t : 0.0f;
      step = step < 255.0f ? step : 255.0f;
      const uint32_t p = line[x];
      const uint32_t alpha = p >> 24;
      const uint32_t scaled = divide255(static_cast<uint32_t>(static_cast<int32_t>(step)) * alpha);
      const uint32_t clear = maskOf(t <= 0.0f);
      const uint32_t scale = maskOf(t > 0.0f) & maskOf(t < 255.0f);
      line[x] = withAlpha(p, (scaled & scale) | (alpha & ~scale)) & ~clear;
    }
  }
}

}  // namespace bitmap
}  // namespace quillora
