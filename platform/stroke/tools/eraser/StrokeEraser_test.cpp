#include "platform/stroke/tools/eraser/StrokeEraser.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {
namespace {

using bitmap::wBitmap8;
using bitmap::testsupport::pixel;
using document::QuilloraWidthPoint;

// Page to view: twice the size, moved by (3, 1).
const Matrix23 kPageToView(2.0f, 0.0f, 0.0f, 2.0f, 3.0f, 1.0f);
constexpr float kScale = 2.0f;
constexpr IRect kUnbounded = IRect::unbounded();

CArray<QuilloraWidthPoint> pathOf(std::initializer_list<QuilloraWidthPoint> points) {
  CArray<QuilloraWidthPoint> path;
  for (const QuilloraWidthPoint& p : points) path.Add(p);
  return path;
}

bool untouched(const wBitmap8& b) {
  return bitmap::testsupport::checksum(b) ==
         bitmap::testsupport::checksum(*bitmap::testsupport::filledBitmap8(b.width(), b.height(), 255));
}

TEST(StrokeEraserFootprint, OnePointClearsOneSoftDisc) {
  Ptr<wBitmap8> b = bitmap::testsupport::filledBitmap8(40, 30, 255);
  // Page (5, 5) is view (13, 11); width 3 page units is a radius of 3 pixels.
  StrokeEraser::eraseFootprint(kPageToView, pathOf({{0, 5.0f, 5.0f, 3.0f}}), kScale, 2.0f, b.get(), kUnbounded);
  EXPECT_EQ(bitmap::testsupport::rowValues(*b, 11, 8, 19), (std::vector<int>{255, 127, 0, 0, 0, 0, 0, 0, 0, 127, 255}));
  EXPECT_EQ(pixel(*b, 13, 15), 127);
  EXPECT_EQ(pixel(*b, 13, 16), 255);
}

TEST(StrokeEraserFootprint, RunsAndClips) {
  struct Probe {
    int x, y, value;
  };
  struct Case {
    const char* what;
    CArray<QuilloraWidthPoint> path;
    IRect clip;
    std::vector<Probe> probes;
  };
  // View points: page (4, 5) -> (11, 11), page (14, 5) -> (31, 11), radius 3, no rim.
  const Case kCases[] = {
      {"empty path", pathOf({}), kUnbounded, {}},
      {"one run: discs joined by a band",
       pathOf({{0, 4.0f, 5.0f, 3.0f}, {1, 14.0f, 5.0f, 3.0f}}),
       kUnbounded,
       {{11, 11, 0}, {21, 11, 0}, {21, 9, 0}, {31, 11, 0}, {7, 11, 255}, {21, 14, 255}}},
      {"a flag ends the run: two discs, no band",
       pathOf({{1, 4.0f, 5.0f, 3.0f}, {0, 14.0f, 5.0f, 3.0f}}),
       kUnbounded,
       {{11, 11, 0}, {21, 11, 255}, {31, 11, 0}, {34, 11, 255}}},
      {"a clip that misses everything",
       pathOf({{0, 4.0f, 5.0f, 3.0f}, {1, 14.0f, 5.0f, 3.0f}}),
       IRect(0, 20, 40, 30),
       {}},
      // Only the band meets the clip, which limits the choice of shapes, not their pixels.
      {"a clip on the band only",
       pathOf({{0, 4.0f, 5.0f, 3.0f}, {1, 14.0f, 5.0f, 3.0f}}),
       IRect(20, 0, 22, 30),
       {{21, 11, 0}, {16, 11, 0}, {31, 11, 0}, {9, 11, 255}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = bitmap::testsupport::filledBitmap8(40, 30, 255);
    StrokeEraser::eraseFootprint(kPageToView, c.path, kScale, 0.0f, b.get(), c.clip);
    if (c.probes.empty()) {
      EXPECT_TRUE(untouched(*b));
    }
    for (const Probe& p : c.probes) EXPECT_EQ(pixel(*b, p.x, p.y), p.value) << p.x << "," << p.y;
  }
}

TEST(StrokeEraserFootprint, EachPointHasItsOwnWidth) {
  // A band that widens from radius 1 to radius 5.
  Ptr<wBitmap8> b = bitmap::testsupport::filledBitmap8(40, 30, 255);
  StrokeEraser::eraseFootprint(kPageToView, pathOf({{0, 4.0f, 5.0f, 1.0f}, {0, 14.0f, 5.0f, 5.0f}}), kScale, 0.0f,
                               b.get(), kUnbounded);
  EXPECT_EQ(pixel(*b, 11, 13), 255) << "beside the narrow end";
  EXPECT_EQ(pixel(*b, 31, 15), 0) << "beside the wide end";
  EXPECT_EQ(pixel(*b, 21, 12), 0);
}

// A shape counts as meeting the clip when any of it does, its soft rim included: ink
// drawn later inside the clip must not show through an erased area.
TEST(StrokeEraserFootprint, TheSoftRimCountsWhenCulling) {
  Ptr<wBitmap8> b = bitmap::testsupport::filledBitmap8(40, 30, 255);
  // View (13, 11), radius 5, rim 2: the clip begins 4 pixels right of the centre.
  StrokeEraser::eraseFootprint(kPageToView, pathOf({{0, 5.0f, 5.0f, 5.0f}}), kScale, 2.0f, b.get(),
                               IRect(17, 0, 40, 30));
  EXPECT_EQ(pixel(*b, 17, 11), 0);
  EXPECT_EQ(pixel(*b, 13, 11), 0) << "the shape is erased whole";

  Ptr<wBitmap8> rimOnly = bitmap::testsupport::filledBitmap8(40, 30, 255);
  StrokeEraser::eraseFootprint(kPageToView, pathOf({{0, 5.0f, 5.0f, 5.0f}}), kScale, 2.0f, rimOnly.get(),
                               IRect(19, 0, 40, 30));
  EXPECT_EQ(pixel(*rimOnly, 19, 11), 127);
}

TEST(StrokeEraserFootprint, RecordsOnTheWorkersBitmapAndToleratesNoTarget) {
  Ptr<wCalcBitmap8> b = wCalcBitmap8::create(40, 30);
  b->Clear();
  StrokeEraser::eraseFootprint(kPageToView, pathOf({{0, 4.0f, 5.0f, 3.0f}, {1, 14.0f, 5.0f, 3.0f}}), kScale, 1.0f,
                               b.get(), kUnbounded);
  EXPECT_EQ(b->touchedBox(), IRect(7, 7, 35, 15));
  StrokeEraser::eraseFootprint(kPageToView, pathOf({{0, 4.0f, 5.0f, 3.0f}}), kScale, 1.0f, nullptr, kUnbounded);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
