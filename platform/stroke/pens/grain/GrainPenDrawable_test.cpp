// The grainy pens' renderers: each pen's rule of mixing grain and coverage, the shapes
// points become in the coverage (discs and capsules solid over half the radius for the
// chalk, five sixths for the crayon, opacity below 255 as a profile), the grey silhouette,
// and Draw reading the real grain at the coverage's own pixel grid.
#include "platform/stroke/pens/grain/GrainPenDrawable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/stroke/pens/grain/GrainPenTestSupport.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

namespace quillora {
namespace stroke {
namespace {

using bitmap::testsupport::checksum;
using Point = GrainPenDrawable::Point;

// A pixel of a 16-bit layer (pitch in pixels).
int grey16(const bitmap::wBitmap16& b, int x, int y) {
  // Both factors are widened to size_t before they are multiplied, so the row offset is never
  // formed in int.
  return reinterpret_cast<const uint16_t*>(b.pixels())[static_cast<size_t>(y) * static_cast<size_t>(b.pitch()) + static_cast<size_t>(x)];
}

// The renderers are given kInk and the direct calls of mix are given kInkBytes, so the two must be
// changed together or the Draw test would compare different colours.
constexpr uint32_t kInk = 0xFF204080u;
constexpr GrainInk kInkBytes{0x20, 0x40, 0x80, 0xFF204080u};

// Each channel of a blend with source alpha a and kept target share g over a white pixel.
uint32_t overWhite(uint32_t alpha, uint32_t a, uint32_t g) {
  // The sum of the weights is the divisor, so a and g must not both be 0. With a = 2 and g = 253,
  // red is (2 * 32 + 253 * 255) / 255 = 253, rounded down. The tables below pass an alpha equal to
  // a + g.
  const uint32_t h = a + g;
  return alpha << 24 | (a * 0x20 + g * 255) / h << 16 | (a * 0x40 + g * 255) / h << 8 | (a * 0x80 + g * 255) / h;
}

struct MixCase {
  const char* what;
  uint32_t target;
  uint32_t coverage;
  uint32_t grain;
  uint32_t expected;
};

// The rule is called directly, without a bitmap or a texture. Grain 0 still inks with alpha 2 at
// coverage 255, but at coverage 100 it leaves white as it was and turns a clear pixel's leftover
// colour bytes into 0.
TEST(GrainPenMix, TheChalkInksByGrainAndCoverageAndThinsTheTargetAroundAlpha128) {
  const MixCase kCases[] = {
      {"full coverage, grain 127: opaque over anything", 0x80123456u, 255, 127, kInk},
      {"full coverage, grain 255 over nothing", 0x00000000u, 255, 255, kInk},
      {"full coverage, grain 0 over white: alpha 2", 0xFFFFFFFFu, 255, 0, overWhite(255, 2, 253)},
      {"coverage 128, grain 128 over white: a 128, target thinned to 2", 0xFFFFFFFFu, 128, 128,
       overWhite(129, 128, 1)},
      {"coverage 200, grain 255: a 400, opaque", 0xFFFFFFFFu, 200, 255, kInk},
      {"coverage 100, grain 0 over white: nothing", 0xFFFFFFFFu, 100, 0, 0xFFFFFFFFu},
      {"coverage 100, grain 0 over a clear pixel: cleared", 0x00FFFFFFu, 100, 0, 0u},
      {"coverage 64, grain 64 over nothing: alpha 32", 0x00000000u, 64, 64, 0x20204080u},
  };
  for (const MixCase& c : kCases) {
    EXPECT_EQ(StrokeDrawChalk::Drawable::mix(c.target, c.coverage, c.grain, kInkBytes), c.expected) << c.what;
  }
}

// Coverage 128 with grain 128 gives a 98 here against the chalk's 128, and a clear pixel that gets
// no ink keeps its colour bytes. In the last case the target's alpha 128 keeps 128 * 157 / 255,
// about 79, so the result's alpha is 98 + 79 = 177.
TEST(GrainPenMix, TheCrayonWaxesOnBrightGrainEvenWhereTheCoverageIsLow) {
  const MixCase kCases[] = {
      {"coverage 200, grain 100: a 176", 0xFFFFFFFFu, 200, 100, overWhite(255, 176, 79)},
      {"coverage 128, grain 128: a 98", 0xFFFFFFFFu, 128, 128, overWhite(255, 98, 157)},
      {"coverage 50, grain 255: a 304, opaque", 0xFFFFFFFFu, 50, 255, kInk},
      {"coverage 254, grain 0: no ink", 0xFFFFFFFFu, 254, 0, 0xFFFFFFFFu},
      {"partial coverage over a clear pixel without ink: kept", 0x00123456u, 128, 0, 0x00123456u},
      {"full coverage, grain 0: alpha 2", 0xFFFFFFFFu, 255, 0, overWhite(255, 2, 253)},
      {"full coverage, grain 127: opaque", 0x00000000u, 255, 127, kInk},
      {"no thinning: a 98 over half-clear white", 0x80FFFFFFu, 128, 128, overWhite(177, 98, 79)},
  };
  for (const MixCase& c : kCases) {
    EXPECT_EQ(StrokeDrawCrayon::Drawable::mix(c.target, c.coverage, c.grain, kInkBytes), c.expected) << c.what;
  }
}

// A colour renderer of each pen on a fresh coverage bitmap.
struct Pen {
  const char* name;
  // Written out here and not read from the pen's kSolidScale, so a change of that constant fails
  // the shape test instead of moving its expectation along.
  float softDivisor;
  // A function and not a ready renderer, because each test draws into a coverage bitmap of its
  // own. The lambdas below capture nothing, which lets them convert to this pointer.
  Ptr<GrainPenDrawable> (*make)(Ptr<wCalcBitmap8> coverage);
};
const Pen kPens[] = {
    {"chalk", 2.0f,
     [](Ptr<wCalcBitmap8> c) -> Ptr<GrainPenDrawable> {
       return new StrokeDrawChalk::Drawable(kInk, PenDrawable::kColourEdge, c, Matrix23());
     }},
    {"crayon", 6.0f,
     [](Ptr<wCalcBitmap8> c) -> Ptr<GrainPenDrawable> {
       return new StrokeDrawCrayon::Drawable(kInk, PenDrawable::kColourEdge, c, Matrix23());
     }},
};

// Cleared before use, since the tests compare checksums of whole bitmaps and expect 0 wherever no
// shape reaches.
Ptr<wCalcBitmap8> emptyCoverage(int width = 64, int height = 48) {
  Ptr<wCalcBitmap8> b = wCalcBitmap8::create(width, height);
  b->Clear();
  return b;
}

// The fields of a point are flag, x, y, width and opacity, in that order; a flag other than 0 ends
// the run at that point.
CArray<Point> pointsOf(std::initializer_list<Point> list) {
  CArray<Point> out;
  for (const Point& p : list) out.Add(p);
  return out;
}

// Rebuilds the expected coverage from the bitmap's own disc and capsule calls, in the order the
// renderer makes them, so both the shapes and their parameters are pinned.
TEST(GrainPenRenderPoints, ShapesAreSolidOverTheirPensShareOfTheRadius) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    // A run start at width 12 (r 6), then a capsule to a point of width 8 (r 4).
    const CArray<Point> points = pointsOf({{0, 20, 20, 12, 255}, {1, 40, 24, 8, 255}});
    Ptr<wCalcBitmap8> drawn = emptyCoverage();
    // The box goes in as the clip and comes back as the area drawn; unbounded keeps the clip test
    // from skipping a shape. Count -1 runs to the last point.
    IRect box = IRect::unbounded();
    pen.make(drawn)->renderPoints(points, 0, -1, box);

