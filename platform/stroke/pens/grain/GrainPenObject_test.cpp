// The grainy pens' stored objects: the chalk's and the crayon's records byte for byte
// (a tap of 41 bytes, widths kept to their top 24 bits, flag groups), the readers'
// refusals with their traces, the readers installed in the pen order, and what a point's
// own width does to boxes, hits, transformation and erasing.
#include "platform/stroke/pens/grain/GrainPenObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/pens/grain/GrainPenTestSupport.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraWidthPoint;
using Point = GrainPenObject::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::RecordBytes;
using testsupport::toBytes;

// A pixel of a 16-bit layer (pitch in pixels).
int grey16(const bitmap::wBitmap16& b, int x, int y) {
  // The row offset is widened to size_t before it is multiplied; nothing checks the range, so x
  // and y must lie inside the bitmap. With a pitch of 64, for example, pixel (25, 40) is element
  // 40 * 64 + 25 = 2585.
  return reinterpret_cast<const uint16_t*>(b.pixels())[static_cast<size_t>(y) * static_cast<size_t>(b.pitch()) + static_cast<size_t>(x)];
}

// What tells the two pens apart in these tests.
struct Pen {
  // Goes into SCOPED_TRACE, so that a failure inside a loop over the pens tells which one broke.
  const char* name;
  // The head word of a record the pen's reader accepts; the tests use head + 1 as the same pen's
  // version 1, which the reader must refuse.
  uint16_t head;
  // The head word is passed beside the record, so a test can let the two disagree. A refused
  // record comes back as null.
  Ptr<QuilloraObject> (*fromBytes)(uint16_t, const Bytes&);
  // Builds an empty object to add points to. The lambdas in the table capture nothing, which is
  // what lets them convert to this plain function pointer.
  Ptr<GrainPenObject> (*make)(uint8_t flags, uint32_t colour);
  const char* versionText;
  // Starts the pen's trace lines, as in "E Chalk: record of ".
  const char* category;
};
// Some tests take the chalk as element 0 and the crayon as element 1, so a new pen belongs at the
// end.
const Pen kPens[] = {
    {"chalk", 0x2020, &StrokeDrawChalk::MyObject::fromBytes,
     [](uint8_t flags, uint32_t colour) -> Ptr<GrainPenObject> { return new StrokeDrawChalk::MyObject(flags, colour, 0); },
     "Not support bin VERSION of StrokeDrawChalk", "Chalk"},
    {"crayon", 0x2050, &StrokeDrawCrayon::MyObject::fromBytes,
     [](uint8_t flags, uint32_t colour) -> Ptr<GrainPenObject> { return new StrokeDrawCrayon::MyObject(flags, colour, 0); },
     "Not support bin VERSION of StrokeDrawCrayon", "Crayon"},
};

// The record of an object with id 0x123456789A, flags 5, colour 0xFF102030, the erase path
// and points given; each point's width written as its top three bytes.
ByteVector recordOf(uint16_t head, int32_t owner, const std::vector<QuilloraWidthPoint>& erase,
                    const std::vector<Point>& points, bool closingByte = true) {
  RecordBytes r;
  // These fields make 2 + 6 + 4 + 1 + 1 + 1 + 4 = 19 bytes, which puts the erase count at offset
  // 19; the refusal test patches records at offsets that rest on this sum.
  r.u16(head).id48(0x123456789A).u32(static_cast<uint32_t>(owner)).u8(5).u8(0).u8(0xC4).u32(0xFF102030);
  r.u32(static_cast<uint32_t>(erase.size()));
  for (size_t i = 0; i < erase.size(); ++i) {
    // One flag byte goes before each group of up to eight points, the group's first point in the
    // top bit. An empty path writes no flag byte, and the unused low bits of a short group stay 0:
    // flags 0, 1 give 0x40.
    if (i % 8 == 0) {
      uint8_t flags = 0;
      for (size_t k = i; k < erase.size() && k < i + 8; ++k) flags |= erase[k].flag ? 0x80 >> (k - i) : 0;
      r.u8(flags);
    }
    r.f32(erase[i].x).f32(erase[i].y).f32(erase[i].width);
  }
  r.u32(static_cast<uint32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    if (i % 8 == 0) {
      uint8_t flags = 0;
      for (size_t k = i; k < points.size() && k < i + 8; ++k) flags |= points[k].flag ? 0x80 >> (k - i) : 0;
      r.u8(flags);
    }
    uint32_t width;
    std::memcpy(&width, &points[i].width, 4);
    // The lowest byte of the float's bits gives up its place to the opacity, so a point still
    // takes 12 bytes. Only widths whose low byte is 0, such as small whole numbers, come back
    // exactly.
    r.f32(points[i].x).f32(points[i].y).u8(width >> 24).u8(width >> 16 & 0xFF).u8(width >> 8 & 0xFF).u8(points[i].opacity);
  }
  // Left out, the record ends at its last point's opacity.
  if (closingByte) r.u8(0);
  return r.bytes;
}

