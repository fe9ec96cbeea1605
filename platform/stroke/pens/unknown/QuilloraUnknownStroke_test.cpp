// The unrecognised stroke: a record of its self-describing layout read with the header's
// width or a width per point, written back byte for byte (extra bytes, the owner as
// written, bytes after the points), drawn like a marker stroke; the heads it leaves to
// the unrecognised object; a lasso that selects it whole, a move that leaves it where it
// is, and erasing that only adds eraser points.
#include "platform/stroke/pens/unknown/QuilloraUnknownStroke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/document/QuilloraPage.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraWidthPoint;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::RecordBytes;
using testsupport::selectionOf;
using testsupport::toBytes;

Ptr<QuilloraUnknownStroke> asUnknown(const Ptr<QuilloraObject>& o) {
  return dynamic_cast<QuilloraUnknownStroke*>(o.get());
}

struct Pt {
  int32_t flag;
  float x, y, width;  // width: written only with a width per point
};

// A record of the self-describing layout: head, id 0x55, owner 7, flags 0, byte 13 0x9C,
// style, colour, the width (bit 7 clear), the extra header bytes, the erase path, the
// points with their extra bytes (0xD0, 0xD1 ...) and the tail.
ByteVector unknownRecord(uint16_t head, uint8_t style, float width, const std::vector<Pt>& points,
                         const ByteVector& extra = {}, const std::vector<QuilloraWidthPoint>& erase = {},
                         const ByteVector& tail = {}) {
  RecordBytes r;
  r.u16(head).id48(0x55).u32(7).u8(0).u8(0x9C).u8(style).u32(0xFF3060C0);
  if (!(style & 0x80)) r.f32(width);
  for (uint8_t b : extra) r.u8(b);
  r.u32(static_cast<uint32_t>(erase.size()));
  for (size_t i = 0; i < erase.size(); ++i) {
    if (i % 8 == 0) {
      uint8_t flags = 0;
      for (size_t k = i; k < erase.size() && k < i + 8; ++k) flags |= erase[k].flag ? 0x80 >> (k - i) : 0;
      r.u8(flags);
    }
    r.f32(erase[i].x).f32(erase[i].y).f32(erase[i].width);
  }
  const int k = style & 7;
  r.u32(static_cast<uint32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    if (i % 8 == 0) {
      uint8_t flags = 0;
      for (size_t j = i; j < points.size() && j < i + 8; ++j) flags |= points[j].flag ? 0x80 >> (j - i) : 0;
      r.u8(flags);
    }
    r.f32(points[i].x).f32(points[i].y);
    int extraBytes = k;
    if (style & 0x80) {
      r.f32(points[i].width);
      extraBytes -= 4;
    }
    for (int b = 0; b < extraBytes; ++b) r.u8(static_cast<uint8_t>(0xD0 + b));
  }
  for (uint8_t b : tail) r.u8(b);
  return r.bytes;
}

Ptr<QuilloraUnknownStroke> readUnknown(const ByteVector& record) {
  return asUnknown(QuilloraUnknownStroke::fromBytes(static_cast<uint16_t>(record[0] << 8 | record[1]), toBytes(record)));
}

uint32_t drawn(QuilloraObject& object, int width = 48, int height = 32) {
  bitmap::DrawBitmapCache cache;
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(width, height, 0xFFFFFFFF);
  IRect area(0, 0, width, height);
  object.Draw(target.get(), -1, Matrix23(), area, &cache);
  return bitmap::testsupport::checksum(*target);
}