    Ptr<wCalcBitmap8> expected = emptyCoverage();
    IRect disc, line;
    // The capsule takes its soft part from the larger of its two radii, so q1 uses 6 and not 4.
    // For the chalk q is 3: the disc is solid to 3, the capsule from 3 down to 1, both with rim 4.
    // For the crayon q is 1: the disc is solid to 1, the capsule from 5 down to 3, with rim 2.
    const float q0 = 6.0f / pen.softDivisor, q1 = 6.0f / pen.softDivisor;
    expected->DrawCircle1(disc, 20, 20, q0, 1.0f + q0, nullptr);
    expected->DrawLine(line, 20, 20, 6.0f - q1, 40, 24, 4.0f - q1, 1.0f + q1, nullptr);
    disc.unite(line);
    EXPECT_EQ(checksum(*drawn), checksum(*expected));
    EXPECT_EQ(testsupport::boxText(box), testsupport::boxText(disc));
  }
}

TEST(GrainPenRenderPoints, BelowFullOpacityTheShapesInkAtThatOpacity) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    // Radius 8 makes the chalk solid to 4 and the crayon to about 6.7, and both fade out at 9. A
    // pixel 7 below the axis, such as (28, 23), therefore lies in the rim of either pen.
    const CArray<Point> points = pointsOf({{0, 16, 16, 16, 128}, {1, 40, 16, 16, 128}});
    Ptr<wCalcBitmap8> drawn = emptyCoverage();
    IRect box = IRect::unbounded();
    pen.make(drawn)->renderPoints(points, 0, -1, box);
    int strongest = 0;
    for (int y = 0; y < drawn->height(); ++y) {
      for (int x = 0; x < drawn->width(); ++x) strongest = std::max(strongest, bitmap::testsupport::pixel(*drawn, x, y));
    }
    // The ramp ends at 1023 * 128 / 1023 = 128, and the disc and the capsule overlap around the
    // first point: a higher maximum would mean that overlapping shapes add up.
    EXPECT_EQ(strongest, 128);
    EXPECT_EQ(bitmap::testsupport::pixel(*drawn, 28, 16), 128) << "the capsule's solid middle";
    EXPECT_LT(bitmap::testsupport::pixel(*drawn, 28, 23), 128) << "its rim falls off";
    EXPECT_GT(bitmap::testsupport::pixel(*drawn, 28, 23), 0);
  }
}

