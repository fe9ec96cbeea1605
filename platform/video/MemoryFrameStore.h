// Frame buffers in plain memory, for portable users and tests. A size above maxPixels
// is refused, as a DIB section that cannot be created would be.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/FrameStore.h"

namespace quillora::video {

class MemoryFrameStore : public FrameStore {
 public:
  explicit MemoryFrameStore(int64_t maxPixels = int64_t{1} << 26) : maxPixels_(maxPixels) {}
  bool create(int slot, int32_t width, int32_t height, VideoFrame& frame) override;
  void setMaxPixels(int64_t maxPixels) { maxPixels_ = maxPixels; }

 private:
  int64_t maxPixels_;
  std::vector<uint32_t> pixels_[2];
};

}  // namespace quillora::video
