// The normal pen's stored object: its record byte for byte and the reader's refusals,
// drawing by mode and owner, the selection of whole objects and of runs, transformation
// with the split of a partial selection, and the key point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraPoint;
using document::QuilloraWidthPoint;
using Object = StrokeDrawNormal::MyObject;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::normalObject;
using testsupport::RecordBytes;
using testsupport::selectionOf;
using testsupport::toBytes;

// Null when the object belongs to another pen or there is none, so the callers assert on it before
// use.
Ptr<Object> asNormal(const Ptr<QuilloraObject>& o) { return dynamic_cast<Object*>(o.get()); }

// The record of an object with id 0x1020304, flags 2, width 3, colour 0xFF112233, the
// given erase path and points.
ByteVector recordOf(int32_t owner, const std::vector<QuilloraWidthPoint>& erase, const std::vector<QuilloraPoint>& points) {
  // Builds the expected bytes independently of the writer, so a mistake shared by toBin and the
  // reader cannot hide.
  RecordBytes r;
  // The fixed part is 2 + 6 + 4 + 1 + 1 + 4 + 4 = 22 bytes, which puts the owner at byte 8 and the
  // erase count at byte 22.
  r.u16(0x2010).id48(0x1020304).u32(static_cast<uint32_t>(owner)).u8(2).u8(0).f32(3.0f).u32(0xFF112233);
  r.u32(static_cast<uint32_t>(erase.size()));
  for (size_t i = 0; i < erase.size(); ++i) {
    // One flag byte precedes up to eight points, the first point in its top bit. Bits without a
    // point in a short last group stay 0.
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
    r.f32(points[i].x).f32(points[i].y);
  }
  return r.bytes;
}

std::vector<QuilloraPoint> ninePoints() {
  std::vector<QuilloraPoint> points;
  // Nine is the smallest count that needs a second flag group. The flag sits on the ninth, so the
  // points form one run.
  for (int i = 0; i < 9; ++i) points.push_back(QuilloraPoint{i == 8 ? 1 : 0, 10.0f + i, 20.0f - i * 0.5f});
  return points;
}

TEST(StrokeDrawNormalRecord, NinePointsWriteTwoFlagGroupsAndReadBack) {
  Ptr<Object> object = new Object(2, 3.0f, 0xFF112233, 0);
  object->setId(0x1020304);
  for (const QuilloraPoint& p : ninePoints()) object->addPoint(p);
  const ByteVector expected = recordOf(0, {}, ninePoints());
  // 22 fixed bytes and two counts of 4 make 30; nine points of 8 bytes and two flag bytes add 74.
  ASSERT_EQ(expected.size(), 104u) << "30 + 8 * 9 + 2";
  EXPECT_EQ(Object::recordSize(0, 9), 104);
  const ByteVector written = bytesOf(object->toBin());
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written[30], 0x00) << "the first group's flag byte";
  // The offset skips the first flag byte and eight points of 8 bytes. The ninth point is the first
  // of its group, hence the top bit.
  EXPECT_EQ(written[30 + 1 + 64], 0x80) << "the second group: the ninth point ends the run";

  Ptr<Object> back = asNormal(Object::fromBytes(0x2010, toBytes(expected)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id(), 0x1020304);
  EXPECT_EQ(back->flags(), 2);
  EXPECT_EQ(back->width(), 3.0f);
  EXPECT_EQ(back->colour(), 0xFF112233u);
  ASSERT_EQ(back->regions().GetSize(), 1) << "rebuilt from the flags";
  EXPECT_EQ(back->regions()[0].count, 9);
  // Regions carry half the width, 1.5, on each side of the outermost points.
  EXPECT_EQ(back->regions()[0].minX, 10.0f - 1.5f);
  EXPECT_EQ(back->regions()[0].maxY, 20.0f + 1.5f);
  EXPECT_EQ(bytesOf(back->toBin()), expected);
}

