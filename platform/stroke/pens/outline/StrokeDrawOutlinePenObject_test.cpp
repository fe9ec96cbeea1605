// The outline pen's stored object: its record 0x208 byte for byte (one point makes 49
// bytes) and the reader's refusals, and the band in every reach: Region boxes, hit tests,
// erasing, and a transformation that scales the band with the widths.
#include <gtest/gtest.h>

#include <vector>

#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/BrushTestSupport.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraWidthPoint;
using Object = StrokeDrawOutlinePen::MyObject;
using Point = StrokeDrawOutlinePen::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::RecordBytes;
using testsupport::toBytes;

Ptr<Object> asOutline(const Ptr<QuilloraObject>& o) { return dynamic_cast<Object*>(o.get()); }

// The record of an object with id 0x1020304, flags 2, colours 0xFF112233 and 0xFF445566,
// band width 1.5.
ByteVector recordOf(const std::vector<QuilloraWidthPoint>& erase, const std::vector<Point>& points) {
  RecordBytes r;
  r.u16(0x2080).id48(0x1020304).u32(0).u8(2).u8(0).u8(0xC4).u32(0xFF112233).u32(0xFF445566).f32(1.5f);
  testsupport::putErasePoints(r, erase);
  testsupport::putPointGroups(r, points, [](RecordBytes& out, const Point& p) { out.f32(p.x).f32(p.y).f32(p.width); });
  r.u8(0);
  return r.bytes;
}

// One run of the given points (the last flagged), band 1.5.
Ptr<Object> runOf(std::initializer_list<Point> points) {
  Ptr<Object> object = new Object(0, 0xFF112233, 0xFF445566, 1.5f, 0);
  for (const Point& p : points) object->addPoint(p);
  return object;
}

TEST(StrokeDrawOutlinePenRecord, OnePointMakes49BytesAndReadsBack) {
  Ptr<Object> object = runOf({{1, 10, 20, 3.0f}});
  object->setId(0x1020304);
  object->setFlags(2);
  const ByteVector expected = recordOf({}, {{1, 10, 20, 3.0f}});
  ASSERT_EQ(expected.size(), 49u) << "36 + 12 + 0 + 1";
  EXPECT_EQ(Object::recordSize(0, 1), 49);
  EXPECT_EQ(bytesOf(object->toBin()), expected);

  Ptr<Object> back = asOutline(Object::fromBytes(0x2080, toBytes(expected)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colour(), 0xFF112233u);
  EXPECT_EQ(back->secondColour(), 0xFF445566u);
  EXPECT_EQ(back->bandWidth(), 1.5f);
  EXPECT_EQ(back->maxWidth(), 3.0f) << "rebuilt from the points";
  EXPECT_EQ(bytesOf(back->toBin()), expected);
}

TEST(StrokeDrawOutlinePenRecord, TheReaderRefusesWhatDoesNotReadWholeWithATrace) {
  const std::vector<QuilloraWidthPoint> erase = {{1, 3, 4, 6}};
  const std::vector<Point> points = {{0, 5, 5, 2}, {1, 8, 9, 2}};
  const ByteVector good = recordOf(erase, points);
  const auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVector out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  };
  const size_t eAt = 27, nAt = eAt + 4 + 1 + 12;
  const std::vector<testsupport::RecordCase> cases = {
      {"whole", 0x2080, good, true, nullptr},
      {"byte 14 other than 0xC4", 0x2080, with(14, {0x41}), true, nullptr},
      {"the watercolour brush's head", 0x2090, with(0, {0x20, 0x90}), false, nullptr},
      {"version 1", 0x2081, with(0, {0x20, 0x81}), false, "Not support bin VERSION of StrokeDrawOutlinePen"},
      {"negative erase count", 0x2080, with(eAt, {0xFF, 0xFF, 0xFF, 0xFF}), false, "bin is truncated"},
      {"point count beyond the record", 0x2080, with(nAt, {0x00, 0x00, 0x00, 0x03}), false, "bin is truncated"},
  };
  testsupport::expectRecordCases(&Object::fromBytes, "OutlinePen", cases, good);
  testsupport::expectEveryCutRefused(&Object::fromBytes, 0x2080, good);
  installPens();
  EXPECT_TRUE(asOutline(document::PenRecordReaders::read(0x2080, toBytes(good))));
}

TEST(StrokeDrawOutlinePenObject, TheBandWidensBoxesAndHitTests) {
  Ptr<Object> object = runOf({{0, 10, 10, 4.0f}, {1, 30, 10, 2.0f}});
  const auto& g = object->regions()[0];
  // Each point plus and minus its half width and the band.
  EXPECT_EQ(g.minX, 10.0f - 3.5f);
  EXPECT_EQ(g.maxX, 30.0f + 2.5f);
  EXPECT_EQ(g.minY, 10.0f - 3.5f);
  // Reach = half the first point's width + band + r = 2 + 1.5 + 1.
  EXPECT_EQ(object->selectAt(20, 14.6f, 1.0f, 3), 0) << "beyond the band";
  EXPECT_EQ(object->selectAt(20, 14.4f, 1.0f, 3), 1) << "on the band";
}

TEST(StrokeDrawOutlinePenObject, ErasingMustTakeTheBandToo) {
  // A dot of width 4 and band 1.5: 3.5 page units of ink around its centre.
  struct Case {
    const char* what;
    float eraserWidth;
    bool gone;
  };
  const Case kCases[] = {{"the core alone", 5.0f, false}, {"core and band", 10.0f, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<Object> object = runOf({{1, 20, 15, 4.0f}});
    CArray<QuilloraWidthPoint> path;
    path.Add(QuilloraWidthPoint{1, 20, 15, c.eraserWidth});
    Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(40, 30);
    Ptr<QuilloraObject> result = object->erase(path, Matrix23(), work.get());
    EXPECT_EQ(result == nullptr, c.gone);
  }
}

TEST(StrokeDrawOutlinePenObject, ATransformationScalesTheBandWithTheWidths) {
  Ptr<Object> whole = runOf({{0, 10, 10, 4.0f}, {1, 30, 10, 2.0f}});
  ASSERT_EQ(whole->selectAt(20, 10, 1.0f, 3), 1);
  const Matrix23 twice(2, 0, 0, 2, 0, 0);
  EXPECT_EQ(whole->transform(3, &twice), nullptr);
  EXPECT_EQ(whole->bandWidth(), 3.0f);
  EXPECT_EQ(whole->maxWidth(), 8.0f);
  EXPECT_EQ(whole->points()[1].width, 4.0f);
  EXPECT_EQ(whole->regions()[0].maxX, 60.0f + 2.0f + 3.0f);

  // Two runs, one selected: the part moved out keeps both colours and the scaled band.
  Ptr<Object> two = runOf({{1, 10, 10, 4.0f}, {0, 10, 30, 2.0f}, {1, 30, 30, 2.0f}});
  const float xs[] = {0, 40, 40, 0}, ys[] = {25, 25, 35, 35};
  ASSERT_EQ(two->selectInPolygon(xs, ys, 4, 5), 1);
  Ptr<Object> part = asOutline(two->transform(5, &twice));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->secondColour(), 0xFF445566u);
  EXPECT_EQ(part->bandWidth(), 3.0f);
  EXPECT_EQ(part->maxWidth(), 4.0f);
  EXPECT_EQ(two->bandWidth(), 1.5f) << "what stays is not scaled";
  EXPECT_EQ(two->points().GetSize(), 1);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
