// Erasing stored normal-pen objects: which points an eraser path cuts and which of its
// own points the object keeps, that an eraser taking no ink changes nothing, that what
// is drawn afterwards agrees with the eraser's footprint pixel for pixel, and that two
// erasings never join their paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraWidthPoint;
using Object = StrokeDrawNormal::MyObject;
using testsupport::normalObject;

// Size of the view in pixels, shared by the work bitmap and the drawn targets so that both see the
// same part of the page.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

CArray<QuilloraWidthPoint> pathOf(std::initializer_list<QuilloraWidthPoint> points) {
  CArray<QuilloraWidthPoint> out;
  for (const QuilloraWidthPoint& p : points) out.Add(p);
  return out;
}

// "x,y x,y|" (points apart by a space) with '|' after each point that ends its run.
template <class Points>
std::string describe(const Points& points) {
  std::string out;
  for (const auto& p : points) {
    // snprintf cuts longer text off; the short coordinates used here fit.
    char text[32];
    std::snprintf(text, sizeof text, "%s%g,%g%s", out.empty() ? "" : " ", p.x, p.y,
                  p.flag ? "|" : "");
    out += text;
  }
  return out;
}

// Compares exactly and includes the width, which describe leaves out, so a change of eraser size
// would be noticed too.
bool samePath(const CArray<QuilloraWidthPoint>& a, const CArray<QuilloraWidthPoint>& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 0; i < a.GetSize(); ++i) {
    if (a[i].flag != b[i].flag || a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width) return false;
  }
  return true;
}