// The owner goes into the record, but reading drops it, so a selection does not outlive being
// stored.
TEST(StrokeDrawNormalRecord, AnOwnerIsWrittenAndReadBackAsUnselected) {
  Ptr<Object> object = normalObject({{{10, 10}, {20, 10}}});
  ASSERT_EQ(object->selectAt(15, 10, 1.0f, 3), 1);
  const ByteVector written = bytesOf(object->toBin());
  // Bytes 8 to 11 hold the owner with the highest byte first.
  EXPECT_EQ(ByteVector(written.begin() + 8, written.begin() + 12), (ByteVector{0, 0, 0, 3}));
  Ptr<QuilloraObject> back = Object::fromBytes(0x2010, toBytes(written));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->owner(), 0);
  const ByteVector rewritten = bytesOf(back->toBin());
  EXPECT_EQ(ByteVector(rewritten.begin() + 8, rewritten.begin() + 12), (ByteVector{0, 0, 0, 0}));
}

// Damages one sound record in different places and expects either the object or null with a single
// trace line.
TEST(StrokeDrawNormalRecord, TheReaderRefusesWhatDoesNotReadWholeWithATrace) {
  const std::vector<QuilloraWidthPoint> erase = {{0, 1, 2, 6}, {1, 3, 4, 6}};
  const std::vector<QuilloraPoint> points = {{0, 5, 5}, {0, 6, 7}, {1, 8, 9}};
  const ByteVector good = recordOf(0, erase, points);
  const auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVector out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  };
  const size_t eAt = 22;
  // Past the erase count of 4 bytes, one flag byte and two erase points of 12 bytes: 22 + 29 = 51.
  const size_t nAt = eAt + 4 + 1 + 2 * 12;
  struct Case {
    const char* what;
    uint16_t head;
    ByteVector record;
    bool accepted;
    const char* trace;  // a text the refusal's trace holds; null: no trace
  };
  ByteVector trailing = good;
  trailing.push_back(0xAB);
  // The counts are tried as negative, as huge enough to overflow a size calculation, and as just
  // one too many: 4 where three points follow. The chalk's head is refused without a trace, since
  // another pen's record is no damage.
  const Case kCases[] = {
      {"whole", 0x2010, good, true, nullptr},
      {"with bytes after the points", 0x2010, trailing, true, nullptr},
      {"the chalk's head", 0x2020, with(0, {0x20, 0x20}), false, nullptr},
      {"version 1", 0x2011, with(0, {0x20, 0x11}), false, "Not support bin VERSION of StrokeDrawNormal"},
      {"negative erase count", 0x2010, with(eAt, {0xFF, 0xFF, 0xFF, 0xFF}), false, "bin is truncated"},
      {"erase count beyond the record", 0x2010, with(eAt, {0x7F, 0xFF, 0xFF, 0xFF}), false, "bin is truncated"},
      {"negative point count", 0x2010, with(nAt, {0x80, 0x00, 0x00, 0x00}), false, "bin is truncated"},
      {"point count beyond the record", 0x2010, with(nAt, {0x00, 0x00, 0x00, 0x04}), false, "bin is truncated"},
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
      // rfind from position 0 tests that the line begins with this text.
      EXPECT_EQ(lines[0].rfind("E Normal: ", 0), 0u) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
    // The record with trailing bytes also has to write back as the good one: what follows the
    // points is not kept.
    if (object) EXPECT_EQ(bytesOf(object->toBin()), good);
  }
  // Cut short anywhere, never read past the end.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    testsupport::TraceLog trace;
    const ByteVector cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Object::fromBytes(0x2010, toBytes(cut)), nullptr);
    EXPECT_EQ(trace.take().size(), 1u);
  }
}

TEST(StrokeDrawNormalRecord, InstalledTheReaderTakesOnlyItsOwnKind) {
  installPens();
  const ByteVector good = recordOf(0, {}, ninePoints());
  EXPECT_TRUE(asNormal(document::PenRecordReaders::read(0x2010, toBytes(good))));
  ByteVector chalk = good;
  // Turns the head bytes into 0x2020, to match the head handed to the reader.
  chalk[1] = 0x20;
  EXPECT_EQ(document::PenRecordReaders::read(0x2020, toBytes(chalk)), nullptr) << "left to the chalk";
}

