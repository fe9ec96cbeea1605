/*
 * Renders the page at its final pixel size in two layers. The page's objects go onto a clear
 * 32-bit layer, which is then laid over opaque paper in a GDI bitmap and copied one to one into
 * the device context. Fitting comes first, because both bitmaps and the page's matrix take their
 * size from the fitted rectangle.
 */
#include "main/dialogs/printjob/DrawPage.h"

#include "platform/IRect.h"
#include "platform/Log.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"

namespace main {
namespace dialogs {

bool drawPage(HDC dc, uint32_t paper, quillora::document::QuilloraPage& page, bool turn, const PixelRect& area) {
  quillora::logInfo(QX_HERE, "PRT", "DrawPage %d x %d  %d", static_cast<int>(area.width()),
                    static_cast<int>(area.height()), turn ? 1 : 0);
  PixelRect fitted;
  if (!fitPage(area, page.width(), page.height(), turn, fitted)) return false;
  const int width = fitted.width();
  const int height = fitted.height();
  quillora::JObject::Ptr<quillora::bitmap::wBitmap32> layer = quillora::bitmap::wBitmap32::create(width, height);
  platform_windows::CVkBitmap picture;
  if (!layer || !picture.create(32, width, height)) {
    quillora::logError(QX_HERE, "PRT", "no bitmap of %d x %d", width, height);
    return false;
  }
  layer->FillRect(0, 0, width, height, 0);
  const quillora::Matrix23 toLayer = pageToDrawn(page.width(), page.height(), width, height, turn);
  quillora::IRect clip(0, 0, width, height);
  page.Draw(layer.get(), 0, quillora::document::QuilloraPage::kDrawAll, 0, toLayer, clip, nullptr);
  // The paper is opaque: translucent ink over a clear background would print as over black.
  platform_windows::drawToVkBitmapOver(*layer, 0, 0, width, height, picture, 0, 0, paper | 0xFF000000u);
  // GDI may still hold batched calls of this thread; they are completed before the picture is
  // copied.
  GdiFlush();
  // Only the fitted rectangle is painted, so whatever the caller put in the rest of area stays.
  return BitBlt(dc, fitted.left, fitted.top, width, height, picture.dc(), 0, 0, SRCCOPY) != FALSE;
}

}  // namespace dialogs
}  // namespace main