TEST(QuilloraUnknownStrokeRecord, AHeaderWidthServesEveryPointAndTheRecordComesBackAsItWas) {
  const ByteVector record = unknownRecord(0x2040, 0x04, 5.0f, {{0, 8, 10, 0}, {1, 36, 22, 0}}, {}, {}, {0x00, 0x77});
  Ptr<QuilloraUnknownStroke> stroke = readUnknown(record);
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->id(), 0x55);
  EXPECT_EQ(stroke->owner(), 0) << "read unselected";
  EXPECT_EQ(stroke->head(), 0x2040);
  EXPECT_EQ(stroke->style(), 0x04);
  EXPECT_EQ(stroke->colour(), 0xFF3060C0u);
  EXPECT_EQ(stroke->width(), 5.0f);
  ASSERT_EQ(stroke->points().GetSize(), 2);
  EXPECT_EQ(stroke->points()[0].width, 5.0f);
  EXPECT_EQ(stroke->points()[1].width, 5.0f);
  EXPECT_EQ(stroke->regions().GetSize(), 1);
  EXPECT_EQ(bytesOf(stroke->toBin()), record) << "owner 7, byte 13, the point bytes and the tail kept";

  // Drawn as a marker object of the same points draws.
  Ptr<StrokeDrawMarkerPen::MyObject> marker = new StrokeDrawMarkerPen::MyObject(0, 0xFF3060C0, 0);
  for (const QuilloraWidthPoint& p : stroke->points()) marker->addPoint(p);
  EXPECT_EQ(drawn(*stroke), drawn(*marker));
  Ptr<StrokeDrawMarkerPen::MyObject> nothing = new StrokeDrawMarkerPen::MyObject(0, 0, 0);
  EXPECT_NE(drawn(*stroke), drawn(*nothing)) << "it draws something";
}

TEST(QuilloraUnknownStrokeRecord, AWidthPerPointMakesTheWidestTheStrokesWidth) {
  struct Case {
    uint8_t style;
    ByteVector extra;
    size_t pointBytes;
  };
  // 0x84: the width in bytes 8-11 of each 12-byte point; 0x96: two extra header bytes
  // and points of 14 bytes.
  const Case kCases[] = {{0x84, {}, 12}, {0x96, {0xAA, 0xBB}, 14}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.style);
    const ByteVector record =
        unknownRecord(0x2041, c.style, 0, {{0, 8, 10, 3}, {0, 20, 12, 9}, {1, 36, 22, 4}}, c.extra);
    ASSERT_EQ(record.size(), 19u + c.extra.size() + 4 + 4 + 1 + 3 * c.pointBytes) << "no width in the header";
    Ptr<QuilloraUnknownStroke> stroke = readUnknown(record);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->width(), 9.0f);
    EXPECT_EQ(stroke->points()[2].width, 4.0f);
    EXPECT_EQ(stroke->regions()[0].minY, 12.0f - 4.5f) << "each point grows its Region by its own half width";
    EXPECT_EQ(bytesOf(stroke->toBin()), record);
    ByteVector copy = record;
    std::fill(copy.begin() + 2, copy.begin() + 8, 0);
    EXPECT_EQ(bytesOf(stroke->clone()->toBin()), copy) << "a copy has no id until the archive gives one";
  }

  // A negative point count reads as no point and is written back as it was.
  ByteVector none = unknownRecord(0x2040, 0x04, 5.0f, {});
  std::fill(none.end() - 4, none.end(), 0xFF);
  Ptr<QuilloraUnknownStroke> empty = readUnknown(none);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->points().GetSize(), 0);
  EXPECT_EQ(bytesOf(empty->toBin()), none);
}

