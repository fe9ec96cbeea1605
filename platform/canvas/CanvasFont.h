// What the canvas needs of a window system to measure and draw text: fonts that measure
// one line and draw it as a white-on-black mask whose blue byte is the coverage. The GDI
// implementation is platform_windows::GdiCanvasFonts; tests supply fakes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bitmap/DisplayTarget.h"
#include "os/Utf16.h"

namespace quillora {

// Width and height of one line of text in pixels, in the text's own (unrotated) frame.
struct TextExtent {
  int32_t cx;
  int32_t cy;
};

class CanvasFont {
 public:
  virtual ~CanvasFont() = default;

  // The extent of length code units of text. False when the text cannot be measured.
  virtual bool measure(const os::Utf16Char* text, int32_t length, TextExtent& extent) = 0;

  // Draws length code units of text in white onto a new mask of width x height pixels,
  // every pixel black (0) before, the text's unrotated top-left corner at (x, y); one
  // line, no clipping. opaque fills the text's cell with black as well; rtl selects
  // right-to-left reading order. The mask stays valid until the next call on this font
  // or its destruction; null when it cannot be made.
  virtual const bitmap::DisplayTarget* drawMask(const os::Utf16Char* text, int32_t length, int32_t width,
                                                int32_t height, int32_t x, int32_t y, bool opaque, bool rtl) = 0;
};

class CanvasFontFactory {
 public:
  virtual ~CanvasFontFactory() = default;

  // A font of the system's default face: height is the cell height in pixels, weight
  // 100 to 900 (400 normal, 700 bold), escapement the angle of the text's baseline in
  // tenths of a degree, counter-clockwise. Null when the font cannot be made.
  virtual std::unique_ptr<CanvasFont> createFont(int32_t height, int32_t weight, int32_t escapement) = 0;
};

}  // namespace quillora
