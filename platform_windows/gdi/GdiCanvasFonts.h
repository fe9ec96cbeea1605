// Canvas text through GDI: fonts of the system's default face, measured in the device
// context of a 1 x 1 display bitmap and drawn white on black into display-bitmap masks.
// UI thread only, like the canvas that uses them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/canvas/CanvasFont.h"

namespace platform_windows {

class GdiCanvasFonts : public quillora::CanvasFontFactory {
 public:
  // Default character set, default output and clip precision, proof quality, default
  // pitch, no italic, underline or strike-out; the glyphs turn with the escapement.
  std::unique_ptr<quillora::CanvasFont> createFont(int32_t height, int32_t weight, int32_t escapement) override;
};

}  // namespace platform_windows
