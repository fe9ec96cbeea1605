#include "cast/tiles/TileDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "cast/tiles/Adler32.h"

namespace quillora::cast::tiles {

namespace {

// A little-endian cursor that stops at the end of the bytes.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool has(size_t n) const { return ok_ && size_ - at_ >= n; }
  uint32_t read(size_t n) {
    if (!has(n)) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
    at_ += n;
    return v;
  }
  const uint8_t* take(size_t n) {
    if (!has(n)) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + at_;
    at_ += n;
    return p;
  }
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && at_ == size_; }
  size_t left() const { return ok_ ? size_ - at_ : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

struct TileDecoder::Inflater {
  z_stream stream{};
  bool ready = false;
  Inflater() { ready = inflateInit(&stream) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

TileDecoder::TileDecoder() : inflater_(std::make_unique<Inflater>()) {}

TileDecoder::~TileDecoder() = default;

void TileDecoder::growStaged(size_t keep, size_t bytes) {
  const size_t capacity = std::max(bytes, stagedCapacity_ * 2);
  std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
  if (keep > 0) std::memcpy(grown.get(), staged_.get(), keep);
  staged_ = std::move(grown);
  stagedCapacity_ = capacity;
}

TileDecoder::Result TileDecoder::decode(const uint8_t* data, size_t size) {
  if (!data) return Result::kBroken;
  Cursor in(data, size);
  const uint32_t version = in.read(1);
  const uint32_t flags = in.read(1);
  const uint16_t monitor = static_cast<uint16_t>(in.read(2));
  const int32_t width = static_cast<int32_t>(in.read(2));
  const int32_t height = static_cast<int32_t>(in.read(2));
  const uint32_t count = in.read(4);
  if (!in.ok() || version != kVersion || (flags & ~uint32_t{kFlagKeyFrame}) != 0) return Result::kBroken;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return Result::kBroken;
  const int32_t columns = tilesAcross(width), rows = tilesAcross(height);
  const bool key = (flags & kFlagKeyFrame) != 0;
  // Each record takes at least its header: a count beyond the bytes is refused before
  // anything is sized by it.
  if (count > static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) ||
      count > in.left() / kTileHeaderSize) {
    return Result::kBroken;
  }
  if (key && count != static_cast<uint32_t>(columns * rows)) return Result::kBroken;
  if (!key && (width != width_ || height != height_ || picture_.empty())) {
    // Skip it whole, but only when it is well-formed enough to say so.
    return Result::kNeedKeyFrame;
  }

  // A key frame unpacks straight into the rows of a picture aside, swapped in when the
  // whole frame has read; a delta into a staging buffer, copied in after. A key frame
  // unpacked aside and copied in cost a viewer who joins a frame's worth of memory twice.
  const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (key) {
    aside_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    seen_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), false);
  } else {
    const size_t room = std::min(frameBytes, size_t{count} * kMaxTileBytes);
    if (stagedCapacity_ < room) {
      staged_.reset();
      staged_.reset(new uint8_t[room]);
      stagedCapacity_ = room;
    }
  }
  size_t stagedBytes = 0;
  stagedRects_.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t column = static_cast<int32_t>(in.read(2));
    const int32_t row = static_cast<int32_t>(in.read(2));
    const uint32_t codec = in.read(1);
    const uint32_t zero = in.read(1);
    const uint32_t length = in.read(4);
    if (!in.ok() || zero != 0 || column >= columns || row >= rows || length > kMaxPackedTileBytes) {
      return Result::kBroken;
    }
    const uint8_t* bytes = in.take(length);
    if (!bytes) return Result::kBroken;
    const TileRect rect{column * kTileSide, row * kTileSide, std::min(kTileSide, width - column * kTileSide),
                        std::min(kTileSide, height - row * kTileSide)};
    const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
    uint8_t* to;
    size_t stride;
    if (key) {
      seen_[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] = true;
      to = reinterpret_cast<uint8_t*>(aside_.data() + static_cast<size_t>(rect.y) * static_cast<size_t>(width) + rect.x);
      stride = static_cast<size_t>(width) * 4;
    } else {
      const size_t at = stagedBytes;
      stagedBytes += rowBytes * static_cast<size_t>(rect.height);
      if (stagedBytes > stagedCapacity_) growStaged(at, stagedBytes);  // a tile listed twice
      to = staged_.get() + at;
      stride = rowBytes;
    }
    if (!unpackTile(codec, bytes, length, to, stride, rowBytes, rect.height)) return Result::kBroken;
    stagedRects_.push_back(rect);
  }
  const uint32_t captureTime = in.read(4);
  if (!in.atEnd()) return Result::kBroken;

