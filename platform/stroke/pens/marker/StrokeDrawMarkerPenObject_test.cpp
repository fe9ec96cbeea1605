// The marker's stored object where it differs from the normal pen's: its record byte for
// byte and the reader's refusals, the widest width rebuilt on reading and kept through a
// split, drawing with a width per point, the hit reach of a run's first point, scaling
// widths, and erasing (a fresh object and the same object read back erase alike).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraWidthPoint;
using Object = StrokeDrawMarkerPen::MyObject;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::RecordBytes;
using testsupport::selectionOf;
using testsupport::toBytes;

// Gives null for a null object as well as for another pen's object, so the callers' ASSERT_TRUE
// covers both a refused record and a wrong type.
Ptr<Object> asMarker(const Ptr<QuilloraObject>& o) { return dynamic_cast<Object*>(o.get()); }

struct At {
  float x, y, width;
};
using Runs = std::initializer_list<std::initializer_list<At>>;

// A marker object of the runs given (each run's last point flagged).
Ptr<Object> markerObject(Runs runs, uint32_t colour = 0xFF000000) {
  // Built through addPoint rather than from bytes, so regions and the widest width grow point by
  // point. Reading a record builds them on the other path, which the erase test compares with this
  // one.
  Ptr<Object> object = new Object(0, colour, 0);
  for (const auto& run : runs) {
    size_t i = 0;
    // The counter is raised before the comparison, so it equals the run's size exactly at its last
    // point: a run of three gets the flags 0, 0, 1.
    for (const At& p : run) object->addPoint(QuilloraWidthPoint{++i == run.size() ? 1 : 0, p.x, p.y, p.width});
  }
  return object;
}

// Writes one point list: a 32-bit count, then for every eight points or fewer a flag byte followed
// by 12 bytes per point. An empty list is the four count bytes alone, with no flag byte.
void putGroups(RecordBytes& r, const std::vector<QuilloraWidthPoint>& points) {
  r.u32(static_cast<uint32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    if (i % 8 == 0) {
      uint8_t flags = 0;
      // The first point of a group takes the top bit. For kThree only the third flag is set, so
      // the byte is 0x80 >> 2 = 0x20, and bits of absent points stay 0.
      for (size_t k = i; k < points.size() && k < i + 8; ++k) flags |= points[k].flag ? 0x80 >> (k - i) : 0;
      r.u8(flags);
    }
    r.f32(points[i].x).f32(points[i].y).f32(points[i].width);
  }
}

// The record of an object with id 0x1020304, flags 2, colour 0x40112233.
ByteVector recordOf(int32_t owner, const std::vector<QuilloraWidthPoint>& erase,
                    const std::vector<QuilloraWidthPoint>& points) {
  RecordBytes r;
  // These fields take 2 + 6 + 4 + 1 + 1 + 1 + 4 = 19 bytes, so the owner starts at byte 8, the
  // colour at 15 and the erase list's count at 19.
  r.u16(0x2030).id48(0x1020304).u32(static_cast<uint32_t>(owner)).u8(2).u8(0).u8(0x84).u32(0x40112233);
  putGroups(r, erase);
  putGroups(r, points);
  r.u8(0);
  return r.bytes;
}

// The widest point is in the middle, so a maxWidth taken from the first or last point would not
// give 6. The half widths are 2, 3 and 2.5.
const std::vector<QuilloraWidthPoint> kThree = {{0, 10, 20, 4}, {0, 16, 21, 6}, {1, 22, 19, 5}};