// Each inner list is one run. The flags written in the lists don't count: they are overwritten
// here, 1 for a run's last point and 0 for the others.
Ptr<GrainPenObject> objectOf(const Pen& pen, std::initializer_list<std::initializer_list<Point>> runs) {
  Ptr<GrainPenObject> object = pen.make(0, 0xFF102030);
  for (const auto& run : runs) {
    size_t i = 0;
    for (Point p : run) {
      p.flag = ++i == run.size() ? 1 : 0;
      object->addPoint(p);
    }
  }
  return object;
}

// Null when the object is of another kind or there is none, so callers assert the result before
// they use it.
Ptr<GrainPenObject> asGrain(const Ptr<QuilloraObject>& o) { return dynamic_cast<GrainPenObject*>(o.get()); }

TEST(GrainPenRecord, ATapIsARecordOf41Bytes) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    const std::vector<Point> tap = {{1, 10.5f, 20.25f, 3.0f, 191}};
    const ByteVector expected = recordOf(pen.head, 0, {}, tap);
    // 19 bytes of header, 4 for the erase count, 4 for the point count, 1 flag byte, 12 for the
    // point and 1 to close.
    ASSERT_EQ(expected.size(), 41u);
    EXPECT_EQ(GrainPenObject::recordSize(0, 1), 41);
    // Offset 27 is the first byte after the two counts, the flag group: the only point ends its
    // run, so the top bit alone is set.
    EXPECT_EQ(ByteVector(expected.begin() + 27, expected.begin() + 28), ByteVector{0x80});
    Ptr<GrainPenObject> object = asGrain(pen.fromBytes(pen.head, toBytes(expected)));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->id(), 0x123456789A);
    EXPECT_EQ(object->flags(), 5);
    EXPECT_EQ(object->colour(), 0xFF102030u);
    ASSERT_EQ(object->points().GetSize(), 1);
    EXPECT_EQ(object->points()[0].opacity, 191);
    EXPECT_EQ(object->points()[0].flag, 1);
    EXPECT_EQ(bytesOf(object->toBin()), expected);
  }
}

TEST(GrainPenRecord, AWidthKeepsItsTopThreeBytes) {
  const Pen& chalk = kPens[0];
  Ptr<GrainPenObject> object = objectOf(chalk, {{{0, 1, 2, 0.1f, 255}}});
  const ByteVector written = bytesOf(object->toBin());
  ASSERT_EQ(written.size(), 41u);
  // 0.1f has the bits 0x3DCCCCCD. The low byte CD is cut off, not rounded, which would have given
  // 3D CC CD; the FF after it is the opacity.
  EXPECT_EQ(ByteVector(written.begin() + 36, written.begin() + 40), (ByteVector{0x3D, 0xCC, 0xCC, 0xFF}));
  Ptr<GrainPenObject> back = asGrain(chalk.fromBytes(0x2020, toBytes(written)));
  ASSERT_TRUE(back);
  uint32_t bits;
  std::memcpy(&bits, &back->points()[0].width, 4);
  EXPECT_EQ(bits, 0x3DCCCC00u);
  EXPECT_FLOAT_EQ(back->points()[0].width, 0.099998474f);
}

