// A camera frame turned and mirrored by its orientation and fitted into a 32-bit DIB
// section at an area's size, ready to blit (the page's preview, the box's picture). The
// quarter turns go through a transposed copy that is kept for the next frame. One
// thread at a time.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/video/PreviewLayout.h"
#include "platform/video/VideoFrame.h"

namespace platform_windows {

class PreviewPicture {
 public:
  PreviewPicture() = default;
  ~PreviewPicture();
  PreviewPicture(const PreviewPicture&) = delete;
  PreviewPicture& operator=(const PreviewPicture&) = delete;

  // Draws frame into the picture made at width x height; the strips beside it grey.
  // false (the picture as it was) for an empty area or when GDI gives no bitmap.
  bool draw(const quillora::video::VideoFrame& frame, int32_t orientation, int32_t width, int32_t height);

  HBITMAP bitmap() const { return picture_; }
  const quillora::video::VideoFrame& pixels() const { return pixels_; }
  quillora::video::VideoFrame& pixels() { return pixels_; }
  // Where the last draw put the frame.
  const quillora::video::PreviewLayout& layout() const { return layout_; }

 private:
  static bool resize(HBITMAP& dib, quillora::video::VideoFrame& pixels, int32_t width, int32_t height);

  HBITMAP picture_ = nullptr;
  quillora::video::VideoFrame pixels_;
  HBITMAP transposed_ = nullptr;
  quillora::video::VideoFrame transposedPixels_;
  quillora::video::PreviewLayout layout_;
};

}  // namespace platform_windows
