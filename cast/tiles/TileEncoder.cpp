/*
 * Turns a picture into one frame of the tile format: a header, a record for each tile that differs
 * from the pixels kept in previous_ (or for every tile of a key frame), then the caller's time.
 * Packing a tile also copies it into previous_, so the next comparison runs against what was last
 * written. The tile count and each tile's length are known only afterwards, so they go out as zero
 * and are patched in place. Only the key frame request is atomic; the other state is plain, so
 * calls to encode must not overlap.
 */
#include "cast/tiles/TileEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace quillora::cast::tiles {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Overwrites four bytes that put32 reserved earlier; at + 3 must already lie inside out.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

struct TileEncoder::Deflater {
  z_stream stream{};
  bool ready = false;
  Deflater() { ready = deflateInit(&stream, 1) == Z_OK; }
  ~Deflater() {
    if (ready) deflateEnd(&stream);
  }
};

TileEncoder::TileEncoder(uint16_t monitor) : monitor_(monitor), deflater_(std::make_unique<Deflater>()) {}

TileEncoder::~TileEncoder() = default;

void TileEncoder::requestKeyFrame() { keyRequested_.store(true); }

// Compares row by row because the two pictures may have different strides: the frame's rows can
// carry padding, those of previous_ are width_ pixels apart. The first differing row ends it.
bool TileEncoder::tileChanged(const FrameView& frame, int32_t x0, int32_t y0, int32_t w, int32_t h) const {
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int32_t y = y0; y < y0 + h; ++y) {
    const uint32_t* now = frame.pixels + static_cast<size_t>(y) * frame.stride + x0;
    const uint32_t* before = previous_.data() + static_cast<size_t>(y) * width_ + x0;
    if (std::memcmp(now, before, rowBytes) != 0) return true;
  }
  return false;
}

void TileEncoder::packTile(const FrameView& frame, int32_t column, int32_t row, std::vector<uint8_t>& out) {
  const int32_t x0 = column * kTileSide, y0 = row * kTileSide;
  // In a frame 100 pixels wide, column 1 starts at 64 and is cut to 36 pixels, so its rows are 144
  // bytes.
  const int32_t w = std::min(kTileSide, frame.width - x0), h = std::min(kTileSide, frame.height - y0);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  tileBytes_.resize(rowBytes * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* source = frame.pixels + static_cast<size_t>(y0 + y) * frame.stride + x0;
    std::memcpy(tileBytes_.data() + rowBytes * static_cast<size_t>(y), source, rowBytes);
    std::memcpy(previous_.data() + static_cast<size_t>(y0 + y) * width_ + x0, source, rowBytes);
  }
  put16(out, static_cast<uint32_t>(column));
  put16(out, static_cast<uint32_t>(row));
  const size_t codecAt = out.size();
  out.push_back(kCodecZlib);
  out.push_back(0);
  const size_t lengthAt = out.size();
  put32(out, 0);
  const size_t dataAt = out.size();

  z_stream& z = deflater_->stream;
  bool packed = false;
  if (deflater_->ready && deflateReset(&z) == Z_OK) {
    const uLong bound = deflateBound(&z, static_cast<uLong>(tileBytes_.size()));
    // With room for deflateBound bytes a single Z_FINISH call can end the stream. The resize may
    // move the buffer, so next_out is taken only after it.
    out.resize(dataAt + bound);
    z.next_in = tileBytes_.data();
    z.avail_in = static_cast<uInt>(tileBytes_.size());
    z.next_out = out.data() + dataAt;
    z.avail_out = static_cast<uInt>(bound);
    // Packed only when it saves something: a noisy tile goes raw.
    if (deflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out < tileBytes_.size()) {
      out.resize(dataAt + z.total_out);
      packed = true;
    }
  }
  // Also the way out when the deflate stream could not be set up or reset: whatever deflate wrote
  // is cut off and the codec byte already in the record is changed to raw.
  if (!packed) {
    out.resize(dataAt);
    out[codecAt] = kCodecRaw;
    out.insert(out.end(), tileBytes_.begin(), tileBytes_.end());
  }
  set32(out, lengthAt, static_cast<uint32_t>(out.size() - dataAt));
}

bool TileEncoder::encode(const FrameView& frame, uint32_t nowMs, std::vector<uint8_t>& out) {
  if (!frame.pixels || frame.width < 1 || frame.height < 1 || frame.width > kMaxSide || frame.height > kMaxSide ||
      frame.stride < frame.width) {
    return false;
  }
  // Taken and cleared in one step, so a request that arrives during encoding stays for the next
  // frame. A frame refused above does not use the request up.
  const bool requested = keyRequested_.exchange(false);
  const bool resized = frame.width != width_ || frame.height != height_;
  // The unsigned difference survives a wrap of the clock: from 4294967000 to 9704 it is 10000, and
  // a key frame is due.
  const bool key = !haveKey_ || requested || resized || nowMs - lastKeyAt_ >= kKeyFrameEveryMs;
  if (resized) {
    width_ = frame.width;
    height_ = frame.height;
    // The zeros are never compared: a new size forces a key frame, which fills every tile of
    // previous_.
    previous_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  }
  out.push_back(kVersion);
  out.push_back(key ? kFlagKeyFrame : 0);
  put16(out, monitor_);
  put16(out, static_cast<uint32_t>(width_));
  put16(out, static_cast<uint32_t>(height_));
  // An index into out rather than a fixed offset, since out may already hold bytes from the
  // caller.
  const size_t countAt = out.size();
  put32(out, 0);

  uint32_t count = 0;
  const int32_t columns = tilesAcross(width_), rows = tilesAcross(height_);
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t x0 = column * kTileSide, y0 = row * kTileSide;
      const int32_t w = std::min(kTileSide, width_ - x0), h = std::min(kTileSide, height_ - y0);
      if (!key && !tileChanged(frame, x0, y0, w, h)) continue;
      packTile(frame, column, row, out);
      ++count;
    }
  }
  set32(out, countAt, count);
  put32(out, nowMs);
  if (key) {
    haveKey_ = true;
    lastKeyAt_ = nowMs;
  }
  lastKey_ = key;
  lastTiles_ = static_cast<int32_t>(count);
  return true;
}

}  // namespace quillora::cast::tiles