TEST(GrainPenRenderPoints, ARepeatedPointAddsNothingButStillEndsItsRun) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    // A run ending on a repeat of its last point, then a run of its own further right.
    const CArray<Point> points =
        pointsOf({{0, 10, 24, 6, 255}, {0, 20, 24, 6, 255}, {1, 20, 24, 6, 255}, {0, 50, 24, 6, 255}, {1, 54, 24, 6, 255}});
    Ptr<wCalcBitmap8> drawn = emptyCoverage();
    IRect box = IRect::unbounded();
    pen.make(drawn)->renderPoints(points, 0, -1, box);
    // The renderer skips the repeated point but must still take over its flag. If it did not, a
    // capsule from x 20 to x 50 would cross this pixel, which the runs themselves, of radius 3 and
    // rim 1, do not reach.
    EXPECT_EQ(bitmap::testsupport::pixel(*drawn, 35, 24), 0) << "no line joins the two runs";
    EXPECT_GT(bitmap::testsupport::pixel(*drawn, 50, 24), 0);
  }
}

TEST(GrainPenRenderPoints, ALineThatGrowsFastHasNoGapAndNoTrace) {
  // A crayon under a sudden press: width 0.2 then 12 (its solid part would start below 0).
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    // The radii are 0.1 and 6, so the thin end's solid radius would be 0.1 - 3 = -2.9 for the
    // chalk and 0.1 - 1 = -0.9 for the crayon; the renderer raises both to 0.
    const CArray<Point> points = pointsOf({{0, 10, 24, 0.2f, 255}, {1, 50, 24, 12, 255}});
    Ptr<wCalcBitmap8> drawn = emptyCoverage();
    testsupport::TraceLog trace;
    IRect box = IRect::unbounded();
    pen.make(drawn)->renderPoints(points, 0, -1, box);
    EXPECT_TRUE(trace.take().empty());
    for (int x = 11; x < 50; x += 6) EXPECT_GT(bitmap::testsupport::pixel(*drawn, x, 24), 0) << x;
  }
}

