/*
 * Computes popup sizes from the layout's parts and mixes single pixels for the confirm box and the
 * splash. confirmSize() gives the rows that confirmPaintedBottom() uncovers during the fade-in,
 * and veilPixel() gives the background that composeConfirmPixel() mixes with.
 */
#include "main/advice/PopupGeometry.h"

#include <algorithm>

namespace main {

PopupSize noticeSize(const AdviceLayout& layout, int32_t widestLine, int32_t lines, int32_t kind) {
  PopupSize size;
  size.width = widestLine + layout.spacing + 2 * layout.margin + layout.fontHeight;
  const int32_t rows = lines * (layout.lineGap + layout.fontHeight);
  // Each line brings a gap, so the last one is taken off again; kind 3 keeps it and adds a row of
  // one gap and one font height.
  size.height = kind == 3 ? 2 * layout.spacing + rows + layout.lineGap + layout.fontHeight
                          : 2 * layout.spacing + rows - layout.lineGap;
  return size;
}

ConfirmSize confirmSize(const AdviceLayout& layout, int32_t widestLine, int32_t lines) {
  const int32_t font = layout.fontHeight;
  ConfirmSize size;
  size.textHeight = std::max(lines * (layout.lineGap + font) - layout.lineGap, 2 * font);
  const int32_t inner = std::max(widestLine + 2 * (layout.margin + font), 2 * layout.margin + 12 * font);
  size.width = inner + 4 * layout.margin + 2;
  size.caption = font + 2 * layout.spacing;
  size.message = size.textHeight + 4 * layout.spacing;
  size.buttonRow = font + 4 * layout.spacing;
  size.height = size.caption + size.message + size.buttonRow + 2;
  return size;
}

int32_t confirmPaintedBottom(const ConfirmSize& size, int32_t alpha, bool fadingIn) {
  if (!fadingIn || alpha >= 255) return size.height;
  // Below alpha 170 the term is negative and held at 0; at 192 it is 66, which shows 66/255 of the
  // row.
  return size.height - size.buttonRow + size.buttonRow * std::max(0, 3 * alpha - 510) / 255;
}

// The shift pushes each channel's lowest bit into the channel below; the mask removes it.
uint32_t veilPixel(uint32_t screen) { return 0xFF000000u | ((screen >> 1) & 0x7F7F7Fu); }

uint32_t composeConfirmPixel(uint32_t dialog, uint32_t veil, int32_t alpha) {
  if (dialog == kUnpaintedPixel) return veil;
  // A negative alpha would become a huge unsigned weight.
  const uint32_t over = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t top = (dialog >> shift) & 0xFF;
    const uint32_t under = (veil >> shift) & 0xFF;
    // Adding 127 rounds to nearest: 0x80 over 0x7F at alpha 128 gives 128, not 127.
    result |= ((top * over + under * (255 - over) + 127) / 255) << shift;
  }
  return result;
}

uint32_t composeSplashPixel(uint32_t cover, uint32_t base) {
  uint32_t straight;
  const uint32_t coverAlpha = cover >> 24;
  // Only an all-zero cover keeps the picture's own alpha; the mixing branch below makes the pixel
  // opaque.
  if (cover == 0) {
    straight = base;
  } else if (coverAlpha == 255) {
    straight = cover;
  } else {
    straight = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t over = (cover >> shift) & 0xFF;
      const uint32_t under = (base >> shift) & 0xFF;
      straight |= ((over * coverAlpha + under * (255 - coverAlpha)) / 255) << shift;
    }
  }
  const uint32_t alpha = straight >> 24;
  uint32_t premultiplied = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    premultiplied |= (((straight >> shift) & 0xFF) * alpha / 255) << shift;
  }
  return premultiplied;
}

}  // namespace main
