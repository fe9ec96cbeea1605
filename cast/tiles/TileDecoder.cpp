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

  // Room for every tile the frame lists, at most the whole picture: a buffer grown tile by
  // tile moved the key frame a viewer joins on several times over.
  const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  const size_t room = std::min(frameBytes, size_t{count} * kMaxTileBytes);
  if (stagedCapacity_ < room) {
    staged_.reset();
    staged_.reset(new uint8_t[room]);
    stagedCapacity_ = room;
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
    const size_t want = static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4;
    const size_t at = stagedBytes;
    stagedBytes += want;
    if (stagedBytes > stagedCapacity_) growStaged(at, stagedBytes);  // a tile listed twice
    if (codec == kCodecRaw) {
      if (length != want) return Result::kBroken;
      std::memcpy(staged_.get() + at, bytes, want);
    } else if (codec == kCodecZlib) {
      z_stream& z = inflater_->stream;
      // The stream's sum is checked here, faster than zlib's own.
      if (!inflater_->ready || inflateReset(&z) != Z_OK || inflateValidate(&z, 0) != Z_OK) return Result::kBroken;
      z.next_in = const_cast<Bytef*>(bytes);
      z.avail_in = static_cast<uInt>(length);
      z.next_out = staged_.get() + at;
      z.avail_out = static_cast<uInt>(want);
      // Exactly the tile's bytes, and the stream ends there with nothing left over.
      if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_out != 0 || z.avail_in != 0) return Result::kBroken;
      const uint8_t* sum = bytes + length - 4;  // the stream ended there: at least its head lies before
      const uint32_t expected = uint32_t{sum[0]} << 24 | uint32_t{sum[1]} << 16 | uint32_t{sum[2]} << 8 | sum[3];
      if (adler32Of(staged_.get() + at, want) != expected) return Result::kBroken;
    } else {
      return Result::kBroken;
    }
    stagedRects_.push_back(rect);
  }
  const uint32_t captureTime = in.read(4);
  if (!in.atEnd()) return Result::kBroken;

  if (key && (width != width_ || height != height_ || picture_.empty())) {
    width_ = width;
    height_ = height;
    picture_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  }
  size_t from = 0;
  for (const TileRect& r : stagedRects_) {
    const size_t rowBytes = static_cast<size_t>(r.width) * 4;
    for (int32_t y = 0; y < r.height; ++y) {
      std::memcpy(picture_.data() + static_cast<size_t>(r.y + y) * width_ + r.x, staged_.get() + from, rowBytes);
      from += rowBytes;
    }
  }
  changed_.swap(stagedRects_);
  monitor_ = monitor;
  captureTime_ = captureTime;
  lastKey_ = key;
  return Result::kDrawn;
}

}  // namespace quillora::cast::tiles
