#include "platform/record/media/Rgb32ToI420.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora::media {
namespace {

constexpr int64_t kFrameLimit = int64_t{1} << 31;

bool fitsFrame(int32_t width, int32_t height) {
  return width > 0 && height > 0 && int64_t{width} * height * 4 < kFrameLimit;
}

const uint8_t* sourceRow(const Rgb32Picture& s, int32_t y) {
  const int32_t row = s.bottomUp ? s.height - 1 - y : y;
  return s.pixels + static_cast<size_t>(row) * static_cast<size_t>(s.stride);
}

inline uint8_t luma(int b, int g, int r) { return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }

// The Y of each pixel of an RGB32 row; eight at a time with SSE2 (every x86 build has it),
// the same integers as the scalar form.
void lumaRow(const uint8_t* __restrict rgb, int32_t width, uint8_t* __restrict y) {
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights = _mm_setr_epi16(25, 129, 66, 0, 25, 129, 66, 0);
  const __m128i round = _mm_set1_epi32(128);
  const __m128i offset = _mm_set1_epi32(16);
  // Four pixels: per pixel 25 B + 129 G and 66 R as 32-bit pairs, the pairs added.
  auto four = [&](const uint8_t* p) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(px, zero), weights));
    const __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(px, zero), weights));
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(even, odd), round), 8), offset);
  };
  for (; x + 8 <= width; x += 8) {
    const __m128i values = _mm_packs_epi32(four(rgb + x * 4), four(rgb + x * 4 + 16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y + x), _mm_packus_epi16(values, values));
  }
#endif
  for (; x < width; ++x) y[x] = luma(rgb[x * 4], rgb[x * 4 + 1], rgb[x * 4 + 2]);
}

// Two RGB32 rows of `width` pixels into two Y rows and one row of U and of V; an odd last
// pixel has luma only. Chroma four blocks at a time with SSE2, the same integers as the
// scalar form.
void convertRowPair(const uint8_t* __restrict r0, const uint8_t* __restrict r1, int32_t width,
                    uint8_t* __restrict y0, uint8_t* __restrict y1, uint8_t* __restrict u, uint8_t* __restrict v) {
  lumaRow(r0, width, y0);
  lumaRow(r1, width, y1);
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i uWeights = _mm_setr_epi16(112, -74, -38, 0, 112, -74, -38, 0);
  const __m128i vWeights = _mm_setr_epi16(-18, -94, 112, 0, -18, -94, 112, 0);
  const __m128i round = _mm_set1_epi32(128);
  // The averages of two blocks (four pixels of each row) as 16-bit B, G, R, x twice.
  auto twoBlocks = [&](const uint8_t* a, const uint8_t* b) {
    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero));
    const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                            _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
    return _mm_srli_epi16(sums, 2);
  };
  // Four blocks' weighted sums, shifted and offset as the formula has them.
  auto fourValues = [&](__m128i first, __m128i second, __m128i weights) {
    const __m128 p = _mm_castsi128_ps(_mm_madd_epi16(first, weights));
    const __m128 q = _mm_castsi128_ps(_mm_madd_epi16(second, weights));
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i values = _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(even, odd), round), 8), round);
    const __m128i words = _mm_packs_epi32(values, values);
    return _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  };
  for (; x + 8 <= width; x += 8) {
    const __m128i first = twoBlocks(r0 + x * 4, r1 + x * 4);
    const __m128i second = twoBlocks(r0 + x * 4 + 16, r1 + x * 4 + 16);
    const int uBytes = fourValues(first, second, uWeights);
    const int vBytes = fourValues(first, second, vWeights);
    std::memcpy(u + x / 2, &uBytes, 4);
    std::memcpy(v + x / 2, &vBytes, 4);
  }
#endif
  for (; x + 1 < width; x += 2) {
    const uint8_t* a = r0 + x * 4;
    const uint8_t* b = r1 + x * 4;
    const int aB = (a[0] + a[4] + b[0] + b[4]) >> 2;
    const int aG = (a[1] + a[5] + b[1] + b[5]) >> 2;
    const int aR = (a[2] + a[6] + b[2] + b[6]) >> 2;
    u[x / 2] = static_cast<uint8_t>(((112 * aB - 74 * aG - 38 * aR + 128) >> 8) + 128);
    v[x / 2] = static_cast<uint8_t>(((112 * aR - 94 * aG - 18 * aB + 128) >> 8) + 128);
  }
}

// Gives the RGB32 rows of the output picture, scaled from the source.
class RowScaler {
 public:
  RowScaler(const Rgb32Picture& source, int32_t outWidth, int32_t outHeight)
      : s_(source), outWidth_(outWidth), outHeight_(outHeight) {
    if (matches(outWidth, source.width) && matches(outHeight, source.height)) {
      mode_ = Mode::Direct;
      return;
    }
    for (auto& row : scratch_) row.resize(static_cast<size_t>(outWidth) * 4);
    if (matches(outWidth, source.width / 2) && matches(outHeight, source.height / 2)) {
      mode_ = Mode::Box;
      return;
    }
    mode_ = Mode::Bilinear;
    columns_.resize(static_cast<size_t>(outWidth));
    for (int32_t x = 0; x < outWidth; ++x) columns_[static_cast<size_t>(x)] = tap(x, outWidth, source.width);
  }