TEST(GrainPenRecord, NinePointsAndAnErasePathWriteTheirFlagGroupsAndReadBackAsTwoRuns) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    std::vector<Point> points;
    for (int i = 0; i < 9; ++i) {
      // Flags at 4 and 8 end two runs, points 0 to 4 and 5 to 8. Nine points need a second flag
      // byte: the groups are 0x08 and 0x80. The widths 2 to 10 survive the cut to three bytes, so
      // the records can be compared whole.
      points.push_back(Point{i == 4 || i == 8 ? 1 : 0, 10.0f + i, 20.0f, 2.0f + i, static_cast<uint8_t>(30 * i)});
    }
    const std::vector<QuilloraWidthPoint> erase = {{0, 11, 20, 6}, {1, 13, 20, 6}};
    const ByteVector record = recordOf(pen.head, 0, erase, points);
    // 28 is the header, both counts and the closing byte; then come eleven points of 12 bytes, one
    // flag byte for the erase path and two for the points.
    ASSERT_EQ(record.size(), 28u + 12 * 11 + 1 + 2);
    EXPECT_EQ(GrainPenObject::recordSize(2, 9), static_cast<int64_t>(record.size()));
    Ptr<GrainPenObject> object = asGrain(pen.fromBytes(pen.head, toBytes(record)));
    ASSERT_TRUE(object);
    ASSERT_EQ(object->regions().GetSize(), 2);
    EXPECT_EQ(object->regions()[1].first, 5);
    // Each point grows its Region's box by half its own width.
    EXPECT_EQ(object->regions()[0].minY, 20.0f - 3.0f);
    // Point 8 lies at x = 18 with width 10, so the box ends at 23.
    EXPECT_EQ(object->regions()[1].maxX, 18.0f + 5.0f);
    EXPECT_EQ(object->erasePath().GetSize(), 2);
    EXPECT_EQ(bytesOf(object->toBin()), record);
    Ptr<QuilloraObject> copy = object->clone();
    // A clone starts without an id; the original's is put back so that the two records can match
    // byte for byte.
    EXPECT_EQ(copy->id(), 0);
    copy->setId(object->id());
    EXPECT_EQ(bytesOf(copy->toBin()), record);
  }
}

TEST(GrainPenRecord, TheReadersRefuseWhatDoesNotReadWholeWithATrace) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    const std::vector<QuilloraWidthPoint> erase = {{0, 1, 2, 6}, {1, 3, 4, 6}};
    const std::vector<Point> points = {{0, 5, 5, 4, 255}, {1, 6, 7, 4, 1}};
    // Owner 7 is written on purpose: an accepted record must come back with owner 0.
    const ByteVector good = recordOf(pen.head, 7, erase, points);
    // Overwrites bytes in a copy of the good record without changing its length, so each case
    // differs from it in one field alone.
    const auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
      ByteVector out = good;
      std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
      return out;
    };
    const size_t eAt = 19;
    // Offset 48, the point count: past the erase count, its one flag byte and two erase points of
    // 12 bytes.
    const size_t nAt = eAt + 4 + 1 + 2 * 12;
    ByteVector trailing = good;
    trailing.push_back(0xAB);
    const ByteVector unclosed(good.begin(), good.end() - 1);
    const uint16_t other = pen.head == 0x2020 ? 0x2050 : 0x2020;
    const std::string refused = std::string("E ") + pen.category + ": record of ";
    struct Case {
      const char* what;
      uint16_t head;
      ByteVector record;
      bool accepted;
      const char* trace;  // a text the refusal's trace holds; null: no trace
    };
    // The other pen's head gives null without a trace, since that record is not this pen's to
    // judge. The version case patches the record too, so that its head word agrees with the
    // argument and only the version is wrong. A point count of 3 needs 12 bytes more, where only
    // the closing byte is left.
    const Case kCases[] = {
        {"whole", pen.head, good, true, nullptr},
        {"with bytes after the points", pen.head, trailing, true, nullptr},
        {"without the closing byte", pen.head, unclosed, true, nullptr},
        {"the other pen's head: left to it", other, with(0, {static_cast<uint8_t>(other >> 8), static_cast<uint8_t>(other)}),
         false, nullptr},
        {"version 1", static_cast<uint16_t>(pen.head + 1), with(1, {static_cast<uint8_t>((pen.head + 1) & 0xFF)}), false,
         pen.versionText},
        {"a head word that is not the record's", pen.head, with(0, {0x20, 0x10}), false, "bin is't QuilloraObject"},
        {"negative erase count", pen.head, with(eAt, {0xFF, 0xFF, 0xFF, 0xFF}), false, "bin is truncated"},
        {"erase count beyond the record", pen.head, with(eAt, {0x7F, 0xFF, 0xFF, 0xFF}), false, "bin is truncated"},
        {"negative point count", pen.head, with(nAt, {0x80, 0x00, 0x00, 0x00}), false, "bin is truncated"},
        {"point count beyond the record", pen.head, with(nAt, {0x00, 0x00, 0x00, 0x03}), false, "bin is truncated"},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.what);
      testsupport::TraceLog trace;
      Ptr<QuilloraObject> object = pen.fromBytes(c.head, toBytes(c.record));
      EXPECT_EQ(object != nullptr, c.accepted);
      const std::vector<std::string> lines = trace.take();
      if (c.trace) {
        ASSERT_EQ(lines.size(), 1u);
        // rfind from position 0 matches at the start only, so the trace has to begin with the
        // pen's own category.
        EXPECT_EQ(lines[0].rfind(refused, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.trace), std::string::npos) << lines[0];
      } else {
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
      }
      if (object) {
        EXPECT_EQ(object->owner(), 0) << "read unselected";
        // Written again, the record has owner 0, no trailing bytes and its closing byte, whichever
        // accepted form was read.
        EXPECT_EQ(bytesOf(object->toBin()), recordOf(pen.head, 0, erase, points));
      }
    }
    // Cut short before the last point's end: refused once each, never read past the end.
    for (size_t n = 0; n + 1 < good.size(); ++n) {
      SCOPED_TRACE(n);
      testsupport::TraceLog trace;
      const ByteVector cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(pen.fromBytes(pen.head, toBytes(cut)), nullptr);
      EXPECT_EQ(trace.take().size(), 1u);
    }
  }
}