TEST(StrokeDrawMarkerPenRecord, ThreePointsAre65BytesEndingWith0AndReadBackAsOneRegion) {
  Ptr<Object> object = new Object(2, 0x40112233, 0);
  object->setId(0x1020304);
  for (const QuilloraWidthPoint& p : kThree) object->addPoint(p);
  EXPECT_EQ(object->maxWidth(), 6.0f);
  const ByteVector expected = recordOf(0, {}, kThree);
  ASSERT_EQ(expected.size(), 65u) << "28 + 36 + 0 + 1";
  EXPECT_EQ(Object::recordSize(0, 3), 65);
  const ByteVector written = bytesOf(object->toBin());
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.back(), 0);
  EXPECT_EQ(written[13], 0);
  EXPECT_EQ(written[14], 0x84);

  Ptr<Object> back = asMarker(Object::fromBytes(0x2030, toBytes(expected)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id(), 0x1020304);
  EXPECT_EQ(back->flags(), 2);
  EXPECT_EQ(back->colour(), 0x40112233u) << "kept, though the marker never draws its alpha";
  EXPECT_EQ(back->maxWidth(), 6.0f) << "rebuilt from the points";
  ASSERT_EQ(back->regions().GetSize(), 1);
  EXPECT_EQ(back->regions()[0].count, 3);
  EXPECT_EQ(back->regions()[0].minX, 10.0f - 2.0f) << "each point grows its Region by its own half width";
  // The middle point decides this edge: 21 + 3 = 24, against 20 + 2 = 22 and 19 + 2.5 = 21.5. The
  // right edge comes from the last point, 22 + 2.5 = 24.5.
  EXPECT_EQ(back->regions()[0].maxY, 21.0f + 3.0f);
  EXPECT_EQ(back->regions()[0].maxX, 22.0f + 2.5f);
  EXPECT_EQ(bytesOf(back->toBin()), expected);

  // An owner is written, and read back as unselected.
  ASSERT_EQ(back->selectAt(16, 21, 1.0f, 3), 1);
  const ByteVector selected = bytesOf(back->toBin());
  // The owner follows the two head bytes and the six id bytes, high byte first.
  EXPECT_EQ(ByteVector(selected.begin() + 8, selected.begin() + 12), (ByteVector{0, 0, 0, 3}));
  EXPECT_EQ(Object::fromBytes(0x2030, toBytes(selected))->owner(), 0);
}

TEST(StrokeDrawMarkerPenRecord, TheReaderRefusesWhatDoesNotReadWholeWithATrace) {
  const std::vector<QuilloraWidthPoint> erase = {{0, 1, 2, 6}, {1, 3, 4, 6}};
  const ByteVector good = recordOf(0, erase, kThree);
  // Overwrites bytes in a copy and keeps the length, so each case differs from the good record
  // only in the field named.
  const auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVector out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  };
  const size_t eAt = 19;
  // Both erase points fit in one group, so the point count lies at 19 + 4 + 1 + 24 = 48.
  const size_t nAt = eAt + 4 + 1 + 2 * 12;
  ByteVector trailing = good;
  trailing.push_back(0xAB);
  ByteVector unclosed = good;
  unclosed.pop_back();
  struct Case {
    const char* what;
    uint16_t head;
    ByteVector record;
    bool accepted;
    const char* trace;  // a text the refusal's trace holds; null: no trace
  };
  // The head is judged before the body: another pen's head is refused silently, a different
  // version of this one with a trace. In the last case a count of 4 needs 1 + 48 bytes, but only 1
  // + 36 and the closing byte follow it.
  const Case kCases[] = {
      {"whole", 0x2030, good, true, nullptr},
      {"with bytes after the closing byte", 0x2030, trailing, true, nullptr},
      {"the normal pen's head", 0x2020, with(0, {0x20, 0x20}), false, nullptr},
      {"version 1", 0x2031, with(0, {0x20, 0x31}), false, "Not support bin VERSION of StrokeDrawMarkerPen"},
      {"without the closing byte", 0x2030, unclosed, true, nullptr},
      {"negative erase count", 0x2030, with(eAt, {0xFF, 0xFF, 0xFF, 0xFF}), false, "bin is truncated"},
      {"negative point count", 0x2030, with(nAt, {0x80, 0x00, 0x00, 0x00}), false, "bin is truncated"},
      {"point count beyond the record", 0x2030, with(nAt, {0x00, 0x00, 0x00, 0x04}), false, "bin is truncated"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    testsupport::TraceLog trace;
    Ptr<QuilloraObject> object = Object::fromBytes(c.head, toBytes(c.record));
    EXPECT_EQ(object != nullptr, c.accepted);
    const std::vector<std::string> lines = trace.take();
    if (c.trace) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.trace), std::string::npos) << lines[0];
      // Searching backwards from position 0 can only match at the start, so this checks the line's
      // prefix.
      EXPECT_EQ(lines[0].rfind("E MarkerPen: ", 0), 0u) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
    if (object) {
      // Every accepted variant writes back as the good record: trailing bytes are dropped and a
      // lacking closing byte is put back.
      EXPECT_EQ(bytesOf(object->toBin()), good);
    }
  }
  // The good record has 90 bytes, and n stops at 88. A cut to 89 lacks just the closing byte,
  // which the table above shows is accepted.
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    SCOPED_TRACE(n);
    const ByteVector cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Object::fromBytes(0x2030, toBytes(cut)), nullptr);
  }

  installPens();
  // Goes through the shared reader table instead of Object::fromBytes, so it passes only if
  // installPens has registered the marker for this head.
  EXPECT_TRUE(asMarker(document::PenRecordReaders::read(0x2030, toBytes(good)))) << "installed";
}

