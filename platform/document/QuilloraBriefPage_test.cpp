/*
 * Checks the thumbnail's pixel size, what is drawn into it, the record's exact bytes and the
 * refusal of bad records. The tests render real pages, code them with the fixture's PNG codec and
 * compare fields, pixels or error texts. TraceRecorder captures the log, so that a failure
 * reported only there can be checked too.
 */
#include "platform/document/QuilloraBriefPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/RecordError.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/PageTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace document {
namespace {

using ByteVector = std::vector<uint8_t>;
using bitmap::testsupport::TraceRecorder;
using testsupport::FakeObject;

// Copies the record into a vector, which gtest can compare and print and from which the tests cut
// slices.
ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// The member order matters: codec_ is built before use_ points to it and destroyed after use_ is
// gone.
class QuilloraBriefPageTest : public ::testing::Test {
 protected:
  ZlibPngCodec codec_;
  ScopedPngCodec use_{&codec_};
};

TEST_F(QuilloraBriefPageTest, ThumbnailSizeFollowsThePageShape) {
  struct Case {
    const char* what;
    float width, height;
    int size;
    int thumbWidth, bitmapHeight, thumbHeight, keptSize;
  };
  // Content of the note: 480 x 640.
  const QuilloraMetaDocument meta(480, 640, 0, 0, 0, 0, 0);
  // The shorter side is size * shorter / longer, cut to whole pixels: 200 * 300 / 400 = 150 and
  // 1024 * 300 / 400 = 768. Without a height, width 480 matches the content and takes 640, so 200
  // * 480 / 640 = 150; width 300 takes 480 instead, so 200 * 300 / 480 = 125. Both of these
  // bitmaps have 200 + 50 = 250 rows.
  const Case kCases[] = {
      {"landscape", 400, 300, 200, 200, 150, 150, 200},
      {"portrait", 300, 400, 200, 150, 200, 200, 200},
      {"size raised to 200", 400, 300, 100, 200, 150, 150, 200},
      {"size lowered to 1024", 400, 300, 5000, 1024, 768, 768, 1024},
      {"no height, content width: content height, a quarter taller", 480, 0, 200, 150, 250, 200, 200},
      {"no height, other width: the content width", 300, -1, 200, 125, 250, 200, 200},
      {"a sliver keeps one row", 10000, 1, 200, 200, 1, 1, 200},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QuilloraPage page(3, c.width, c.height);
    QuilloraBriefPage brief(page, c.size, &meta);
    EXPECT_EQ(brief.size(), c.keptSize);
    EXPECT_EQ(brief.thumbHeight(), c.thumbHeight);
    ASSERT_TRUE(brief.thumbnail());
    EXPECT_EQ(brief.thumbnail()->width(), c.thumbWidth);
    EXPECT_EQ(brief.thumbnail()->height(), c.bitmapHeight);
  }
}

TEST_F(QuilloraBriefPageTest, APageWithoutAreaGetsNoThumbnail) {
  TraceRecorder trace;
  QuilloraPage page(3, 0, 300);
  QuilloraBriefPage brief(page, 200, nullptr);
  EXPECT_FALSE(brief.thumbnail());
  EXPECT_TRUE(brief.toBin().empty());
  // The one line comes from the constructor; toBin returns an empty record for a missing thumbnail
  // without logging.
  EXPECT_EQ(trace.take().size(), 1u);
}

TEST_F(QuilloraBriefPageTest, DrawsTheObjectsAndLeavesOutThoseStillLoading) {
  // A green 4 x 3 picture at scale 100 fills the 400 x 300 page.
  Ptr<QuilloraPage> page = new QuilloraPage(3, 400, 300);
  page->insert(0, QuilloraBitmapObject::create(testsupport::picture(4, 3, [](int, int) { return 0xFF00FF00u; }), 0, 100, 0,
                                               200, 150));
  // This object starts at -50, outside the page, so the bounds checked below would differ if it
  // were counted although it was not drawn.
  Ptr<FakeObject> loading = FakeObject::make("loading", -50, -50, 500, 500);
  loading->waiting = true;
  page->insert(1, loading);
  page->get(0)->selectInPolygon(nullptr, nullptr, 0, 2);  // drawn whatever its selection

  TraceRecorder trace;
  QuilloraBriefPage brief(*page, 200, nullptr);
  EXPECT_EQ(trace.take(), std::vector<std::string>{"E BriefPage: draw object fail"});
  EXPECT_EQ(brief.bounds(), RectF(0, 0, 400, 300));
  ASSERT_TRUE(brief.thumbnail());
  // The scale is one half, so this pixel is the page's centre (200, 150), and the next one is the
  // page point (60, 40).
  EXPECT_EQ(brief.thumbnail()->row(75)[100], 0xFF00FF00u);
  EXPECT_EQ(brief.thumbnail()->row(20)[30], 0xFF00FF00u);
}

TEST_F(QuilloraBriefPageTest, RecordCarriesTheFieldsAndAPngThatReadsBack) {
  QuilloraPage page(5, 400, 300);
  page.setPageFlag(1);
  // Column and row go into different colour bytes (19 * 12 = 228 still fits in one), so swapped or
  // shifted pixels would show in the comparison.
  page.insert(0, QuilloraBitmapObject::create(
                     testsupport::picture(20, 22, [](int u, int v) { return 0xFF000000u | uint32_t(u * 12) << 8 | v; }), 0,
                     5, 0, 200, 150));
  QuilloraBriefPage brief(page, 200, nullptr);
  const ByteVector record = bytesOf(brief.toBin());
  ASSERT_GT(record.size(), 38u + 8u);
  const ByteVector fields(record.begin(), record.begin() + 22);
  // The floats are big-endian: 400 is 43 C8 00 00. The page flag is the top bit of the six id
  // bytes, hence 0x80 before the 5.
  EXPECT_EQ(fields, (ByteVector{0x00, 0xD0, 0x80, 0,  0,    0,    0, 5,  // head, flag and id
                                0x43, 0xC8, 0,    0,  0x43, 0x96, 0, 0,  // 400 x 300
                                0x00, 0xC8,                              // size 200
                                0,    0,    0,    150}));                // thumbHeight
  EXPECT_EQ(std::memcmp(record.data() + 38, "\x89PNG\r\n\x1A\n", 8), 0);

  Ptr<QuilloraBriefPage> back = QuilloraBriefPage::read(record.data(), static_cast<int32_t>(record.size()));
  EXPECT_EQ(back->id(), 5);
  EXPECT_EQ(back->pageFlag(), 1);
  EXPECT_EQ(back->width(), 400.0f);
  EXPECT_EQ(back->height(), 300.0f);
  EXPECT_EQ(back->size(), 200);
  EXPECT_EQ(back->thumbHeight(), 150);
  EXPECT_EQ(back->bounds(), brief.bounds());
  ASSERT_TRUE(back->thumbnail());
  ASSERT_EQ(back->thumbnail()->width(), 200);
  ASSERT_EQ(back->thumbnail()->height(), 150);
  // Only the 200 * 4 bytes of visible pixels in each row are compared, so the result does not
  // depend on how far apart rows lie in memory.
  for (int y = 0; y < 150; ++y) {
    ASSERT_EQ(std::memcmp(back->thumbnail()->row(y), brief.thumbnail()->row(y), 200 * 4), 0) << "row " << y;
  }
  // Writing the record again must give identical bytes, which also needs the encoder to produce
  // the same PNG for the same pixels.
  EXPECT_EQ(bytesOf(back->toBin()), record);
}

TEST_F(QuilloraBriefPageTest, AnEmptyPageHasEmptyBounds) {
  QuilloraPage page(1, 400, 300);
  const ByteVector record = bytesOf(QuilloraBriefPage(page, 200, nullptr).toBin());
  ASSERT_GT(record.size(), 38u);
  // Left and top are plus infinity, right and bottom minus infinity. This inverted box is the
  // start value for a union, as the first box added replaces all four sides.
  EXPECT_EQ(ByteVector(record.begin() + 22, record.begin() + 38),
            (ByteVector{0x7F, 0x80, 0, 0, 0x7F, 0x80, 0, 0, 0xFF, 0x80, 0, 0, 0xFF, 0x80, 0, 0}));
}

TEST_F(QuilloraBriefPageTest, ReaderRefusesDamagedRecords) {
  QuilloraPage page(1, 400, 300);
  const ByteVector good = bytesOf(QuilloraBriefPage(page, 200, nullptr).toBin());
  // Gives a copy of the good record with one byte replaced, so every case starts from the same
  // valid bytes.
  const auto with = [&](size_t at, uint8_t value) {
    ByteVector bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* what;
    ByteVector record;
    const char* failure;
  };
  ByteVector notPng(good.begin(), good.begin() + 38);
  for (const char c : std::string("not a picture")) notPng.push_back(static_cast<uint8_t>(c));
  // In byte 1 the high half belongs to the kind and the low half is the version: 0xC0 changes the
  // kind alone, 0xD1 the version alone. Byte 81 is 43 bytes into the PNG, past its signature and
  // IHDR chunk (33 bytes), so the damage hits later data.
  const Case kCases[] = {
      {"empty", {}, "bin is't Brief-Page"},
      {"a page record", with(1, 0xC0), "bin is't Brief-Page"},
      {"version 1", with(1, 0xD1), "Not support bin VERSION of Brief-Page"},
      {"ends inside the bounds", ByteVector(good.begin(), good.begin() + 37), "bin is truncated"},
      {"no picture", ByteVector(good.begin(), good.begin() + 38), "can't decode PNG"},
      {"not a picture", notPng, "can't decode PNG"},
      {"a damaged picture", with(81, good[81] ^ 0x40), "can't decode PNG"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto size = static_cast<int32_t>(c.record.size());
    try {
      QuilloraBriefPage::read(c.record.data(), size);
      // Reached only if read did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "read";
    } catch (const RecordError& e) {
      EXPECT_STREQ(e.text(), c.failure);
    }
    EXPECT_FALSE(QuilloraBriefPage::fromBytes(c.record.data(), size));
  }
}

TEST_F(QuilloraBriefPageTest, WithoutACodecNothingIsCoded) {
  QuilloraPage page(1, 400, 300);
  QuilloraBriefPage brief(page, 200, nullptr);
  // Must be made before the codec is taken away below, so that the refusal in read is due to the
  // missing codec and not to the bytes.
  const ByteVector record = bytesOf(brief.toBin());
  ScopedPngCodec none(nullptr);
  TraceRecorder trace;
  EXPECT_TRUE(brief.toBin().empty());
  EXPECT_EQ(trace.take(), std::vector<std::string>{"E QX: can't encode bitmap (-1:0)"});
  try {
    QuilloraBriefPage::read(record.data(), static_cast<int32_t>(record.size()));
    ADD_FAILURE() << "read without a decoder";
  } catch (const RecordError& e) {
    EXPECT_STREQ(e.text(), "can't decode PNG");
  }
}

}  // namespace
}  // namespace document
}  // namespace quillora
