// Brief-page records with GDI+ as the PNG codec, as the Windows modes write and read them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bitmap/wBitmap32.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform_windows/gdi/GdiplusTestSupport.h"

namespace platform_windows {
namespace {

using quillora::Bytes;
using quillora::Ptr;
using quillora::document::QuilloraBitmapObject;
using quillora::document::QuilloraBriefPage;
using quillora::document::QuilloraPage;
using quillora::document::QuilloraResourceBitmap;

class QuilloraBriefPageGdiplusTest : public testsupport::GdiplusCodecTest {};

TEST_F(QuilloraBriefPageGdiplusTest, ThumbnailTravelsAsAPngThatGdiplusDecodesBack) {
  // A 20 x 22 picture with a translucent half, placed on a 300 x 400 page.
  Ptr<quillora::bitmap::wBitmap32> source = quillora::bitmap::wBitmap32::create(20, 22);
  for (int v = 0; v < 22; ++v) {
    for (int u = 0; u < 20; ++u)
      source->row(v)[u] = (u < 10 ? 0xFF000000u : 0x80000000u) | uint32_t(u * 12) << 16 | v * 11;
  }
  Ptr<QuilloraResourceBitmap> picture = QuilloraResourceBitmap::create(*source);
  ASSERT_TRUE(picture);
  QuilloraPage page(0x1234, 300, 400);
  page.setPageFlag(1);
  page.insert(0, QuilloraBitmapObject::create(picture, 0, 10, 0, 150, 200));
  QuilloraBriefPage brief(page, 200, nullptr);
  ASSERT_TRUE(brief.thumbnail());

  const Bytes record = brief.toBin();
  ASSERT_GT(record.size(), 38 + 33);
  const uint8_t head[8] = {0x00, 0xD0, 0x80, 0, 0, 0, 0x12, 0x34};
  EXPECT_EQ(std::memcmp(record.data(), head, 8), 0);
  // A complete PNG of 8-bit RGBA from byte 38: 32 bits per pixel with alpha.
  EXPECT_EQ(std::memcmp(record.data() + 38, "\x89PNG\r\n\x1A\n", 8), 0);
  EXPECT_EQ(record.data()[38 + 24], 8);
  EXPECT_EQ(record.data()[38 + 25], 6);

  Ptr<QuilloraBriefPage> back = QuilloraBriefPage::read(record.data(), record.size());
  EXPECT_EQ(back->id(), 0x1234);
  EXPECT_EQ(back->pageFlag(), 1);
  EXPECT_EQ(back->size(), 200);
  EXPECT_EQ(back->thumbHeight(), 200);
  EXPECT_EQ(back->bounds(), brief.bounds());
  ASSERT_TRUE(back->thumbnail());
  ASSERT_EQ(back->thumbnail()->width(), 150);
  ASSERT_EQ(back->thumbnail()->height(), 200);
  int differing = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 150; ++x) {
      const uint32_t a = brief.thumbnail()->row(y)[x], b = back->thumbnail()->row(y)[x];
      // Fully transparent pixels may lose their colour; nothing else may change.
      if (a != b && (a >> 24 != 0 || b >> 24 != 0)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_NE(brief.thumbnail()->row(100)[75] >> 24, 0u) << "the picture was drawn";
}

}  // namespace
}  // namespace platform_windows