// Runs each erase against three fills of the work bitmap: the outcome has to be the same whatever
// the bitmap held before.
TEST(StrokeDrawNormalErase, ThePathCutsWhatItWhollyErasesAndKeepsWhatMatters) {
  // The three outcomes of erase: the object itself when nothing changed, null when no ink is left,
  // and otherwise a new object carrying the cut points and the erase path.
  enum Result { kSame, kGone, kCopy };
  struct Case {
    const char* what;
    Ptr<Object> object;
    CArray<QuilloraWidthPoint> path;
    Result result;
    std::string points;  // of the copy
    int regions;
    std::string erase;  // the copy's erase path
  };
  // Widths are diameters. In the case of Q2 to Q3 the band reaches from 21 - 6 = 15 to 38 + 6 = 44
  // and swallows the piece from 20 to 35. Q2 survives as the end of the piece from 5, and Q3 as
  // the start of the piece to 50. Outside the view nothing can be seen to be erased, so an eraser
  // 200 wide still leaves (-20, 20).
  const Case kCases[] = {
      {"a path beside the object", normalObject({{{10, 20}, {50, 20}}}), pathOf({{1, 30, 35, 6}}), kSame, "", 0, ""},
      {"a path that covers a dot", normalObject({{{20, 20}}}), pathOf({{1, 20, 20, 12}}), kGone, "", 0, ""},
      // The band from (30, 10) takes ink beside the disc at (30, 20): its start stays.
      {"a path across a two-point run", normalObject({{{10, 20}, {50, 20}}}),
       pathOf({{0, 30, 10, 6}, {0, 30, 20, 6}, {1, 30, 30, 6}}), kCopy, "10,20 50,20|", 1, "30,10 30,20 30,30|"},
      {"a fast swipe whose points both miss the line's box still crosses it", normalObject({{{10, 20}, {50, 20}}}),
       pathOf({{0, 30, 2, 6}, {1, 30, 38, 6}}), kCopy, "10,20 50,20|", 1, "30,2 30,38|"},
      {"a fast swipe over a dot takes it", normalObject({{{30, 20}}}), pathOf({{0, 30, 2, 8}, {1, 30, 38, 8}}), kGone,
       "", 0, ""},
      // (40, 2) to (40, 38), 28 wide: the segment (30, 20)-(50, 20) and the end's disc go.
      {"a fast swipe over a run's end cuts it there", normalObject({{{10, 20}, {30, 20}, {50, 20}}}),
       pathOf({{0, 40, 2, 28}, {1, 40, 38, 28}}), kCopy, "10,20 30,20|", 1, "40,2 40,38|"},
      {"a finished run's point is tested alone", normalObject({{{10, 20}, {50, 20}}}),
       pathOf({{1, 30, 2, 6}, {1, 30, 38, 6}}), kSame, "", 0, ""},
      {"Q2 to Q3 and Q3's disc erased: two runs", normalObject({{{5, 20}, {20, 20}, {35, 20}, {50, 20}}}),
       pathOf({{0, 21, 20, 12}, {1, 38, 20, 12}}), kCopy, "5,20 20,20| 35,20 50,20|", 2, "21,20 38,20|"},
      {"Q3 to Q4 erased too: Q4 alone remains", normalObject({{{5, 20}, {20, 20}, {35, 20}, {50, 20}}}),
       pathOf({{0, 21, 20, 12}, {1, 45, 20, 12}}), kCopy, "5,20 20,20| 50,20|", 2, "21,20| 45,20|"},
      {"what lies outside the view is kept", normalObject({{{-20, 20}, {30, 20}}}), pathOf({{1, 10, 20, 200}}), kCopy,
       "-20,20 30,20|", 1, "10,20|"},
      {"eraser points on empty paper inside the box go again",
       normalObject({{{10, 10}, {50, 10}, {50, 40}}}),
       pathOf({{1, 20, 30, 6}, {0, 30, 4, 4}, {0, 30, 10, 4}, {1, 30, 16, 4}}), kCopy, "10,10 50,10 50,40|", 1,
       "30,4 30,10 30,16|"},
  };
  // Whatever an earlier object left in the shared work bitmap.
  for (const uint8_t left : {0x00, 0xFF, 0x5A}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(left);
      // Taken before the call, since the same path goes on to further objects and must not be
      // altered by one of them.
      const CArray<QuilloraWidthPoint> pathBefore = c.path;
      const std::string before = describe(c.object->points());
      Ptr<bitmap::wBitmap8> work = bitmap::testsupport::filledBitmap8(kWidth, kHeight, left);
      Ptr<QuilloraObject> result = c.object->erase(c.path, Matrix23(), work.get());
      EXPECT_TRUE(samePath(c.path, pathBefore)) << "the caller's path is left as it was";
      EXPECT_EQ(describe(c.object->points()), before) << "the object is left as it was";
      switch (c.result) {
        case kSame:
          // Pointer identity matters: an equal copy would count as a change to the page.
          EXPECT_EQ(result.get(), c.object.get());
          break;
        case kGone:
          EXPECT_EQ(result, nullptr);
          break;
        case kCopy: {
          // A failed check has to stop here, before the pointer is used below.
          ASSERT_TRUE(result);
          ASSERT_NE(result.get(), c.object.get());
          auto* copy = static_cast<Object*>(result.get());
          // The copy starts without an identity of its own, while the original keeps its id.
          EXPECT_EQ(copy->id(), 0);
          EXPECT_EQ(describe(copy->points()), c.points);
          // A region stands for one run, so a run cut in the middle raises the count to 2.
          EXPECT_EQ(copy->regions().GetSize(), c.regions);
          EXPECT_EQ(describe(copy->erasePath()), c.erase);
          break;
        }
      }
    }
  }
}

// The path runs down x 20 from y 4 to y 36 and crosses both lines. Erasing the upper object first
// must leave no trace, in the path or in the work bitmap, that would alter the result for the
// lower one.
TEST(StrokeDrawNormalErase, OnePathOverSeveralObjectsGivesEachTheSameInput) {
  Ptr<Object> upper = normalObject({{{5, 10}, {55, 10}}});
  upper->setId(7);
  Ptr<Object> lower = normalObject({{{5, 30}, {55, 30}}});
  lower->setId(8);
  const CArray<QuilloraWidthPoint> path = pathOf({{0, 20, 4, 8}, {0, 20, 10, 8}, {0, 20, 20, 8}, {0, 20, 30, 8}, {1, 20, 36, 8}});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(kWidth, kHeight);
  Ptr<QuilloraObject> a = upper->erase(path, Matrix23(), work.get());
  Ptr<QuilloraObject> b = lower->erase(path, Matrix23(), work.get());
  // The yardstick: an equal object erased without any change made to the upper one entering its
  // input.
  Ptr<QuilloraObject> alone = normalObject({{{5, 30}, {55, 30}}})->erase(path, Matrix23(), work.get());
  ASSERT_TRUE(a && b && alone);
  EXPECT_NE(a.get(), upper.get());
  // Whole records are compared, which covers points, flags and erase path together. The lower
  // object's id 8 does not interfere because copies carry id 0.
  EXPECT_EQ(testsupport::bytesOf(b->toBin()), testsupport::bytesOf(alone->toBin()));
  EXPECT_EQ(upper->id(), 7);
  EXPECT_EQ(lower->id(), 8);
}

