/*
 * Turns PNG data into a premultiplied 32-bit bitmap and blends it onto a device context. A
 * resource is loaded as a range of bytes, the bytes are wrapped in a memory stream, and the stream
 * overload does the work: header check, GDI+ decoding, then a pixel by pixel copy into a DIB
 * section. bits_, width_ and height_ describe bitmap_ and are set only after that copy, so a
 * failed load leaves them null and zero. The shorter Draw overloads fill in rectangles and end in
 * the last one, which tests for an empty image.
 */
#include "classlib/wnd/CImage.h"

// gdiplus.h needs the property ids that the lean windows.h leaves out.
#include <propidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include <cstring>
#include <memory>

#include "classlib/PngHeader.h"
#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CDC.h"
#include "classlib/wnd/CWinApp.h"

namespace {

// Pictures above this many pixels are refused rather than allocated (a 64 MP picture
// already needs 256 MB).
constexpr int64_t kMaxPixels = int64_t{1} << 26;

struct StreamRelease {
  void operator()(IStream* stream) const { stream->Release(); }
};
using ScopedStream = std::unique_ptr<IStream, StreamRelease>;

struct BitmapDispose {
  void operator()(Gdiplus::GpBitmap* bitmap) const { Gdiplus::DllExports::GdipDisposeImage(bitmap); }
};
using ScopedGpBitmap = std::unique_ptr<Gdiplus::GpBitmap, BitmapDispose>;

// Scales each colour by alpha / 255, and the added 127 rounds to the nearest value. For 0x80FF4000
// alpha is 128: FF becomes (255 * 128 + 127) / 255 = 128, 40 becomes 8319 / 255 = 32, and the
// result is 0x80802000.
uint32_t premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
}

}  // namespace

CImage& CImage::operator=(CImage&& other) noexcept {
  if (this != &other) {
    // bits_ points into bitmap_, so the two have to move together; the exchanges leave the other
    // image without a pointer to pixels it no longer owns.
    bitmap_ = std::move(other.bitmap_);
    bits_ = std::exchange(other.bits_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void CImage::Destroy() {
  bitmap_.DeleteObject();
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
}

// Only a PNG whose header is sound and within the picture limits reaches GDI+, whose other
// decoders (JPEG, TIFF, metafiles) would otherwise read any file handed in. The stream is
// left where it was.
HRESULT CImage::screen(IStream* stream) {
  LARGE_INTEGER zero = {};
  ULARGE_INTEGER start = {};
  // A move by zero only reports the position, which lets a picture that starts in the middle of a
  // stream be checked and then decoded from the same place.
  if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &start))) return E_FAIL;
  uint8_t head[quillora::kPngHeaderBytes] = {};
  ULONG got = 0;
  const HRESULT read = stream->Read(head, sizeof head, &got);
  LARGE_INTEGER back = {};
  back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
  // The seek back runs before the result of the read is looked at, so a failed read also leaves
  // the stream where it began.
  if (FAILED(stream->Seek(back, STREAM_SEEK_SET, nullptr)) || FAILED(read)) return E_FAIL;
  quillora::PngHeader header;
  switch (quillora::readPngHeader(head, static_cast<int32_t>(got), header)) {
    case quillora::PngHeaderCheck::kOk:
      return S_OK;
    case quillora::PngHeaderCheck::kTooLarge:
      AfxTraceError(AFX_HERE, L"CImage: a picture beyond the size limits refused");
      return E_OUTOFMEMORY;
    default:
      AfxTraceError(AFX_HERE, L"CImage: not a PNG picture");
      return E_FAIL;
  }
}

