// The pictures of the bar buttons by their resource id ("PNG" resources on Windows, the
// build's PNG files natively), rendered at the size a button lays out. The Windows form
// scales with GDI+ (platform_windows::GdiplusBarPictures); the file form with a box
// filter (PngFileBarPictures). UI thread of the bar.
#pragma once

#include <cstdint>

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace view {
namespace controlbar {

class BarPictures {
 public:
  virtual ~BarPictures() = default;

  // The picture's own size; false when there is no such picture.
  virtual bool pictureSize(int32_t id, int32_t* width, int32_t* height) = 0;
  // A new bitmap of width x height holding the whole picture scaled to it, straight ARGB,
  // transparent where the picture is; null when there is no such picture or a side is
  // not positive.
  virtual Ptr<bitmap::wBitmap32> render(int32_t id, int32_t width, int32_t height) = 0;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
