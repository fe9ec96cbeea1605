/*
 * Composites a layer row over an opaque background block by block, leaving alone blocks that
 * already show the background. fit sizes one flag byte per block, and transferRow cuts the row at
 * block borders, giving whole blocks with their flags to the line function and the ends to
 * transferPart. The code here only clears flags; setting one is left to the line function, which
 * sees whole blocks.
 */
#include "platform/bitmap/BackgroundSpans.h"

#include <algorithm>

namespace quillora {
namespace bitmap {

namespace {

// Whether every pixel of the run has alpha 0.
bool clear(const uint32_t* from, int count) {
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
  // Rounded up, so a partial last block gets its own flag.
  blocksPerRow_ = static_cast<size_t>((width_ + kBlock - 1) / kBlock);
  held_.assign(blocksPerRow_ * static_cast<size_t>(height_), 0);
}

void BackgroundSpans::transferPart(int32_t x, uint32_t* to, const uint32_t* from, const uint32_t* background,
                                   int count, uint8_t* held, Part part) {
  uint8_t& block = held[x / kBlock];
  if (!clear(from, count)) {
    part(to, from, background, count);
    // Any ink drops the flag for the whole block, even where its other pixels still show the
    // background.
    block = 0;
  } else if (!block) {
    // A clear pixel over the background is the background, opaque; part of a block says
    // nothing of the rest of it, so the block stays unknown.
    for (int k = 0; k < count; ++k) to[k] = background[k] | 0xFF000000u;
  }
}

void BackgroundSpans::transferRow(int32_t y, int32_t x, uint32_t* to, const uint32_t* from,
                                  const uint32_t* background, int count, Part part, Lines lines, Lines alignedLines) {
  if (count <= 0) return;
  uint8_t* held = held_.data() + static_cast<size_t>(y) * blocksPerRow_;
  // With 16-pixel blocks, x 3 and count 24 give head 13, no whole block and a tail of 11; the
  // outer remainder makes head 0 when x starts a block.
  const int head = std::min(count, (kBlock - x % kBlock) % kBlock);
  if (head > 0) transferPart(x, to, from, background, head, held, part);
  const int whole = (count - head) / kBlock;
  const int at = head;
  if (whole > 0) {
    constexpr uintptr_t kAlignment = 32;
    const Lines run = reinterpret_cast<uintptr_t>(to + at) % kAlignment == 0 ? alignedLines : lines;
    run(to + at, from + at, background + at, whole, held + (x + at) / kBlock);
  }
  const int tail = at + whole * kBlock;
  if (tail < count) transferPart(x + tail, to + tail, from + tail, background + tail, count - tail, held, part);
}

}  // namespace bitmap
}  // namespace quillora
