// The receiving end of the tile format: reads a frame from the network, checks every
// count and size before it touches memory, and draws its tiles into the picture it
// keeps. A frame that does not fit the picture (another size before any key frame) asks
// for a key frame; a broken one changes nothing and is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cast/tiles/TileFormat.h"

namespace quillora::cast::tiles {

struct TileRect {
  int32_t x, y, width, height;
};

class TileDecoder {
 public:
  enum class Result { kDrawn, kNeedKeyFrame, kBroken };

  TileDecoder();
  ~TileDecoder();
  TileDecoder(const TileDecoder&) = delete;
  TileDecoder& operator=(const TileDecoder&) = delete;

  // Reads one frame. kDrawn: the picture holds it and changed() lists its tiles.
  // kNeedKeyFrame: a delta without a picture of its size. kBroken: bad bytes; the
  // picture is as before (tiles of a broken frame are unpacked aside first).
  Result decode(const uint8_t* data, size_t size);

  const std::vector<uint32_t>& picture() const { return picture_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint16_t monitor() const { return monitor_; }
  uint32_t captureTime() const { return captureTime_; }
  bool lastWasKeyFrame() const { return lastKey_; }
  const std::vector<TileRect>& changed() const { return changed_; }

 private:
  struct Inflater;
  std::unique_ptr<Inflater> inflater_;
  std::vector<uint32_t> picture_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint16_t monitor_ = 0;
  uint32_t captureTime_ = 0;
  bool lastKey_ = false;
  std::vector<TileRect> changed_;
  // A delta's tiles, unpacked, before they are drawn: sized once for the frame, not
  // zeroed first, kept for the next frames.
  std::unique_ptr<uint8_t[]> staged_;
  size_t stagedCapacity_ = 0;
  // Room for bytes, the first keep of them kept.
  void growStaged(size_t keep, size_t bytes);
  // The next picture while a key frame reads, and which of its tiles the frame held.
  std::vector<uint32_t> aside_;
  std::vector<bool> seen_;
  // Unpacks one tile of rows rows of rowBytes each to to, rows stride bytes apart; false
  // when its bytes do not make exactly that, their stored sum included.
  bool unpackTile(uint32_t codec, const uint8_t* bytes, uint32_t length, uint8_t* to, size_t stride, size_t rowBytes,
                  int32_t rows);
  std::vector<TileRect> stagedRects_;
};

}  // namespace quillora::cast::tiles