TEST(StrokeDrawNormalErase, AnEraserThatTakesNoInkLeavesTheObjectAsItIs) {
  // An L: its Region's box holds empty paper inside the corner.
  Ptr<Object> object = normalObject({{{10, 10}, {50, 10}, {50, 40}}});
  object->setId(42);
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(kWidth, kHeight);
  // The eraser covers about x 12 to 38 and y 27 to 35. The arms lie at y 10 and x 50 with a
  // half-width of 2, so it stays inside the box yet off the ink.
  Ptr<QuilloraObject> result =
      object->erase(pathOf({{0, 15, 30, 6}, {0, 25, 32, 6}, {1, 35, 30, 6}}), Matrix23(), work.get());
  EXPECT_EQ(result.get(), object.get()) << "no copy, no new id, no new record";
  EXPECT_EQ(object->id(), 42);
  // An erase path that removes nothing is not recorded either, so repeated idle strokes do not
  // make the object grow.
  EXPECT_TRUE(object->erasePath().IsEmpty());
}

// Distance from (x, y) to the polyline of path.
float distanceTo(const CArray<QuilloraWidthPoint>& path, float x, float y) {
  // Larger than any distance on the page; an empty path would return it unchanged.
  float best = 1e9f;
  for (int i = 0; i < path.GetSize(); ++i) {
    const QuilloraWidthPoint& a = path[i];
    // The last point is paired with itself, so a path of one point is measured as a point. Flags
    // are not looked at, which suits a path that is a single run.
    const QuilloraWidthPoint& b = path[i + 1 < path.GetSize() ? i + 1 : i];
    const float dx = b.x - a.x, dy = b.y - a.y;
    // This is the squared length, which the projection needs as its divisor; the next line keeps a
    // zero-length piece from dividing by it.
    const float length = dx * dx + dy * dy;
    float t = length > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length : 0.0f;
    // Keeps the nearest spot on the piece itself, which gives the footprint its round ends.
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    best = std::fmin(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
  }
  return best;
}

Ptr<bitmap::wBitmap32> drawn(QuilloraObject& object, const Matrix23& pageToView) {
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(kWidth, kHeight, 0);
  bitmap::DrawBitmapCache cache;
  // Draw takes the area by reference and overwrites it with the box drawn, so it needs a variable
  // of its own.
  IRect area(0, 0, kWidth, kHeight);
  object.Draw(target.get(), -1, pageToView, area, &cache);
  return target;
}

// Works out the eraser's footprint geometrically, independent of the drawing code, and holds the
// drawn pixels against it at scale 1 and at scale 2 with a shift.
TEST(StrokeDrawNormalErase, WhatIsDrawnAfterAnEraseAgreesWithTheFootprint) {
  const Matrix23 views[] = {Matrix23(), Matrix23(2, 0, 0, 2, -10, -6)};
  for (const Matrix23& view : views) {
    SCOPED_TRACE(view.m0);
    // A zigzag and a short line across it, page units; the view sees them at its scale.
    Ptr<Object> object = normalObject({{{4, 6}, {16, 30}, {28, 8}, {40, 34}, {56, 12}}, {{6, 40}, {58, 40}}}, 3.0f);
    CArray<QuilloraWidthPoint> path;
    // Eleven points from (12, 4) to (48, 42), with the flag on the last alone, so the footprint is
    // one unbroken band.
    for (int i = 0; i <= 10; ++i) path.Add(QuilloraWidthPoint{i == 10, 12.0f + 3.6f * i, 4.0f + 3.8f * i, 7.0f});
    Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(kWidth, kHeight);
    Ptr<QuilloraObject> erased = object->erase(path, view, work.get());
    ASSERT_TRUE(erased);
    ASSERT_NE(erased.get(), object.get());
    Ptr<bitmap::wBitmap32> before = drawn(*object, view);
    Ptr<bitmap::wBitmap32> after = drawn(*erased, view);
    // The footprint in view pixels.
    CArray<QuilloraWidthPoint> viewPath;
    for (const QuilloraWidthPoint& p : path) {
      const PointF v = view.map(p.x, p.y);
      // One factor is enough for the width because both views scale x and y alike.
      viewPath.Add(QuilloraWidthPoint{p.flag, v.x, v.y, p.width * view.m0});
    }
    // 3.5 pixels at scale 1 and 7 at scale 2.
    const float r = path[0].width * view.m0 * 0.5f;
    int erasedInk = 0, keptInk = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const float d = distanceTo(viewPath, static_cast<float>(x), static_cast<float>(y));
        // Pixels between r - 0.5 and r + 1.5 are left unjudged: the eraser's soft rim may take
        // part of the ink there.
        if (d <= r - 0.5f) {
          EXPECT_EQ(after->row(y)[x], 0u) << x << "," << y << " lies under the eraser";
          erasedInk += before->row(y)[x] != 0;
        } else if (d >= r + 1.5f) {
          EXPECT_EQ(after->row(y)[x], before->row(y)[x]) << x << "," << y << " lies away from the eraser";
          keptInk += before->row(y)[x] != 0;
        }
      }
    }
    // Without these counts the comparison would also pass on a blank picture, or with an eraser
    // that met no ink.
    EXPECT_GT(erasedInk, 20) << "the eraser crossed ink";
    EXPECT_GT(keptInk, 100);
  }
}

