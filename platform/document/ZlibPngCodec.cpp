/*
 * Decodes PNG data into ARGB pixels and encodes ARGB pixels as PNG, with zlib doing compression
 * and checksums. Decoding screens the header, walks the chunks once to gather palette,
 * transparency and inflated image data, and converts only when that data is whole: each pass is
 * unfiltered in place, then spread over the picture. Passes go in file order, because each starts
 * where the one before ended. Encoding writes unfiltered 8-bit RGBA rows as a single image data
 * chunk between header and end. Both clear their output first and fill it only on success.
 */
#include "platform/document/ZlibPngCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/BytesReader.h"
#include "platform/document/PngHeader.h"

namespace quillora {
namespace document {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Signature (8 bytes) and header chunk (12 + 13 bytes), checked by readPngHeader.
constexpr int32_t kFirstChunkAfterHeader = 33;

// Packs the four letters high byte first, as getUInt32BE reads them from a chunk: "IHDR" gives
// 0x49484452.
constexpr uint32_t chunkType(const char (&name)[5]) {
  return uint32_t{static_cast<uint8_t>(name[0])} << 24 | uint32_t{static_cast<uint8_t>(name[1])} << 16 |
         uint32_t{static_cast<uint8_t>(name[2])} << 8 | uint32_t{static_cast<uint8_t>(name[3])};
}

constexpr uint32_t kIHDR = chunkType("IHDR");
constexpr uint32_t kPLTE = chunkType("PLTE");
constexpr uint32_t kIDAT = chunkType("IDAT");
constexpr uint32_t kIEND = chunkType("IEND");
constexpr uint32_t kTRNS = chunkType("tRNS");

// Colour types as the PNG header stores them.
constexpr uint8_t kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t depth = 0;
  uint8_t colorType = 0;
  bool interlaced = false;

  // Samples per pixel; a palette pixel is one sample, its index.
  int channels() const {
    switch (colorType) {
      case kGrey: return 1;
      case kRgb: return 3;
      case kPalette: return 1;
      case kGreyAlpha: return 2;
      case kRgba: return 4;
      default: return 0;
    }
  }
  int bitsPerPixel() const { return channels() * depth; }
  // Bytes of one filtered row of width pixels, without its filter byte.
  int64_t rowBytes(int64_t pixels) const { return (pixels * bitsPerPixel() + 7) / 8; }
};

// The seven interlace passes: first column and row, column and row step.
struct Pass {
  int32_t x0, y0, dx, dy;
};
// In the order in which the passes follow each other in the image data.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

// Counts the columns or rows a pass touches, rounded up. With first 4 and step 8, a width of 5
// gives (1 + 7) / 8 = 1, and a width of 4 gives 0: the pass is empty.
int32_t passExtent(int32_t size, int32_t first, int32_t step) {
  return size > first ? (size - first + step - 1) / step : 0;
}

// Inflates the image data into a buffer that grows with what actually arrives, up to the
// size the header announces, so a forged header costs only what the data delivers.
class Inflater {
 public:
  // Zeroing the stream leaves its allocator fields null, which makes inflateInit use zlib's own
  // allocator.
  explicit Inflater(size_t expected) : expected_(expected) { std::memset(&stream_, 0, sizeof stream_); }
  ~Inflater() {
    if (initialised_) inflateEnd(&stream_);
  }
  // zlib's state belongs to this one stream; a copy would release it a second time.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Must succeed before the first feed. The destructor ends the stream only if it did.
  bool init() {
    initialised_ = inflateInit(&stream_) == Z_OK;
    return initialised_;
  }

  // False when the stream is corrupt. Data past the announced size is ignored.
  bool feed(const uint8_t* data, uint32_t size) {
    // The cast is for zlib's non-const field; inflate only reads its input.
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = size;
    // The stream state and produced_ live on between calls, so one zlib stream may be split over
    // many IDAT chunks at any byte.
    while (stream_.avail_in > 0 && !ended_ && produced_ < expected_) {
      if (produced_ == out_.size()) {
        // For 200000 expected bytes the buffer grows to 65536, 131072 and then 200000, never past
        // the announced size.
        out_.resize(std::min(expected_, std::max<size_t>(out_.size() * 2, 65536)));
      }
      // Set again on each round, since the resize may have moved the buffer.
      stream_.next_out = out_.data() + produced_;
      stream_.avail_out = static_cast<uInt>(out_.size() - produced_);
      const int rc = inflate(&stream_, Z_NO_FLUSH);
      produced_ = out_.size() - stream_.avail_out;
      if (rc == Z_STREAM_END) {
        ended_ = true;
      } else if (rc == Z_BUF_ERROR) {
        // No progress was possible with what is there. This is not corruption: the next chunk may
        // bring the missing input.
        break;
      } else if (rc != Z_OK) {
        return false;
      }
    }
    return true;
  }

