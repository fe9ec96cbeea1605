/*
 * Checks that a record is handed on only when written whole, and that the record kinds built here
 * come out at the length their layout gives. The first test drives checkedRecord directly with
 * hand-made writers and reads the traces it leaves. The others go through toBin() and compare
 * sizes with formulas. They share a fixture that puts a PNG codec in place, because two of the
 * record kinds hold a compressed picture whose length has to be measured.
 */
#include "platform/document/CheckedRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResource.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace document {
namespace {

using bitmap::testsupport::TraceRecorder;

TEST(CheckedRecord, ARecordNotWrittenWholeNeverLeavesItsWriter) {
  TraceRecorder trace;
  Bytes whole(4);
  BytesWriter complete(whole);
  complete.putInt32(0, 7);
  EXPECT_EQ(checkedRecord(complete, std::move(whole), "Page", 5).size(), 4);
  EXPECT_TRUE(trace.take().empty());

  // Both puts fit and the position ends at 6, the full size, yet only 4 of the 6 bytes are
  // written, so comparing position with size would miss the gap.
  Bytes gap(6);
  BytesWriter drifted(gap);
  drifted.putInt16(0, 1);
  drifted.putInt16(4, 2);  // bytes 2-3 keep what the heap held
  EXPECT_TRUE(drifted.ok()) << "each put fits: only the whole-record check sees the gap";
  EXPECT_TRUE(checkedRecord(drifted, std::move(gap), "Page", 5).empty());
  // Four bytes do not fit in two, so the put fails and the position stays at 0, as the trace below
  // shows.
  Bytes shortOne(2);
  BytesWriter tooLong(shortOne);
  tooLong.putInt32(0, 1);
  EXPECT_TRUE(checkedRecord(tooLong, std::move(shortOne), "Document", 6).empty());
  EXPECT_EQ(trace.take(), (std::vector<std::string>{
                              "E QX: Page 5: record of 6 bytes not written whole (fields out of order, ended at 6)",
                              "E QX: Document 6: record of 2 bytes not written whole (a field past the end, ended at 0)"}));
}

// Every record kind: the length written equals the length its layout gives.
class RecordLengthTest : public ::testing::Test {
 protected:
  ZlibPngCodec codec_;
  // Declared after codec_, whose address it takes, so it is also destroyed first.
  ScopedPngCodec use_{&codec_};
  QuilloraMetaDocument meta_{400, 300, 1, 10, 20, 30, 40};
};

TEST_F(RecordLengthTest, MetaDocumentAndDocuments) {
  EXPECT_EQ(meta_.toBin().size(), 38);
  for (int pages : {0, 1, 3}) {
    SCOPED_TRACE(pages);
    QuilloraDocument document(meta_, 9);
    for (int i = 0; i < pages; ++i) document.insertPage(100 + i, i);
    EXPECT_EQ(document.toBin().size(), 40 + 8 * pages);
    // The five arguments must not change the length: three pages give 64 bytes either way.
    EXPECT_EQ(document.toBin(1, 2, 3, 4, 5).size(), 40 + 8 * pages);
  }
}

TEST_F(RecordLengthTest, PagesAndBitmapObjects) {
  for (int objects : {0, 1, 3}) {
    SCOPED_TRACE(objects);
    Ptr<QuilloraPage> page = new QuilloraPage(5, 400, 300);
    for (int i = 0; i < objects; ++i) {
      page->insert(i, QuilloraBitmapObject::create(CreateQuilloraNullResource(7), 0, 1, 0, 0, 0));
    }
    EXPECT_EQ(page->toBin().size(), 20 + 8 * objects);
  }
  // Counts on both sides of a multiple of eight, where another flag byte starts: 8 points give 58
  // + 96 + 1 = 155 bytes, 9 give 58 + 108 + 2 = 168.
  for (int points : {0, 1, 7, 8, 9, 17}) {
    SCOPED_TRACE(points);
    Ptr<QuilloraObject> o = QuilloraBitmapObject::create(CreateQuilloraNullResource(7), 1, 2, 0, 50, 50);
    for (int i = 0; i < points; ++i) o->addErasePoint(QuilloraWidthPoint{i % 3 == 0, 1.0f * i, 2, 3});
    EXPECT_EQ(o->toBin().size(), 58 + 12 * points + (points + 7) / 8);
  }
}

TEST_F(RecordLengthTest, ResourcesAndBriefPages) {
  EXPECT_EQ(QuilloraResource(42).toBin().size(), 8);
  EXPECT_EQ(CreateQuilloraNullResource(42)->toBin().size(), 8);

  Ptr<bitmap::wBitmap32> source = bitmap::testsupport::filledBitmap32(20, 22, 0x80FF2010u);
  Bytes png;
  // The compressed length has no formula, so the same pixels are encoded separately; this relies
  // on the codec giving equal lengths for equal input.
  ASSERT_TRUE(codec_.encode(reinterpret_cast<const uint32_t*>(source->pixels()), 20, 22, source->pitch(), png).ok());
  Ptr<QuilloraResourceBitmap> picture = QuilloraResourceBitmap::create(*source);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->toBin().size(), 8 + png.size());

  Ptr<QuilloraPage> page = new QuilloraPage(5, 400, 300);
  page->insert(0, QuilloraBitmapObject::create(picture, 0, 2, 0, 100, 100));
  QuilloraBriefPage brief(*page, 200, &meta_);
  ASSERT_TRUE(brief.thumbnail());
  const bitmap::wBitmap32& thumbnail = *brief.thumbnail();
  ASSERT_TRUE(codec_
                  .encode(reinterpret_cast<const uint32_t*>(thumbnail.pixels()), thumbnail.width(), thumbnail.height(),
                          thumbnail.pitch(), png)
                  .ok());
  EXPECT_EQ(brief.toBin().size(), 38 + png.size());
}

}  // namespace
}  // namespace document
}  // namespace quillora