TEST(QuilloraUnknownStrokeRecord, WhatItLeavesToTheUnrecognisedObject) {
  const std::vector<Pt> two = {{0, 8, 10, 4}, {1, 36, 22, 4}};
  const ByteVector plain = unknownRecord(0x2040, 0x04, 5.0f, two);
  const auto headed = [](ByteVector r, uint16_t head) {
    r[0] = static_cast<uint8_t>(head >> 8);
    r[1] = static_cast<uint8_t>(head);
    return r;
  };
  const size_t eAt = 23;  // head 2, id 6, owner 4, flags, byte 13, S, colour 4, width 4
  ByteVector negativeErase = plain;
  std::fill(negativeErase.begin() + eAt, negativeErase.begin() + eAt + 4, 0xFF);
  struct Case {
    const char* what;
    uint16_t head;
    ByteVector record;
    bool accepted;
    const char* trace;  // null: no trace
  };
  // As a build without the chalk pen reads.
  document::PenRecordReaders::install(document::PenRecordReaders::kChalk, nullptr);
  const Case kCases[] = {
      {"an unknown kind", 0x2040, plain, true, nullptr},
      {"an unknown kind in version 1", 0x2041, headed(plain, 0x2041), true, nullptr},
      {"a chalk record, its pen not installed", 0x2020, unknownRecord(0x2020, 0xC4, 0, two), true, nullptr},
      {"a chalk record in version 1", 0x2021, unknownRecord(0x2021, 0xC4, 0, two), false, "not this layout"},
      {"a marker record in version 2", 0x2032, unknownRecord(0x2032, 0x84, 0, two), false, "not this layout"},
      {"a normal-pen record", 0x2010, headed(plain, 0x2010), false, "not this layout"},
      {"a normal-pen record in version 1", 0x2011, headed(plain, 0x2011), false, "not this layout"},
      {"an outline-pen record", 0x2080, headed(plain, 0x2080), false, "not this layout"},
      {"an outline-pen record in version 1", 0x2081, headed(plain, 0x2081), false, "not this layout"},
      {"not a pen stroke", 0x1500, headed(plain, 0x1500), false, nullptr},
      {"a head that is not the record's", 0x2050, plain, false, nullptr},
      {"a negative erase count", 0x2040, negativeErase, false, "bin is truncated"},
      {"a width per point in 8 bytes", 0x2040, unknownRecord(0x2040, 0x80, 0, {}), false, "bin is truncated"},
      {"a point count past the end", 0x2040, ByteVector(plain.begin(), plain.end() - 1), false, "bin is truncated"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    testsupport::TraceLog trace;
    Ptr<QuilloraObject> object = QuilloraUnknownStroke::fromBytes(c.head, toBytes(c.record));
    EXPECT_EQ(object != nullptr, c.accepted);
    const std::vector<std::string> lines = trace.take();
    if (c.trace) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.trace), std::string::npos) << lines[0];
      EXPECT_EQ(lines[0].rfind("E UnknownStroke: ", 0), 0u) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
    if (object) {
      EXPECT_EQ(bytesOf(object->toBin()), c.record);
    }
  }
  for (size_t n = 0; n < plain.size(); ++n) {
    SCOPED_TRACE(n);
    const ByteVector cut(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(QuilloraUnknownStroke::fromBytes(0x2040, toBytes(cut)), nullptr);
  }

  // Through the registry: offered after the pens, which take their own records first.
  installPens();
  EXPECT_EQ(document::PenRecordReaders::read(0x2040, toBytes(plain)), nullptr) << "no pen reads it";
  EXPECT_TRUE(asUnknown(document::PenRecordReaders::readUnknownStroke(0x2040, toBytes(plain))));
  // With the chalk pen installed, a chalk record its reader refused is damaged: left alone.
  testsupport::TraceLog trace;
  const ByteVector chalk = unknownRecord(0x2020, 0xC4, 0, two);
  EXPECT_EQ(document::PenRecordReaders::readUnknownStroke(0x2020, toBytes(chalk)), nullptr);
  EXPECT_EQ(trace.count("E UnknownStroke: record 2020 of " + std::to_string(chalk.size()) +
                        " bytes left as it is: not this layout"),
            1);
}

// Two runs: A from (4, 10) to (14, 10), B from (34, 10) to (44, 10), width 4.
ByteVector twoRuns() {
  return unknownRecord(0x2040, 0x04, 4.0f, {{0, 4, 10, 0}, {1, 14, 10, 0}, {0, 34, 10, 0}, {1, 44, 10, 0}});
}

TEST(QuilloraUnknownStrokeSelect, ALassoTakesItWholeAndAMoveLeavesAnUnchangedCopy) {
  Ptr<QuilloraUnknownStroke> stroke = readUnknown(twoRuns());
  const float xs[] = {2, 16, 16, 2}, ys[] = {6, 6, 14, 14};  // around run A
  EXPECT_EQ(stroke->selectInPolygon(xs, ys, 2, 2), 0) << "two corners are no lasso";
  EXPECT_EQ(stroke->selectInPolygon(xs, ys, 4, 2), 1);
  EXPECT_EQ(selectionOf(*stroke), "o=2 [0 0]") << "the whole stroke";
  const ByteVector selected = bytesOf(stroke->toBin());
  EXPECT_EQ(ByteVector(selected.begin() + 8, selected.begin() + 12), (ByteVector{0, 0, 0, 2}))
      << "the owner while selected";
  EXPECT_EQ(stroke->deselect(2), 1);
  EXPECT_EQ(bytesOf(stroke->toBin()), twoRuns()) << "unselected: the owner as written";

  // transformSelection: the page replaces it by a copy the move did not change.
  ASSERT_EQ(stroke->selectAt(40, 10, 1.0f, 2), 1);
  Ptr<document::QuilloraPage> page = new document::QuilloraPage(1, 48, 32);
  page->insert(0, stroke);
  page->transformSelection(2, Matrix23(2, 0, 0, 2, 30, 5));
  ASSERT_EQ(page->count(), 1);
  Ptr<QuilloraUnknownStroke> copy = asUnknown(page->get(0));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, stroke);
  EXPECT_EQ(copy->id(), 0);
  EXPECT_EQ(copy->points()[0].x, 4.0f);
  EXPECT_EQ(copy->points()[3].x, 44.0f);
  EXPECT_EQ(selectionOf(*copy), "o=2 [0 0]");
  const ByteVector written = bytesOf(copy->toBin());
  EXPECT_EQ(ByteVector(written.begin() + 12, written.end()), ByteVector(selected.begin() + 12, selected.end()));
  EXPECT_EQ(drawn(*copy), drawn(*stroke));
}

