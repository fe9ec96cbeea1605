/*
 * Allocates zero-filled pixels for a slot and points the frame at them. The frame stays valid
 * until that slot's next create.
 */
#include "platform/video/MemoryFrameStore.h"

#include <cstddef>
#include <new>

namespace quillora::video {

bool MemoryFrameStore::create(int slot, int32_t width, int32_t height, VideoFrame& frame) {
  frame = VideoFrame{};
  if (slot < 0 || slot > 1) return false;
  std::vector<uint32_t>& pixels = pixels_[slot];
  // Old memory is released first, so even a refused size leaves the slot empty.
  pixels.clear();
  pixels.shrink_to_fit();
  if (width <= 0 || height <= 0) return false;
  const int64_t count = int64_t{width} * height;
  if (count > maxPixels_) return false;
  try {
    pixels.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  frame = VideoFrame{pixels.data(), width, height};
  return true;
}

}  // namespace quillora::video
