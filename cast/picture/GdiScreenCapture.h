// One display's picture through GDI: a BitBlt of its rectangle from the screen into a
// 32-bit DIB section. The one way that works under Wine, and the fallback on Windows
// when desktop duplication is not to be had.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "cast/tiles/PictureSource.h"

namespace quillora::cast::picture {

class GdiScreenCapture : public tiles::PictureSource {
 public:
  // area: in virtual-screen coordinates.
  explicit GdiScreenCapture(const RECT& area);
  ~GdiScreenCapture() override;
  GdiScreenCapture(const GdiScreenCapture&) = delete;
  GdiScreenCapture& operator=(const GdiScreenCapture&) = delete;

  bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;

 private:
  bool prepare();

  const RECT area_;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
};

}  // namespace quillora::cast::picture
