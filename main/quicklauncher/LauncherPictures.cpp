/*
 * Keeps the PNG resources decoded for the object's life and hands out 32-bit copies for one set of
 * bar sizes at a time. at() fixes the sizes and returns a function that calls get, which cuts,
 * scales and copies a picture on first use and answers from sized_ afterwards. Changed sizes empty
 * that cache and so release the copies handed out before. GDI+ must stay started as long as the
 * object lives.
 */
#include "main/quicklauncher/LauncherPictures.h"

#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "main/host/CodeModule.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"

namespace main {

namespace {

// In the order the main window loads them.
constexpr int32_t kPictureIds[] = {1113, 1111, 1110, 1115, 1114, 1112, 1155, 1109, 1108, 1107, 1053,
                                   1050, 1051, 1052, 1140, 1141, 1142, 1152, 1153, 1156, 1154};

// Compares just the sizes that get reads, so a scale that truncates to the same pixels keeps the
// copies.
bool samePlan(const quicklauncher::Scaled& a, const quicklauncher::Scaled& b) {
  return a.pieceWidth == b.pieceWidth && a.top == b.top && a.middle == b.middle && a.bottom == b.bottom &&
         a.iconWidth == b.iconWidth && a.iconHeight == b.iconHeight;
}

}  // namespace

LauncherPictures::LauncherPictures(HMODULE module) {
  for (const int32_t id : kPictureIds) {
    std::unique_ptr<Gdiplus::Bitmap> bitmap = platform_windows::loadPngBitmap(id, module ? module : codeModule());
    if (!bitmap) {
      ++missing_;
      quillora::logError(QX_HERE, "QL", "quick launcher picture %d not loaded", static_cast<int>(id));
      continue;
    }
    loaded_[id] = std::move(bitmap);
  }
}

LauncherPictures::~LauncherPictures() {
  // The copies are counted objects: their counts change under the board's count lock.
  sized_.clear();
}

quicklauncher::PictureSource LauncherPictures::at(const quicklauncher::Scaled& scaled) {
  if (!samePlan(scaled, scaled_)) {
    sized_.clear();
    scaled_ = scaled;
  }
  // The function holds this and reads the sizes when it is called, not those of the at() call that
  // made it.
  return [this](int32_t id) { return get(id); };
}

const quillora::bitmap::wBitmap32* LauncherPictures::get(int32_t id) {
  const auto done = sized_.find(id);
  if (done != sized_.end()) return done->second.get();
  const auto found = loaded_.find(id);
  if (found == loaded_.end()) return nullptr;
  Gdiplus::Bitmap& source = *found->second;
  const int32_t sourceWidth = static_cast<int32_t>(source.GetWidth());
  const int32_t sourceHeight = static_cast<int32_t>(source.GetHeight());
  // The rows a bar uses and the size they are drawn at.
  int32_t firstRow = 0, rows = sourceHeight, width = scaled_.iconWidth, height = scaled_.iconHeight;
  // The pieces lose the edge rows a bar does not use: a top piece of 51 rows gives 50, a middle
  // piece of 38 gives 36.
  switch (id) {
    case 1109: rows = sourceHeight - 1; width = scaled_.pieceWidth; height = scaled_.top; break;
    case 1108: firstRow = 1; rows = sourceHeight - 2; width = scaled_.pieceWidth; height = scaled_.middle; break;
    case 1107: firstRow = 1; rows = sourceHeight - 1; width = scaled_.pieceWidth; height = scaled_.bottom; break;
    default: break;
  }
  if (width <= 0 || height <= 0 || rows <= 0) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> sized;
  Gdiplus::Bitmap* from = &source;
  // Compared with the rows left after the cut, so at scale 1 a trimmed piece is copied unscaled,
  // starting at firstRow.
  if (width != sourceWidth || height != rows) {
    sized.reset(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    Gdiplus::Graphics graphics(sized.get());
    graphics.DrawImage(&source, Gdiplus::Rect(0, 0, width, height), 0, firstRow, sourceWidth, rows,
                       Gdiplus::UnitPixel);
    from = sized.get();
    // The scaled bitmap holds just the cut rows, so reading starts at its row 0.
    firstRow = 0;
  }
  Gdiplus::BitmapData data = {};
  Gdiplus::Rect area(0, firstRow, width, height);
  if (from->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return nullptr;
  quillora::Ptr<quillora::bitmap::wBitmap32> out = quillora::bitmap::wBitmap32::create(width, height);
  if (out) {
    for (int32_t y = 0; y < height; ++y) {
      // Stride is in bytes and can differ from width * 4, so rows are stepped on the byte pointer.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
      for (int32_t x = 0; x < width; ++x) out->row(y)[x] = row[x];
    }
  }
  from->UnlockBits(&data);
  return (sized_[id] = out).get();
}

}  // namespace main
