// The pixels of a GDI bitmap or of the whole screen, read back as 32-bit opaque pixels
// (0xFFRRGGBB), top row first.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace platform_windows {

struct ReadPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width x height, no padding
};

// A DIB section or a device bitmap; false (out left empty) when it cannot be read.
bool readBitmapPixels(HBITMAP bitmap, ReadPixels& out);
// What the screen shows, as the user sees it.
bool readScreenPixels(ReadPixels& out);

}  // namespace platform_windows