TEST(StrokeDrawMarkerPenObject, DrawsEachPointWithItsWidthAndReachesWithTheRunsFirstWidth) {
  Ptr<Object> object = markerObject({{{6, 10, 2}, {20, 10, 10}, {34, 10, 2}}}, 0x40204060);
  bitmap::DrawBitmapCache cache;
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(40, 20, 0);
  IRect area(0, 0, 40, 20);
  EXPECT_EQ(object->Draw(target.get(), -1, Matrix23(), area, &cache), 1);
  // The same through the renderer alone.
  Ptr<StrokeDrawMarkerPen::Drawable> drawable = StrokeDrawMarkerPen::createDrawable(&cache, 0xFF204060, 40, 20, Matrix23());
  IRect box = IRect::unbounded();
  // A count of -1 from index 0 draws the whole list. The drawable has the object's colour with
  // alpha 0xFF, so equal checksums also show that the object's alpha 0x40 is ignored.
  StrokeDrawMarkerPen::renderPoints(-1, 0, drawable.get(), object->points(), box);
  Ptr<bitmap::wBitmap32> expected = bitmap::testsupport::filledBitmap32(40, 20, 0);
  drawable->Draw(expected.get(), box, 0, 0);
  EXPECT_EQ(bitmap::testsupport::checksum(*target), bitmap::testsupport::checksum(*expected));
  // Row 14 is 4 below the centre line at y 10: inside the middle point's half width of 5, outside
  // the end points' half width of 1.
  EXPECT_EQ(target->row(14)[20], 0xFF204060u) << "the wide middle point, opaque";
  EXPECT_EQ(target->row(14)[6], 0u) << "the narrow start";

  // The hit reach of the run is its first point's half width (1), not the widest (5).
  EXPECT_EQ(object->selectAt(20, 13.5f, 1.0f, 2), 0);
  // This is 1.5 off the line, within the half width 1 plus the tolerance 1. The miss above is 3.5
  // off, which the widest half width of 5 would have caught.
  EXPECT_EQ(object->selectAt(20, 11.5f, 1.0f, 2), 1);
}

