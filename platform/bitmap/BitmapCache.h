// A one-entry bitmap cache by name and size: the tools of one view and the objects they
// draw share their scratch bitmaps through it instead of allocating one per stroke or per
// drawn object. The names in use are fixed: L"wCalcBitmap8" (the tools' coverage bitmap)
// and L"wBitmap32" (the bitmap objects' scratch bitmap). The stroke engine knows it as
// stroke::StrokeBitmapCache.
#pragma once

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap.h"

namespace quillora {
namespace bitmap {

class BitmapCache {
 public:
  virtual ~BitmapCache() = default;
  // A new reference to the cached bitmap when its name equals name exactly and its
  // size is width x height; null otherwise (and for a null name).
  virtual Ptr<wBitmap> getBitmap(const wchar_t* name, int width, int height) = 0;
  // Replaces the single entry (releasing the previous bitmap).
  virtual void setBitmap(const wchar_t* name, Ptr<wBitmap> bitmap) = 0;
};

}  // namespace bitmap
}  // namespace quillora
