// The pictures of the Windows tests (windows printed or read back from the screen) compared
// with their references through document/PictureTestSupport.h, and the screen read back.
// Test code only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/bitmap/wBitmap32.h"
#include "platform/document/PictureTestSupport.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/ReadPixels.h"

namespace platform_windows {
namespace testsupport {

// The pixels of a GDI bitmap (a DIB section or a device bitmap), read as opaque, compared
// with pictures/reference; saved as reference in the working folder.
inline ::testing::AssertionResult looksLikeReference(HBITMAP bitmap, const char* reference) {
  ReadPixels read;
  if (!readBitmapPixels(bitmap, read)) {
    return ::testing::AssertionFailure() << "no bitmap, or its pixels cannot be read, to compare with " << reference;
  }
  quillora::Ptr<quillora::bitmap::wBitmap32> picture = quillora::bitmap::wBitmap32::create(read.width, read.height);
  if (!picture) return ::testing::AssertionFailure() << "no picture of " << read.width << " x " << read.height;
  for (int y = 0; y < read.height; ++y) {
    for (int x = 0; x < read.width; ++x) {
      picture->row(y)[x] = read.pixels[static_cast<size_t>(y) * static_cast<size_t>(read.width) + static_cast<size_t>(x)];
    }
  }
  return quillora::document::testsupport::looksLikeReference(*picture, reference);
}

// The screen's pixels in the rectangle, into a 32-bit bitmap of its size.
inline bool captureScreen(const RECT& area, CVkBitmap& shot) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (!shot.create(32, width, height)) return false;
  HDC screen = GetDC(nullptr);
  const BOOL copied = BitBlt(shot.dc(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  GdiFlush();
  return copied != FALSE;
}

}  // namespace testsupport
}  // namespace platform_windows
