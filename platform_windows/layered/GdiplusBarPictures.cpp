/*
 * Decodes pictures on demand, keeps them by id, and draws them scaled into new bitmaps. Size
 * queries and rendering share the one cache, so whichever asks first for an id pays for the
 * decoding. Scaled results are not kept: each render draws again.
 */
#include "platform_windows/layered/GdiplusBarPictures.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"

namespace platform_windows {

GdiplusBarPictures::GdiplusBarPictures(HMODULE module) : module_(module) {}

// Defined here, where Gdiplus::Bitmap is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
GdiplusBarPictures::~GdiplusBarPictures() = default;

// The map owns the picture, so the pointer is good as long as this object lives. A failed load is
// not remembered, and the next call tries again.
Gdiplus::Bitmap* GdiplusBarPictures::picture(int32_t id) {
  auto found = loaded_.find(id);
  if (found != loaded_.end()) return found->second.get();
  std::unique_ptr<Gdiplus::Bitmap> image = loadPngBitmap(static_cast<UINT>(id), module_);
  if (!image) return nullptr;
  Gdiplus::Bitmap* kept = image.get();
  loaded_[id] = std::move(image);
  return kept;
}

bool GdiplusBarPictures::pictureSize(int32_t id, int32_t* width, int32_t* height) {
  Gdiplus::Bitmap* image = picture(id);
  // On failure width and height are left as they came.
  if (!image) return false;
  *width = static_cast<int32_t>(image->GetWidth());
  *height = static_cast<int32_t>(image->GetHeight());
  return true;
}

quillora::Ptr<quillora::bitmap::wBitmap32> GdiplusBarPictures::render(int32_t id, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  Gdiplus::Bitmap* image = picture(id);
  if (!image) return nullptr;
  quillora::Ptr<quillora::bitmap::wBitmap32> target = quillora::bitmap::wBitmap32::create(width, height);
  if (!target) return nullptr;
  target->Clear();
  {
    // GDI+ draws straight into the bitmap's rows: top-down, straight ARGB, as ours.
    Gdiplus::Bitmap over(width, height, target->pitch() * 4, PixelFormat32bppARGB,
                         reinterpret_cast<BYTE*>(target->row(0)));
    Gdiplus::Graphics graphics(&over);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // Copies the source's alpha as it is instead of blending with the cleared pixels.
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::ImageAttributes edges;
    // Bicubic filtering reads past the picture's edge; mirrored copies there keep the border from
    // fading into transparency.
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    const Gdiplus::Rect dest(0, 0, width, height);
    if (graphics.DrawImage(image, dest, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                           Gdiplus::UnitPixel, &edges) != Gdiplus::Ok) {
      quillora::logError(QX_HERE, "QX", "bar picture %d not drawn", static_cast<int>(id));
      return nullptr;
    }
    // Waits until the drawing is done, because the caller reads the pixels from target and not
    // through GDI+.
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }
  return target;
}

}  // namespace platform_windows
