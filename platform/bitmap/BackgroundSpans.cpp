#include "platform/bitmap/BackgroundSpans.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora {
namespace bitmap {

namespace {

// Whether every pixel of the run (at most a block) has alpha 0.
bool clear(const uint32_t* from, int count) {
#if defined(__SSE2__)
  if (count == BackgroundSpans::kBlock) {
    const __m128i* p = reinterpret_cast<const __m128i*>(from);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 24), _mm_setzero_si128())) == 0xFFFF;
  }
#endif
  uint32_t any = 0;
  for (int i = 0; i < count; ++i) any |= from[i];
  return (any >> 24) == 0;
}

}  // namespace

void BackgroundSpans::fit(int32_t width, int32_t height, const void* background) {
  if (width == width_ && height == height_ && background == background_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  background_ = background;
  blocksPerRow_ = static_cast<size_t>((width_ + kBlock - 1) / kBlock);
  held_.assign(blocksPerRow_ * static_cast<size_t>(height_), 0);
  plainTransfers_.assign(static_cast<size_t>(height_), 0);
}

void BackgroundSpans::transferRow(int32_t y, int32_t x, uint32_t* to, const uint32_t* from,
                                  const uint32_t* background, int count, OverRun overRun, OverRun overLongRun) {
  uint8_t* held = held_.data() + static_cast<size_t>(y) * blocksPerRow_;
  const int32_t first = x / kBlock, last = (x + count - 1) / kBlock;
  if (count <= 0) return;
  if (plainTransfers_[static_cast<size_t>(y)] > 0) {
    // A row found without a clear block lately: its blocks are not looked at each time,
    // and hold what they will.
    --plainTransfers_[static_cast<size_t>(y)];
    (count >= kLongRun ? overLongRun : overRun)(to, from, background, count);
    std::fill(held + first, held + last + 1, uint8_t{0});
    return;
  }
  bool anyClear = false;
  int i = 0;
  int run = 0;  // where the blocks that are not clear began, waiting to be composed as one run
  while (i < count) {
    const int32_t block = (x + i) / kBlock;
    const int n = std::min(count - i, static_cast<int>((block + 1) * kBlock - (x + i)));
    if (!clear(from + i, n)) {
      held[block] = 0;
      i += n;
      continue;
    }
    anyClear = true;
    if (run < i) (i - run >= kLongRun ? overLongRun : overRun)(to + run, from + run, background + run, i - run);
    if (!held[block]) {
      // A clear pixel over the background is the background, opaque.
      for (int k = i; k < i + n; ++k) to[k] = background[k] | 0xFF000000u;
      // Part of a block says nothing of the rest of it.
      held[block] = n == kBlock;
    }
    i += n;
    run = i;
  }
  if (run < count) (count - run >= kLongRun ? overLongRun : overRun)(to + run, from + run, background + run, count - run);
  if (!anyClear) plainTransfers_[static_cast<size_t>(y)] = kPlainTransfers;
}

}  // namespace bitmap
}  // namespace quillora