TEST(GrainPenRecord, InstalledTheReadersTakeTheirOwnKindsInPenOrder) {
  // Has to come before the reads below, which go through the shared readers and not through a
  // pen's own fromBytes.
  installPens();
  const Pen& chalk = kPens[0];
  const Pen& crayon = kPens[1];
  const std::vector<Point> points = {{0, 5, 5, 4, 255}, {1, 6, 7, 4, 1}};
  EXPECT_TRUE(dynamic_cast<StrokeDrawChalk::MyObject*>(
      document::PenRecordReaders::read(chalk.head, toBytes(recordOf(chalk.head, 0, {}, points))).get()));
  EXPECT_TRUE(dynamic_cast<StrokeDrawCrayon::MyObject*>(
      document::PenRecordReaders::read(crayon.head, toBytes(recordOf(crayon.head, 0, {}, points))).get()));
  testsupport::TraceLog trace;
  EXPECT_EQ(document::PenRecordReaders::read(0x2021, toBytes(recordOf(0x2021, 0, {}, points))), nullptr);
  EXPECT_EQ(document::PenRecordReaders::read(0x2051, toBytes(recordOf(0x2051, 0, {}, points))), nullptr);
  const std::vector<std::string> lines = trace.take();
  // Two lines for two reads: a version one pen refuses is not reported by the other as well.
  ASSERT_EQ(lines.size(), 2u) << "each refused by its own pen alone";
  EXPECT_NE(lines[0].find("Not support bin VERSION of StrokeDrawChalk"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Not support bin VERSION of StrokeDrawCrayon"), std::string::npos) << lines[1];
}

TEST(GrainPenObject, ARunIsHitWithinHalfTheWidthOfItsFirstPoint) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    // A run that starts thin (width 2) and ends wide (width 20).
    Ptr<GrainPenObject> object = objectOf(pen, {{{0, 10, 20, 2, 255}, {0, 60, 20, 20, 255}}});
    struct Case {
      float y;
      int hit;
    };
    // Reach = tap radius 1 + half the first point's width 1, for the whole run.
    const Case kCases[] = {{21.9f, 1}, {22.1f, 0}, {27.0f, 0}};
    for (const Case& c : kCases) {
      // The run lies flat at y = 20, so the distances are 1.9, 2.1 and 7 against a reach of 2. The
      // last would be a hit if the wide end's half width of 10 counted.
      EXPECT_EQ(object->selectAt(40, c.y, 1.0f, 3), c.hit) << c.y;
      object->deselect(-1);
    }
    EXPECT_EQ(object->regions()[0].maxY, 30.0f) << "the box still holds the wide end";
  }
}

TEST(GrainPenObject, ATransformScalesEachPointsWidthAndKeepsItsOpacity) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    Ptr<GrainPenObject> object = objectOf(pen, {{{0, 10, 10, 2, 40}, {0, 20, 10, 6, 200}}, {{0, 50, 50, 4, 255}}});
    object->addErasePoint(QuilloraWidthPoint{1, 15, 10, 3});
    // Run by run: the second run moves out into a new object at twice the size.
    ASSERT_EQ(object->selectAt(50, 50, 1.0f, 4), 1);
    object->deselect(-1);
    const float xs[] = {40, 60, 50}, ys[] = {40, 40, 60};
    // The triangle holds the dot at (50, 50) and neither point of the first run, so only one run
    // goes to owner 4.
    ASSERT_EQ(object->selectInPolygon(xs, ys, 3, 4), 1);
    const Matrix23 twice(2, 0, 0, 2, 0, 0);
    Ptr<GrainPenObject> part = asGrain(object->transform(4, &twice));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->colour(), 0xFF102030u);
    ASSERT_EQ(part->points().GetSize(), 1);
    EXPECT_EQ(part->points()[0].width, 8.0f);
    EXPECT_EQ(part->points()[0].opacity, 255);
    EXPECT_EQ(part->regions()[0].minX, 100.0f - 4.0f) << "grown by half the scaled width";
    EXPECT_EQ(part->erasePath()[0].width, 6.0f);
    // The moved run has left the object; the first run's two points stay behind.
    EXPECT_EQ(object->points().GetSize(), 2);
    // Whole: every width doubles, opacities stay.
    ASSERT_EQ(object->selectAt(19, 10, 1.0f, 5), 1) << "beside the erased spot";
    // The one run left is selected, so the object is changed in place and there is no new part to
    // return.
    EXPECT_EQ(object->transform(5, &twice), nullptr);
    EXPECT_EQ(object->points()[1].width, 12.0f);
    EXPECT_EQ(object->points()[1].opacity, 200);
    EXPECT_EQ(object->regions()[0].maxY, 20.0f + 6.0f);
    // Doubled once only: the earlier transform scaled the part's erase path and left this one at
    // width 3.
    EXPECT_EQ(object->erasePath()[0].width, 3.0f * 2);
  }
}

