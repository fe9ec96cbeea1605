// A picture file the host names for the logo button. The file is outside input: a PNG
// must pass the header check and every picture must lie within the picture limits
// (classlib/PngHeader.h) before it is drawn; otherwise the picture stays empty. GDI+
// must be running. UI thread.
#pragma once

#include <memory>

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace Gdiplus {
class Bitmap;
}

namespace main {
namespace view {
namespace controlbar {

class BrandingPicture {
 public:
  explicit BrandingPicture(const wchar_t* path);
  ~BrandingPicture();

  bool empty() const { return !image_; }
  // The picture scaled into a new width x height bitmap; null when empty.
  quillora::Ptr<quillora::bitmap::wBitmap32> render(int32_t width, int32_t height) const;

 private:
  std::unique_ptr<Gdiplus::Bitmap> image_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
