// The plain one-entry bitmap cache: what views, the print renderer, the reader and the
// page drawing keep when they have no stroke worker to lend them its cache.
// One thread at a time.
#pragma once

#include <string>

#include "platform/stroke/StrokeBitmapCache.h"

namespace quillora {
namespace stroke {

class DrawBitmapCache : public StrokeBitmapCache {
 public:
  DrawBitmapCache() = default;
  DrawBitmapCache(const DrawBitmapCache&) = delete;
  DrawBitmapCache& operator=(const DrawBitmapCache&) = delete;
  // Releases the cached bitmap, then the key.
  ~DrawBitmapCache() override;

  Ptr<bitmap::wBitmap> getBitmap(const wchar_t* name, int width, int height) override;
  // A null name is kept as the empty key, which no lookup matches.
  void setBitmap(const wchar_t* name, Ptr<bitmap::wBitmap> bitmap) override;

 private:
  std::wstring key_;
  Ptr<bitmap::wBitmap> bitmap_;  // counted; null while nothing is cached
};

}  // namespace stroke
}  // namespace quillora
