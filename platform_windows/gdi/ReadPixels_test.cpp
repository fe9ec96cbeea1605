/*
 * Checks the read-back against a small DIB section whose pixels are known, and then against the
 * real screen, whose contents cannot be predicted, so that only its size is compared.
 */
#include "platform_windows/gdi/ReadPixels.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform_windows/gdi/ScopedGdi.h"

namespace platform_windows {
namespace {

// A 3 x 2 DIB section whose alpha bytes are 0, as GDI leaves them: read back in row order
// and opaque.
TEST(ReadPixelsTest, ABitmapIsReadTopRowFirstAndOpaque) {
  const uint32_t stored[6] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC, 0x00DDEEFF, 0x00010203};
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = 3;
  // A negative height makes the section top-down, so stored[0] is the top left pixel and the
  // result must come back in the order of the array.
  header.bmiHeader.biHeight = -2;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const ScopedGdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(bitmap);
  std::memcpy(bits, stored, sizeof stored);
  // Finishes pending GDI work, as needed when a section's memory is also accessed directly.
  GdiFlush();
  ReadPixels read;
  ASSERT_TRUE(readBitmapPixels(bitmap.get(), read));
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  const std::vector<uint32_t> want = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203};
  EXPECT_EQ(read.pixels, want);
}

// The null bitmap comes first, while read is still empty; the screen read then needs a session
// with a display.
TEST(ReadPixelsTest, NoBitmapIsAnErrorAndTheScreenIsReadWhole) {
  ReadPixels read;
  EXPECT_FALSE(readBitmapPixels(nullptr, read));
  EXPECT_TRUE(read.pixels.empty());
  ASSERT_TRUE(readScreenPixels(read));
  EXPECT_EQ(read.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(read.height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(read.pixels.size(), static_cast<size_t>(read.width) * static_cast<size_t>(read.height));
}

}  // namespace
}  // namespace platform_windows
