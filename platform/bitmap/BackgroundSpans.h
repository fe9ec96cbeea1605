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

namespace quillora {
namespace bitmap {

class BackgroundSpans {
 public:
  // Pixels a block: one cache line of the display.
  static constexpr int kBlock = 16;

  // Every block as unknown.
  void forget() {
    held_.assign(held_.size(), 0);
    plainTransfers_.assign(plainTransfers_.size(), 0);
  }
  // The record of a display of that size over background: kept when it is one already,
  // else made anew with every block unknown. background is only compared, never read.
  void fit(int32_t width, int32_t height, const void* background);

  // Row y of the display from x, count pixels: each over the background's pixel at the
  // same place, opaque (PixelRows::overBackground: overRun for the runs of blocks that are
  // not clear, overLongRun for those of kLongRun pixels or more), the blocks held by the
  // record where the layer is clear left unread and unwritten. REQUIRES fit for the
  // display, 0 <= y < height, 0 <= x, x + count <= width.
  using OverRun = void (*)(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
  static constexpr int kLongRun = 1024;
  void transferRow(int32_t y, int32_t x, uint32_t* to, const uint32_t* from, const uint32_t* background, int count,
                   OverRun overRun, OverRun overLongRun);

  // Whether the block of row y that holds pixel x is known to hold the background.
  bool holds(int32_t y, int32_t x) const {
    return held_[static_cast<size_t>(y) * blocksPerRow_ + static_cast<size_t>(x / kBlock)] != 0;
  }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  const void* background_ = nullptr;
  size_t blocksPerRow_ = 0;
  std::vector<uint8_t> held_;  // a block each: 1 when it holds the background
  // A row each: how many of its next transfers are done without looking at its blocks, as
  // one where the layer was clear nowhere: a layer that covers it costs no look then.
  std::vector<uint8_t> plainTransfers_;
  static constexpr uint8_t kPlainTransfers = 7;
};

}  // namespace bitmap
}  // namespace quillora
