/*
 * Makes 32-bit DIB sections and keeps one in each of two slots, handing out their pixels as a
 * VideoFrame. The store owns the bitmaps: a frame's bits are valid only until its slot is created
 * again or the store goes.
 */
#include "platform_windows/video/DibFrameStore.h"

namespace platform_windows {

HBITMAP createFrameDib(int32_t width, int32_t height, uint32_t** bits) {
  *bits = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as the frames' rows are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  if (!dib || !memory) {
    if (dib) DeleteObject(dib);
    return nullptr;
  }
  *bits = static_cast<uint32_t*>(memory);
  return dib;
}

DibFrameStore::~DibFrameStore() {
  for (HBITMAP& dib : bitmaps_) {
    if (dib) DeleteObject(dib);
    dib = nullptr;
  }
}

bool DibFrameStore::create(int slot, int32_t width, int32_t height, quillora::video::VideoFrame& frame) {
  // Emptied first, so every refusal leaves the caller without pixels.
  frame = quillora::video::VideoFrame{};
  if (slot < 0 || slot > 1) return false;
  if (bitmaps_[slot]) DeleteObject(bitmaps_[slot]);
  bitmaps_[slot] = nullptr;
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass the limit.
  if (width <= 0 || height <= 0 || int64_t{width} * height > maxPixels_) return false;
  uint32_t* bits = nullptr;
  bitmaps_[slot] = createFrameDib(width, height, &bits);
  if (!bitmaps_[slot]) return false;
  frame = quillora::video::VideoFrame{bits, width, height};
  return true;
}

}  // namespace platform_windows
