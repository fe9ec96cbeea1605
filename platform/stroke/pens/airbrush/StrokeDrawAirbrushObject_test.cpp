// The airbrush's stored object: its record 0x206 byte for byte (eight points make 105
// bytes), the letter at byte 14 that is never read, the reader's refusals with their
// trace, the reader registry, and what the shared object operations keep of the opacity
// and the width.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/BrushTestSupport.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraWidthPoint;
using Object = StrokeDrawAirbrush::MyObject;
using Point = StrokeDrawAirbrush::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::RecordBytes;
using testsupport::toBytes;

// Gives null for an object of another pen as well as for no object, so the tests can use it to
// check for a refusal.
Ptr<Object> asAirbrush(const Ptr<QuilloraObject>& o) { return dynamic_cast<Object*>(o.get()); }

// The record of an object with id 0x1020304, flags 2, colour 0xFF112233, width 6.
ByteVector recordOf(const std::vector<QuilloraWidthPoint>& erase, const std::vector<Point>& points,
                    uint8_t mark = 0x41) {
  RecordBytes r;
  // The head is 2 + 6 + 4 + 1 + 1 + 1 + 4 + 4 = 23 bytes, which puts the mark at offset 14 and the
  // erase count at 23.
  r.u16(0x2060).id48(0x1020304).u32(0).u8(2).u8(0).u8(mark).u32(0xFF112233).f32(6.0f);
  testsupport::putErasePoints(r, erase);
  // Each point takes 9 bytes, two floats and the opacity; its flag is not among them but goes into
  // a byte shared by a group of up to eight points.
  testsupport::putPointGroups(r, points, [](RecordBytes& out, const Point& p) { out.f32(p.x).f32(p.y).u8(p.opacity); });
  r.u8(0);
  return r.bytes;
}

// Eight points fill exactly one group, and only the last has flag 1, so they form a single run.
// The opacities go from 5 to 215 and stay within a byte.
std::vector<Point> eightPoints() {
  std::vector<Point> points;
  for (int i = 0; i < 8; ++i) {
    points.push_back(Point{i == 7 ? 1 : 0, 10.0f + 3 * i, 20.0f - i, static_cast<uint8_t>(30 * i + 5)});
  }
  return points;
}

// The 105 bytes are 23 of head, 4 for each of the two counts, 1 closing byte, 1 byte of flags and
// 8 * 9 of points. An empty erase path adds no flag byte.
TEST(StrokeDrawAirbrushRecord, EightPointsMake105BytesAndReadBack) {
  Ptr<Object> object = new Object(2, 6.0f, 0xFF112233, 0);
  object->setId(0x1020304);
  for (const Point& p : eightPoints()) object->addPoint(p);
  const ByteVector expected = recordOf({}, eightPoints());
  ASSERT_EQ(expected.size(), 105u) << "32 + 1 + 72";
  EXPECT_EQ(Object::recordSize(0, 8), 105);
  const ByteVector written = bytesOf(object->toBin());
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written[14], 0x41);
  EXPECT_EQ(written.back(), 0);

  Ptr<Object> back = asAirbrush(Object::fromBytes(0x2060, toBytes(expected)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id(), 0x1020304);
  EXPECT_EQ(back->flags(), 2);
  EXPECT_EQ(back->colour(), 0xFF112233u);
  EXPECT_EQ(back->width(), 6.0f);
  ASSERT_EQ(back->points().GetSize(), 8);
  EXPECT_EQ(back->points()[3].opacity, 95);
  ASSERT_EQ(back->regions().GetSize(), 1);
  EXPECT_EQ(back->regions()[0].minX, 10.0f - 3.0f) << "grown by half the width";
  // Writing the object that was read must give the same bytes again, so no field is lost or
  // changed on the way.
  EXPECT_EQ(bytesOf(back->toBin()), expected);
}

TEST(StrokeDrawAirbrushRecord, TheReaderRefusesWhatDoesNotReadWholeWithATrace) {
  const std::vector<QuilloraWidthPoint> erase = {{0, 1, 2, 6}, {1, 3, 4, 6}};
  const std::vector<Point> points = {{0, 5, 5, 10}, {0, 6, 7, 20}, {1, 8, 9, 255}};
  const ByteVector good = recordOf(erase, points);
  // Overwrites bytes in a copy of the good record without changing its length, so a case differs
  // from it only at the given offset.
  const auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVector out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  };
  // The erase path takes a 4-byte count, one flag byte for its two points and 12 bytes for each,
  // so the point count stands at 23 + 4 + 1 + 24 = 52. The count cases break if the record made
  // above gets another number of erase points.
  const size_t eAt = 23, nAt = eAt + 4 + 1 + 2 * 12;
  ByteVector trailing = good;
  trailing.push_back(0xAB);
  const std::vector<testsupport::RecordCase> cases = {
      {"whole", 0x2060, good, true, nullptr},
      {"byte 14 other than the letter A", 0x2060, with(14, {0x00}), true, nullptr},
      {"with bytes after the closing byte", 0x2060, trailing, true, nullptr},
      {"the normal pen's head", 0x2010, with(0, {0x20, 0x10}), false, nullptr},
      {"version 1", 0x2061, with(0, {0x20, 0x61}), false, "Not support bin VERSION of StrokeDrawAirbrush"},
      {"another kind in the record than its head says", 0x2060, with(0, {0x20, 0x80}), false,
       "bin is't QuilloraObject"},
      {"negative erase count", 0x2060, with(eAt, {0xFF, 0xFF, 0xFF, 0xFF}), false, "bin is truncated"},
      {"negative point count", 0x2060, with(nAt, {0x80, 0x00, 0x00, 0x00}), false, "bin is truncated"},
      {"point count beyond the record", 0x2060, with(nAt, {0x00, 0x00, 0x01, 0x00}), false, "bin is truncated"},
  };
  testsupport::expectRecordCases(&Object::fromBytes, "Airbrush", cases, good);
  // Cases with bad counts still have full length; this one covers the other way to run short, a
  // good record that ends too early.
  testsupport::expectEveryCutRefused(&Object::fromBytes, 0x2060, good);
}

