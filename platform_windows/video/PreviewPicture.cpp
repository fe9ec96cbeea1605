/*
 * Draws a camera frame into a bitmap of the area's size: the layout is worked out first, a quarter
 * turn then goes through a transposed copy, and the result is scaled from there. Both bitmaps are
 * kept between calls and remade only when their size changes.
 */
#include "platform_windows/video/PreviewPicture.h"

#include "platform/video/FrameTranspose.h"
#include "platform/video/PreviewDraw.h"
#include "platform_windows/video/DibFrameStore.h"

namespace platform_windows {

using quillora::video::VideoFrame;

PreviewPicture::~PreviewPicture() {
  if (picture_) DeleteObject(picture_);
  if (transposed_) DeleteObject(transposed_);
}

bool PreviewPicture::resize(HBITMAP& dib, VideoFrame& pixels, int32_t width, int32_t height) {
  if (dib && pixels.width == width && pixels.height == height) return true;
  if (dib) DeleteObject(dib);
  pixels = VideoFrame{};
  dib = createFrameDib(width, height, &pixels.bits);
  if (!dib) return false;
  pixels.width = width;
  pixels.height = height;
  return true;
}

bool PreviewPicture::draw(const VideoFrame& frame, int32_t orientation, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !resize(picture_, pixels_, width, height)) return false;
  layout_ = quillora::video::layoutPreview(frame.width, frame.height, orientation, width, height);
  const VideoFrame* source = &frame;
  if (layout_.transposed && !frame.empty()) {
    // Width and height change places: a 640 x 480 frame needs a 480 x 640 copy.
    if (!resize(transposed_, transposedPixels_, frame.height, frame.width) ||
        !quillora::video::transposeFrame(frame, transposedPixels_)) {
      // No room for the turned copy: the area stays grey rather than showing the frame
      // the wrong way round.
      layout_ = quillora::video::layoutPreview(0, 0, orientation, width, height);
    }
    source = &transposedPixels_;
  }
  // With nothing to draw, an empty frame is passed, so a stale or missing copy is not read.
  quillora::video::drawPreview(layout_, layout_.drawn ? *source : VideoFrame{}, pixels_);
  return true;
}

}  // namespace platform_windows
