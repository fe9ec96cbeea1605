// The bar pictures from the module's "PNG" resources (platform_windows/gui/resources/
// bar_pictures.rc), decoded once each by GDI+ and scaled by GDI+ into a 32-bit ARGB
// bitmap over the button's pixels. GDI+ must be running (the mode's GdiplusSession).
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "platform/view/controlbar/BarPictures.h"

namespace Gdiplus {
class Bitmap;
}

namespace platform_windows {

class GdiplusBarPictures : public quillora::view::controlbar::BarPictures {
 public:
  // module: where the resources are; null: AfxGetResourceHandle().
  explicit GdiplusBarPictures(HMODULE module = nullptr);
  ~GdiplusBarPictures() override;

  bool pictureSize(int32_t id, int32_t* width, int32_t* height) override;
  quillora::Ptr<quillora::bitmap::wBitmap32> render(int32_t id, int32_t width, int32_t height) override;

 private:
  Gdiplus::Bitmap* picture(int32_t id);

  HMODULE module_;
  std::map<int32_t, std::unique_ptr<Gdiplus::Bitmap>> loaded_;
};

}  // namespace platform_windows
