// The frame with memory rows and columns exchanged (source row r, column c to target
// row c, column r): on bottom-up rows a reflection across the picture's anti-diagonal,
// the source of the quarter-turn orientations.
#pragma once

#include "platform/video/VideoFrame.h"

namespace quillora::video {

// target must be source.height x source.width; false (nothing written) otherwise.
bool transposeFrame(const VideoFrame& source, VideoFrame& target);

}  // namespace quillora::video
