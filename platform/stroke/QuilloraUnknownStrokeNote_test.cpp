// A note written by a newer version, or with records of pens not built here, read by a
// real archive from a memory store through the channel's threads: what a pen reads is
// that pen's object, a pen-stroke record no pen reads is shown as an unrecognised stroke,
// and everything else (another object kind, a later version of a known pen) is kept
// byte for byte and draws nothing while the page goes on. An eraser pass over the page
// leaves the kept records as they are and adds to the strokes only an erase path; a
// second archive reads it all back. The page before and after the eraser pass is saved
// as "unrecognised_records_note.png" and "unrecognised_records_erased.png" in the build
// folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/archive/NullObject.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/document/QuilloraUnknownObject.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/pens/unknown/QuilloraUnknownStroke.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {
namespace {

using dataspace::testsupport::documentRecord;
using dataspace::testsupport::objectRecord;
using dataspace::testsupport::pageRecord;
using dataspace::testsupport::sendRecord;
using document::QuilloraArchive;
using document::QuilloraObject;
using document::QuilloraUnknownObject;
using document::QuilloraWidthPoint;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::RecordBytes;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// FNV-1a of the page as first drawn, the same natively and under Wine.
constexpr uint32_t kNoteChecksum = 1183290861u;

// A stroke record of the self-describing layout from (20, y) to (140, y): style 0x04
// (width in the header, 4 bytes more per point) or 0xC4 (the chalk's: a width per point).
ByteVector strokeRecord(uint16_t head, int64_t id, uint8_t style, float y, uint32_t colour) {
  RecordBytes r;
  r.u16(head).id48(id).u32(0).u8(0).u8(0).u8(style).u32(colour);
  if (!(style & 0x80)) r.f32(6.0f);
  r.u32(0);  // no erase path
  r.u32(3).u8(0x20);
  for (float x : {20.0f, 80.0f, 140.0f}) {
    r.f32(x).f32(y);
    if (style & 0x80) {
      r.f32(8.0f);
    } else {
      r.u32(0x12345678);
    }
  }
  r.u8(0);
  return r.bytes;
}

// What the store holds, and where each lies on the page, bottom first.
struct Note {
  ByteVector newKind = objectRecord(0x150, 11, {}, {1, 2, 3, 4, 5, 6});
  ByteVector laterNormal;
  ByteVector normal;
  ByteVector unknownStroke = strokeRecord(0x2040, 12, 0x04, 20, 0xFF2040C0);
  ByteVector chalk = strokeRecord(0x2020, 13, 0xC4, 90, 0xFFC04020);
  ByteVector marker;
  ByteVector laterMarker;

