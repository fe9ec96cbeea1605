// The grainy pens' grain from the program's resources on Windows: the PNG resources of
// the chalk and the crayon drawn with GDI+ over black, as the pens read them. GDI+ must
// be running (the mode's GdiplusSession) when a pen first needs its grain.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/stroke/pens/grain/GrainTexture.h"

namespace platform_windows {

class GdiplusGrainSource : public quillora::stroke::GrainSource {
 public:
  // module: where the PNG resources are (null: AfxGetResourceHandle() at each load).
  explicit GdiplusGrainSource(HMODULE module = nullptr) : module_(module) {}

  // The image drawn at 64 x 64 onto a black 32-bit surface; each texel is its blue byte.
  bool loadGrain(int32_t resourceId, uint8_t* tile) override;

 private:
  HMODULE module_;  // not owned
};

}  // namespace platform_windows
