/*
 * Turns coverage masks into blended pixels on 32-bit targets, with the colours taken from lookup
 * tables. Lasso dots go through a merge callback that looks up each coverage byte, while the
 * selection image is walked pixel by pixel and split into rim and interior. Both paths end in the
 * same integer blend, which changes the target pixel in place. The tables are the only shared
 * state, and they are read-only once built.
 */
#include "platform/stroke/tools/select/SelectPaint.h"

#include <algorithm>
#include <cmath>

namespace quillora {
namespace stroke {
namespace {

struct Tables {
  SelectPaint::Argb dots[256];
  SelectPaint::Argb dashes[16];
  int16_t edge[256];

  Tables() {
    for (int c = 0; c < 256; ++c) {
      SelectPaint::Argb& d = dots[c];
      // Entries start as opaque black, so coverage 31 to 89, which no branch below touches, keeps
      // that value.
      d = SelectPaint::Argb{255, 0, 0, 0};
      if (c <= 30) {
        d.a = static_cast<int16_t>(c * 255 / 30);
      } else if (c >= 90 && c < 120) {
        d.r = d.g = static_cast<int16_t>((c - 90) * 255 / 30);
      } else if (c >= 120) {
        d.r = d.g = 255;
      }
    }
    for (int i = 0; i < 16; ++i)
      dashes[i] = i < 8 ? SelectPaint::Argb{63, 127, 127, 127} : SelectPaint::Argb{255, 0, 0, 0};
    for (int h = 0; h < 256; ++h) edge[h] = static_cast<int16_t>(h <= 63 ? 4 * h : 255);
  }
};

const Tables& tables() {
  // Built on the first call and kept until the program ends, so the references handed out by the
  // accessors stay valid.
  static const Tables t;
  return t;
}

// The pitch is added after the cast, so it counts 32-bit pixels, not bytes.
uint32_t* rowOf(bitmap::wSingleBufferBitmap& b, int y) {
  return reinterpret_cast<uint32_t*>(b.pixels()) + static_cast<ptrdiff_t>(y) * b.pitch();
}

}  // namespace

const SelectPaint::Argb& SelectPaint::dotColour(uint8_t c) { return tables().dots[c]; }

// The mask wraps any index into the 16 entries: 16 gives 0 again.
const SelectPaint::Argb& SelectPaint::dash(int index) { return tables().dashes[index & 15]; }

int16_t SelectPaint::edgeAlpha(uint8_t h) { return tables().edge[h]; }

// Expects a and the colours in 0..255. The target keeps the share o of its alpha that the source
// leaves uncovered. With a = 63 over opaque white, k = 63, o = 192 and sum = 255, so grey 127
// gives (63 * 127 + 192 * 255) / 255 = 223. Truncating k can only round sum up, never past 255, so
// the packed alpha fits its byte.
void SelectPaint::blend(uint32_t& pixel, int a, int r, int g, int b) {
  const int ad = static_cast<int>(pixel >> 24);
  const int k = a * ad / 255;
  const int o = ad - k;
  const int sum = a + o;
  // Both alphas are 0 here; going on would divide by zero.
  if (sum == 0) return;
  const int rd = static_cast<int>((pixel >> 16) & 0xFF), gd = static_cast<int>((pixel >> 8) & 0xFF),
            bd = static_cast<int>(pixel & 0xFF);
  const uint32_t nr = static_cast<uint32_t>((a * r + o * rd) / sum);
  const uint32_t ng = static_cast<uint32_t>((a * g + o * gd) / sum);
  const uint32_t nb = static_cast<uint32_t>((a * b + o * bd) / sum);
  pixel = static_cast<uint32_t>(sum) << 24 | nr << 16 | ng << 8 | nb;
}

void SelectPaint::drawDots(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy,
                           bitmap::wBitmap8* coverage) {
  if (!target || target->bitsPerPixel() != 32 || !coverage || area.isEmpty()) return;
  class Merger : public bitmap::wBitmap::Merger {
   public:
    void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
      uint32_t* d = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
      const uint8_t* s = srcData + srcOffset;
      for (int i = 0; i < count; ++i) {
        if (s[i] == 0) continue;
        const Argb& c = dotColour(s[i]);
        blend(d[i], c.a, c.r, c.g, c.b);
      }
    }
  } merger;
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage, area.left, area.top, merger);
}

