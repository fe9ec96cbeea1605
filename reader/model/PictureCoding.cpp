/*
 * Feeds each row of a picture to three zlib streams side by side and then wraps the first of them
 * into a PNG file. codePicture checks the input and empties the result on failure, code walks the
 * rows, and a Deflater appends to its vector as data arrives. The final row has to be passed with
 * `last` set, or the streams would lack their end.
 */
#include "reader/model/PictureCoding.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "classlib/PngHeader.h"

namespace reader::model {

namespace {

void putUInt32BE(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// One zlib stream growing at the end of `out`.
class Deflater {
 public:
  explicit Deflater(std::vector<uint8_t>& out) : out_(out) {
    std::memset(&z_, 0, sizeof z_);
    ok_ = deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE) == Z_OK;
    // Kept apart from ok_, which a later error clears: the zlib state still has to be freed then.
    started_ = ok_;
  }
  ~Deflater() {
    if (started_) deflateEnd(&z_);
  }
  // zlib's state belongs to this one z_stream, and a copy would free it a second time.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void add(const uint8_t* data, size_t size, bool last) {
    if (!ok_) return;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      if (out_.capacity() - out_.size() < 16384) out_.reserve(out_.capacity() * 2 + 65536);
      const size_t used = out_.size();
      // Opens the whole capacity for deflate to write into; the resize after the call cuts off
      // what it left unused. With 1000 bytes used of 65536 and 64000 left over, 1536 remain.
      out_.resize(out_.capacity());
      z_.next_out = out_.data() + used;
      z_.avail_out = static_cast<uInt>(out_.size() - used);
      const int rc = deflate(&z_, flush);
      out_.resize(out_.size() - z_.avail_out);
      if (rc == Z_STREAM_END) return;
      // Z_BUF_ERROR only says that no progress was possible this time, so it does not end the
      // stream.
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        ok_ = false;
        return;
      }
      // A full output buffer may mean that more is waiting inside zlib, so the loop goes round
      // again. With `last` set it leaves only at the stream's end or on an error.
      if (!last && z_.avail_in == 0 && z_.avail_out != 0) return;
    }
  }
  bool ok() const { return ok_; }

 private:
  std::vector<uint8_t>& out_;
  z_stream z_;
  bool ok_ = false;
  bool started_ = false;
};

void appendChunk(std::vector<uint8_t>& png, const char* type, const uint8_t* data, uint32_t size) {
  uint8_t head[8];
  putUInt32BE(head, size);
  std::memcpy(head + 4, type, 4);
  png.insert(png.end(), head, head + 8);
  if (size) png.insert(png.end(), data, data + size);
  // The checksum covers type and data but not the length in front of them.
  uLong crc = crc32(0, head + 4, 4);
  if (size) crc = crc32(crc, data, size);
  uint8_t tail[4];
  putUInt32BE(tail, static_cast<uint32_t>(crc));
  png.insert(png.end(), tail, tail + 4);
}

bool code(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, CodedPicture& out) {
  const size_t w = static_cast<size_t>(width);
  // The extra byte in a PNG row is its filter type. The zeros are as long as this longest row, so
  // they serve all three streams.
  std::vector<uint8_t> pngRow(1 + 4 * w), colourRow(3 * w), alphaRow(w), zeros(1 + 4 * w, 0);
  std::vector<uint8_t> idat;
  Deflater pngData(idat), colour(out.colour), alpha(out.alpha);
  pngRow[0] = 0;  // no filter
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    const bool last = y + 1 == height;
    // Most rows hold no ink at all: every coding of such a row is zeros.
    uint32_t any = 0;
    // Tests the whole word, so a pixel with colour but zero alpha still takes the full path.
    for (size_t x = 0; x < w; ++x) any |= from[x];
    if (any == 0) {
      pngData.add(zeros.data(), pngRow.size(), last);
      colour.add(zeros.data(), colourRow.size(), last);
      alpha.add(zeros.data(), alphaRow.size(), last);
      continue;
    }
    uint8_t* p = pngRow.data() + 1;
    uint8_t* c = colourRow.data();
    for (size_t x = 0; x < w; ++x) {
      const uint32_t argb = from[x];
      p[0] = c[0] = static_cast<uint8_t>(argb >> 16);
      p[1] = c[1] = static_cast<uint8_t>(argb >> 8);
      p[2] = c[2] = static_cast<uint8_t>(argb);
      p[3] = alphaRow[x] = static_cast<uint8_t>(argb >> 24);
      p += 4;
      c += 3;
    }
    pngData.add(pngRow.data(), pngRow.size(), last);
    colour.add(colourRow.data(), colourRow.size(), last);
    alpha.add(alphaRow.data(), alphaRow.size(), last);
  }
  // PNG chunk lengths must stay below 2^31.
  if (!pngData.ok() || !colour.ok() || !alpha.ok() || idat.size() > 0x7FFFFF00u) return false;

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then 13 + 12 bytes of IHDR, then 12 bytes of framing each for IDAT and IEND.
  out.png.reserve(8 + 25 + 12 + idat.size() + 12);
  out.png.assign(kSignature, kSignature + 8);
  uint8_t header[13];
  putUInt32BE(header, static_cast<uint32_t>(width));
  putUInt32BE(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits per sample
  header[9] = 6;  // RGBA
  header[10] = header[11] = header[12] = 0;
  appendChunk(out.png, "IHDR", header, sizeof header);
  appendChunk(out.png, "IDAT", idat.data(), static_cast<uint32_t>(idat.size()));
  appendChunk(out.png, "IEND", nullptr, 0);
  return true;
}

}  // namespace

bool codePicture(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, CodedPicture& out) {
  out = CodedPicture();
  if (!pixels || pitch < width || !quillora::pictureSizeAllowed(width, height)) return false;
  bool made = false;
  try {
    made = code(pixels, width, height, pitch, out);
  } catch (const std::bad_alloc&) {
    made = false;
  }
  // The colour and alpha planes may be partly written by now, so they are dropped along with the
  // rest.
  if (!made) out = CodedPicture();
  return made;
}

}  // namespace reader::model
