/*
 * Makes GDI fonts and turns strings into extents or white-on-black masks. A font owns its HFONT
 * and two memory surfaces, one kept for measuring and one remade for each mask. The mask it hands
 * out is its own member, so a caller has to be done with it before the next drawMask on that font
 * and before the font goes.
 */
#include "platform_windows/gdi/GdiCanvasFonts.h"

#include <windows.h>

#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"

namespace platform_windows {
namespace {

class GdiCanvasFont : public quillora::CanvasFont {
 public:
  explicit GdiCanvasFont(HFONT font) : font_(font) {}

  bool measure(const quillora::os::Utf16Char* text, int32_t length, quillora::TextExtent& extent) override {
    // Measuring needs a device context but no room for the text, so one pixel is enough.
    if (!measuring_.dc() && !measuring_.create(32, 1, 1)) return false;
    ScopedSelectObject select(measuring_.dc(), font_.get());
    SIZE size = {0, 0};
    if (!GetTextExtentPoint32W(measuring_.dc(), text, length, &size)) return false;
    extent = {size.cx, size.cy};
    return true;
  }

  const quillora::bitmap::DisplayTarget* drawMask(const quillora::os::Utf16Char* text, int32_t length, int32_t width,
                                                  int32_t height, int32_t x, int32_t y, bool opaque,
                                                  bool rtl) override {
    if (!mask_.create(32, width, height)) return nullptr;  // zero-filled: black
    const HDC dc = mask_.dc();
    ScopedSelectObject select(dc, font_.get());
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    // With these flags x and y are the cell's top-left corner, not the baseline, and the device
    // context's current position is neither used nor moved.
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    if (!ExtTextOutW(dc, x, y, rtl ? ETO_RTLREADING : 0, nullptr, text, static_cast<UINT>(length), nullptr)) {
      return nullptr;
    }
    GdiFlush();  // the pixels are read directly next
    target_ = displayTarget(mask_);
    return &target_;
  }

 private:
  // Declared first, so deleted last, after the surfaces it was selected into.
  ScopedGdiObject<HFONT> font_;
  CVkBitmap measuring_;  // 1 x 1, made on first use
  CVkBitmap mask_;       // the last mask drawn
  quillora::bitmap::DisplayTarget target_{};
};

}  // namespace

std::unique_ptr<quillora::CanvasFont> GdiCanvasFonts::createFont(int32_t height, int32_t weight, int32_t escapement) {
  // Angles are in tenths of a degree, counterclockwise: 900 runs upwards. Width 0 lets GDI choose
  // the width that suits the height.
  HFONT font = CreateFontW(height, 0, escapement, escapement, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, L"");
  if (!font) return nullptr;
  return std::make_unique<GdiCanvasFont>(font);
}

}  // namespace platform_windows
