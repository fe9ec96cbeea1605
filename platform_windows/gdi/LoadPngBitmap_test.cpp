// PNG resources as GDI+ bitmaps: a picture with alpha is copied pixel for pixel, one
// without alpha and a missing resource give no bitmap.
#include "platform_windows/gdi/LoadPngBitmap.h"

#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include "platform_windows/gdi/GdiplusSession.h"

namespace platform_windows {
namespace {

constexpr UINT kRgba = 101;  // 3 x 2 with alpha
constexpr UINT kRgb = 102;   // the same without alpha

class LoadPngBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.ok()); }
  GdiplusSession session_;
};

TEST_F(LoadPngBitmapTest, APictureWithAlphaKeepsItsStraightPixels) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap = loadPngBitmap(kRgba);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->GetPixelFormat(), PixelFormat32bppARGB);
  ASSERT_EQ(bitmap->GetWidth(), 3u);
  ASSERT_EQ(bitmap->GetHeight(), 2u);
  // Not premultiplied: a half-transparent green stays full green.
  const struct {
    int x, y;
    Gdiplus::ARGB argb;
  } kPixels[] = {{0, 0, 0xFFFF0000}, {1, 0, 0x8000FF00}, {0, 1, 0xFF0A141E}, {1, 1, 0x40C86432}, {2, 1, 0xFFFFFFFF}};
  for (const auto& p : kPixels) {
    Gdiplus::Color colour;
    ASSERT_EQ(bitmap->GetPixel(p.x, p.y, &colour), Gdiplus::Ok);
    EXPECT_EQ(colour.GetValue(), p.argb) << p.x << "," << p.y;
  }
  Gdiplus::Color clear;
  ASSERT_EQ(bitmap->GetPixel(2, 0, &clear), Gdiplus::Ok);
  EXPECT_EQ(clear.GetA(), 0);
}

TEST_F(LoadPngBitmapTest, NoBitmapWithoutAlphaOrWithoutTheResource) {
  const struct {
    const char* what;
    UINT id;
    HMODULE module;
  } kRefused[] = {
      {"a picture without alpha", kRgb, nullptr},
      {"no resource of the id", 999, nullptr},
      {"a module without the resource", kRgba, GetModuleHandleW(L"kernel32.dll")},
  };
  for (const auto& c : kRefused) EXPECT_FALSE(loadPngBitmap(c.id, c.module)) << c.what;
}

}  // namespace
}  // namespace platform_windows