TEST(GrainPenObject, ErasingTakesEachPointWithItsOwnWidth) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    // Two dots: a thin one (width 2) and a wide one (width 30); a 100 x 60 view at scale 1.
    Ptr<GrainPenObject> object = objectOf(pen, {{{0, 10, 30, 2, 255}}, {{0, 60, 30, 30, 128}}});
    // As large as the view, so both dots fit: the wide one covers x 45 to 75 and y 15 to 45.
    Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(100, 60);
    // The same eraser on each: it swallows the thin dot and only nicks the wide one.
    CArray<QuilloraWidthPoint> path;
    // Flag 1 on both points makes them two separate dabs; joined, they would also rub out the
    // stretch between the dots.
    path.Add(QuilloraWidthPoint{1, 10, 30, 10});
    path.Add(QuilloraWidthPoint{1, 60, 30, 10});
    Ptr<GrainPenObject> cut = asGrain(object->erase(path, Matrix23(), work.get()));
    ASSERT_TRUE(cut);
    // An erase that takes ink gives a new object and not the one it was called on.
    ASSERT_NE(cut.get(), object.get());
    ASSERT_EQ(cut->points().GetSize(), 1);
    EXPECT_EQ(cut->points()[0].x, 60.0f);
    EXPECT_EQ(cut->points()[0].width, 30.0f);
    EXPECT_EQ(cut->points()[0].opacity, 128);
    ASSERT_EQ(cut->erasePath().GetSize(), 1) << "only the eraser point that still takes ink";
    EXPECT_EQ(cut->erasePath()[0].x, 60.0f);
  }
}

TEST(GrainPenObject, DrawingShowsTheRunsOfItsModeInColourOrGrey) {
  testsupport::useGrainFiles();
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    Ptr<GrainPenObject> object = objectOf(pen, {{{0, 10, 10, 8, 255}, {0, 40, 10, 8, 255}}, {{0, 10, 40, 8, 255}, {0, 40, 40, 8, 255}}});
    ASSERT_EQ(object->selectAt(25, 40, 1.0f, 2), 1);
    object->deselect(-1);
    // At y = 40 the triangle spans x from -7.5 to 67.5 and so holds the lower run, while the upper
    // run at y = 10 lies outside it.
    const float xs[] = {-20, 80, 30}, ys[] = {30, 30, 70};
    ASSERT_EQ(object->selectInPolygon(xs, ys, 3, 2), 1);
    bitmap::DrawBitmapCache cache;
    Ptr<bitmap::wBitmap32> colour = bitmap::testsupport::filledBitmap32(60, 60, 0);
    IRect area(0, 0, 60, 60);
    object->Draw(colour.get(), 0, Matrix23(), area, &cache);
    // Only some alpha is asked for, as the grain decides how much ink a single pixel gets.
    EXPECT_NE(colour->row(10)[25] >> 24, 0u) << "the run no one selected";
    EXPECT_EQ(colour->row(40)[25], 0u);
    Ptr<bitmap::wBitmap16> grey = bitmap::wBitmap16::create(60, 60);
    // Cleared first, so that the 0 expected at the upper run shows that nothing was drawn there.
    grey->Clear();
    IRect greyArea(0, 0, 60, 60);
    object->Draw(grey.get(), 2, Matrix23(), greyArea, &cache);
    // The high byte is 255 and the low byte 127 at the middle of the run, an exact value where the
    // colour drawing above is only tested for some ink.
    EXPECT_EQ(grey16(*grey, 25, 40), 255 * 256 + 127) << "owner 2's run, plain";
    EXPECT_EQ(grey16(*grey, 25, 10), 0);
  }
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
