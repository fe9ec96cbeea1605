// The quick launchers' pictures, loaded once from the library's PNG resources, and their
// copies at a bar's scale: the pieces cut to the rows a bar uses, the icons at its icon
// box. Scaling goes through GDI+; at scale 1 the pixels are copied as they are. UI thread.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <utility>

#include "main/quicklauncher/BarComposer.h"

namespace Gdiplus {
class Bitmap;
}

namespace main {

class LauncherPictures {
 public:
  // module: where the PNG resources are (null: the library's).
  explicit LauncherPictures(HMODULE module);
  ~LauncherPictures();

  // The pictures for a layout's sizes; valid while this object lives and until the next
  // call with other sizes.
  quicklauncher::PictureSource at(const quicklauncher::Scaled& scaled);
  // Pictures that failed to load (they are left out of the bars).
  int32_t missing() const { return missing_; }

 private:
  const quillora::bitmap::wBitmap32* get(int32_t id);

  std::map<int32_t, std::unique_ptr<Gdiplus::Bitmap>> loaded_;
  quicklauncher::Scaled scaled_;
  std::map<int32_t, quillora::Ptr<quillora::bitmap::wBitmap32>> sized_;
  int32_t missing_ = 0;
};

}  // namespace main
