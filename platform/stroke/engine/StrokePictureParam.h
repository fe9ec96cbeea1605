// What a drawing view hands a released crop stroke (StrokeCrop::control 100) and what it
// gets back: the view's picture goes in, the cut picture and what to do with it come out.
#pragma once

#include <cstdint>

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace stroke {

class StrokePictureParam : public JObject {
 public:
  // The action codes (bits 4-6 of the crop options).
  enum Action : int32_t { kCurrentPage = 0, kNewPage = 1, kClipboard = 2, kClipboardWithBase64 = 3, kSaveFile = 4 };

  // Set by the view: the colour of its background, Windows order (byte 0 red, 1 green,
  // 2 blue), the colour the transparent option turns transparent.
  int32_t backgroundColour = 0xFFFFFF;
  // Set by the stroke: the size of the background it was given and where the cut
  // rectangle lies in it.
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t action = kCurrentPage;
  // In: the view's whole picture (background with its annotations). Out: the cut picture,
  // or null when there is none.
  Ptr<bitmap::wBitmap32> picture;  // counted
};

}  // namespace stroke
}  // namespace quillora
