// The watercolour brush's own rules and stored object: how a point grows with its age and
// is capped by when it was laid, the size factor, the composite capped at alpha 224 that
// thins a weaker target first, the record 0x209 byte for byte (two points make 53 bytes)
// with the reader's refusals, and the width of each point in boxes and transformations.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/BrushTestSupport.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraWidthPoint;
using Brush = StrokeDrawWatercolorBrush;
using Object = StrokeDrawWatercolorBrush::MyObject;
using Point = StrokeDrawWatercolorBrush::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::RecordBytes;
using testsupport::toBytes;

// Gives null for a null object as well as for one of another kind, so a test can check both with
// one expectation.
Ptr<Object> asWatercolour(const Ptr<QuilloraObject>& o) { return dynamic_cast<Object*>(o.get()); }

// The expected widths below 250 ms lie on a straight line from f to f * W, with W = 10. At 100 ms
// and f = 1 that is 1 + 0.4 * 9 = 4.6; at 249 ms and f = 2 it is 2 + 0.996 * 18 = 19.928. From 250
// ms on the point keeps the width it came with, but the cap can still lower it, as 9 becomes 2 for
// a point laid at 0 ms.
TEST(StrokeDrawWatercolorBrushGrowth, APointGrowsWithItsAgeUpToTheCapOfWhenItWasLaid) {
  const float w = 10.0f;
  struct Case {
    const char* what;
    float width;
    int32_t age;
    int32_t laidAt;
    float f;
    float expected;
  };
  const Case kCases[] = {
      {"100 ms old, laid at 50 ms: capped at 0.36 W", 1.0f, 100, 50, 1.0f, 3.6f},
      {"100 ms old, laid at 200 ms: 0.46 W", 1.0f, 100, 200, 1.0f, 4.6f},
      {"249 ms old, laid late: nearly f W", 1.0f, 249, 400, 2.0f, 19.928f},
      {"250 ms old: it keeps its width", 1.0f, 250, 400, 1.0f, 1.0f},
      {"250 ms old, laid early: the cap may lie below", 9.0f, 250, 0, 1.0f, 2.0f},
      {"size factor 0: never grows", 0.0f, 100, 400, 0.0f, 0.0f},
      {"a touch of size 20, laid late", 20.0f, 100, 400, 20.0f, 92.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(Brush::grownWidth(c.width, c.age, c.laidAt, w, c.f), c.expected, 1e-4f);
  }
}

// A negative size counts by its magnitude, at most 2, and any other size is the factor itself.
// InputDisposer passes -1 for the contacts of its tool stroke, which gives factor 1.
TEST(StrokeDrawWatercolorBrushGrowth, TheSizeFactor) {
  EXPECT_EQ(Brush::sizeFactor(-1.0f), 1.0f) << "a mouse";
  EXPECT_EQ(Brush::sizeFactor(-1.5f), 1.5f);
  EXPECT_EQ(Brush::sizeFactor(-7.0f), 2.0f) << "below -2 counts as -2";
  EXPECT_EQ(Brush::sizeFactor(0.0f), 0.0f);
  EXPECT_EQ(Brush::sizeFactor(20.0f), 20.0f) << "a touch's size";
}

// Works the merger's integer arithmetic through to exact pixels. For coverage 128 over alpha 100
// the weights 112 and 29 over 141 give red 112 * 255 / 141 = 202 (0xCA), green 112 * 128 / 141 =
// 101 (0x65) and blue 29 * 255 / 141 = 52 (0x34). A change in rounding or in the order of the
// divisions shows up here.
TEST(StrokeDrawWatercolorBrushDrawable, TheInkKeepsAtMostAlpha224AndThinsAWeakerTarget) {
  struct Case {
    const char* what;
    uint8_t coverage;
    uint32_t under;
    uint32_t expected;
  };
  // Ink 0x30FF8000: its alpha byte is never used.
  const Case kCases[] = {
      {"full coverage over nothing: alpha 224", 255, 0x00000000, 0xE0FF8000},
      // b = 224 < 255: g = 31, h = 255, each channel (224 ink + 31 * 255) / 255.
      {"full coverage over opaque white", 255, 0xFFFFFFFF, 0xE0FF8F1F},
      // Ad 100 <= 224 becomes 100, g = 13, h = 237.
      {"full coverage over alpha 100", 255, 0x640000FF, 0xE0F1780D},
      // b = 112; Ad 100 weakened to 50, g = 29, h = 141.
      {"coverage 128 over alpha 100", 128, 0x640000FF, 0x8DCA6534},
      {"no coverage leaves the pixel", 0, 0x12345678, 0x12345678},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(3, 1);
    Ptr<Brush::Drawable> drawable = new Brush::Drawable(0x30FF8000, PenDrawable::kColourEdge, coverage, Matrix23());
    // The drawable was given this same bitmap, so a coverage value can be set directly without
    // rendering a point.
    coverage->row(0)[1] = c.coverage;
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(3, 1, c.under);
    drawable->Draw(target.get(), IRect(0, 0, 3, 1), 0, 0);
    EXPECT_EQ(target->row(0)[1], c.expected);
  }
}

// The radius is 0, so the edge alone makes the mark: one pixel to each side of (10, 10), with full
// coverage at the centre.
TEST(StrokeDrawWatercolorBrushDrawable, PointsOfWidthZeroAreTheRimAlone) {
  Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(20, 20);
  Ptr<Brush::Drawable> drawable = new Brush::Drawable(0xFF000000, PenDrawable::kColourEdge, coverage, Matrix23());
  CArray<Point> points;
  points.Add(Point{1, 10, 10, 0.0f});
  // The box goes in without limits and comes back as the area the points touched.
  IRect box = IRect::unbounded();
  drawable->renderPoints(points, 0, -1, box);
  EXPECT_EQ(box, IRect(9, 9, 11, 11));
  EXPECT_EQ(coverage->row(10)[10], 255);
}

// The record of an object with id 0x1020304, flags 2, colour 0xFF112233.
ByteVector recordOf(const std::vector<QuilloraWidthPoint>& erase, const std::vector<Point>& points) {
  RecordBytes r;
  // The fixed head is 2 + 6 + 4 + 3 + 4 = 19 bytes, with the colour in its last four.
  r.u16(0x2090).id48(0x1020304).u32(0).u8(2).u8(0).u8(0x84).u32(0xFF112233);
  testsupport::putErasePoints(r, erase);
  testsupport::putPointGroups(r, points, [](RecordBytes& out, const Point& p) { out.f32(p.x).f32(p.y).f32(p.width); });
  r.u8(0);
  return r.bytes;
}

// Checks the layout against bytes built independently by recordOf, then reads them back and writes
// them again, so a mistake shared by reader and writer would still be caught.
TEST(StrokeDrawWatercolorBrushRecord, TwoPointsMake53BytesAndReadBack) {
  const std::vector<Point> points = {{0, 10, 20, 1.5f}, {1, 14, 22, 4.0f}};
  Ptr<Object> object = new Object(2, 0xFF112233, 0);
  object->setId(0x1020304);
  for (const Point& p : points) object->addPoint(p);
  const ByteVector expected = recordOf({}, points);
  ASSERT_EQ(expected.size(), 53u) << "28 + 24 + 0 + 1";
  EXPECT_EQ(Object::recordSize(0, 2), 53);
  EXPECT_EQ(bytesOf(object->toBin()), expected);
  Ptr<Object> back = asWatercolour(Object::fromBytes(0x2090, toBytes(expected)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colour(), 0xFF112233u);
  ASSERT_EQ(back->regions().GetSize(), 1);
  // The box takes each end with its own width: 1.5 / 2 to the left of x = 10 and 4 / 2 to the
  // right of x = 14. One common width would fail one of the two checks.
  EXPECT_EQ(back->regions()[0].minX, 10.0f - 0.75f) << "each point's own half width";
  EXPECT_EQ(back->regions()[0].maxX, 14.0f + 2.0f);
  EXPECT_EQ(bytesOf(back->toBin()), expected);
}

TEST(StrokeDrawWatercolorBrushRecord, TheReaderRefusesWhatDoesNotReadWholeWithATrace) {
  const std::vector<QuilloraWidthPoint> erase = {{0, 1, 2, 6}, {1, 3, 4, 6}};
  const std::vector<Point> points = {{0, 5, 5, 2}, {1, 8, 9, 3}};
  const ByteVector good = recordOf(erase, points);
  // Overwrites bytes in a copy of the good record and keeps its length, so a refusal comes from
  // the changed field alone.
  const auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVector out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  };
  // Offset of the point count: the 19-byte head, then 4 + 1 bytes and two erase points of three
  // 4-byte floats, which makes 48. It moves with the number of erase points.
  const size_t nAt = 19 + 4 + 1 + 24;
  const std::vector<testsupport::RecordCase> cases = {
      {"whole", 0x2090, good, true, nullptr},
      {"version 1", 0x2091, with(0, {0x20, 0x91}), false, "Not support bin VERSION of StrokeDrawWatercolorBrush"},
      {"the marker's head is left to the marker", 0x2030, with(0, {0x20, 0x30}), false, nullptr},
      {"negative point count", 0x2090, with(nAt, {0xFF, 0xFF, 0xFF, 0xFE}), false, "bin is truncated"},
  };
  testsupport::expectRecordCases(&Object::fromBytes, "Watercolor", cases, good);
  testsupport::expectEveryCutRefused(&Object::fromBytes, 0x2090, good);
  installPens();
  EXPECT_TRUE(asWatercolour(document::PenRecordReaders::read(0x2090, toBytes(good))));
  // The cast fails on null and on another kind of object alike, so this only asserts that head
  // 0x2030 does not yield a watercolour object.
  EXPECT_FALSE(asWatercolour(document::PenRecordReaders::read(0x2030, toBytes(with(0, {0x20, 0x30})))));
}

// Covers hits and scaling for a run whose two widths differ, 6 and 1.
TEST(StrokeDrawWatercolorBrushObject, EachPointsWidthCountsInHitsAndTransformations) {
  Ptr<Object> object = new Object(0, 0xFF000000, 0);
  object->addPoint(Point{0, 10, 10, 6.0f});
  object->addPoint(Point{1, 30, 10, 1.0f});
  // Reach = half the run's first width + r = 3 + 1, also next to the narrow end.
  EXPECT_EQ(object->selectAt(28, 14.2f, 1.0f, 3), 0);
  // 13.8 lies within 10 + 4 = 14, while 14.2 above lies outside. With the narrow end's own half
  // width the reach would be 0.5 + 1 and this hit would miss.
  ASSERT_EQ(object->selectAt(28, 13.8f, 1.0f, 3), 1);
  const Matrix23 twice(2, 0, 0, 2, 0, 0);
  EXPECT_EQ(object->transform(3, &twice), nullptr);
  // Scaling by 2 doubles the widths along with the positions, and the region follows: the centre
  // line moves to y = 20 and the first half width is now 6.
  EXPECT_EQ(object->points()[0].width, 12.0f);
  EXPECT_EQ(object->points()[1].width, 2.0f);
  EXPECT_EQ(object->regions()[0].minY, 20.0f - 6.0f);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
