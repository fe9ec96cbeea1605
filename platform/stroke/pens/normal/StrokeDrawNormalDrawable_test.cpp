// The normal pen's renderers: how coverage becomes colour (the alpha table, the cap at
// 224, the highlighter's translucency), the grey silhouette, and renderPoints with its
// runs, repeats, clip and the box it reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraPoint;
using Drawable = StrokeDrawNormal::Drawable;

// The pitch is added to a 16-bit pointer, so it counts pixels here, not bytes.
uint16_t* row16(bitmap::wBitmap16& b, int y) { return reinterpret_cast<uint16_t*>(b.pixels()) + y * b.pitch(); }

CArray<QuilloraPoint> pointsOf(std::initializer_list<QuilloraPoint> list) {
  CArray<QuilloraPoint> out;
  for (const QuilloraPoint& p : list) out.Add(p);
  return out;
}

// A cleared coverage of width x height with a renderer of the given width on it.
struct Canvas {
  Canvas(int width, int height, float lineWidth, const Matrix23& pageToView = Matrix23(), uint32_t colour = 0xFF000000)
      : coverage(wCalcBitmap8::create(width, height)),
        drawable(new Drawable(colour, lineWidth, PenDrawable::kColourEdge, coverage, pageToView)) {}
  // Declared before drawable because the constructor hands it to the renderer; both then work on
  // the same bitmap, so a test can write coverage directly or inspect what was rendered.
  Ptr<wCalcBitmap8> coverage;
  Ptr<Drawable> drawable;
};

