// The plain one-entry bitmap cache: what views, the print renderer, the reader and the
// page drawing keep when they have no stroke worker to lend them its cache.
// One thread at a time.
#pragma once

#include <string>

#include "platform/bitmap/BitmapCache.h"

namespace quillora {
namespace bitmap {

class DrawBitmapCache : public BitmapCache {
 public:
  DrawBitmapCache() = default;
  DrawBitmapCache(const DrawBitmapCache&) = delete;
  DrawBitmapCache& operator=(const DrawBitmapCache&) = delete;
  // Releases the cached bitmap, then the key.
  ~DrawBitmapCache() override;

  Ptr<wBitmap> getBitmap(const wchar_t* name, int width, int height) override;
  // A null name is kept as the empty key, which no lookup matches.
  void setBitmap(const wchar_t* name, Ptr<wBitmap> bitmap) override;

 private:
  std::wstring key_;
  Ptr<wBitmap> bitmap_;  // counted; null while nothing is cached
};

}  // namespace bitmap
}  // namespace quillora
