#include "platform_windows/gdi/RenderBitmapPool.h"

#include <vector>

namespace platform_windows {

namespace {

size_t bytesOf(const RenderBitmap& b) { return size_t(b.width) * size_t(b.height) * 4; }

}  // namespace

RenderBitmapPool& RenderBitmapPool::shared() {
  // Never destroyed: renders may let go of their bitmaps while the process ends.
  static RenderBitmapPool* pool = new RenderBitmapPool;
  return *pool;
}

bool RenderBitmapPool::take(int32_t width, int32_t height, RenderBitmap* out) {
  bool found = false;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The newest first: its pixels are the likeliest still in the processor's cache.
    for (size_t i = kept_.size(); i-- > 0;) {
      if (kept_[i].width != width || kept_[i].height != height) continue;
      *out = kept_[i];
      bytes_ -= bytesOf(kept_[i]);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
      found = true;
      break;
    }
  }
  if (!found) return false;
  // Back to the state saved when it was made: stock objects, colours, modes, the section.
  RestoreDC(out->dc, -1);
  SaveDC(out->dc);
  return true;
}

void RenderBitmapPool::give(const RenderBitmap& bitmap) {
  if (!bitmap.dc || !bitmap.bitmap) {
    destroy(bitmap);
    return;
  }
  std::vector<RenderBitmap> dropped;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (bytesOf(bitmap) > kMaxBytes / 4) {
      dropped.push_back(bitmap);
    } else {
      kept_.push_back(bitmap);
      bytes_ += bytesOf(bitmap);
      while (kept_.size() > kMaxBitmaps || bytes_ > kMaxBytes) {
        dropped.push_back(kept_.front());
        bytes_ -= bytesOf(kept_.front());
        kept_.pop_front();
      }
    }
  }
  // GDI calls outside the lock.
  for (const RenderBitmap& b : dropped) destroy(b);
}

void RenderBitmapPool::clear() {
  std::deque<RenderBitmap> all;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    all.swap(kept_);
    bytes_ = 0;
  }
  for (const RenderBitmap& b : all) destroy(b);
}

size_t RenderBitmapPool::kept() {
  std::lock_guard<std::mutex> hold(mutex_);
  return kept_.size();
}

void RenderBitmapPool::destroy(const RenderBitmap& bitmap) {
  // The context goes first, so that the section is no longer selected when it is deleted.
  if (bitmap.dc) DeleteDC(bitmap.dc);
  if (bitmap.bitmap) DeleteObject(bitmap.bitmap);
}

}  // namespace platform_windows