  // Asks only for the announced number of bytes, not for the end of the zlib stream, since feed
  // stops once that size is reached.
  bool complete() const { return produced_ == expected_; }
  uint8_t* data() { return out_.data(); }

 private:
  z_stream stream_;
  bool initialised_ = false;
  bool ended_ = false;
  size_t expected_;
  size_t produced_ = 0;
  std::vector<uint8_t> out_;
};

// Picks the neighbour closest to a + b - c, ties going to a, then b. For a = 10, b = 20, c = 12
// the estimate is 18 and the distances are 8, 2 and 6, so b is taken. The order of the ties is
// part of the format.
uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the row filters of one pass in place: rows of 1 + rowBytes bytes. False on an
// unknown filter type.
bool unfilter(uint8_t* rows, int32_t count, size_t rowBytes, size_t pixelBytes) {
  // The first row of a pass has no row above; its missing neighbours count as 0. Every pass starts
  // afresh, so this must not carry over from the pass before.
  const uint8_t* previous = nullptr;
  for (int32_t y = 0; y < count; ++y) {
    uint8_t* row = rows + static_cast<size_t>(y) * (rowBytes + 1);
    const uint8_t type = row[0];
    uint8_t* cur = row + 1;
    for (size_t i = 0; i < rowBytes; ++i) {
      // Left, above and upper left, one whole pixel back. Working left to right in place means a
      // and b are already restored bytes, as the filters require.
      const uint8_t a = i >= pixelBytes ? cur[i - pixelBytes] : 0;
      const uint8_t b = previous ? previous[i] : 0;
      const uint8_t c = previous && i >= pixelBytes ? previous[i - pixelBytes] : 0;
      switch (type) {
        case 0: break;
        case 1: cur[i] = static_cast<uint8_t>(cur[i] + a); break;
        case 2: cur[i] = static_cast<uint8_t>(cur[i] + b); break;
        // The sum is formed in int, so it keeps its ninth bit before halving; only the final
        // result wraps to a byte.
        case 3: cur[i] = static_cast<uint8_t>(cur[i] + ((a + b) >> 1)); break;
        case 4: cur[i] = static_cast<uint8_t>(cur[i] + paeth(a, b, c)); break;
        default: return false;
      }
    }
    previous = cur;
  }
  return true;
}

// The index-th sample of a row at the given bit depth.
uint32_t sampleAt(const uint8_t* row, size_t index, int depth) {
  switch (depth) {
    case 8: return row[index];
    case 16: return uint32_t{row[2 * index]} << 8 | row[2 * index + 1];
    // Samples below 8 bits are packed from the high bits down. At depth 2, index 5 starts at bit
    // 10: byte 1, shift 8 - 2 - 2 = 4, mask 3.
    default: {
      const size_t bit = index * static_cast<size_t>(depth);
      const int shift = 8 - depth - static_cast<int>(bit & 7);
      return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
  }
}

uint32_t to8Bits(uint32_t sample, int depth) {
  if (depth == 16) return sample >> 8;
  if (depth == 8) return sample;
  // Stretches the range so that the largest sample becomes 255: at depth 2, sample 2 gives 2 * 255
  // / 3 = 170.
  return sample * 255 / ((1u << depth) - 1);
}

// present governs only the key; paletteAlpha is read for every palette pixel and so must be filled
// even when the file has no tRNS chunk.
struct Transparency {
  bool present = false;
  uint32_t key[3] = {0, 0, 0};  // grey or RGB sample values that are transparent
  uint8_t paletteAlpha[256];
};

// Converts one unfiltered pass into ARGB pixels of out. False on a palette index past
// the palette.
bool convertPass(const Header& h, const Pass& pass, int32_t passWidth, int32_t passHeight, const uint8_t* rows,
                 size_t rowBytes, const uint32_t* palette, int paletteSize, const Transparency& trns,
                 uint32_t* out) {
  const int channels = h.channels();
  for (int32_t py = 0; py < passHeight; ++py) {
    // The extra 1 steps over the row's filter byte.
    const uint8_t* row = rows + static_cast<size_t>(py) * (rowBytes + 1) + 1;
    uint32_t* target = out + static_cast<size_t>(pass.y0 + py * pass.dy) * static_cast<size_t>(h.width);
    for (int32_t px = 0; px < passWidth; ++px) {
      const size_t first = static_cast<size_t>(px) * static_cast<size_t>(channels);
      uint32_t argb;
      switch (h.colorType) {
        case kGrey: {
          const uint32_t s = sampleAt(row, first, h.depth);
          const uint32_t g = to8Bits(s, h.depth);
          // The key is compared at full depth, before reduction: 16-bit greys 0x1234 and 0x1235
          // both become 0x12, but only one may be transparent.
          const uint32_t alpha = trns.present && s == trns.key[0] ? 0 : 255;
          argb = alpha << 24 | g << 16 | g << 8 | g;
          break;
        }
        case kRgb: {
          const uint32_t r = sampleAt(row, first, h.depth);
          const uint32_t g = sampleAt(row, first + 1, h.depth);
          const uint32_t b = sampleAt(row, first + 2, h.depth);
          const bool clear = trns.present && r == trns.key[0] && g == trns.key[1] && b == trns.key[2];
          argb = uint32_t{clear ? 0u : 255u} << 24 | to8Bits(r, h.depth) << 16 | to8Bits(g, h.depth) << 8 |
                 to8Bits(b, h.depth);
          break;
        }
        case kPalette: {
          const uint32_t index = sampleAt(row, first, h.depth);
          // Palette entries from paletteSize on were never set, so such an index must not be
          // looked up.
          if (index >= static_cast<uint32_t>(paletteSize)) return false;
          argb = uint32_t{trns.paletteAlpha[index]} << 24 | palette[index];
          break;
        }
        case kGreyAlpha: {
          const uint32_t g = to8Bits(sampleAt(row, first, h.depth), h.depth);
          const uint32_t a = to8Bits(sampleAt(row, first + 1, h.depth), h.depth);
          argb = a << 24 | g << 16 | g << 8 | g;
          break;
        }
        // RGBA: alpha is the fourth sample in the file but the top byte of the pixel.
        default: {
          argb = to8Bits(sampleAt(row, first + 3, h.depth), h.depth) << 24 |
                 to8Bits(sampleAt(row, first, h.depth), h.depth) << 16 |
                 to8Bits(sampleAt(row, first + 1, h.depth), h.depth) << 8 |
                 to8Bits(sampleAt(row, first + 2, h.depth), h.depth);
          break;
        }
      }
      // Puts the pixel in its place in the full picture: in the second interlace pass (first
      // column 4, step 8), px 1 lands in column 12.
      target[pass.x0 + px * pass.dx] = argb;
    }
  }
  return true;
}

// The passes of the image and the inflated size they take.
int passesOf(const Header& h, const Pass** passes) {
  *passes = h.interlaced ? kAdam7 : &kWhole;
  return h.interlaced ? 7 : 1;
}

int64_t inflatedSize(const Header& h) {
  const Pass* passes;
  const int count = passesOf(h, &passes);
  int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t w = passExtent(h.width, passes[i].x0, passes[i].dx);
    const int32_t rows = passExtent(h.height, passes[i].y0, passes[i].dy);
    // Each row adds its filter byte: 2 rows of 3 RGB pixels at depth 8 take 2 * (1 + 9) = 20
    // bytes. An empty pass adds nothing, not even filter bytes.
    if (w > 0 && rows > 0) total += int64_t{rows} * (1 + h.rowBytes(w));
  }
  return total;
}

PngCodec::Decoded decodeImage(const uint8_t* data, int32_t size, int64_t maxPixels, PngPicture& out) {
  using Decoded = PngCodec::Decoded;
  PngHeader header;
  if (!screenPngFile(data, size, "ZlibPngCodec", header)) return Decoded::kNotAnImage;
  // Multiplied in 64 bits and checked before any buffer is sized from the header.
  if (int64_t{header.width} * header.height > maxPixels) return Decoded::kNotAnImage;
  Header h;
  h.width = header.width;
  h.height = header.height;
  h.depth = header.depth;
  h.colorType = header.colorType;
  h.interlaced = header.interlaced;
  const int64_t expected = inflatedSize(h);
  if (expected > 0x7FFFFFFF) return Decoded::kNotAnImage;
  Inflater inflater(static_cast<size_t>(expected));
  if (!inflater.init()) return Decoded::kUnavailable;
  // The chunks behind the signature and the header chunk.
  BytesReader reader(data + kFirstChunkAfterHeader, size - kFirstChunkAfterHeader);

  uint32_t palette[256];
  int paletteSize = 0;
  Transparency trns;
  // A tRNS chunk may be shorter than the palette; the entries it does not reach stay opaque.
  std::fill(std::begin(trns.paletteAlpha), std::end(trns.paletteAlpha), uint8_t{255});
  bool sawImageData = false;
  bool imageDataClosed = false;  // another chunk followed the IDAT chunks

  while (reader.remaining() > 0) {
    const uint32_t length = reader.readUInt32();
    // Keeps length + 4 within int32_t for the read below.
    if (length > 0x7FFFFFFFu - 4) return Decoded::kNotAnImage;
    const uint8_t* chunk = reader.readSpan(static_cast<int32_t>(length) + 4);  // type and body
    const uint32_t crc = reader.readUInt32();
    if (!reader.ok()) break;  // a torn tail: judged below by whether the image data is whole
    const uint32_t type = getUInt32BE(chunk, 0);
    const uint8_t* body = chunk + 4;
    // Bit 0x20 of the first letter marks lower case, which PNG uses for chunks a reader may skip:
    // 't' (0x74) has it, 'I' (0x49) does not.
    const bool critical = (chunk[0] & 0x20) == 0;
    const bool known = type == kIHDR || type == kPLTE || type == kIDAT || type == kIEND || type == kTRNS;
    if (!known) {
      if (critical) return Decoded::kNotAnImage;
      imageDataClosed = sawImageData;
      continue;  // ancillary chunks we do not use
    }
    // The checksum covers type and body but not the length field, hence length + 4 bytes from the
    // type on.
    if (crc32(crc32(0, nullptr, 0), chunk, length + 4) != crc) return Decoded::kNotAnImage;
    // Stays false until image data has been seen, so chunks ahead of the first IDAT close nothing.
    if (type != kIDAT) imageDataClosed = sawImageData;

    if (type == kIHDR) {
      return Decoded::kNotAnImage;  // a second header
    } else if (type == kPLTE) {
      // At most 256 entries of 3 bytes, and only one palette: a non-zero paletteSize means one was
      // already read.
      if (length % 3 != 0 || length == 0 || length > 768 || paletteSize != 0) return Decoded::kNotAnImage;
      paletteSize = static_cast<int>(length / 3);
      for (int i = 0; i < paletteSize; ++i) {
        palette[i] = uint32_t{body[3 * i]} << 16 | uint32_t{body[3 * i + 1]} << 8 | body[3 * i + 2];
      }
    } else if (type == kTRNS) {
      if (h.colorType == kGrey && length == 2) {
        trns.key[0] = getUInt16BE(body, 0);
      } else if (h.colorType == kRgb && length == 6) {
        for (int i = 0; i < 3; ++i) trns.key[i] = getUInt16BE(body, 2 * i);
      } else if (h.colorType == kPalette && length <= 256) {
        std::memcpy(trns.paletteAlpha, body, length);
      } else {
        continue;  // transparency of a form the colour type does not take: ignored
      }
      trns.present = true;
    } else if (type == kIDAT) {
      // The IDAT chunks must follow each other without a gap, and a palette image needs its
      // palette before them.
      if (imageDataClosed || (h.colorType == kPalette && paletteSize == 0)) return Decoded::kNotAnImage;
      sawImageData = true;
      if (!inflater.feed(body, length)) return Decoded::kNotAnImage;
    } else {  // IEND
      break;
    }
  }
  // Reached after IEND, at the end of the data or at a torn tail; a file without IEND still passes
  // if its image data is whole.
  if (!inflater.complete()) return Decoded::kNotAnImage;

  const size_t pixelCount = static_cast<size_t>(h.width) * static_cast<size_t>(h.height);
  // The pixels start uninitialised; that is enough because the passes together write every one of
  // them.
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[pixelCount]);
  if (!pixels) return Decoded::kNotAnImage;
  const Pass* passes;
  const int passCount = passesOf(h, &passes);
  // Filters look back by whole bytes, at least one: 1-bit grey gives 1, 16-bit RGB gives 6.
  const size_t pixelBytes = static_cast<size_t>(std::max(1, h.bitsPerPixel() / 8));
  uint8_t* rows = inflater.data();
  for (int i = 0; i < passCount; ++i) {
    const int32_t w = passExtent(h.width, passes[i].x0, passes[i].dx);
    const int32_t count = passExtent(h.height, passes[i].y0, passes[i].dy);
    // An empty pass has no bytes in the data, so rows must not move.
    if (w == 0 || count == 0) continue;
    const size_t rowBytes = static_cast<size_t>(h.rowBytes(w));
    // Unfiltering comes first, as the conversion reads the restored bytes from the same buffer.
    if (!unfilter(rows, count, rowBytes, pixelBytes) ||
        !convertPass(h, passes[i], w, count, rows, rowBytes, palette, paletteSize, trns, pixels.get())) {
      return Decoded::kNotAnImage;
    }
    rows += static_cast<size_t>(count) * (rowBytes + 1);
  }
  out.width = h.width;
  out.height = h.height;
  out.pixels = std::move(pixels);
  return Decoded::kPicture;
}

