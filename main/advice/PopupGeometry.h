// The sizes of the advice window's popups and the pixel rules of the confirm box and the
// start splash, from the layout's parts.
#pragma once

#include <cstdint>

#include "main/advice/AdviceLayout.h"

namespace main {

struct PopupSize {
  int32_t width = 0;
  int32_t height = 0;
};

// A notification of lines lines, the widest widestLine pixels; kind 3 has a button row.
PopupSize noticeSize(const AdviceLayout& layout, int32_t widestLine, int32_t lines, int32_t kind);

struct ConfirmSize {
  int32_t width = 0;   // DW
  int32_t height = 0;  // DH
  int32_t caption = 0;
  int32_t message = 0;
  int32_t buttonRow = 0;
  int32_t textHeight = 0;
};
ConfirmSize confirmSize(const AdviceLayout& layout, int32_t widestLine, int32_t lines);

// The bottom of the painted part of the dialog: while fading in, the button row grows
// from alpha 170 to its full height at 255.
int32_t confirmPaintedBottom(const ConfirmSize& size, int32_t alpha, bool fadingIn);

// The veil's pixel over a pixel of the screen: that pixel darkened by half, opaque. A
// partly transparent black veil would do the same where the system composites layered
// windows, but shows solid black where it does not.
uint32_t veilPixel(uint32_t screen);
// The dialog's pixel at that alpha over the veil's, opaque. 0x01010101: not painted, the
// veil shows.
constexpr uint32_t kUnpaintedPixel = 0x01010101;
uint32_t composeConfirmPixel(uint32_t dialog, uint32_t veil, int32_t alpha);

// The splash's cover laid over its picture, premultiplied for the layered window.
uint32_t composeSplashPixel(uint32_t cover, uint32_t base);

}  // namespace main
