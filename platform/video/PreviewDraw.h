// Draws a preview layout into an area bitmap: the source stretched (nearest pixel,
// as COLORONCOLOR does) with the layout's mirrors, and the strips beside it grey.
#pragma once

#include "platform/video/PreviewLayout.h"
#include "platform/video/VideoFrame.h"

namespace quillora::video {

// source: the frame, or its transposed copy when layout.transposed. area: the preview
// area at the size the layout was made for.
void drawPreview(const PreviewLayout& layout, const VideoFrame& source, VideoFrame& area);

}  // namespace quillora::video
