// The sending end of the tile format: compares each frame with the last one sent and
// packs the tiles that changed, or every tile for a key frame. A key frame goes out
// first, when asked for, and once the last one lies 10 s back on the caller's clock.
// One deflate stream is reused for every tile: setting one up per tile costs more than
// packing a tile of a slide.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "cast/tiles/TileFormat.h"

namespace quillora::cast::tiles {

struct FrameView {
  const uint32_t* pixels = nullptr;  // BGRA, not owned
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // pixels per row
};

class TileEncoder {
 public:
  static constexpr uint32_t kKeyFrameEveryMs = 10000;

  explicit TileEncoder(uint16_t monitor);
  ~TileEncoder();
  TileEncoder(const TileEncoder&) = delete;
  TileEncoder& operator=(const TileEncoder&) = delete;

  // The next frame is a key frame (the receiver lost its picture or just joined).
  // Any thread.
  void requestKeyFrame();

  // Appends the frame's bytes to out: false (out unchanged) for a frame outside 1..8192
  // on a side or without pixels. A frame without a changed tile is still written (its
  // time shows the sender lives); nowMs is the sender's clock and goes out as its time.
  bool encode(const FrameView& frame, uint32_t nowMs, std::vector<uint8_t>& out);

  // What the last encode wrote.
  bool lastWasKeyFrame() const { return lastKey_; }
  int32_t lastTileCount() const { return lastTiles_; }

 private:
  bool tileChanged(const FrameView& frame, int32_t x0, int32_t y0, int32_t w, int32_t h) const;
  void packTile(const FrameView& frame, int32_t column, int32_t row, std::vector<uint8_t>& out);

  struct Deflater;
  const uint16_t monitor_;
  std::unique_ptr<Deflater> deflater_;
  std::vector<uint32_t> previous_;  // the last frame sent, packed rows
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool haveKey_ = false;
  uint32_t lastKeyAt_ = 0;
  std::atomic<bool> keyRequested_{false};
  std::vector<uint8_t> tileBytes_;  // one tile's rows, packed
  bool lastKey_ = false;
  int32_t lastTiles_ = 0;
};

}  // namespace quillora::cast::tiles
