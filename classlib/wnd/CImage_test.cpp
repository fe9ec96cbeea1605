// Pictures through GDI+ under Wine: a PNG from a resource and from a stream into a
// 32-bit premultiplied DIB, drawn with its alpha; what is not a picture is refused.
#include "classlib/wnd/CImage.h"

// gdiplus.h needs the property ids that the lean windows.h leaves out.
#include <propidl.h>
#include <shlwapi.h>

#include <gdiplus.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/wnd/CDC.h"
#include "classlib/wnd/WndTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

class GdiplusRunning {
 public:
  GdiplusRunning() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusRunning() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

std::vector<BYTE> resourceBytes(UINT id) {
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"PNG");
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
  return std::vector<BYTE>(data, data + SizeofResource(nullptr, resource));
}

// The fixture's four quadrants of 10 x 11 pixels, premultiplied.
void expectQuadrants(const CImage& image) {
  ASSERT_FALSE(image.IsNull());
  EXPECT_EQ(image.GetWidth(), 20);
  EXPECT_EQ(image.GetHeight(), 22);
  EXPECT_EQ(image.GetBPP(), 32);
  EXPECT_EQ(image.GetPitch(), 80);
  EXPECT_EQ(*image.GetPixelAddress(0, 0), 0xFFFF0000u);    // opaque red
  EXPECT_EQ(*image.GetPixelAddress(19, 0), 0x80008000u);   // green at half cover
  EXPECT_EQ(*image.GetPixelAddress(0, 21), 0x00000000u);   // transparent blue
  EXPECT_EQ(*image.GetPixelAddress(19, 21), 0xFFFFFFFFu);  // opaque white
  EXPECT_EQ(image.GetPixelAddress(20, 0), nullptr);
}

TEST(CImage, PngFromAResourceOrAStreamBecomesAPremultipliedDib) {
  GdiplusRunning gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  CImage fromResource;
  ASSERT_EQ(fromResource.LoadFromResource(nullptr, IDB_QUADRANTS), S_OK);
  expectQuadrants(fromResource);
  DIBSECTION section = {};
  ASSERT_EQ(GetObjectW(static_cast<HBITMAP>(fromResource), sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.dsBmih.biBitCount, 32);

  const std::vector<BYTE> bytes = resourceBytes(IDB_QUADRANTS);
  IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  ASSERT_NE(stream, nullptr);
  CImage fromStream;
  EXPECT_EQ(fromStream.Load(stream), S_OK);
  stream->Release();
  expectQuadrants(fromStream);

  CImage moved(std::move(fromStream));
  EXPECT_TRUE(fromStream.IsNull());
  EXPECT_EQ(fromStream.GetBits(), nullptr);
  expectQuadrants(moved);
}

TEST(CImage, DrawBlendsWithTheAlpha) {
  GdiplusRunning gdiplus;
  CImage image;
  ASSERT_EQ(image.LoadFromResource(nullptr, IDB_QUADRANTS), S_OK);
  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
  CBitmap pixels;
  void* bits = nullptr;
  ASSERT_TRUE(pixels.CreateDIBSection32(40, 22, &bits));
  target.SelectObject(pixels);
  target.FillSolidRect(CRect(0, 0, 40, 22), RGB(255, 255, 255));
  ASSERT_TRUE(image.Draw(target, 0, 0));
  ASSERT_TRUE(image.Draw(target, CRect(20, 0, 30, 11), CRect(0, 0, 20, 22)));  // shrunk
  GdiFlush();
  auto at = [&](int x, int y) { return static_cast<uint32_t*>(bits)[y * 40 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(2, 2), 0xFF0000u);
  EXPECT_EQ(at(2, 20), 0xFFFFFFu);  // transparent: the white below shows
  const uint32_t half = at(15, 2);  // green over white at half cover
  EXPECT_NEAR(static_cast<int>(half >> 16), 127, 2);
  EXPECT_EQ((half >> 8) & 0xFF, 255u);
  EXPECT_EQ(at(21, 1), 0xFF0000u);
}

TEST(CImage, WhatIsNotAPictureIsRefused) {
  GdiplusRunning gdiplus;
  CImage image;
  ASSERT_EQ(image.LoadFromResource(nullptr, IDB_QUADRANTS), S_OK);
  const BYTE junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  EXPECT_EQ(image.Load(junk, sizeof junk), E_FAIL);
  EXPECT_TRUE(image.IsNull()) << "a failed load keeps the old picture";
  EXPECT_EQ(image.Load(nullptr, 10), E_INVALIDARG);
  EXPECT_EQ(image.LoadFromResource(nullptr, 9999), E_FAIL);
  EXPECT_FALSE(image.Draw(nullptr, 0, 0));
}

// GDI+ decodes BMP, GIF, JPEG, TIFF and metafiles too; only a sound PNG within the picture
// limits is handed to it. Each case starts from the quadrants PNG.
TEST(CImage, OnlyASoundPngWithinTheLimitsReachesGdiplus) {
  GdiplusRunning gdiplus;
  const std::vector<BYTE> png = resourceBytes(IDB_QUADRANTS);
  ASSERT_GE(png.size(), 33u);
  const auto putBE = [](std::vector<BYTE>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (24 - 8 * i));
  };
  const auto withHeaderCrc = [&](std::vector<BYTE> b) {
    putBE(b, 29, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), b.data() + 12, 17)));
    return b;
  };
  std::vector<BYTE> wide = png;
  putBE(wide, 16, 9000);
  std::vector<BYTE> badCrc = png;
  badCrc[32] ^= 0xFF;
  // A 1 x 1 24-bit BMP, which GDI+ would decode.
  std::vector<BYTE> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                           1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 255, 0};
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    HRESULT expected;
  };
  const Case cases[] = {
      {"the PNG itself", png, S_OK},
      {"a BMP", bmp, E_FAIL},
      {"a header CRC that does not match", badCrc, E_FAIL},
      {"a sound header 9000 pixels wide", withHeaderCrc(wide), E_OUTOFMEMORY},
      {"the signature alone", std::vector<BYTE>(png.begin(), png.begin() + 8), E_FAIL},
  };
  for (const Case& c : cases) {
    CImage image;
    EXPECT_EQ(image.Load(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
    EXPECT_EQ(image.IsNull(), c.expected != S_OK) << c.name;
  }
}

}  // namespace
