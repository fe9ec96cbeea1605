// Frame buffers as 32-bit bottom-up DIB sections, so that a frame the renderer wrote can
// be blitted as it stands. A size above maxPixels is refused before asking GDI.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/video/FrameStore.h"

namespace platform_windows {

class DibFrameStore : public quillora::video::FrameStore {
 public:
  explicit DibFrameStore(int64_t maxPixels = int64_t{1} << 26) : maxPixels_(maxPixels) {}
  ~DibFrameStore() override;
  DibFrameStore(const DibFrameStore&) = delete;
  DibFrameStore& operator=(const DibFrameStore&) = delete;

  bool create(int slot, int32_t width, int32_t height, quillora::video::VideoFrame& frame) override;
  // The DIB section of a slot (null before create or after a failed one).
  HBITMAP bitmap(int slot) const { return slot == 0 || slot == 1 ? bitmaps_[slot] : nullptr; }

 private:
  int64_t maxPixels_;
  HBITMAP bitmaps_[2] = {nullptr, nullptr};
};

// A 32-bit bottom-up DIB section of width x height (bits set through bits); null when
// GDI cannot make it.
HBITMAP createFrameDib(int32_t width, int32_t height, uint32_t** bits);

}  // namespace platform_windows
