#include "platform/bitmap/DrawBitmapCache.h"

#include <utility>

#include "platform/bitmap/wSingleBufferBitmap.h"

namespace quillora {
namespace bitmap {

DrawBitmapCache::~DrawBitmapCache() {
  bitmap_.reset();
  key_.clear();
}

Ptr<wBitmap> DrawBitmapCache::getBitmap(const wchar_t* name, int width, int height) {
  if (!name || !*name || !bitmap_ || key_ != name) return nullptr;
  // Every bitmap of the family is a single-buffer one; anything else has no size to match.
  const auto* sized = dynamic_cast<const wSingleBufferBitmap*>(bitmap_.get());
  if (!sized || sized->width() != width || sized->height() != height) return nullptr;
  return bitmap_;
}

void DrawBitmapCache::setBitmap(const wchar_t* name, Ptr<wBitmap> bitmap) {
  key_ = name ? name : L"";
  bitmap_ = std::move(bitmap);
}

}  // namespace bitmap
}  // namespace quillora