  Note() {
    Ptr<StrokeDrawNormal::MyObject> line = new StrokeDrawNormal::MyObject(0, 4.0f, 0xFF000000, 0);
    line->addPoint(document::QuilloraPoint{0, 10, 60});
    line->addPoint(document::QuilloraPoint{1, 150, 60});
    line->setId(10);
    normal = bytesOf(line->toBin());
    line->setId(14);
    laterNormal = bytesOf(line->toBin());
    laterNormal[1] = 0x11;  // version 1 of the normal pen
    Ptr<StrokeDrawMarkerPen::MyObject> wide = new StrokeDrawMarkerPen::MyObject(0, 0xFF40A040, 0);
    wide->addPoint(QuilloraWidthPoint{0, 30, 40, 10});
    wide->addPoint(QuilloraWidthPoint{1, 130, 40, 10});
    wide->setId(15);
    marker = bytesOf(wide->toBin());
    Ptr<StrokeDrawMarkerPen::MyObject> later = new StrokeDrawMarkerPen::MyObject(0, 0xFF0000FF, 0);
    later->addPoint(QuilloraWidthPoint{0, 30, 105, 10});
    later->addPoint(QuilloraWidthPoint{1, 130, 105, 10});
    later->setId(16);
    laterMarker = bytesOf(later->toBin());
    laterMarker[1] = 0x31;  // version 1 of the marker
  }
  std::vector<ByteVector> onPage() const {
    return {newKind, laterNormal, normal, unknownStroke, chalk, marker, laterMarker};
  }
  std::vector<int64_t> ids() const { return {11, 14, 10, 12, 13, 15, 16}; }
};

uint32_t pageDrawn(QuilloraArchive& archive, Ptr<bitmap::wBitmap32>* out = nullptr) {
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(kWidth, kHeight, 0xFFFFFFFF);
  IRect area(0, 0, kWidth, kHeight);
  archive.drawPage(area, target.get(), Matrix23(), document::QuilloraPage::kDrawAll);
  if (out) *out = target;
  return bitmap::testsupport::checksum(*target);
}

bool loaded(QuilloraArchive& archive, int count) {
  if (!archive.page() || !archive.isPageComplete() || archive.page()->count() != count) return false;
  for (int i = 0; i < count; ++i) {
    if (document::NullObject::is(archive.page()->objectAt(i))) return false;
  }
  return true;
}

TEST(UnrecognisedRecordsInANote, AreShownOrKeptAndSurviveAnEraserPass) {
  installPens();
  // As a build without the chalk pen reads the note.
  document::PenRecordReaders::install(document::PenRecordReaders::kChalk, nullptr);
  const Note note;
  document::testsupport::ArchiveOnStore store(kWidth, kHeight);
  for (const ByteVector& record : note.onPage()) sendRecord(*store.store, record);
  sendRecord(*store.store, pageRecord(20, note.ids(), kWidth, kHeight));
  sendRecord(*store.store, documentRecord(21, {20}, 0, kWidth));

  dataspace::testsupport::TraceLines traces;
  ASSERT_TRUE(store.attach());
  QuilloraArchive& archive = *store.archive;
  ASSERT_TRUE(store.pumpUntil([&] { return loaded(archive, 7); }));
  const document::QuilloraPage& page = *archive.page();
  EXPECT_TRUE(dynamic_cast<QuilloraUnknownObject*>(page.objectAt(0))) << "a kind nothing reads";
  EXPECT_TRUE(dynamic_cast<QuilloraUnknownObject*>(page.objectAt(1))) << "a later version of the normal pen";
  EXPECT_TRUE(dynamic_cast<StrokeDrawNormal::MyObject*>(page.objectAt(2)));
  EXPECT_TRUE(dynamic_cast<QuilloraUnknownStroke*>(page.objectAt(3)));
  EXPECT_TRUE(dynamic_cast<QuilloraUnknownStroke*>(page.objectAt(4))) << "no chalk pen in this build";
  EXPECT_TRUE(dynamic_cast<StrokeDrawMarkerPen::MyObject*>(page.objectAt(5)));
  EXPECT_TRUE(dynamic_cast<QuilloraUnknownObject*>(page.objectAt(6))) << "a later version of the marker";
  for (int i = 0; i < 7; ++i) EXPECT_EQ(bytesOf(page.objectAt(i)->toBin()), note.onPage()[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(traces.count("E qx: Broken bin in BinaryIONotify_OnObjectData"), 5);
  EXPECT_EQ(traces.count("E UnknownStroke: record 2011 of 47 bytes left as it is"), 1);
  EXPECT_EQ(traces.count("E UnknownStroke: record 2031 of 53 bytes left as it is"), 1);

  Ptr<bitmap::wBitmap32> before;
  EXPECT_EQ(pageDrawn(archive, &before), kNoteChecksum);
  EXPECT_TRUE(document::testsupport::looksLikeReference(*before, "unrecognised_records_note.png"));
  EXPECT_EQ(before->row(60)[80], 0xFF000000u) << "the normal stroke above the kept records is drawn";
  EXPECT_EQ(before->row(20)[80], 0xFF2040C0u) << "the unrecognised stroke, drawn like a marker";
  EXPECT_EQ(before->row(90)[80], 0xFFC04020u) << "the chalk record, shown";
  EXPECT_EQ(before->row(40)[80], 0xFF40A040u);
  EXPECT_EQ(before->row(105)[80], 0xFFFFFFFFu) << "the later marker is kept, not drawn";

  // An eraser pass down the middle of the page, committed as the eraser does.
  Ptr<document::QuilloraPage> edit = archive.getEditPage(false);
  Ptr<document::QuilloraDocument> doc = archive.getEditDocument(false);
  ASSERT_TRUE(edit && doc);
  CArray<QuilloraWidthPoint> path;
  for (int y = 0; y <= kHeight; y += 10) path.Add(QuilloraWidthPoint{y == kHeight ? 1 : 0, 80, static_cast<float>(y), 10});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(kWidth, kHeight);
  for (int i = edit->count() - 1; i >= 0; --i) {
    Ptr<QuilloraObject> result = edit->get(i)->erase(path, Matrix23(), work.get());
    if (!result) {
      edit->removeObject(i);
    } else if (result != edit->get(i)) {
      ASSERT_TRUE(archive.addObject(result));
      edit->setObject(i, result);
    }
  }
  ASSERT_EQ(edit->count(), 7) << "nothing removed";
  EXPECT_EQ(edit->get(0)->id(), 11) << "kept as it was";
  EXPECT_EQ(edit->get(1)->id(), 14);
  EXPECT_EQ(edit->get(6)->id(), 16);
  ASSERT_TRUE(archive.commitPage(edit));
  doc->replacePage(archive.getPageIndex(), edit->id());
  ASSERT_TRUE(archive.commitDocument(doc, true));
  // The note came with a version of its own: wait for the store to keep the new one.
  ASSERT_TRUE(store.pumpUntil([&] {
    const CArray<int64_t>& history = archive.historyIds();
    return archive.historyConfirmed() && !history.IsEmpty() && history[history.GetUpperBound()] == doc->id();
  }));

  // The strokes went to the store as copies with new ids: the same record up to the
  // erase path, and the same point section behind it.
  for (const ByteVector* original : {&note.unknownStroke, &note.chalk}) {
    const uint16_t kind = static_cast<uint16_t>((*original)[0] << 4 | (*original)[1] >> 4);
    const std::vector<ByteVector> sent = store.store->receivedOf(kind);
    ASSERT_EQ(sent.size(), 2u) << std::hex << kind;
    const ByteVector& copy = sent[1];
    const size_t eraseAt = (*original)[14] & 0x80 ? 19 : 23;
    const size_t points = original->size() - eraseAt - 4;
    EXPECT_EQ(ByteVector(copy.begin() + 8, copy.begin() + static_cast<std::ptrdiff_t>(eraseAt)),
              ByteVector(original->begin() + 8, original->begin() + static_cast<std::ptrdiff_t>(eraseAt)));
    EXPECT_GT(copy.size(), original->size()) << "an erase path";
    EXPECT_EQ(ByteVector(copy.end() - static_cast<std::ptrdiff_t>(points), copy.end()),
              ByteVector(original->end() - static_cast<std::ptrdiff_t>(points), original->end()));
  }
  EXPECT_EQ(store.store->receivedOf(0x150).size(), 1u) << "never sent again";
  EXPECT_EQ(store.store->receivedOf(0x201).size(), 3u) << "the normal stroke and its cut copy; 0x2011 once";

  Ptr<bitmap::wBitmap32> after;
  pageDrawn(archive, &after);
  EXPECT_TRUE(document::testsupport::looksLikeReference(*after, "unrecognised_records_erased.png"));
  const uint32_t pixels = bitmap::testsupport::checksum(*after);
  EXPECT_EQ(after->row(20)[80], 0xFFFFFFFFu) << "erased through its erase path";
  EXPECT_EQ(after->row(20)[40], 0xFF2040C0u);
  EXPECT_EQ(after->row(90)[80], 0xFFFFFFFFu);
  archive.setNotify(nullptr);

  // A second archive on the same store reads the version back.
  Ptr<QuilloraArchive> reader = new QuilloraArchive(new dataspace::DirectBinaryIO(store.store));
  document::testsupport::RecordingArchiveListener listener;
  reader->setNotify(&listener);
  ASSERT_TRUE(store.pumpUntil([&] { return loaded(*reader, 7); }));
  EXPECT_EQ(bytesOf(reader->page()->get(0)->toBin()), note.newKind);
  EXPECT_EQ(bytesOf(reader->page()->get(1)->toBin()), note.laterNormal);
  EXPECT_EQ(bytesOf(reader->page()->get(6)->toBin()), note.laterMarker);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(bytesOf(reader->page()->get(i)->toBin()), bytesOf(edit->get(i)->toBin())) << i;
  }
  EXPECT_EQ(pageDrawn(*reader), pixels);
  reader->setNotify(nullptr);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
