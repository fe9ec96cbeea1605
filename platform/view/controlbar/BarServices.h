// What a bar asks of the window system: the tick its animations run by, the surface of
// its layered window, the fonts of its canvas, the pictures of its buttons and the language
// pack's texts. The Windows form serves a bar window
// (platform_windows::LayeredWindowServices); the memory form serves native builds and
// tests (MemoryBarServices). UI thread of the bar.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/canvas/CanvasFont.h"
#include "platform/view/controlbar/BarPictures.h"
#include "platform/view/controlbar/BarTexts.h"
#include "platform/view/controlbar/LayeredSurface.h"

namespace quillora {
namespace view {
namespace controlbar {

class BarServices {
 public:
  virtual ~BarServices() = default;

  // A millisecond tick that wraps (GetTickCount): compare two by signed difference.
  virtual uint32_t now() = 0;
  // A new, empty surface for the bar's window.
  virtual std::unique_ptr<LayeredSurface> createSurface() = 0;
  // The fonts of the bar's canvas; null when the bar draws no text.
  virtual CanvasFontFactory* fonts() = 0;
  // The buttons' pictures; null when the bar shows none.
  virtual BarPictures* pictures() = 0;
  // The language pack's texts; null: English texts, left to right.
  virtual BarTexts* texts() { return nullptr; }
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
