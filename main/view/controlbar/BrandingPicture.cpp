/*
 * Loads a picture file through GDI+ and scales it into bitmaps on request. The constructor reads
 * the first bytes itself, checks a PNG's header before GDI+ opens the file, and then checks the
 * size GDI+ reports for any format. Whatever fails on the way leaves image_ null, so empty() is
 * true and render returns null.
 */
#include "main/view/controlbar/BrandingPicture.h"

#include <windows.h>
// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <cstring>

#include "classlib/PngHeader.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadBitmapFile.h"

namespace main {
namespace view {
namespace controlbar {

namespace {

// The file's first bytes, as many as the PNG header check looks at (fewer for a short file).
int32_t readHead(const wchar_t* path, uint8_t* head) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // -1 stands for a file that cannot be opened or read, which differs from a count of 0 for an
  // empty file.
  if (file == INVALID_HANDLE_VALUE) return -1;
  DWORD read = 0;
  const BOOL ok = ReadFile(file, head, quillora::kPngHeaderBytes, &read, nullptr);
  CloseHandle(file);
  return ok ? static_cast<int32_t>(read) : -1;
}

}  // namespace

BrandingPicture::BrandingPicture(const wchar_t* path) {
  if (!path || !*path) return;
  uint8_t head[quillora::kPngHeaderBytes] = {};
  const int32_t size = readHead(path, head);
  if (size < 0) return;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // A file shorter than the signature, or with another one, skips the header check and goes on to
  // GDI+ and the size check below.
  if (size >= 8 && std::memcmp(head, kSignature, 8) == 0) {
    quillora::PngHeader header;
    if (quillora::readPngHeader(head, size, header) != quillora::PngHeaderCheck::kOk) {
      quillora::logError(QX_HERE, "QX", "logo picture refused (damaged or beyond the picture limits)");
      return;
    }
  }
  std::unique_ptr<Gdiplus::Bitmap> image = platform_windows::loadBitmapFile(path);
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return;
  // Other formats: GDI+ has read only the header so far; the pixels wait for the limits.
  if (!quillora::pictureSizeAllowed(image->GetWidth(), image->GetHeight())) {
    quillora::logError(QX_HERE, "QX", "logo picture refused (beyond the picture limits)");
    return;
  }
  // Set only once each check has passed, so a non-null image_ means an accepted picture.
  image_ = std::move(image);
}

// Defined here because the header only declares Gdiplus::Bitmap, and unique_ptr needs the full
// type to delete it.
BrandingPicture::~BrandingPicture() = default;

quillora::Ptr<quillora::bitmap::wBitmap32> BrandingPicture::render(int32_t width, int32_t height) const {
  if (!image_ || width <= 0 || height <= 0) return nullptr;
  quillora::Ptr<quillora::bitmap::wBitmap32> target = quillora::bitmap::wBitmap32::create(width, height);
  if (!target) return nullptr;
  // GDI+ blends onto what is already there by default, so see-through parts of the picture show
  // what Clear left.
  target->Clear();
  {
    // over draws straight into target's pixels and owns none of them. The inner block ends over
    // and graphics before target is handed out. The stride is in bytes, hence pitch times four.
    Gdiplus::Bitmap over(width, height, target->pitch() * 4, PixelFormat32bppARGB,
                         reinterpret_cast<BYTE*>(target->row(0)));
    Gdiplus::Graphics graphics(&over);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const Gdiplus::Rect dest(0, 0, width, height);
    // The whole picture is stretched to width by height, so its proportions change unless the
    // caller keeps them. UnitPixel makes the source size count in pixels, whatever resolution the
    // file states.
    if (graphics.DrawImage(image_.get(), dest, 0, 0, static_cast<INT>(image_->GetWidth()),
                           static_cast<INT>(image_->GetHeight()), Gdiplus::UnitPixel) != Gdiplus::Ok) {
      return nullptr;
    }
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }
  return target;
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
