/*
 * Loads a PNG resource, scales it to kSide x kSide on a 32-bit surface and copies one byte per
 * pixel into the caller's tile, row after row. The tile needs kSide * kSide bytes and is written
 * only after the drawing has succeeded, so a false return leaves it as it was.
 */
#include "platform_windows/gdi/GdiplusGrainSource.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <memory>

#include "platform/Log.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/LoadPngBitmap.h"

namespace platform_windows {

namespace {

constexpr const char* kCategory = "Grain";

}  // namespace

bool GdiplusGrainSource::loadGrain(int32_t resourceId, uint8_t* tile) {
  std::unique_ptr<Gdiplus::Bitmap> image = loadPngBitmap(static_cast<UINT>(resourceId), module_);
  if (!image) {
    quillora::logError(QX_HERE, kCategory, "PNG resource %d not loaded", resourceId);
    return false;
  }
  CVkBitmap surface;
  if (!surface.create(32, kSide, kSide)) {
    quillora::logError(QX_HERE, kCategory, "no surface for grain %d", resourceId);
    return false;
  }
  {
    Gdiplus::Graphics graphics(surface.dc());
    if (graphics.DrawImage(image.get(), 0, 0, kSide, kSide) != Gdiplus::Ok) {
      quillora::logError(QX_HERE, kCategory, "grain %d not drawn", resourceId);
      return false;
    }
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }
  // GDI batches its own calls, so it is flushed as well before the surface's memory is read.
  GdiFlush();
  // Over black each pixel's blue is the image's grey times its alpha.
  for (int y = 0; y < kSide; ++y) {
    const uint8_t* row = surface.row(y);
    // Blue is the first of a pixel's four bytes; grey 200 at alpha 128 gives about 100.
    for (int x = 0; x < kSide; ++x) tile[y * kSide + x] = row[x * 4];
  }
  return true;
}

}  // namespace platform_windows