TEST(GrainPenRenderPoints, ShapesBeyondTheClipAreSkippedAndTheBoxIsWhatWasDrawn) {
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(pen.name);
    // Two runs: one left of the clip by more than its reach, one inside.
    const CArray<Point> points = pointsOf({{0, 4, 10, 4, 255}, {1, 8, 10, 4, 255}, {0, 40, 30, 4, 255}, {1, 46, 30, 4, 255}});
    Ptr<wCalcBitmap8> drawn = emptyCoverage();
    IRect box(20, 0, 64, 48);
    pen.make(drawn)->renderPoints(points, 0, -1, box);
    EXPECT_EQ(bitmap::testsupport::pixel(*drawn, 6, 10), 0);
    EXPECT_GT(bitmap::testsupport::pixel(*drawn, 43, 30), 0);
    EXPECT_GE(box.left, 36);
    EXPECT_LE(box.right, 50);
    // From a point on: the run's previous point gives the start of the line.
    Ptr<wCalcBitmap8> tail = emptyCoverage();
    IRect all = IRect::unbounded();
    // Only one point is left from index 3, so the count of 5 is cut to the end of the array and
    // the loop visits point 3 alone.
    pen.make(tail)->renderPoints(points, 3, 5, all);
    EXPECT_GT(bitmap::testsupport::pixel(*tail, 43, 30), 0) << "the line from point 2";
    EXPECT_EQ(bitmap::testsupport::pixel(*tail, 6, 10), 0);
  }
}

TEST(GrainPenRenderPoints, TheGreySilhouetteIsPlainAndFullToTheRadius) {
  // The opacity of 40 must leave no mark: the expected shapes have no profile, are solid to radii
  // 6 and 4, and carry the grey rim of 3. Both pens have to give this same picture.
  const CArray<Point> points = pointsOf({{0, 20, 20, 12, 40}, {1, 40, 24, 8, 40}});
  Ptr<wCalcBitmap8> expected = emptyCoverage();
  IRect unused;
  expected->DrawCircle1(unused, 20, 20, 6, 3, nullptr);
  expected->DrawLine(unused, 20, 20, 6, 40, 24, 4, 3, nullptr);
  Ptr<GrainPenDrawable> greys[] = {new StrokeDrawChalk::DrawableGray(emptyCoverage(), Matrix23()),
                                   new StrokeDrawCrayon::DrawableGray(emptyCoverage(), Matrix23())};
  for (const Ptr<GrainPenDrawable>& grey : greys) {
    IRect box = IRect::unbounded();
    grey->renderPoints(points, 0, -1, box);
    EXPECT_EQ(checksum(*grey->coverage()), checksum(*expected));
    Ptr<bitmap::wBitmap16> layer = bitmap::wBitmap16::create(64, 48);
    layer->Clear();
    grey->Draw(layer.get(), box, 0, 0);
    EXPECT_EQ(grey16(*layer, 20, 20), 255 * 256 + 127);
  }
}