// A first erasing whose path was still open (its last point not flagged) and a second
// one elsewhere: the second path must not be joined to the first by a band, which would
// take the ink between them.
TEST(StrokeDrawNormalErase, TwoErasingsAreNeverJoined) {
  Ptr<Object> object = normalObject({{{4, 20}, {60, 20}}});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(kWidth, kHeight);
  Ptr<QuilloraObject> once = object->erase(pathOf({{0, 12, 20, 6}}), Matrix23(), work.get());
  ASSERT_TRUE(once);
  // No bar at the end: the first path is stored open, just as it came in.
  ASSERT_EQ(describe(once->erasePath()), "12,20");
  Ptr<QuilloraObject> twice = once->erase(pathOf({{0, 48, 20, 6}}), Matrix23(), work.get());
  ASSERT_TRUE(twice);
  // Adding the second path has closed the first one. Left open, it would read as a band from x 12
  // to x 48.
  EXPECT_EQ(describe(twice->erasePath()), "12,20| 48,20");
  Ptr<bitmap::wBitmap32> target = drawn(*twice, Matrix23());
  // The discs erase about 9 to 15 and 45 to 51, so x 30 is well clear of both.
  EXPECT_EQ(target->row(20)[30], 0xFF000000u) << "the ink between the two erasings";
  EXPECT_EQ(target->row(20)[12], 0u);
  EXPECT_EQ(target->row(20)[48], 0u);
}

TEST(StrokeDrawNormalErase, WithoutAWorkBitmapTheCopyKeepsThePathUncut) {
  Ptr<Object> object = normalObject({{{10, 20}, {50, 20}}});
  // The band reaches past both ends of the line and would take all its ink, but with no bitmap to
  // test coverage in, no point is dropped; the path alone records the erasure.
  Ptr<QuilloraObject> result = object->erase(pathOf({{0, 10, 20, 30}, {1, 50, 20, 30}}), Matrix23(), nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(describe(result->erasePath()), "10,20 50,20|");
  EXPECT_EQ(describe(static_cast<Object*>(result.get())->points()), "10,20 50,20|");
  // An empty path changes nothing, with or without a work bitmap.
  EXPECT_EQ(object->erase(CArray<QuilloraWidthPoint>(), Matrix23(), nullptr).get(), object.get());
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
