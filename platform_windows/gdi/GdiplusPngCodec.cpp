/*
 * Converts between PNG files and 32-bit ARGB rows through GDI+'s flat functions, with a COM memory
 * stream standing for the file. Decoding screens the header, lets GDI+ open the stream and copies
 * the locked rows out; encoding copies rows into a bitmap, saves that to a stream and reads the
 * stream back. Both empty their output on entry and fill it only on success. Streams, bitmaps and
 * locks have scoped owners, so an early return needs no cleanup of its own.
 */
#include "platform_windows/gdi/GdiplusPngCodec.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/document/PngHeader.h"

namespace platform_windows {

namespace {

using quillora::document::PngPicture;

// Owners of the COM stream and the GDI+ bitmap, released on every way out.
struct StreamRelease {
  void operator()(IStream* stream) const { stream->Release(); }
};
using ScopedStream = std::unique_ptr<IStream, StreamRelease>;

struct BitmapDispose {
  void operator()(Gdiplus::GpBitmap* bitmap) const { Gdiplus::DllExports::GdipDisposeImage(bitmap); }
};
using ScopedGpBitmap = std::unique_ptr<Gdiplus::GpBitmap, BitmapDispose>;

// The bitmap's pixels locked as 32-bit ARGB rows; unlocked when it goes.
class LockedBits {
 public:
  LockedBits(Gdiplus::GpBitmap* bitmap, UINT width, UINT height, UINT mode) : bitmap_(bitmap) {
    const Gdiplus::GpRect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    status_ = Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &rect, mode, PixelFormat32bppARGB, &data_);
  }
  ~LockedBits() {
    // Only a lock that was obtained may be given back.
    if (status_ == Gdiplus::Ok) Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap_, &data_);
  }
  // A copy would unlock the same bits a second time.
  LockedBits(const LockedBits&) = delete;
  LockedBits& operator=(const LockedBits&) = delete;

  Gdiplus::GpStatus status() const { return status_; }
  // Row y; the stride may be negative for bottom-up data.
  uint32_t* row(UINT y) const {
    // Scan0 is the top row. The cast keeps the product signed: with a stride of -28, row 2 starts
    // 56 bytes before Scan0, where unsigned arithmetic would wrap.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data_.Scan0) + static_cast<ptrdiff_t>(y) * data_.Stride);
  }

 private:
  Gdiplus::GpBitmap* bitmap_;  // not owned
  Gdiplus::BitmapData data_{};
  Gdiplus::GpStatus status_;
};

}  // namespace

int getPngEncoderClsid(CLSID* out) {
  UINT count = 0;
  UINT bytes = 0;
  if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || count == 0 || bytes == 0) return -1;
  // The size GDI+ asks for covers the structures and the strings they point to, so bytes may
  // exceed count times the structure size. MimeType points into this buffer, which has to outlive
  // the loop.
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(bytes);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::DllExports::GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return -1;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      if (out) *out = codecs[i].Clsid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

GdiplusPngCodec::Decoded GdiplusPngCodec::decode(const uint8_t* data, int32_t size, PngPicture& out) {
  out = PngPicture();
  quillora::document::PngHeader header;
  if (!quillora::document::screenPngFile(data, size, "GdiplusPngCodec", header)) return Decoded::kNotAnImage;
  ScopedStream stream(SHCreateMemStream(data, static_cast<UINT>(size)));
  if (!stream) return Decoded::kUnavailable;
  Gdiplus::GpBitmap* raw = nullptr;
  const Gdiplus::GpStatus created = Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.get(), &raw);
  // Takes ownership before the status is looked at; a null pointer is never disposed.
  ScopedGpBitmap bitmap(raw);
  // Kept apart from the other failures because it says nothing about the file: GDI+ is not
  // running.
  if (created == Gdiplus::GdiplusNotInitialized) return Decoded::kUnavailable;
  if (created != Gdiplus::Ok || !bitmap) return Decoded::kNotAnImage;

  UINT width = 0;
  UINT height = 0;
  // The size limits were checked on the header, so the decoder's size must agree with it before it
  // sets the size of the allocation.
  if (Gdiplus::DllExports::GdipGetImageWidth(bitmap.get(), &width) != Gdiplus::Ok ||
      Gdiplus::DllExports::GdipGetImageHeight(bitmap.get(), &height) != Gdiplus::Ok ||
      width != static_cast<UINT>(header.width) || height != static_cast<UINT>(header.height)) {
    return Decoded::kNotAnImage;
  }
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]);
  if (!pixels) return Decoded::kNotAnImage;
  // Asking for 32-bit ARGB makes GDI+ convert other pixel formats. Declared after bitmap, so the
  // bits are unlocked before the bitmap is disposed.
  LockedBits bits(bitmap.get(), width, height, Gdiplus::ImageLockModeRead);
  if (bits.status() != Gdiplus::Ok) return Decoded::kNotAnImage;
  for (UINT y = 0; y < height; ++y) {
    // Copied row by row because the stride may be padded or negative, while the result is packed.
    std::memcpy(pixels.get() + static_cast<size_t>(y) * width, bits.row(y), static_cast<size_t>(width) * 4);
  }
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.pixels = std::move(pixels);
  return Decoded::kPicture;
}