TEST(QuilloraUnknownStrokeErase, AnEraserOnlyAddsThePointsThatEraseSomething) {
  const ByteVector record = twoRuns();
  const size_t pointsAt = 27;  // the erase path (4 bytes, empty) ends here
  struct Case {
    const char* what;
    std::vector<QuilloraWidthPoint> path;
    bool same;
    std::string kept;  // the copy's erase path
  };
  const Case kCases[] = {
      {"beside", {{1, 24, 24, 4}}, true, ""},
      // The band from (9, 2) reaches run A's box, but neither it nor (9, 30) takes ink
      // that (9, 6) to (9, 14) does not.
      {"across run A", {{0, 9, 2, 4}, {0, 9, 6, 4}, {0, 9, 14, 4}, {1, 9, 30, 4}}, false, "9,6 9,14|"},
      {"over everything", {{1, 24, 10, 80}}, false, "24,10|"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<QuilloraUnknownStroke> stroke = readUnknown(record);
    CArray<QuilloraWidthPoint> path;
    for (const QuilloraWidthPoint& p : c.path) path.Add(p);
    Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(48, 32);
    Ptr<QuilloraObject> result = stroke->erase(path, Matrix23(), work.get());
    ASSERT_TRUE(result) << "never removed";
    EXPECT_EQ(result == stroke, c.same);
    if (c.same) continue;
    Ptr<QuilloraUnknownStroke> copy = asUnknown(result);
    ASSERT_TRUE(copy);
    std::string kept;
    for (const QuilloraWidthPoint& p : copy->erasePath()) {
      char text[32];
      std::snprintf(text, sizeof text, "%s%g,%g%s", kept.empty() ? "" : " ", p.x, p.y, p.flag ? "|" : "");
      kept += text;
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(copy->points().GetSize(), 4) << "no point is cut";
    const ByteVector written = bytesOf(copy->toBin());
    EXPECT_EQ(ByteVector(written.begin() + 8, written.begin() + 23), ByteVector(record.begin() + 8, record.begin() + 23));
    EXPECT_EQ(ByteVector(written.end() - static_cast<std::ptrdiff_t>(record.size() - pointsAt), written.end()),
              ByteVector(record.begin() + static_cast<std::ptrdiff_t>(pointsAt), record.end()))
        << "the point section as read";
    // Read back, the erase path is the copy's and the record stays the same.
    Ptr<QuilloraUnknownStroke> back = readUnknown(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->erasePath().GetSize(), copy->erasePath().GetSize());
    EXPECT_EQ(bytesOf(back->toBin()), written);
  }

  // Drawn after erasing across run A: the gap shows through the erase path.
  Ptr<QuilloraUnknownStroke> stroke = readUnknown(record);
  CArray<QuilloraWidthPoint> path;
  path.Add(QuilloraWidthPoint{0, 9, 6, 4});
  path.Add(QuilloraWidthPoint{1, 9, 14, 4});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(48, 32);
  Ptr<QuilloraObject> erased = stroke->erase(path, Matrix23(), work.get());
  bitmap::DrawBitmapCache cache;
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(48, 32, 0);
  IRect area(0, 0, 48, 32);
  erased->Draw(target.get(), -1, Matrix23(), area, &cache);
  EXPECT_EQ(target->row(10)[9], 0u);
  EXPECT_EQ(target->row(10)[5], 0xFF3060C0u);
  EXPECT_EQ(target->row(10)[13], 0xFF3060C0u);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