TEST(StrokeDrawAirbrushRecord, InstalledTheReaderTakesOnlyItsOwnKind) {
  installPens();
  const ByteVector good = recordOf({}, eightPoints());
  EXPECT_TRUE(asAirbrush(document::PenRecordReaders::read(0x2060, toBytes(good))));
  ByteVector outline = good;
  // Turns the kind in the record from 0x2060 to 0x2080, in step with the head passed below, so the
  // refusal comes from the kind and not from a mismatch between the two.
  outline[1] = 0x80;
  EXPECT_FALSE(asAirbrush(document::PenRecordReaders::read(0x2080, toBytes(outline))));
}

// Two segments of 20 pixels share the point at x 24, and the eraser's dot lies on it. Four points
// come back from three, with the shared one both ending the first run and starting the second.
TEST(StrokeDrawAirbrushObject, ErasingKeepsTheOpacityOfAPointItInserts) {
  // A dot erased over the middle point of a run: the segments on both sides stay, so the
  // run ends at that point and a copy of it starts the rest.
  Ptr<Object> object = new Object(0, 4.0f, 0xFF000000, 0);
  object->addPoint(Point{0, 4, 10, 11});
  object->addPoint(Point{0, 24, 10, 22});
  object->addPoint(Point{1, 44, 10, 33});
  CArray<QuilloraWidthPoint> path;
  // Flag 1 on the only point makes the path a dot rather than the start of a line.
  path.Add(QuilloraWidthPoint{1, 24, 10, 9});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(48, 20);
  Ptr<Object> cut = asAirbrush(object->erase(path, Matrix23(), work.get()));
  ASSERT_TRUE(cut);
  std::vector<int> opacities;
  for (const Point& p : cut->points()) opacities.push_back(p.opacity);
  EXPECT_EQ(cut->regions().GetSize(), 2);
  EXPECT_EQ(opacities, (std::vector<int>{11, 22, 22, 33})) << "the copy keeps 22";
  EXPECT_EQ(object->points().GetSize(), 3) << "the object itself never changes";
}

TEST(StrokeDrawAirbrushObject, TransformationScalesTheWidthAndKeepsTheOpacities) {
  Ptr<Object> object = new Object(0, 4.0f, 0xFF000000, 0);
  object->addPoint(Point{0, 10, 10, 7});
  object->addPoint(Point{1, 20, 10, 9});
  // The place tested is halfway between the two points, so the segment is hit and not an end. The
  // run is marked with 3, the value that transform is given below.
  ASSERT_EQ(object->selectAt(15, 10, 1.0f, 3), 1);
  // Maps x to 2x + 5 and y to 2y, so the point at x 20 lands on 45.
  const Matrix23 twice(2, 0, 0, 2, 5, 0);
  EXPECT_EQ(object->transform(3, &twice), nullptr) << "changed in place";
  EXPECT_EQ(object->width(), 8.0f);
  EXPECT_EQ(object->points()[1].x, 45.0f);
  EXPECT_EQ(object->points()[1].opacity, 9);
  // The region has to be worked out again with the new width: 45 plus half of 8.
  EXPECT_EQ(object->regions()[0].maxX, 45.0f + 4.0f);
}

// The mark 2 given to selectAt is passed to Draw again, which then draws the runs that bear it as
// the silhouette.
TEST(StrokeDrawAirbrushObject, SelectedRunsAreDrawnGreyAsALine) {
  Ptr<Object> object = new Object(0, 4.0f, 0xFF000000, 0);
  object->addPoint(Point{0, 10, 10, 1});
  object->addPoint(Point{1, 30, 10, 1});
  ASSERT_EQ(object->selectAt(20, 10, 1.0f, 2), 1);
  Ptr<bitmap::wBitmap16> grey = bitmap::wBitmap16::create(40, 20);
  grey->Clear();
  bitmap::DrawBitmapCache cache;
  IRect area(0, 0, 40, 20);
  object->Draw(grey.get(), 2, Matrix23(), area, &cache);
  // The pitch is added to a pointer to 16-bit values, so it counts pixels here and not bytes; this
  // is the start of row 10, the axis of the line.
  const uint16_t* row = reinterpret_cast<const uint16_t*>(grey->pixels()) + 10 * grey->pitch();
  // Column 20 is 10 pixels from either point while half the width is 2, so only a line that joins
  // them reaches it.
  EXPECT_EQ(row[20], 255 * 256 + 127) << "a line, not the faint dabs of opacity 1";
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