void SelectPaint::compositeSelectionPixel(uint32_t& pixel, uint16_t l, int i, Mode mode) {
  const uint8_t h = static_cast<uint8_t>(l >> 8);
  if (h == 0) return;
  const Argb& d = dash(i);
  if (mode == kPinned) {
    if (h == 255) return;
    blend(pixel, edgeAlpha(h) * d.a / 255, d.r, d.g, d.b);
    return;
  }
  // On the rim the dash's alpha is scaled by the edge ramp: h = 16 gives edge 64, so a black dash
  // blends at 64 and a grey one at 63 * 64 / 255 = 15.
  if (h < 111) {
    blend(pixel, d.a * edgeAlpha(h) / 255, d.r, d.g, d.b);
  } else {
    const int grey = l & 0xFF;
    // Only the alpha of entry 0 is borrowed, so the interior does not change as the dashes move.
    blend(pixel, dash(0).a, grey, grey, grey);
  }
}

void SelectPaint::drawSelection(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy,
                                const bitmap::wBitmap16& image, const Matrix23& displayInverse, Mode mode, int phase) {
  if (!target || target->bitsPerPixel() != 32 || !target->pixels() || !image.pixels() || area.isEmpty()) return;
  const int left = std::max(area.left + dx, 0), right = std::min(area.right + dx, target->width());
  const int top = std::max(area.top + dy, 0), bottom = std::min(area.bottom + dy, target->height());
  const float width = static_cast<float>(image.width()), height = static_cast<float>(image.height());
  const uint16_t* pixels = reinterpret_cast<const uint16_t*>(image.pixels());
  const Matrix23& m = displayInverse;
  // The size limit keeps the casts to int below in range and turns away infinities, which would
  // pass the floor test.
  if (m.m0 == 1.0f && m.m1 == 0.0f && m.m2 == 0.0f && m.m3 == 1.0f && m.m4 == std::floor(m.m4) &&
      m.m5 == std::floor(m.m5) && std::fabs(m.m4) < 1e6f && std::fabs(m.m5) < 1e6f) {
    // At rest (and for whole-pixel moves) the image maps pixel for pixel: a plain row walk.
    const int ox = static_cast<int>(m.m4) - dx, oy = static_cast<int>(m.m5) - dy;
    for (int y = top; y < bottom; ++y) {
      const int v = y + oy;
      if (v < 0 || v >= image.height()) continue;
      // Keeps x + ox inside the image row. With m4 = -10 and dx = 2, ox is -12, so a 20-pixel-wide
      // image covers target columns 12 to 31.
      const int from = std::max(left, -ox), to = std::min(right, image.width() - ox);
      uint32_t* row = rowOf(*target, y);
      const uint16_t* source = pixels + static_cast<ptrdiff_t>(v) * image.pitch() + ox;
      for (int x = from; x < to; ++x) {
        // The dash index comes from target coordinates, so the stripes run diagonally and do not
        // travel with the image.
        if ((source[x] >> 8) != 0) compositeSelectionPixel(row[x], source[x], (x + y + phase) & 15, mode);
      }
    }
    return;
  }
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = rowOf(*target, y);
    const float vy = static_cast<float>(y - dy);
    for (int x = left; x < right; ++x) {
      const float vx = static_cast<float>(x - dx);
      // Nearest-pixel sampling, with no interpolation. The range test that follows is written as a
      // negation so that NaN coordinates are skipped too, before they reach the int casts.
      const float u = m.m0 * vx + m.m2 * vy + m.m4;
      const float v = m.m1 * vx + m.m3 * vy + m.m5;
      // Truncation: anything above -1 truncates to 0 or more.
      if (!(u > -1.0f && u < width && v > -1.0f && v < height)) continue;
      const uint16_t l = pixels[static_cast<ptrdiff_t>(static_cast<int>(v)) * image.pitch() + static_cast<int>(u)];
      compositeSelectionPixel(row[x], l, (x + y + phase) & 15, mode);
    }
  }
}

}  // namespace stroke
}  // namespace quillora