HRESULT CImage::Load(IStream* stream) {
  Destroy();
  if (!stream) return E_INVALIDARG;
  const HRESULT screened = screen(stream);
  if (screened != S_OK) return screened;
  Gdiplus::GpBitmap* raw = nullptr;
  const Gdiplus::GpStatus created = Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &raw);
  // Wrapped before the status is checked, so each return below disposes of the picture.
  ScopedGpBitmap picture(raw);
  if (created == Gdiplus::GdiplusNotInitialized) {
    AfxTraceError(AFX_HERE, L"CImage: GDI+ is not running");
    return E_FAIL;
  }
  if (created != Gdiplus::Ok || !picture) return E_FAIL;
  UINT width = 0;
  UINT height = 0;
  if (Gdiplus::DllExports::GdipGetImageWidth(picture.get(), &width) != Gdiplus::Ok ||
      Gdiplus::DllExports::GdipGetImageHeight(picture.get(), &height) != Gdiplus::Ok || width == 0 || height == 0) {
    return E_FAIL;
  }
  // Widened before multiplying: 70000 x 70000 is 4.9 billion and would wrap in 32 bits. Exactly
  // 8192 x 8192 still passes.
  if (static_cast<int64_t>(width) * height > kMaxPixels) return E_OUTOFMEMORY;

  Gdiplus::BitmapData data = {};
  const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  if (Gdiplus::DllExports::GdipBitmapLockBits(picture.get(), &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                                              &data) != Gdiplus::Ok) {
    return E_FAIL;
  }
  void* bits = nullptr;
  const BOOL made = bitmap_.CreateDIBSection32(static_cast<int>(width), static_cast<int>(height), &bits);
  if (made) {
    for (UINT y = 0; y < height; ++y) {
      // Stride counts bytes and can be negative for bottom-up data, hence the signed offset on a
      // byte pointer. The target rows are width words each, with no padding.
      const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) +
                                                           static_cast<ptrdiff_t>(y) * data.Stride);
      uint32_t* to = static_cast<uint32_t*>(bits) + static_cast<size_t>(y) * width;
      for (UINT x = 0; x < width; ++x) to[x] = premultiply(from[x]);
    }
  }
  // Unlocked before made is tested, so the lock is also given back when the DIB section could not
  // be created.
  Gdiplus::DllExports::GdipBitmapUnlockBits(picture.get(), &data);
  if (!made) return E_OUTOFMEMORY;
  GdiFlush();
  bits_ = static_cast<uint32_t*>(bits);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  return S_OK;
}

HRESULT CImage::Load(const void* data, size_t size) {
  Destroy();
  // The upper bound keeps the cast to UINT below from cutting a larger size short.
  if (!data || size == 0 || size > 0x7FFFFFFF) return E_INVALIDARG;
  ScopedStream stream(SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size)));
  if (!stream) return E_OUTOFMEMORY;
  return Load(stream.get());
}

HRESULT CImage::LoadFromResource(HINSTANCE module, UINT id, LPCWSTR type) {
  // Needed here as well, since a resource that is not found returns before Load could release the
  // previous picture.
  Destroy();
  if (!module) module = AfxGetResourceHandle();
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return E_FAIL;
  return Load(data, SizeofResource(module, resource));
}

uint32_t* CImage::GetPixelAddress(int x, int y) const {
  // Outside the picture the answer is null. Inside, the index counts whole rows first: in a
  // picture 10 wide, x 3 and y 2 give 2 * 10 + 3 = 23.
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return bits_ + static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
}

BOOL CImage::Draw(HDC dc, int x, int y) const { return Draw(dc, CRect(x, y, x + width_, y + height_)); }

BOOL CImage::Draw(HDC dc, const RECT& destination) const { return Draw(dc, destination, CRect(0, 0, width_, height_)); }

BOOL CImage::Draw(HDC dc, const RECT& destination, const RECT& source) const {
  if (IsNull() || !dc) return FALSE;
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return FALSE;
  memory.SelectObject(bitmap_);
  // AC_SRC_ALPHA takes the source colours as already multiplied by alpha, which is why Load
  // premultiplies; the constant 255 adds no further fading.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return GdiAlphaBlend(dc, destination.left, destination.top, destination.right - destination.left,
                       destination.bottom - destination.top, memory, source.left, source.top,
                       source.right - source.left, source.bottom - source.top, blend);
}
