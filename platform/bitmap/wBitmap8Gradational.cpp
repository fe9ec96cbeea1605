// The soft-edged primitives of the coverage mask: discs with a solid core and a ramped rim,
// bands whose coverage ramps across their width, their erasers, the filled quadrilateral
// and the airbrush dab. The per-pixel loops are written with selects instead of branches
// so that they vectorise; every float that becomes an index or a byte is first kept within
// range, a NaN included.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/bitmap/DiscScan.h"
#include "platform/bitmap/QuadrilateralScan.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/SourceOver.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr char kCategory[] = "QX:CalcBitmap";
constexpr char kDabCategory[] = "wBitmap8";

// v kept within [0, high]; a NaN gives high.
float upTo(float v, float high) {
  v = v < high ? v : high;
  return v > 0.0f ? v : 0.0f;
}

// v kept within [0, high]; a NaN gives 0.
float within(float v, float high) {
  v = v > 0.0f ? v : 0.0f;
  return v < high ? v : high;
}

// The plain ramp's value trunc(255 - t), kept within 0 .. 255 (0 for a NaN, which keeps
// the pixel when the larger value wins).
uint32_t rampValue(float t) { return static_cast<uint32_t>(static_cast<int32_t>(within(255.0f - t, 255.0f))); }

void fillBytes(uint8_t* line, int32_t from, int32_t to, uint8_t value) {
  if (from < to) std::fill(line + from, line + to, value);
}

// The larger of two values, as a select (std::max hands back a reference, a branch).
uint8_t larger(uint8_t a, uint8_t b) { return a > b ? a : b; }

void raiseBytes(uint8_t* line, int32_t from, int32_t to, uint8_t value) {
  for (int32_t x = from; x < to; ++x) line[x] = larger(line[x], value);
}

// Profile entry trunc(1023 - t) for a rim value t > 0, within the table.
uint8_t profileAt(const uint8_t* profile, float t) { return profile[static_cast<int32_t>(1023.0f - upTo(t, 1023.0f))]; }

}  // namespace

void wBitmap8::FillQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                 uint8_t value) {
  if (!drawable()) {
    logError(QX_HERE, kCategory, "FillQuadrilateral 1");
    return;
  }
  fillQuadrilateral(pixels_, pitch_, width_, height_, QuadrilateralScan(x1, y1, x2, y2, x3, y3, x4, y4), value);
}

void wBitmap8::DrawGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                            float y4, float w, IRect* dirty) {
  DrawGradationalQuadrilateral(x1, y1, x2, y2, x3, y3, x4, y4, w, nullptr, dirty);
}

void wBitmap8::DrawGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                            float y4, float w, const uint8_t* profile, IRect* dirty) {
  if (!drawable()) {
    logError(QX_HERE, kCategory, "DrawGradationalQuadrilateral 1");
    return;
  }
  const QuadrilateralScan quad(x1, y1, x2, y2, x3, y3, x4, y4);
  if (dirty) quad.uniteCornerBox(width_, height_, *dirty);
  if (!profile) {
    const float scale = 255.0f / w;
    // Masks and selects instead of branches, so that the loop vectorises.
    quad.scanEdgeDistance(pixels_, pitch_, width_, height_, [scale](uint8_t& pixel, float d) {
      const float t = scale * d;
      const uint32_t v = rampValue(t);
      const uint32_t p = pixel;
      const uint32_t kept = v > p ? v : p;
      pixel = static_cast<uint8_t>(kept | maskOf(t <= 0.0f));
    });
    return;
  }
  const float scale = 1023.0f / w;
  quad.scanEdgeDistance(pixels_, pitch_, width_, height_, [scale, profile](uint8_t& pixel, float d) {
    const float t = scale * d;
    if (t <= 0.0f) {
      pixel = profile[1023];
    } else if (t < 1023.0f) {
      pixel = larger(pixel, profileAt(profile, t));
    }
  });
}

void wBitmap8::EraseGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                             float y4, float w, IRect* dirty) {
  if (!drawable()) {
    logError(QX_HERE, kCategory, "EraseGradationalQuadrilateral 1");
    return;
  }
  const QuadrilateralScan quad(x1, y1, x2, y2, x3, y3, x4, y4);
  if (dirty) quad.uniteCornerBox(width_, height_, *dirty);
  quad.scanEdgeDistance(pixels_, pitch_, width_, height_, [w](uint8_t& pixel, float d) {
    const float t = 255.0f * d / w;
    // At or beyond 255 (and for a NaN) the step is 255, which keeps the pixel.
    const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(upTo(t, 255.0f)));
    const uint8_t scaled = static_cast<uint8_t>(divide255(step * pixel));
    pixel = t <= 0.0f ? uint8_t{0} : scaled;
  });
}

void wBitmap8::DrawGradationalCircle(float cx, float cy, float rIn, float rOut, IRect* dirty) {
  DrawGradationalCircle(cx, cy, rIn, rOut, nullptr, dirty);
}

