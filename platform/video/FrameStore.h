// The memory behind the two buffers of a FrameDoubleBuffer: on Windows DIB sections,
// in portable code plain vectors (MemoryFrameStore).
#pragma once

#include <cstdint>

#include "platform/video/VideoFrame.h"

namespace quillora::video {

class FrameStore {
 public:
  virtual ~FrameStore() = default;
  // Makes buffer slot (0 or 1) anew at width x height, dropping what it held, and
  // describes it in frame. false (frame left empty) when the memory cannot be had.
  virtual bool create(int slot, int32_t width, int32_t height, VideoFrame& frame) = 0;
};

}  // namespace quillora::video