GdiplusPngCodec::EncodeStatus GdiplusPngCodec::encode(const uint32_t* pixels, int32_t width, int32_t height,
                                                      int32_t pitch, quillora::Bytes& out) {
  out = quillora::Bytes();
  // The pitch counts pixels, not bytes: with width 7 and pitch 8, row 2 starts at pixel 16 and the
  // eighth pixel of each row is skipped.
  if (!pixels || pitch < width || !quillora::document::pictureSizeAllowed(width, height)) {
    return {Gdiplus::InvalidParameter, 0};
  }
  CLSID png;
  if (getPngEncoderClsid(&png) < 0) return {-1, static_cast<int32_t>(GetLastError())};

  Gdiplus::GpBitmap* raw = nullptr;
  // With no pixel memory passed in, GDI+ allocates its own, and the caller's rows are only needed
  // until they are copied.
  Gdiplus::GpStatus status = Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &raw);
  ScopedGpBitmap bitmap(raw);
  if (status != Gdiplus::Ok) return {status, static_cast<int32_t>(GetLastError())};
  {
    // The lock must end with this block, since the bitmap has to be unlocked before it is saved.
    LockedBits bits(bitmap.get(), static_cast<UINT>(width), static_cast<UINT>(height), Gdiplus::ImageLockModeWrite);
    if (bits.status() != Gdiplus::Ok) return {bits.status(), static_cast<int32_t>(GetLastError())};
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(bits.row(static_cast<UINT>(y)), pixels + static_cast<size_t>(y) * pitch,
                  static_cast<size_t>(width) * 4);
    }
  }

  ScopedStream stream(SHCreateMemStream(nullptr, 0));
  if (!stream) return {Gdiplus::OutOfMemory, static_cast<int32_t>(GetLastError())};
  status = Gdiplus::DllExports::GdipSaveImageToStream(bitmap.get(), stream.get(), &png, nullptr);
  if (status != Gdiplus::Ok) return {status, static_cast<int32_t>(GetLastError())};

  // Read the file back out of the stream; records must stay below 2^31 bytes.
  ULARGE_INTEGER end{};
  LARGE_INTEGER zero{};
  // Saving leaves the position behind the data, so seeking to the end gives the length and seeking
  // to the start readies the read. The upper bound also keeps the length within int32_t for the
  // cast below.
  if (FAILED(stream->Seek(zero, STREAM_SEEK_END, &end)) || end.QuadPart == 0 || end.QuadPart > 0x7FFFFF00u ||
      FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) {
    return {Gdiplus::GenericError, static_cast<int32_t>(GetLastError())};
  }
  try {
    quillora::Bytes file(static_cast<int32_t>(end.QuadPart));
    ULONG read = 0;
    // A stream may succeed with fewer bytes than asked for, so the count is checked too.
    if (FAILED(stream->Read(file.data(), static_cast<ULONG>(file.size()), &read)) ||
        read != static_cast<ULONG>(file.size())) {
      return {Gdiplus::GenericError, static_cast<int32_t>(GetLastError())};
    }
    out = std::move(file);
  } catch (const std::bad_alloc&) {
    return {Gdiplus::OutOfMemory, 0};
  }
  return {0, 0};
}

}  // namespace platform_windows
