// The pictures of the Windows tests (windows printed or read back from the screen) compared
// with their references through document/PictureTestSupport.h. Test code only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/document/PictureTestSupport.h"

namespace platform_windows {
namespace testsupport {

// The pixels of a GDI bitmap (a DIB section or a device bitmap), read as opaque, compared
// with pictures/reference; saved as reference in the working folder.
inline ::testing::AssertionResult looksLikeReference(HBITMAP bitmap, const char* reference) {
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
    return ::testing::AssertionFailure() << "no bitmap to compare with " << reference;
  }
  const int width = info.bmWidth, height = info.bmHeight;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;  // top row first
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) return ::testing::AssertionFailure() << "the bitmap's pixels cannot be read";
  quillora::Ptr<quillora::bitmap::wBitmap32> picture = quillora::bitmap::wBitmap32::create(width, height);
  if (!picture) return ::testing::AssertionFailure() << "no picture of " << width << " x " << height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture->row(y)[x] = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] | 0xFF000000u;
    }
  }
  return quillora::document::testsupport::looksLikeReference(*picture, reference);
}

}  // namespace testsupport
}  // namespace platform_windows
