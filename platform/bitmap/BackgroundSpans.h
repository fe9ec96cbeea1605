// Which blocks of a display bitmap's rows hold their background as the transfer over it
// left them (the layer was clear there): a later transfer of a layer still clear there
// passes them over and reads the layer alone, as a composite that skips clear sources
// would, and the pixels stay those of the full transfer. Whatever else writes the display
// bitmap, a new one, or another background makes the record forget.
//
// Threads: the display bitmap's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitmap/PixelRows.h"

namespace quillora {
namespace bitmap {

class BackgroundSpans {
 public:
  // Pixels a block: one cache line of the display.
  static constexpr int kBlock = kHeldLine;

  // Every block as unknown.
  void forget() { held_.assign(held_.size(), 0); }
  // The record of a display of that size over background: kept when it is one already,
  // else made anew with every block unknown. background is only compared, never read.
  void fit(int32_t width, int32_t height, const void* background);

  // Row y of the display from x, count pixels: each over the background's pixel at the
  // same place, opaque (PixelRows::overBackground), the blocks held by the record where
  // the layer is clear left unread and unwritten. The whole blocks go to lines
  // (PixelRows::overBackgroundHeld, or alignedLines where to is aligned to 32 bytes there:
  // the streamed form), the parts of blocks at either end to part. REQUIRES fit for the
  // display, 0 <= y < height, 0 <= x, x + count <= width.
  using Part = void (*)(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
  using Lines = void (*)(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines, uint8_t* held);
  void transferRow(int32_t y, int32_t x, uint32_t* to, const uint32_t* from, const uint32_t* background, int count,
                   Part part, Lines lines, Lines alignedLines);

  // Whether the block of row y that holds pixel x is known to hold the background.
  bool holds(int32_t y, int32_t x) const {
    return held_[static_cast<size_t>(y) * blocksPerRow_ + static_cast<size_t>(x / kBlock)] != 0;
  }

 private:
  // A part of a block at x of a row whose blocks are held.
  static void transferPart(int32_t x, uint32_t* to, const uint32_t* from, const uint32_t* background, int count,
                           uint8_t* held, Part part);

  int32_t width_ = 0;
  int32_t height_ = 0;
  const void* background_ = nullptr;
  size_t blocksPerRow_ = 0;
  std::vector<uint8_t> held_;  // a block each: 1 when it holds the background
};

}  // namespace bitmap
}  // namespace quillora