// Puts one coverage value into the middle of three pixels and compares the composite there with a
// value worked out by hand, while a neighbour shows that zero coverage changes nothing.
TEST(StrokeDrawNormalDrawable, CoverageBecomesColourThroughTheAlphaTableAndTheCap) {
  struct Case {
    const char* what;
    uint32_t colour;
    uint8_t coverage;
    uint32_t under;
    uint32_t expected;
  };
  // The highlighter row: a = 255 * 96 / 255 = 96 over alpha 255 leaves g = 159 and h = 255, so red
  // and green stay 255 and blue becomes 159, which is 0x9F. In the last row 100 * 1 / 255 is 0, so
  // the result is cleared instead of divided by zero.
  const Case kCases[] = {
      {"opaque black, full coverage", 0xFF000000, 255, 0x00000000, 0xFF000000},
      {"opaque black, half coverage over nothing", 0xFF000000, 128, 0x00000000, 0x80000000},
      {"no coverage leaves the pixel", 0xFF000000, 0, 0x12345678, 0x12345678},
      {"alpha 0x60 blends even at full coverage", 0x60FF0000, 255, 0x00000000, 0x60FF0000},
      {"full coverage of an opaque colour over alpha 100", 0xFFFF0000, 255, 0x640000FF, 0xFFFF0000},
      {"coverage 250 over alpha 100 is capped at 224", 0xFFFF0000, 250, 0x640000FF, 0xE0FC0002},
      {"coverage 250 over alpha 230 is not capped", 0xFFFF0000, 250, 0xE60000FF, 0xFFFA0005},
      {"the highlighter over white stays translucent", 0x60FFFF00, 255, 0xFFFFFFFF, 0xFFFFFF9F},
      {"nothing over nothing is 0", 0x01FFFFFF, 100, 0x00123456, 0x00000000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(3, 1, 2.0f, Matrix23(), c.colour);
    // The pixels on either side keep coverage 0, which the second expectation below relies on.
    canvas.coverage->row(0)[1] = c.coverage;
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(3, 1, c.under);
    canvas.drawable->Draw(target.get(), IRect(0, 0, 3, 1), 0, 0);
    EXPECT_EQ(target->row(0)[1], c.expected);
    EXPECT_EQ(target->row(0)[0], c.under) << "no coverage there";
  }
  // The table's top entry equals the colour's alpha, 0x60.
  EXPECT_EQ(Canvas(1, 1, 1.0f, Matrix23(), 0x60FFFF00).drawable->alpha(255), 96);
}

TEST(StrokeDrawNormalDrawable, DrawShiftsTheAreaAndDrawsOnlyOntoColourLayers) {
  Canvas canvas(4, 4, 2.0f);
  canvas.coverage->row(1)[1] = 255;
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(6, 6, 0);
  canvas.drawable->Draw(target.get(), IRect(0, 0, 4, 4), 2, 1);
  // Coverage at x 1, y 1 moved by 2 and 1; the next line checks that the unshifted place stayed
  // empty.
  EXPECT_EQ(target->row(2)[3], 0xFF000000u);
  EXPECT_EQ(target->row(1)[1], 0u);
  Ptr<bitmap::wBitmap16> grey = bitmap::wBitmap16::create(4, 4);
  grey->Clear();
  // The 16-bit target is turned away at the start of Draw, before the merger could treat its
  // pixels as 32-bit words.
  canvas.drawable->Draw(grey.get(), IRect(0, 0, 4, 4), 0, 0);
  EXPECT_EQ(row16(*grey, 1)[1], 0) << "colour draws onto 32-bit targets only";
}

TEST(StrokeDrawNormalDrawable, TheGreySilhouetteKeepsTheStrongestCoverage) {
  Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(4, 1);
  StrokeDrawNormal::DrawableGray gray(2.0f, coverage, Matrix23());
  EXPECT_EQ(gray.edgeWidth(), PenDrawable::kGrayEdge);
  // With an alpha of 0 the whole table is 0, so the grey values below cannot have come through it.
  EXPECT_EQ(gray.alpha(255), 0) << "built with colour 0";
  const uint8_t kCoverage[4] = {0, 200, 100, 255};
  for (int x = 0; x < 4; ++x) coverage->row(0)[x] = kCoverage[x];
  Ptr<bitmap::wBitmap16> target = bitmap::wBitmap16::create(4, 1);
  // Grey pixels hold the coverage in the high byte and 127 in the low one. 0x107F stands for 16
  // and gives way to 200; 0xC87F stands for 200 and withstands 100.
  const uint16_t kBefore[4] = {0x1234, 0x107F, 0xC87F, 0x0000};
  for (int x = 0; x < 4; ++x) row16(*target, 0)[x] = kBefore[x];
  gray.Draw(target.get(), IRect(0, 0, 4, 1), 0, 0);
  EXPECT_EQ(row16(*target, 0)[0], 0x1234) << "no coverage";
  EXPECT_EQ(row16(*target, 0)[1], 200 * 256 + 127);
  EXPECT_EQ(row16(*target, 0)[2], 0xC87F) << "weaker than what is there";
  EXPECT_EQ(row16(*target, 0)[3], 255 * 256 + 127);
  Ptr<bitmap::wBitmap32> colour = bitmap::testsupport::filledBitmap32(4, 1, 0);
  gray.Draw(colour.get(), IRect(0, 0, 4, 1), 0, 0);
  EXPECT_EQ(colour->row(0)[3], 0u) << "grey draws onto 16-bit targets only";
}

// Reference drawings made with the coverage bitmap's own primitives.
Ptr<wCalcBitmap8> drawnBy(int width, int height, const std::function<void(wCalcBitmap8&)>& draw) {
  Ptr<wCalcBitmap8> b = wCalcBitmap8::create(width, height);
  // Cleared first, so that the checksum depends on the primitives drawn and on nothing left in the
  // memory.
  b->Clear();
  draw(*b);
  return b;
}

// Compares renderPoints with the same discs and lines drawn by hand, pixel for pixel through a
// checksum, and its reported box with the box the reference touched.
TEST(StrokeDrawNormalRenderPoints, RunsRepeatsAndTheirBoxes) {
  const float r = 2.0f, w = 1.0f;  // width 4 at scale 1
  // The primitives need somewhere to report their box; the references ignore it because touchedBox
  // gives the total.
  IRect unused;
  struct Case {
    const char* what;
    CArray<QuilloraPoint> points;
    int first;
    std::function<void(wCalcBitmap8&)> reference;
  };
  // The last two cases differ in one flag, that of point 4. If it is 0, point 5 is joined to (18,
  // 4); if it is 1, the range opens with a disc at (25, 9). In the tap, the second point repeats
  // the first and adds nothing.
  const Case kCases[] = {
      {"a tap is one disc", pointsOf({{0, 20, 15}, {1, 20, 15}}), 0,
       [&](wCalcBitmap8& b) { b.DrawCircle1(unused, 20, 15, r, w, nullptr); }},
      {"a touch is a disc and line pieces", pointsOf({{0, 5, 5}, {0, 30, 8}, {1, 40, 25}}), 0,
       [&](wCalcBitmap8& b) {
         b.DrawCircle1(unused, 5, 5, r, w, nullptr);
         b.DrawLine(unused, 5, 5, r, 30, 8, r, w, nullptr);
         b.DrawLine(unused, 30, 8, r, 40, 25, r, w, nullptr);
       }},
      {"a repeated last point does not end the run", pointsOf({{0, 5, 5}, {1, 5, 5}, {1, 30, 20}}), 0,
       [&](wCalcBitmap8& b) {
         // The flagged repeat at (5, 5) is passed over with its flag, so the line to (30, 20)
         // follows and no second disc.
         b.DrawCircle1(unused, 5, 5, r, w, nullptr);
         b.DrawLine(unused, 5, 5, r, 30, 20, r, w, nullptr);
       }},
      {"a flagged point ends its run", pointsOf({{0, 5, 5}, {1, 15, 5}, {1, 30, 20}}), 0,
       [&](wCalcBitmap8& b) {
         b.DrawCircle1(unused, 5, 5, r, w, nullptr);
         b.DrawLine(unused, 5, 5, r, 15, 5, r, w, nullptr);
         // The line to (15, 5) closed the run, so (30, 20) is reached by no line and starts
         // afresh.
         b.DrawCircle1(unused, 30, 20, r, w, nullptr);
       }},
      {"from point 5 of 8 joined to point 4",
       pointsOf({{0, 2, 2}, {0, 6, 2}, {0, 10, 2}, {0, 14, 2}, {0, 18, 4}, {0, 25, 9}, {0, 33, 14}, {1, 41, 22}}), 5,
       [&](wCalcBitmap8& b) {
         b.DrawLine(unused, 18, 4, r, 25, 9, r, w, nullptr);
         b.DrawLine(unused, 25, 9, r, 33, 14, r, w, nullptr);
         b.DrawLine(unused, 33, 14, r, 41, 22, r, w, nullptr);
       }},
      {"from point 5 of 8 after a run that ended at point 4",
       pointsOf({{0, 2, 2}, {0, 6, 2}, {0, 10, 2}, {0, 14, 2}, {1, 18, 4}, {0, 25, 9}, {0, 33, 14}, {1, 41, 22}}), 5,
       [&](wCalcBitmap8& b) {
         b.DrawCircle1(unused, 25, 9, r, w, nullptr);
         b.DrawLine(unused, 25, 9, r, 33, 14, r, w, nullptr);
         b.DrawLine(unused, 33, 14, r, 41, 22, r, w, nullptr);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(48, 32, 4.0f);
    // Without limits nothing is skipped by the clip, and the box on return is purely the ink's.
    IRect box = IRect::unbounded();
    StrokeDrawNormal::renderPoints(c.first, -1, canvas.drawable.get(), c.points, box);
    Ptr<wCalcBitmap8> expected = drawnBy(48, 32, c.reference);
    // Overlapping pieces have to be drawn in the same order and with the same radius and edge for
    // this to hold.
    EXPECT_EQ(bitmap::testsupport::checksum(*canvas.coverage), bitmap::testsupport::checksum(*expected));
    EXPECT_EQ(box, expected->touchedBox()) << "the box drawn, no more";
  }
}

// Covers a clip that drops the first piece, a count that stops early, and a clip that drops
// everything.
TEST(StrokeDrawNormalRenderPoints, TheClipSkipsWhatLiesBeyondItAndCountLimitsTheRange) {
  const CArray<QuilloraPoint> points = pointsOf({{0, 5, 5}, {0, 40, 5}, {1, 40, 28}});
  Canvas canvas(48, 32, 4.0f);
  IRect box(0, 12, 48, 32);  // below the first piece by more than the margin
  // The disc and the first line sit at y 5 and reach down to 5 + 2 + 1 = 8, above the clip's top
  // at 12. The second line enters the clip and is expected whole, from y 5 on, not cut at 12.
  StrokeDrawNormal::renderPoints(0, -1, canvas.drawable.get(), points, box);
  IRect unused;
  Ptr<wCalcBitmap8> expected =
      drawnBy(48, 32, [&](wCalcBitmap8& b) { b.DrawLine(unused, 40, 5, 2, 40, 28, 2, 1, nullptr); });
  EXPECT_EQ(bitmap::testsupport::checksum(*canvas.coverage), bitmap::testsupport::checksum(*expected));
  EXPECT_EQ(box, expected->touchedBox());

  Canvas limited(48, 32, 4.0f);
  box = IRect::unbounded();
  // Two points give the disc and one line; the third point is left undrawn although it belongs to
  // the same run.
  StrokeDrawNormal::renderPoints(0, 2, limited.drawable.get(), points, box);
  expected = drawnBy(48, 32, [&](wCalcBitmap8& b) {
    b.DrawCircle1(unused, 5, 5, 2, 1, nullptr);
    b.DrawLine(unused, 5, 5, 2, 40, 5, 2, 1, nullptr);
  });
  EXPECT_EQ(bitmap::testsupport::checksum(*limited.coverage), bitmap::testsupport::checksum(*expected));

  Canvas outside(48, 32, 4.0f);
  // The points reach at most x 43 and y 31, so no piece touches this clip and the box comes back
  // empty instead of holding the clip.
  box = IRect(100, 100, 120, 120);
  StrokeDrawNormal::renderPoints(0, -1, outside.drawable.get(), points, box);
  EXPECT_TRUE(box.isEmpty());
}

TEST(StrokeDrawNormalRenderPoints, AViewOfScale2DrawsWidth3WithRadius3) {
  // Maps (10, 8) to (2 * 10 + 1, 2 * 8 + 1) = (21, 17), where the reference disc is placed.
  const Matrix23 zoom(2.0f, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f);
  Canvas canvas(48, 32, 3.0f, zoom);
  EXPECT_EQ(canvas.drawable->scale(), 2.0f);
  EXPECT_EQ(canvas.drawable->radius(), 3.0f);
  IRect box = IRect::unbounded();
  StrokeDrawNormal::renderPoints(0, -1, canvas.drawable.get(), pointsOf({{1, 10, 8}}), box);
  IRect unused;
  // The radius is 2 * 3 / 2 = 3, but the edge is still 1: the soft rim does not grow with the
  // zoom.
  Ptr<wCalcBitmap8> expected = drawnBy(48, 32, [&](wCalcBitmap8& b) { b.DrawCircle1(unused, 21, 17, 3, 1, nullptr); });
  EXPECT_EQ(bitmap::testsupport::checksum(*canvas.coverage), bitmap::testsupport::checksum(*expected));
}

TEST(StrokeDrawNormalRenderPoints, TheFactoriesDrawOnTheCachesCoverageAndClearIt) {
  bitmap::DrawBitmapCache cache;
  Ptr<StrokeDrawNormal::Drawable> first = StrokeDrawNormal::createDrawable(&cache, 4.0f, 0xFF102030, 30, 20, Matrix23());
  ASSERT_TRUE(first);
  IRect box = IRect::unbounded();
  StrokeDrawNormal::renderPoints(0, -1, first.get(), pointsOf({{1, 10, 10}}), box);
  EXPECT_FALSE(box.isEmpty());
  // Made while the first renderer is still alive, which shows that a new renderer wipes ink the
  // earlier one has not composited yet.
  Ptr<StrokeDrawNormal::DrawableGray> second = StrokeDrawNormal::createDrawableGray(&cache, 4.0f, 30, 20, Matrix23());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->coverage(), first->coverage()) << "one coverage bitmap through the cache";
  EXPECT_EQ(second->coverage()->row(10)[10], 0) << "cleared when the renderer was made";
  // The grey edge is wider than the colour edge of 1, so a silhouette reaches further out than the
  // ink.
  EXPECT_EQ(second->edgeWidth(), 3.0f);
  EXPECT_EQ(first->colour(), 0xFF102030u);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
