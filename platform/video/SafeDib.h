// What a camera renderer writes its frames into: a buffer at the frame size to fill,
// then handed back. Both calls come from the capture graph's streaming thread.
#pragma once

#include <cstdint>

#include "platform/video/VideoFrame.h"

namespace quillora::video {

class SafeDib {
 public:
  virtual ~SafeDib() = default;
  // A buffer of exactly width x height to write one frame into, or null when none can
  // be had now (the frame is then dropped).
  virtual VideoFrame* lockBuffer(int32_t width, int32_t height) = 0;
  // Hands a buffer from lockBuffer back, written.
  virtual void unlockBuffer(VideoFrame* frame) = 0;
};

}  // namespace quillora::video