// An object of two runs: A from (4, 10) to (14, 10), B from (34, 10) to (44, 10), width 4,
// drawn at scale 1 onto 48 x 20 targets.
Ptr<Object> twoRuns() { return normalObject({{{4, 10}, {14, 10}}, {{34, 10}, {44, 10}}}); }
const float kLassoA[2][4] = {{2, 16, 16, 2}, {6, 6, 14, 14}};  // xs, ys around run A

TEST(StrokeDrawNormalObjectDraw, ModesDrawWhatTheirOwnerSelected) {
  // A tap on one run takes the object as a whole, whereas the lasso in the next line takes run A
  // alone.
  const auto whole = [](Object& o) { o.selectAt(40, 10, 1.0f, 2); };
  const auto runA = [](Object& o) { o.selectInPolygon(kLassoA[0], kLassoA[1], 4, 2); };
  struct Case {
    const char* what;
    std::function<void(Object&)> select;
    int mode;
    bool a;
    bool b;
  };
  // Mode -1 draws everything, 0 the runs no one has selected, and 1 or more the runs of that
  // owner. Selecting the whole object therefore empties mode 0, while selecting run A leaves B to
  // it.
  const Case kCases[] = {
      {"unselected, any", nullptr, -1, true, true},
      {"unselected, free runs", nullptr, 0, true, true},
      {"unselected, owner 2", nullptr, 2, false, false},
      {"whole by 2, any", whole, -1, true, true},
      {"whole by 2, free runs", whole, 0, false, false},
      {"whole by 2, owner 2", whole, 2, true, true},
      {"whole by 2, owner 3", whole, 3, false, false},
      {"run A by 2, any", runA, -1, true, true},
      {"run A by 2, free runs", runA, 0, false, true},
      {"run A by 2, owner 2", runA, 2, true, false},
      {"run A by 2, owner 3", runA, 3, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<Object> object = twoRuns();
    if (c.select) c.select(*object);
    bitmap::DrawBitmapCache cache;
    IRect area(0, 0, 48, 20);
    bool a, b;
    // An owner's selection is drawn as a grey silhouette on a 16-bit target, the other modes in
    // colour on a 32-bit one.
    if (c.mode >= 1) {
      Ptr<bitmap::wBitmap16> grey = bitmap::wBitmap16::create(48, 20);
      grey->Clear();
      EXPECT_EQ(object->Draw(grey.get(), c.mode, Matrix23(), area, &cache), 1);
      const uint16_t* row = reinterpret_cast<const uint16_t*>(grey->pixels()) + 10 * grey->pitch();
      // Columns 9 and 39 are the middles of the two runs, where the coverage is full.
      a = row[9] == 255 * 256 + 127;
      b = row[39] == 255 * 256 + 127;
    } else {
      Ptr<bitmap::wBitmap32> colour = bitmap::testsupport::filledBitmap32(48, 20, 0);
      EXPECT_EQ(object->Draw(colour.get(), c.mode, Matrix23(), area, &cache), 1);
      a = colour->row(10)[9] == 0xFF000000u;
      b = colour->row(10)[39] == 0xFF000000u;
    }
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    // Draw still returns 1 when nothing was drawn; the emptied area is what tells the caller.
    if (!c.a && !c.b) EXPECT_TRUE(area.isEmpty());
    // The ends at 4 and 44 and the line at y 10, each widened by the radius 2 and the edge 1. Grey
    // is left out because its wider edge gives another box.
    if (c.a && c.b && c.mode < 1) EXPECT_EQ(area, IRect(1, 7, 47, 13)) << "the box drawn";
  }
}

TEST(StrokeDrawNormalObjectDraw, ARunOutsideTheAreaMakesNoRendererAndErasedInkIsNotDrawn) {
  Ptr<Object> object = twoRuns();
  bitmap::DrawBitmapCache cache;
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(48, 20, 0);
  // Lies between the runs: A reaches to 17 and B starts at 31, edges included.
  IRect area(20, 0, 28, 20);
  object->Draw(target.get(), -1, Matrix23(), area, &cache);
  EXPECT_TRUE(area.isEmpty());
  EXPECT_EQ(cache.getBitmap(ToolInfo::kCalcBitmapKey, 48, 20), nullptr) << "no coverage bitmap was needed";

  // Erases x 37 to 41, so the middle of run B goes and its end at 44 stays.
  object->addErasePoint(QuilloraWidthPoint{1, 39, 10, 4});
  area = IRect(0, 0, 48, 20);
  object->Draw(target.get(), -1, Matrix23(), area, &cache);
  EXPECT_EQ(target->row(10)[39], 0u) << "under the erase path";
  EXPECT_EQ(target->row(10)[44], 0xFF000000u);
}

// The state text shows the object's owner and then the owner of each run. An owner of -1 means the
// runs are selected one by one; when the object is selected as a whole, the runs themselves show
// 0.
TEST(StrokeDrawNormalObjectSelect, TapsLassosAndReleases) {
  // Three runs: A left, B right, C below.
  const auto three = [] { return normalObject({{{4, 10}, {14, 10}}, {{34, 10}, {44, 10}}, {{4, 40}, {44, 40}}}); };
  struct Case {
    const char* what;
    std::function<int(Object&)> act;
    int result;
    std::string state;
  };
  const auto runAByTwo = [](Object& o) { return o.selectInPolygon(kLassoA[0], kLassoA[1], 4, 2); };
  // Each action gets a fresh object and is judged by its return value as well as by the state it
  // leaves, since a refused action must change nothing.
  const Case kCases[] = {
      {"a tap selects the whole object", [](Object& o) { return o.selectAt(40, 11, 1.0f, 5); }, 1, "o=5 [0 0 0]"},
      {"a tap beside every run selects nothing", [](Object& o) { return o.selectAt(25, 25, 1.0f, 5); }, 0,
       "o=0 [0 0 0]"},
      {"a tap on a run-by-run object takes every free run",
       [&](Object& o) {
         runAByTwo(o);
         return o.selectAt(40, 10, 1.0f, 5);
       },
       1, "o=-1 [2 5 5]"},
      {"a tap on a whole-selected object takes nothing",
       [](Object& o) {
         o.selectAt(40, 10, 1.0f, 2);
         return o.selectAt(40, 10, 1.0f, 5);
       },
       0, "o=2 [0 0 0]"},
      {"a lasso of two corners selects nothing", [](Object& o) { return o.selectInPolygon(kLassoA[0], kLassoA[1], 2, 2); },
       0, "o=0 [0 0 0]"},
      {"a lasso around one point of a run takes the run",
       [](Object& o) {
         const float xs[] = {30, 38, 38, 30}, ys[] = {6, 6, 14, 14};
         return o.selectInPolygon(xs, ys, 4, 2);
       },
       1, "o=-1 [0 2 0]"},
      {"a lasso that takes the last free run selects the whole object",
       [&](Object& o) {
         // A first, then C, then B. Once no free run is left and all belong to owner 2, the object
         // switches to whole selection and the run owners go back to 0.
         runAByTwo(o);
         const float xs[] = {0, 48, 48, 0}, ys[] = {30, 30, 50, 50};
         o.selectInPolygon(xs, ys, 4, 2);
         const float bx[] = {30, 38, 38, 30}, by[] = {6, 6, 14, 14};
         return o.selectInPolygon(bx, by, 4, 2);
       },
       1, "o=2 [0 0 0]"},
      {"deselect leaves the object run by run",
       [&](Object& o) {
         // The released run leaves the object at -1 with no run taken, whereas deselectAt in the
         // next case brings it back to 0.
         runAByTwo(o);
         return o.deselect(2);
       },
       1, "o=-1 [0 0 0]"},
      {"deselectAt on the owner's run makes the object unselected",
       [&](Object& o) {
         runAByTwo(o);
         return o.deselectAt(9, 10, 1.0f, 2);
       },
       1, "o=0 [0 0 0]"},
      {"deselectAt on another owner's object releases nothing",
       [](Object& o) {
         o.selectAt(9, 10, 1.0f, 2);
         return o.deselectAt(9, 10, 1.0f, 3);
       },
       0, "o=2 [0 0 0]"},
      {"deselect of any owner releases the whole object",
       [](Object& o) {
         o.selectAt(9, 10, 1.0f, 2);
         return o.deselect(-1);
       },
       1, "o=0 [0 0 0]"},
      {"a tap on an erased spot selects nothing",
       [](Object& o) {
         // The run still passes through (40, 10), but its ink there is gone, so the tap must miss.
         o.addErasePoint(QuilloraWidthPoint{1, 40, 10, 6});
         return o.selectAt(40, 10, 1.0f, 5);
       },
       0, "o=0 [0 0 0]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<Object> object = three();
    EXPECT_EQ(c.act(*object), c.result);
    EXPECT_EQ(selectionOf(*object), c.state);
  }
}

TEST(StrokeDrawNormalObjectSelect, SelectedAtByAndBounds) {
  Ptr<Object> object = twoRuns();
  object->selectInPolygon(kLassoA[0], kLassoA[1], 4, 2);
  EXPECT_EQ(object->isSelectedBy(2), 1);
  EXPECT_EQ(object->isSelectedBy(3), 0);
  // One unit off the centre line is still on the ink, whose half-width is 2.
  EXPECT_EQ(object->isSelectedAt(9, 11, 1.0f, 2), 1);
  EXPECT_EQ(object->isSelectedAt(39, 10, 1.0f, 2), 0) << "run B is free";
  RectF bounds;
  object->getBounds(2, bounds);
  // Points 4 to 14 at y 10, widened by the half-width 2 and without the drawing edge.
  EXPECT_EQ(bounds, RectF(2, 8, 16, 12)) << "the owner's run alone";
  RectF all;
  object->getBounds(-1, all);
  EXPECT_EQ(all, RectF(2, 8, 46, 12));
  Ptr<QuilloraObject> copy = object->clone();
  // A clone keeps the selection, run by run, but not the id.
  EXPECT_EQ(copy->id(), 0);
  EXPECT_EQ(selectionOf(*asNormal(copy)), "o=-1 [2 0]");
}

TEST(StrokeDrawNormalObjectTransform, AWholeObjectAtScale2DoublesItsWidth) {
  Ptr<Object> object = normalObject({{{4, 10}, {14, 12}}}, 4.0f);
  object->addErasePoint(QuilloraWidthPoint{1, 5, 10, 3});
  ASSERT_EQ(object->selectAt(9, 11, 1.0f, 2), 1);
  // A whole selection without a matrix has nothing to move and nothing to split off, so null comes
  // back.
  EXPECT_EQ(object->transform(2, nullptr), nullptr);
  EXPECT_EQ(object->points()[0].x, 4.0f) << "no matrix, no change";
  const Matrix23 m(2, 0, 0, 2, 10, 5);
  // Null means here that no new object arose; the caller has to look at the object itself for the
  // change.
  EXPECT_EQ(object->transform(2, &m), nullptr) << "changed in place";
  EXPECT_EQ(object->width(), 8.0f);
  // 2 * 14 + 10 = 38, and below 2 * 12 + 5 = 29.
  EXPECT_EQ(object->points()[1].x, 38.0f);
  EXPECT_EQ(object->points()[1].y, 29.0f);
  const PenRegion& g = object->regions()[0];
  // The region is widened by half of the new width, 8 / 2 = 4; using the old half-width would
  // leave ink outside the box.
  EXPECT_EQ(g.minX, 18.0f - 4.0f);
  EXPECT_EQ(g.maxX, 38.0f + 4.0f);
  EXPECT_EQ(g.minY, 25.0f - 4.0f);
  EXPECT_EQ(g.maxY, 29.0f + 4.0f);
  // The erase path follows the matrix in position and in width, 3 becoming 6, or the gap would no
  // longer lie on the same ink.
  EXPECT_EQ(object->erasePath()[0].x, 20.0f);
  EXPECT_EQ(object->erasePath()[0].width, 6.0f);
  EXPECT_EQ(object->transform(3, &m), nullptr) << "another owner moves nothing";
  EXPECT_EQ(object->width(), 8.0f);
}

TEST(StrokeDrawNormalObjectTransform, APartialSelectionSplitsOffANewObject) {
  Ptr<Object> object = normalObject({{{4, 10}, {14, 10}}, {{34, 10}, {44, 10}, {44, 16}}});
  object->addErasePoint(QuilloraWidthPoint{1, 40, 10, 2});
  const float xs[] = {30, 38, 38, 30}, ys[] = {6, 6, 14, 14};
  // The lasso holds just the first point of run B, which is enough to take the whole run.
  ASSERT_EQ(object->selectInPolygon(xs, ys, 4, 2), 1);
  const Matrix23 move(1, 0, 0, 1, 100, 0);
  // The selected run leaves the object and comes back as a new one, already moved; the remaining
  // run stays where it was.
  Ptr<Object> part = asNormal(object->transform(2, &move));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->id(), 0);
  // The part holds nothing but owner 2's run, so it is selected as a whole and no longer run by
  // run.
  EXPECT_EQ(selectionOf(*part), "o=2 [0]");
  ASSERT_EQ(part->points().GetSize(), 3);
  EXPECT_EQ(part->points()[0].x, 134.0f);
  EXPECT_EQ(part->points()[2].flag, 1);
  EXPECT_EQ(part->erasePath()[0].x, 140.0f) << "the erase path moves with the part";
  EXPECT_EQ(selectionOf(*object), "o=-1 [0]") << "what is left";
  ASSERT_EQ(object->points().GetSize(), 2);
  EXPECT_EQ(object->regions()[0].first, 0);
  // The remaining object keeps its own erase path, unmoved.
  EXPECT_EQ(object->erasePath()[0].x, 40.0f);

  // Without a matrix the part is separated where it lies.
  Ptr<Object> again = normalObject({{{4, 10}, {14, 10}}, {{34, 10}, {44, 10}}});
  // Takes the first run this time, so the run left behind has to have its start index lowered from
  // 2 to 0.
  again->selectInPolygon(kLassoA[0], kLassoA[1], 4, 2);
  Ptr<Object> separated = asNormal(again->transform(2, nullptr));
  ASSERT_TRUE(separated);
  EXPECT_EQ(separated->points()[0].x, 4.0f);
  EXPECT_EQ(again->points()[0].x, 34.0f);
  EXPECT_EQ(again->regions()[0].first, 0) << "the remaining run's index moved down";
  EXPECT_EQ(again->transform(3, nullptr), nullptr) << "owner 3 selected no run";
}

TEST(StrokeDrawNormalObjectKeyPoint, TheFirstRegionsCornerWithinATolerance) {
  Ptr<Object> object = normalObject({{{10, 20}, {30, 20}}});  // box from (8, 18)
  QuilloraPoint out{};
  // The two probes are 0.00005 and 0.0002 off the corner, so the tolerance lies between them.
  const QuilloraPoint near{0, 8.00005f, 18.0f};
  const QuilloraPoint far{0, 8.0002f, 18.0f};
  // The result is the address of out itself, or null when the point does not match.
  EXPECT_EQ(object->checkKeyPoint(&near, nullptr, out), &out);
  EXPECT_EQ(out.x, near.x);
  EXPECT_EQ(object->checkKeyPoint(&far, nullptr, out), nullptr);
  const Matrix23 m(2, 0, 0, 2, 1, 0);
  // With no point to compare, the corner is mapped and handed out: (2 * 8 + 1, 2 * 18) = (17, 36).
  ASSERT_EQ(object->checkKeyPoint(nullptr, &m, out), &out);
  EXPECT_EQ(out.x, 17.0f);
  EXPECT_EQ(out.y, 36.0f);
  EXPECT_EQ(out.flag, 0);
  // No points means no region, so there is no corner to give.
  Ptr<Object> empty = new Object(0, 4.0f, 0, 0);
  EXPECT_EQ(empty->checkKeyPoint(nullptr, &m, out), nullptr);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