// Draw reads grain at the coverage's pixel, modulo 64: a shift of the target moves the ink,
// not the grain under it.
TEST(GrainPenDraw, EachPixelMixesTheRealGrainAtItsCoveragePixel) {
  // Comes before the first call of tile(), because a texture is made once and then kept for the
  // whole process.
  testsupport::useGrainFiles();
  struct Case {
    const char* name;
    Ptr<GrainPenDrawable> drawable;
    GrainTexture& texture;
    uint32_t (*mix)(uint32_t, uint32_t, uint32_t, const GrainInk&);
  };
  const Case kCases[] = {
      {"chalk", new StrokeDrawChalk::Drawable(kInk, PenDrawable::kColourEdge, emptyCoverage(160, 90), Matrix23()),
       StrokeDrawChalk::texture(), &StrokeDrawChalk::Drawable::mix},
      {"crayon", new StrokeDrawCrayon::Drawable(kInk, PenDrawable::kColourEdge, emptyCoverage(160, 90), Matrix23()),
       StrokeDrawCrayon::texture(), &StrokeDrawCrayon::Drawable::mix},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The line runs from about x 0 to x 151 and crosses y 64, so the grain index wraps in both
    // directions. The lower opacity at the second point brings in coverage values below 255.
    const CArray<Point> points = pointsOf({{0, 20, 40, 40, 255}, {1, 130, 50, 40, 200}});
    IRect box = IRect::unbounded();
    c.drawable->renderPoints(points, 0, -1, box);
    // The expected pixels are read from the same tile that Draw uses, so the comparison alone
    // would also pass with a tile that did not come from the image.
    ASSERT_TRUE(c.texture.fromImage());
    const uint8_t* grain = c.texture.tile();
    constexpr int dx = 7, dy = -3;
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(170, 90, 0xFFFFFFFFu);
    c.drawable->Draw(target.get(), box, dx, dy);
    int differing = 0, inked = 0;
    // Starting no higher than -dy = 3 keeps y + dy from going below row 0 of the target.
    for (int y = std::max(box.top, -dy); y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const uint32_t cov = bitmap::testsupport::pixel(*c.drawable->coverage(), x, y);
        // The grain index uses x and y without dx and dy: coverage pixel (130, 50) reads grain[50
        // * 64 + 2] wherever the target is shifted. Where the coverage is 0, Draw must leave the
        // white alone.
        const uint32_t want = cov == 0 ? 0xFFFFFFFFu : c.mix(0xFFFFFFFFu, cov, grain[(y & 63) * 64 + (x & 63)], kInkBytes);
        differing += target->row(y + dy)[x + dx] != want;
        inked += want != 0xFFFFFFFFu;
      }
    }
    EXPECT_EQ(differing, 0);
    // Guards against an empty pass: with nothing rendered, no pixel would differ either.
    EXPECT_GT(inked, 2000);
    Ptr<bitmap::wBitmap16> grey = bitmap::wBitmap16::create(170, 90);
    grey->Clear();
    const uint32_t clear = checksum(*grey);
    c.drawable->Draw(grey.get(), box, 0, 0);
    EXPECT_EQ(checksum(*grey), clear) << "a colour renderer draws nothing on a 16-bit layer";
  }
}

// Both renderers ask one cache for the same 80 x 60 size and so get one bitmap. Building the
// second clears it, so the two cannot hold drawn strokes at the same time.
TEST(GrainPenDraw, ChalkAndCrayonShareTheWorkersCoverageButNotTheirTextures) {
  testsupport::useGrainFiles();
  bitmap::DrawBitmapCache cache;
  Ptr<StrokeDrawChalk::Drawable> chalk = StrokeDrawChalk::createDrawable(&cache, kInk, 80, 60, Matrix23());
  Ptr<StrokeDrawCrayon::Drawable> crayon = StrokeDrawCrayon::createDrawable(&cache, kInk, 80, 60, Matrix23());
  ASSERT_TRUE(chalk && crayon);
  EXPECT_EQ(chalk->coverage(), crayon->coverage());
  EXPECT_NE(&chalk->grain(), &crayon->grain());
  // Two separate texture objects could still hold equal tiles, so the contents are compared as
  // well as the addresses.
  EXPECT_NE(testsupport::grainChecksum(chalk->grain().tile()), testsupport::grainChecksum(crayon->grain().tile()));
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