void wBitmap8::DrawGradationalCircle(float cx, float cy, float rIn, float rOut, const uint8_t* profile, IRect* dirty) {
  if (!drawable()) {
    logError(QX_HERE, kCategory, "DrawGradationalCircle 1");
    return;
  }
  const GradationalDiscScan disc(cx, cy, rIn, rOut);
  const float outer2 = rOut * rOut;
  const float coreLimit = disc.coreLimit();
  if (!profile) {
    const float scale = 255.0f / (rOut - rIn);
    disc.scanRims(
        pixels_, pitch_, 0, 0, width_, height_, [](uint8_t* line, int32_t k, int32_t l) { fillBytes(line, k, l, 255); },
        [&](uint8_t& pixel, float d2) {
          const uint32_t v = rampValue((std::sqrt(d2) - rIn) * scale);
          const uint32_t p = pixel;
          const uint32_t kept = v > p ? v : p;
          const uint32_t inside = maskOf(d2 < outer2);
          pixel = static_cast<uint8_t>((kept & inside) | (p & ~inside) | maskOf(d2 < coreLimit));
        });
  } else {
    const float scale = 1023.0f / (rOut - rIn);
    const uint8_t full = profile[1023];
    disc.scanRims(
        pixels_, pitch_, 0, 0, width_, height_,
        [full](uint8_t* line, int32_t k, int32_t l) { raiseBytes(line, k, l, full); },
        [&](uint8_t& pixel, float d2) {
          if (d2 < coreLimit) {
            pixel = larger(pixel, full);
          } else if (d2 < outer2) {
            const float t = (std::sqrt(d2) - rIn) * scale;
            pixel = larger(pixel, t <= 0.0f ? full : profileAt(profile, t));
          }
        });
  }
  if (dirty) {
    IRect box;
    disc.box(cx, rOut, width_, height_, box);
    uniteIfAny(*dirty, box);
  }
}

void wBitmap8::FillGradationalCircle(float cx, float cy, float rIn, float rOut, IRect* clip) {
  if (!drawable()) {
    logError(QX_HERE, kCategory, "FillGradationalCircle 1");
    return;
  }
  const GradationalDiscScan disc(cx, cy, rIn, rOut);
  const IRect whole(0, 0, width_, height_);
  const IRect limit = clip ? *clip : whole;
  const float outer2 = rOut * rOut;
  const float coreLimit = disc.coreLimit();
  const float scale = 255.0f / (rOut - rIn);
  disc.scanRims(
      pixels_, pitch_, std::max(limit.left, 0), std::max(limit.top, 0), std::min(limit.right, width_),
      std::min(limit.bottom, height_), [](uint8_t* line, int32_t k, int32_t l) { fillBytes(line, k, l, 255); },
      [&](uint8_t& pixel, float d2) {
        const uint32_t v = rampValue((std::sqrt(d2) - rIn) * scale);
        const uint32_t p = pixel;
        const uint32_t inside = maskOf(d2 < outer2);
        pixel = static_cast<uint8_t>((v & inside) | (p & ~inside) | maskOf(d2 < coreLimit));
      });
  if (clip) {
    IRect box;
    disc.box(cx, rOut, width_, height_, box);
    clip->left = std::max(clip->left, box.left);
    clip->top = std::max(clip->top, box.top);
    clip->right = std::min(clip->right, box.right);
    clip->bottom = std::min(clip->bottom, box.bottom);
  }
}

void wBitmap8::EraseGradationalCircle(float cx, float cy, float rIn, float rOut, IRect* dirty) {
  if (!drawable()) {
    logError(QX_HERE, kDabCategory, "EraseGradationalCircle 1");
    return;
  }
  const GradationalDiscScan disc(cx, cy, rIn, rOut);
  const float outer2 = rOut * rOut;
  const float coreLimit = disc.coreLimit();
  const float rim = rOut - rIn;
  disc.scanRims(
      pixels_, pitch_, 0, 0, width_, height_, [](uint8_t* line, int32_t k, int32_t l) { fillBytes(line, k, l, 0); },
      [&](uint8_t& pixel, float d2) {
        // Within 0..255 so that no conversion is undefined; a value below 0 (a rounding
        // hair inside the inner circle) lowers the pixel to 0.
        const uint32_t v =
            static_cast<uint32_t>(static_cast<int32_t>(upTo((std::sqrt(d2) - rIn) * 255.0f / rim, 255.0f)));
        const uint32_t p = pixel;
        const uint32_t lower = maskOf(d2 < outer2) & maskOf(v < p);
        pixel = static_cast<uint8_t>(((v & lower) | (p & ~lower)) & ~maskOf(d2 < coreLimit));
      });
  if (dirty) {
    IRect box;
    disc.box(cx, rOut, width_, height_, box);
    uniteIfAny(*dirty, box);
  }
}

void wBitmap8::addGradationalCircle(float cx, float cy, float r, uint8_t amount, const uint8_t* depositTable,
                                    IRect* dirty) {
  if (!drawable() || !depositTable) {
    logError(QX_HERE, kDabCategory, "addGradationalCircle 1");
    return;
  }
  const DiscScan disc(cx, cy, r);
  const float k = 255.0f / r;
  const float k2 = k * k;
  const int32_t y0 = std::max(disc.firstRow(), 0);
  const int32_t y1 = std::min(disc.endRow(), height_);
  for (int32_t y = y0; y < y1; ++y) {
    const float dy2 = disc.dy2(y);
    int32_t s, e;
    disc.span(dy2, s, e);
    s = std::max(s, 0);
    e = std::min(e, width_);
    uint8_t* line = row(y);
    for (int32_t x = s; x < e; ++x) {
      const float dx = static_cast<float>(x) - cx;
      const float squared = k2 * (dy2 + dx * dx);
      // floor(65535 - squared) as -trunc(squared - 65535), kept within the table.
      const int32_t index = clampInt(-truncToInt(squared - 65535.0f), 0, 65535);
      const uint32_t deposit = divide255(uint32_t{depositTable[index]} * amount);
      line[x] = static_cast<uint8_t>(255u - divide255((255u - deposit) * (255u - line[x])));
    }
  }
  if (dirty) {
    uniteIfAny(*dirty, IRect(std::max(ceilToInt(cx - r), 0), y0, std::min(ceilToInt(cx + r), width_), y1));
  }
}

}  // namespace bitmap
}  // namespace quillora
