/*
 * Copies each source row into a target column after checking the sizes. In a 3 x 2 source, row 0
 * column 2 (index 2) lands at index 4.
 */
#include "platform/video/FrameTranspose.h"

namespace quillora::video {

bool transposeFrame(const VideoFrame& source, VideoFrame& target) {
  if (source.empty() || target.empty() || target.width != source.height ||
      target.height != source.width) {
    return false;
  }
  for (int32_t r = 0; r < source.height; ++r) {
    const uint32_t* row = source.bits + static_cast<int64_t>(r) * source.width;
    for (int32_t c = 0; c < source.width; ++c) {
      target.bits[static_cast<int64_t>(c) * target.width + r] = row[c];
    }
  }
  return true;
}

}  // namespace quillora::video
