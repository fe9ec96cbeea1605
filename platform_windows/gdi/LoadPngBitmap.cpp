/*
 * Decodes a PNG held in a module's resources and returns pixels that no longer depend on it. The
 * resource bytes go into a memory stream, GDI+ decodes from that stream, and the decoded picture
 * and its copy are then locked in the same 32-bit format so that rows can be copied directly. A
 * step that fails returns null, and the scoped owners give back what was made so far.
 */
#include "platform_windows/gdi/LoadPngBitmap.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include <cstring>

#include "classlib/wnd/CWinApp.h"
#include "platform/Log.h"

namespace platform_windows {

namespace {

// A COM object is given back with Release; the default deleter of unique_ptr would call delete on
// it.
struct StreamRelease {
  void operator()(IStream* stream) const { stream->Release(); }
};
using ScopedStream = std::unique_ptr<IStream, StreamRelease>;

// A bitmap's pixels locked as 32-bit ARGB; unlocked when it goes.
class LockedBits {
 public:
  LockedBits(Gdiplus::Bitmap& bitmap, UINT mode) : bitmap_(bitmap) {
    Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    // Asking for one format on both bitmaps gives the same layout of 4 bytes per pixel, whatever
    // the decoded picture uses inside.
    status_ = bitmap.LockBits(&all, mode, PixelFormat32bppARGB, &data_);
  }
  ~LockedBits() {
    // Only a lock that succeeded may be undone.
    if (status_ == Gdiplus::Ok) bitmap_.UnlockBits(&data_);
  }
  LockedBits(const LockedBits&) = delete;
  LockedBits& operator=(const LockedBits&) = delete;

  bool ok() const { return status_ == Gdiplus::Ok; }
  // Row y; the stride may be negative for bottom-up data.
  const uint8_t* row(UINT y) const {
    // The cast keeps the product signed: with a stride of -12, row 1 lies 12 bytes before Scan0,
    // where an unsigned product would wrap.
    return static_cast<const uint8_t*>(data_.Scan0) + static_cast<ptrdiff_t>(y) * data_.Stride;
  }
  uint8_t* row(UINT y) { return static_cast<uint8_t*>(data_.Scan0) + static_cast<ptrdiff_t>(y) * data_.Stride; }

 private:
  Gdiplus::Bitmap& bitmap_;  // not owned
  Gdiplus::BitmapData data_{};
  Gdiplus::Status status_;
};

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> loadPngBitmap(UINT resourceId, HMODULE module) {
  if (!module) module = AfxGetResourceHandle();
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"PNG");
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(module, found) : 0;
  if (!bytes || size == 0) {
    quillora::logError(QX_HERE, "QX", "loadPngBitmap: no PNG resource %u", resourceId);
    return nullptr;
  }
  // Declared before decoded, so it is destroyed after it.
  ScopedStream stream(SHCreateMemStream(static_cast<const BYTE*>(bytes), size));
  if (!stream) return nullptr;
  // The decoded image reads from the stream as long as it lives: the result is a copy.
  Gdiplus::Bitmap decoded(stream.get());
  if (decoded.GetLastStatus() != Gdiplus::Ok) {
    quillora::logError(QX_HERE, "QX", "loadPngBitmap: PNG resource %u does not decode", resourceId);
    return nullptr;
  }
  if (Gdiplus::GetPixelFormatSize(decoded.GetPixelFormat()) != 32) return nullptr;
  const UINT width = decoded.GetWidth();
  const UINT height = decoded.GetHeight();
  auto copy =
      std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  {
    // The inner block ends both locks before the copy is handed out.
    LockedBits from(decoded, Gdiplus::ImageLockModeRead);
    LockedBits to(*copy, Gdiplus::ImageLockModeWrite);
    if (!from.ok() || !to.ok()) return nullptr;
    // Copies the pixels' bytes only (3 pixels are 12 bytes), since the two strides need not agree.
    for (UINT y = 0; y < height; ++y) std::memcpy(to.row(y), from.row(y), static_cast<size_t>(width) * 4);
  }
  return copy;
}

}  // namespace platform_windows