  if (key) {
    // Tiles a key frame lists twice leave others out: those keep the picture's pixels,
    // or none when it had another size.
    const bool sameSize = width == width_ && height == height_ && !picture_.empty();
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) {
        if (seen_[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)]) continue;
        const int32_t x = c * kTileSide, w = std::min(kTileSide, width - x);
        for (int32_t y = r * kTileSide; y < std::min(height, (r + 1) * kTileSide); ++y) {
          uint32_t* line = aside_.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + x;
          if (sameSize) {
            std::memcpy(line, picture_.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + x,
                        static_cast<size_t>(w) * 4);
          } else {
            std::fill(line, line + w, 0u);
          }
        }
      }
    }
    picture_.swap(aside_);
    width_ = width;
    height_ = height;
  } else {
    size_t from = 0;
    for (const TileRect& r : stagedRects_) {
      const size_t rowBytes = static_cast<size_t>(r.width) * 4;
      for (int32_t y = 0; y < r.height; ++y) {
        std::memcpy(picture_.data() + static_cast<size_t>(r.y + y) * width_ + r.x, staged_.get() + from, rowBytes);
        from += rowBytes;
      }
    }
  }
  changed_.swap(stagedRects_);
  monitor_ = monitor;
  captureTime_ = captureTime;
  lastKey_ = key;
  return Result::kDrawn;
}

bool TileDecoder::unpackTile(uint32_t codec, const uint8_t* bytes, uint32_t length, uint8_t* to, size_t stride,
                             size_t rowBytes, int32_t rows) {
  const size_t want = rowBytes * static_cast<size_t>(rows);
  if (codec == kCodecRaw) {
    if (length != want) return false;
    for (int32_t y = 0; y < rows; ++y) std::memcpy(to + static_cast<size_t>(y) * stride, bytes + y * rowBytes, rowBytes);
    return true;
  }
  if (codec != kCodecZlib) return false;
  z_stream& z = inflater_->stream;
  // The stream's sum is checked here, faster than zlib's own.
  if (!inflater_->ready || inflateReset(&z) != Z_OK || inflateValidate(&z, 0) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(length);
  uint32_t sum = 1;
  // Rows side by side in one call; apart, a row a call, each filled whole.
  const int32_t perCall = stride == rowBytes ? rows : 1;
  for (int32_t y = 0; y < rows; y += perCall) {
    uint8_t* out = to + static_cast<size_t>(y) * stride;
    const size_t bytesOut = rowBytes * static_cast<size_t>(perCall);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(bytesOut);
    const bool last = y + perCall >= rows;
    const int result = inflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
    if (z.avail_out != 0) return false;
    // Exactly the tile's bytes, and the stream ends there with nothing left over.
    if (last ? result != Z_STREAM_END || z.avail_in != 0 : result != Z_OK) return false;
    sum = adler32Of(out, bytesOut, sum);
  }
  const uint8_t* stored = bytes + length - 4;  // the stream ended there: at least its head lies before
  return sum == (uint32_t{stored[0]} << 24 | uint32_t{stored[1]} << 16 | uint32_t{stored[2]} << 8 | stored[3]);
}

}  // namespace quillora::cast::tiles