TEST(StrokeDrawMarkerPenObject, TransformScalesEveryWidthAndASplitPartKnowsItsOwnWidest) {
  Ptr<Object> whole = markerObject({{{4, 10, 2}, {14, 12, 6}}});
  ASSERT_EQ(whole->selectAt(9, 11, 1.0f, 2), 1);
  const Matrix23 m(2, 0, 0, 2, 10, 5);
  // The object's only run is selected, so it is transformed in place and null comes back instead
  // of a split part.
  EXPECT_EQ(whole->transform(2, &m), nullptr);
  EXPECT_EQ(whole->points()[0].width, 4.0f);
  EXPECT_EQ(whole->points()[1].width, 12.0f);
  EXPECT_EQ(whole->maxWidth(), 12.0f);
  // The matrix doubles and then shifts x by 10, so 4 becomes 18 and 14 becomes 38. The half widths
  // are 2 and 6 after doubling, which puts the box from 16 to 44.
  EXPECT_EQ(whole->regions()[0].minX, 18.0f - 2.0f) << "the box from each point's own half width";
  EXPECT_EQ(whole->regions()[0].maxX, 38.0f + 6.0f);

  Ptr<Object> two = markerObject({{{4, 10, 2}, {14, 10, 3}}, {{34, 10, 8}, {44, 10, 4}}});
  const float xs[] = {2, 16, 16, 2}, ys[] = {4, 4, 16, 16};
  // The polygon is the rectangle from (2, 4) to (16, 16), which holds the first run and none of
  // the second.
  ASSERT_EQ(two->selectInPolygon(xs, ys, 4, 2), 1);
  // With one of two runs selected, transform returns that run as a new object, even with a null
  // matrix. The widest width must then be found anew on both sides: 3 in the part, 8 in what
  // remains.
  Ptr<Object> part = asMarker(two->transform(2, nullptr));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->maxWidth(), 3.0f) << "from the moved points only";
  EXPECT_EQ(selectionOf(*part), "o=2 [0]");
  EXPECT_EQ(two->maxWidth(), 8.0f);
}

// "x,y,w x,y,w|" with '|' after each point that ends its run.
std::string describe(const CArray<QuilloraWidthPoint>& points) {
  std::string out;
  for (const QuilloraWidthPoint& p : points) {
    char text[48];
    // %g prints whole floats without decimals, which keeps the expected texts in the cases short.
    std::snprintf(text, sizeof text, "%s%g,%g,%g%s", out.empty() ? "" : " ", p.x, p.y, p.width, p.flag ? "|" : "");
    out += text;
  }
  return out;
}

TEST(StrokeDrawMarkerPenErase, AFreshObjectAndTheSameReadBackEraseAlike) {
  struct Case {
    const char* what;
    Runs runs;
    std::initializer_list<QuilloraWidthPoint> path;
    std::string points;  // what is left; "gone" for null, "same" for the object itself
  };
  // In the first case the path's edge at y 32 stays clear of the stroke's edge at 22. In the
  // second a half width of 7 swallows one of 3. In the last only the piece from x 20 to 35 goes:
  // all four points stay with their widths, and the point at 20 gains the flag that ends its run.
  const Case kCases[] = {
      {"beside", {{{10, 20, 4}, {50, 20, 4}}}, {{1, 30, 35, 6}}, "same"},
      {"a dot covered", {{{20, 20, 6}}}, {{1, 20, 20, 14}}, "gone"},
      {"the middle of a run of four, narrow then wide",
       {{{5, 20, 2}, {20, 20, 2}, {35, 20, 8}, {50, 20, 8}}},
       {{0, 21, 20, 12}, {1, 33, 20, 12}},
       "5,20,2 20,20,2| 35,20,8 50,20,8|"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    CArray<QuilloraWidthPoint> path;
    for (const QuilloraWidthPoint& p : c.path) path.Add(p);
    Ptr<Object> fresh = markerObject(c.runs);
    // Written out before any erasing, so both objects start from the same points.
    Ptr<Object> read = asMarker(Object::fromBytes(0x2030, fresh->toBin()));
    ASSERT_TRUE(read);
    std::vector<std::string> results;
    for (const Ptr<Object>& object : {fresh, read}) {
      // A new work bitmap for each object, so coverage left by the first erase cannot affect the
      // second.
      Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(64, 48);
      Ptr<QuilloraObject> left = object->erase(path, Matrix23(), work.get());
      // erase has three outcomes: null when nothing is left, the object itself when nothing was
      // touched, and otherwise a new object holding the rest.
      if (!left) {
        results.push_back("gone");
      } else if (left == object) {
        results.push_back("same");
      } else {
        results.push_back(describe(asMarker(left)->points()));
        // The record's length joins the text, so a difference outside the points, such as in the
        // stored erase path, can show as well.
        results.back() += " / " + std::to_string(bytesOf(left->toBin()).size());
      }
    }
    EXPECT_EQ(results[0], results[1]) << "fresh and read back";
    // Only the beginning is compared, because the cases do not state the record length appended
    // above.
    EXPECT_EQ(results[0].substr(0, c.points.size()), c.points);
  }
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