  // Row y of the output, made in scratch row `slot` (0 or 1) when it is not the source's
  // own; valid until the next call for that slot.
  const uint8_t* row(int32_t y, int slot) {
    switch (mode_) {
      case Mode::Direct:
        return sourceRow(s_, y);
      case Mode::Box:
        return boxRow(y, scratch_[slot].data());
      case Mode::Bilinear:
        break;
    }
    return bilinearRow(y, scratch_[slot].data());
  }

 private:
  enum class Mode { Direct, Box, Bilinear };
  // An output count that takes the source's pixels one for one: all of them, or all but an
  // odd last one.
  static bool matches(int32_t out, int32_t source) { return out == source || out == (source & ~1); }
  // A source position as two neighbours and the weight (0..256) of the second.
  struct Tap {
    int32_t first;
    int32_t second;
    int32_t weight;
  };

  // Centres of output pixels on centres of source spans: the picture's edges meet.
  static Tap tap(int32_t out, int32_t outCount, int32_t sourceCount) {
    int64_t at = ((2 * int64_t{out} + 1) * sourceCount * 65536) / (2 * int64_t{outCount}) - 32768;
    at = std::clamp<int64_t>(at, 0, int64_t{sourceCount - 1} * 65536);
    const auto first = static_cast<int32_t>(at >> 16);
    return {first, std::min(first + 1, sourceCount - 1), static_cast<int32_t>((at >> 8) & 0xFF)};
  }

  const uint8_t* boxRow(int32_t y, uint8_t* row) {
    const uint8_t* a = sourceRow(s_, 2 * y);
    const uint8_t* b = sourceRow(s_, 2 * y + 1);
    uint8_t* out = row;
    for (int32_t x = 0; x < outWidth_; ++x, a += 8, b += 8, out += 4) {
      for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
    }
    return row;
  }

  const uint8_t* bilinearRow(int32_t y, uint8_t* row) {
    const Tap t = tap(y, outHeight_, s_.height);
    const uint8_t* a = sourceRow(s_, t.first);
    const uint8_t* b = sourceRow(s_, t.second);
    uint8_t* out = row;
    for (const Tap& c : columns_) {
      const uint8_t* a0 = a + c.first * 4;
      const uint8_t* a1 = a + c.second * 4;
      const uint8_t* b0 = b + c.first * 4;
      const uint8_t* b1 = b + c.second * 4;
      for (int k = 0; k < 4; ++k) {
        const int32_t top = a0[k] * (256 - c.weight) + a1[k] * c.weight;
        const int32_t bottom = b0[k] * (256 - c.weight) + b1[k] * c.weight;
        out[k] = static_cast<uint8_t>((top * (256 - t.weight) + bottom * t.weight + 32768) >> 16);
      }
      out += 4;
    }
    return row;
  }

  const Rgb32Picture& s_;
  int32_t outWidth_;
  int32_t outHeight_;
  Mode mode_ = Mode::Direct;
  std::vector<uint8_t> scratch_[2];
  std::vector<Tap> columns_;
};

bool validSource(const Rgb32Picture& s) {
  if (s.pixels == nullptr || !fitsFrame(s.width, s.height) || s.stride < s.width * 4) return false;
  const uint64_t needed = uint64_t{static_cast<uint32_t>(s.stride)} * static_cast<uint32_t>(s.height - 1) +
                          uint64_t{static_cast<uint32_t>(s.width)} * 4;
  return needed <= s.size;
}

}  // namespace

size_t i420Size(int32_t width, int32_t height) {
  if ((width & 1) != 0 || (height & 1) != 0) return 0;
  return i420SizeOddEdges(width, height);
}

size_t i420SizeOddEdges(int32_t width, int32_t height) {
  if (!fitsFrame(width, height)) return 0;
  const size_t chroma = static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2);
  return static_cast<size_t>(width) * static_cast<size_t>(height) + 2 * chroma;
}

bool rgb32ToI420(const Rgb32Picture& source, int32_t outWidth, int32_t outHeight, uint8_t* out, size_t outSize) {
  const size_t needed = i420SizeOddEdges(outWidth, outHeight);
  if (needed == 0 || out == nullptr || outSize < needed || !validSource(source)) return false;
  const size_t lumaSize = static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight);
  const size_t chromaWidth = static_cast<size_t>(outWidth / 2);
  uint8_t* yPlane = out;
  uint8_t* uPlane = out + lumaSize;
  uint8_t* vPlane = uPlane + chromaWidth * static_cast<size_t>(outHeight / 2);
  RowScaler scaler(source, outWidth, outHeight);
  int32_t y = 0;
  for (; y + 1 < outHeight; y += 2) {
    const uint8_t* first = scaler.row(y, 0);
    const uint8_t* second = scaler.row(y + 1, 1);
    const size_t chroma = static_cast<size_t>(y / 2) * chromaWidth;
    convertRowPair(first, second, outWidth, yPlane + static_cast<size_t>(y) * outWidth,
                   yPlane + static_cast<size_t>(y + 1) * outWidth, uPlane + chroma, vPlane + chroma);
  }
  if (y < outHeight) lumaRow(scaler.row(y, 0), outWidth, yPlane + static_cast<size_t>(y) * outWidth);
  return true;
}

}  // namespace quillora::media