// Writes one chunk at out and returns its size: length, type, body, CRC of type and body.
size_t putChunk(uint8_t* out, uint32_t type, const uint8_t* body, uint32_t length) {
  // out must have room for length + 12 bytes.
  putUInt32BE(out, 0, length);
  putUInt32BE(out, 4, type);
  // An empty chunk may pass a null body, which memcpy must not be given even for 0 bytes.
  if (length > 0) std::memcpy(out + 8, body, length);
  putUInt32BE(out, static_cast<int32_t>(8 + length), static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), out + 4, length + 4)));
  return size_t{length} + 12;
}

}  // namespace

PngCodec::Decoded ZlibPngCodec::decode(const uint8_t* data, int32_t size, PngPicture& out) {
  out = PngPicture();
  try {
    return decodeImage(data, size, maxPixels_, out);
  } catch (const std::bad_alloc&) {
    // Growing the inflate buffer can throw; the caller then gets an empty picture and the same
    // answer as for bad data.
    out = PngPicture();
    return Decoded::kNotAnImage;
  }
}

PngCodec::EncodeStatus ZlibPngCodec::encode(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                           Bytes& out) {
  out = Bytes();
  // pitch counts pixels, not bytes, and may exceed width when rows are padded.
  if (!pixels || pitch < width || !pictureSizeAllowed(width, height) ||
      int64_t{width} * int64_t{height} > maxPixels_) {
    return {kInvalidPicture, 0};
  }
  try {
    // Filter type 0 on every row: RGBA bytes as they are.
    const size_t rowBytes = 1 + 4 * static_cast<size_t>(width);
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
      uint8_t* row = raw.data() + static_cast<size_t>(y) * rowBytes;
      row[0] = 0;
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t argb = source[x];
        uint8_t* p = row + 1 + 4 * static_cast<size_t>(x);
        // From ARGB to the file's byte order R, G, B, A: 0x80112233 is written as 11 22 33 80.
        p[0] = static_cast<uint8_t>(argb >> 16);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb);
        p[3] = static_cast<uint8_t>(argb >> 24);
      }
    }
    // The worst-case size, so the output cannot run out of room; compress2 then replaces
    // packedSize with the size really used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    const int rc = compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    if (rc != Z_OK) return {rc, 0};
    // Signature, header chunk, image data chunk and end chunk: packedSize + 57 bytes. The sum is
    // 64-bit because the result's size must fit in int32_t.
    const uint64_t total = uint64_t{8} + (12 + 13) + (12 + uint64_t{packedSize}) + 12;
    if (total > 0x7FFFFFFF) return {kInvalidPicture, 0};

    uint8_t header[13];
    putUInt32BE(header, 0, static_cast<uint32_t>(width));
    putUInt32BE(header, 4, static_cast<uint32_t>(height));
    header[8] = 8;      // bits per sample
    header[9] = kRgba;  // colour type
    // Compression method, filter method and interlacing; 0 in the last means a single pass.
    header[10] = header[11] = header[12] = 0;
    Bytes png(static_cast<int32_t>(total));
    uint8_t* at = png.data();
    std::memcpy(at, kSignature, sizeof kSignature);
    at += sizeof kSignature;
    at += putChunk(at, kIHDR, header, sizeof header);
    at += putChunk(at, kIDAT, packed.data(), static_cast<uint32_t>(packedSize));
    putChunk(at, kIEND, nullptr, 0);
    out = std::move(png);
    return {0, 0};
  } catch (const std::bad_alloc&) {
    return {kOutOfMemory, 0};
  }
}

}  // namespace document
}  // namespace quillora
