// The screen copy of the MP4 capture thread: one BitBlt from the DC of the monitor that
// holds the rectangle (at monitor-relative coordinates) into a compatible bitmap, then
// GetBitmapBits. A rectangle across monitors is copied from the whole desktop's DC.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/record/media/CaptureArea.h"
#include "record/screen/DisplayLayout.h"
#include "record/screen/FrameSource.h"

namespace quillora::record {

class GdiFrameSource : public FrameSource {
 public:
  // rop: the raster operation of every copy; layout: the screens (the system's unless a
  // test gives its own).
  explicit GdiFrameSource(DWORD rop = SRCCOPY, std::function<DisplayLayout()> layout = currentDisplayLayout);
  ~GdiFrameSource() override;

  bool locate(const RECT& rect) override;
  bool begin() override;
  bool copy(uint8_t* pixels) override;
  void end() override;

  // What locate found (for tests): the area and, on a monitor, its device name.
  const media::CaptureArea& area() const { return area_; }
  const std::wstring& device() const { return device_; }

 private:
  DWORD rop_;
  std::function<DisplayLayout()> layout_;
  media::CaptureArea area_;
  std::wstring device_;
  HDC screen_ = nullptr;
  bool desktopDc_ = false;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  LONG rowBytes_ = 0;
};

}  // namespace quillora::record
