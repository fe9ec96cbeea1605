// The marker's renderers: coverage as the only alpha (the colour's own alpha ignored),
// the grey silhouette, and renderPoints with a radius per point, its repeats, its start
// from a previous point, its clip and the box it reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraWidthPoint;
using Drawable = StrokeDrawMarkerPen::Drawable;

// The fields of each point are flag, x, y, width; a flag other than 0 ends the run.
CArray<QuilloraWidthPoint> pointsOf(std::initializer_list<QuilloraWidthPoint> list) {
  CArray<QuilloraWidthPoint> out;
  for (const QuilloraWidthPoint& p : list) out.Add(p);
  return out;
}

// A cleared coverage of width x height with a colour renderer on it.
struct Canvas {
  Canvas(int width, int height, const Matrix23& pageToView = Matrix23(), uint32_t colour = 0xFF000000)
      : coverage(wCalcBitmap8::create(width, height)),
        drawable(new Drawable(colour, PenDrawable::kColourEdge, coverage, pageToView)) {}
  // Members are initialised in the order declared, so coverage must stay ahead of drawable, whose
  // constructor is given it.
  Ptr<wCalcBitmap8> coverage;
  Ptr<Drawable> drawable;
};

TEST(StrokeDrawMarkerPenDrawable, CoverageIsTheOnlyAlpha) {
  struct Case {
    const char* what;
    uint32_t ink;  // drawn with alpha 0xFF and again with alpha 0x40: the same pixels
    uint8_t coverage;
    uint32_t under;
    uint32_t expected;
  };
  // Worked for red: 128 * 32 + 127 * 255 = 36481, and 36481 / 255 = 143 = 0x8F. The literal in the
  // assertion below guards this formula against a slip of its own.
  const uint32_t kHalfOverWhite = 0xFF000000u | ((128u * 0x20 + 127u * 255) / 255) << 16 |
                                  ((128u * 0x80 + 127u * 255) / 255) << 8 | ((128u * 0xC0 + 127u * 255) / 255);
  // In the last case the target's alpha 100 keeps 100 - 100 * 128 / 255 = 50, so the result has
  // alpha 128 + 50 = 178 (0xB2). Each channel is weighted by 128 for the ink and 50 for the
  // target, then divided by 178: blue is (128 * 192 + 50 * 255) / 178 = 209 (0xD1).
  const Case kCases[] = {
      {"full coverage over anything is the opaque ink", 0x2080C0, 255, 0x640000FF, 0xFF2080C0},
      {"no coverage leaves the pixel", 0x2080C0, 0, 0x12345678, 0x12345678},
      {"128 over nothing: alpha 128, the ink's channels", 0x2080C0, 128, 0x00000000, 0x802080C0},
      {"128 over opaque white: alpha 255, (128 ink + 127 * 255) / 255", 0x2080C0, 128, 0xFFFFFFFF, kHalfOverWhite},
      {"128 over alpha 100 blue", 0x2080C0, 128, 0x640000FF, 0xB2175CD1},
  };
  ASSERT_EQ(kHalfOverWhite, 0xFF8FBFDFu);
  for (const Case& c : kCases) {
    for (uint32_t alpha : {0xFF000000u, 0x40000000u}) {
      SCOPED_TRACE(std::string(c.what) + (alpha == 0x40000000u ? ", ink alpha 0x40" : ""));
      Canvas canvas(3, 1, Matrix23(), alpha | c.ink);
      // The coverage is set after the canvas is built, because making a renderer clears its
      // bitmap. Only the middle pixel gets any, so its left neighbour shows that Draw leaves
      // uncovered pixels alone.
      canvas.coverage->row(0)[1] = c.coverage;
      Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(3, 1, c.under);
      canvas.drawable->Draw(target.get(), IRect(0, 0, 3, 1), 0, 0);
      EXPECT_EQ(target->row(0)[1], c.expected);
      EXPECT_EQ(target->row(0)[0], c.under);
    }
  }
}

TEST(StrokeDrawMarkerPenDrawable, DrawShiftsTheAreaAndTheGreySilhouetteGoesOnlyOnto16Bits) {
  Canvas canvas(4, 4);
  canvas.coverage->row(1)[1] = 255;
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(6, 6, 0);
  canvas.drawable->Draw(target.get(), IRect(0, 0, 4, 4), 2, 1);
  // The covered pixel (1, 1) must arrive at (1 + 2, 1 + 1), which is row 2, column 3; the
  // unshifted place stays empty.
  EXPECT_EQ(target->row(2)[3], 0xFF000000u);
  EXPECT_EQ(target->row(1)[1], 0u);

  StrokeDrawMarkerPen::DrawableGray gray(canvas.coverage, Matrix23());
  EXPECT_EQ(gray.edgeWidth(), PenDrawable::kGrayEdge);
  EXPECT_EQ(gray.colour(), 0u);
  // Building the grey renderer cleared the shared coverage, so the pixel has to be set again.
  canvas.coverage->row(1)[1] = 200;
  Ptr<bitmap::wBitmap16> grey = bitmap::wBitmap16::create(4, 4);
  grey->Clear();
  gray.Draw(grey.get(), IRect(0, 0, 4, 4), 0, 0);
  // The index counts 16-bit pixels, so pitch + 1 is row 1, column 1. The expected value holds the
  // coverage 200 in its high byte and 127 in its low byte.
  EXPECT_EQ(reinterpret_cast<uint16_t*>(grey->pixels())[grey->pitch() + 1], 200 * 256 + 127);
  Ptr<bitmap::wBitmap32> colour = bitmap::testsupport::filledBitmap32(4, 4, 0);
  gray.Draw(colour.get(), IRect(0, 0, 4, 4), 0, 0);
  // The grey renderer leaves a 32-bit target untouched, although the colour renderer draws on
  // nothing else.
  EXPECT_EQ(colour->row(1)[1], 0u);
}

// Reference drawings made with the coverage bitmap's own primitives.
Ptr<wCalcBitmap8> drawnBy(int width, int height, const std::function<void(wCalcBitmap8&)>& draw) {
  // References use the same primitives as renderPoints, so a comparison tests which shapes it
  // chooses, with which ends and radii, and not how a shape is rasterised.
  Ptr<wCalcBitmap8> b = wCalcBitmap8::create(width, height);
  b->Clear();
  draw(*b);
  return b;
}

TEST(StrokeDrawMarkerPenRenderPoints, EachPointWithItsOwnRadius) {
  const float w = 1.0f;  // the rim
  IRect unused;
  struct Case {
    const char* what;
    CArray<QuilloraWidthPoint> points;
    int first;
    std::function<void(wCalcBitmap8&)> reference;
  };
  // The mapping is the identity, so each reference radius is half the point's width: width 6
  // becomes radius 3. The references list the expected shapes by hand, including the disc that
  // must follow a flagged point and the start taken from the point before first.
  const Case kCases[] = {
      {"a tap is one disc", pointsOf({{0, 20, 15, 6}, {1, 20, 15, 6}}), 0,
       [&](wCalcBitmap8& b) { b.DrawCircle1(unused, 20, 15, 3, w, nullptr); }},
      {"pieces from one radius to the next", pointsOf({{0, 5, 5, 2}, {0, 30, 8, 8}, {1, 40, 25, 4}}), 0,
       [&](wCalcBitmap8& b) {
         b.DrawCircle1(unused, 5, 5, 1, w, nullptr);
         b.DrawLine(unused, 5, 5, 1, 30, 8, 4, w, nullptr);
         b.DrawLine(unused, 30, 8, 4, 40, 25, 2, w, nullptr);
       }},
      {"the same place with another width is drawn", pointsOf({{0, 20, 15, 2}, {1, 20, 15, 10}}), 0,
       [&](wCalcBitmap8& b) {
         b.DrawCircle1(unused, 20, 15, 1, w, nullptr);
         b.DrawLine(unused, 20, 15, 1, 20, 15, 5, w, nullptr);
       }},
      {"a flagged point ends its run", pointsOf({{0, 5, 5, 4}, {1, 15, 5, 4}, {1, 30, 20, 6}}), 0,
       [&](wCalcBitmap8& b) {
         b.DrawCircle1(unused, 5, 5, 2, w, nullptr);
         b.DrawLine(unused, 5, 5, 2, 15, 5, 2, w, nullptr);
         b.DrawCircle1(unused, 30, 20, 3, w, nullptr);
       }},
      {"from point 2, joined to point 1 with point 1's radius",
       pointsOf({{0, 2, 2, 4}, {0, 12, 4, 10}, {0, 25, 9, 4}, {1, 41, 22, 4}}), 2,
       [&](wCalcBitmap8& b) {
         b.DrawLine(unused, 12, 4, 5, 25, 9, 2, w, nullptr);
         b.DrawLine(unused, 25, 9, 2, 41, 22, 2, w, nullptr);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(48, 32);
    // An unbounded box clips nothing, so what comes back is purely the extent of the shapes drawn.
    IRect box = IRect::unbounded();
    StrokeDrawMarkerPen::renderPoints(-1, c.first, canvas.drawable.get(), c.points, box);
    Ptr<wCalcBitmap8> expected = drawnBy(48, 32, c.reference);
    // Both bitmaps must have the same size for their checksums to be comparable, hence 48 x 32 on
    // each side.
    EXPECT_EQ(bitmap::testsupport::checksum(*canvas.coverage), bitmap::testsupport::checksum(*expected));
    EXPECT_EQ(box, expected->touchedBox()) << "the box drawn, no more";
  }
}

TEST(StrokeDrawMarkerPenRenderPoints, CountComesBeforeFirstAndTheClipKeepsAWideStart) {
  const CArray<QuilloraWidthPoint> points = pointsOf({{0, 5, 5, 4}, {0, 40, 5, 4}, {1, 40, 28, 4}});
  IRect unused;
  Canvas limited(48, 32);
  IRect box = IRect::unbounded();
  // Count 1 from first 1 gives end 2: only the second point is drawn, as a line from the first,
  // and the third is left out.
  StrokeDrawMarkerPen::renderPoints(1, 1, limited.drawable.get(), points, box);
  Ptr<wCalcBitmap8> expected = drawnBy(48, 32, [&](wCalcBitmap8& b) { b.DrawLine(unused, 5, 5, 2, 40, 5, 2, 1, nullptr); });
  EXPECT_EQ(bitmap::testsupport::checksum(*limited.coverage), bitmap::testsupport::checksum(*expected))
      << "one point, the second";

  // A piece across from radius 12 down to radius 1, below the clip by more than the
  // narrow end's margin: the wide part reaches into the clip, and the piece is drawn as
  // without a clip.
  const CArray<QuilloraWidthPoint> taper = pointsOf({{0, 10, 40, 24}, {1, 40, 40, 2}});
  // The wide end has radius 12 and rim 1, so it reaches up to y = 40 - 13 = 27. The narrow end
  // reaches only 40 - 2 = 38, which lies below the clip's bottom of 37. A test on the narrow end
  // alone would drop the piece.
  Canvas whole(48, 64), clipped(48, 64);
  box = IRect::unbounded();
  StrokeDrawMarkerPen::renderPoints(-1, 1, whole.drawable.get(), taper, box);
  ASSERT_LT(box.top, 37) << "the piece reaches above its narrow end's margin";
  box = IRect(0, 0, 48, 37);
  StrokeDrawMarkerPen::renderPoints(-1, 1, clipped.drawable.get(), taper, box);
  // The checksums match because the clip only decides whether a shape is drawn; it does not cut
  // the shape at its edge.
  EXPECT_EQ(bitmap::testsupport::checksum(*clipped.coverage), bitmap::testsupport::checksum(*whole.coverage));

  Canvas outside(48, 32);
  // The points reach x = 40 + 2 + 1 = 43 at most, far left of 100, so every shape is skipped and
  // the box comes back empty.
  box = IRect(100, 100, 120, 120);
  StrokeDrawMarkerPen::renderPoints(-1, 0, outside.drawable.get(), points, box);
  EXPECT_TRUE(box.isEmpty());
  EXPECT_TRUE(outside.coverage->touchedBox().isEmpty());
}

TEST(StrokeDrawMarkerPenRenderPoints, TheFactoriesDrawOnTheCachesCoverageAndClearIt) {
  bitmap::DrawBitmapCache cache;
  // Scale 2 with a shift of 1 maps the point (5, 4) to (11, 9), the centre of the reference disc
  // below.
  const Matrix23 zoom(2.0f, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f);
  Ptr<Drawable> first = StrokeDrawMarkerPen::createDrawable(&cache, 0x40102030, 30, 20, zoom);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->scale(), 2.0f);
  IRect box = IRect::unbounded();
  // The single point carries the end flag and is still drawn: a flag affects only what follows its
  // point.
  StrokeDrawMarkerPen::renderPoints(-1, 0, first.get(), pointsOf({{1, 5, 4, 3}}), box);
  IRect unused;
  Ptr<wCalcBitmap8> disc = drawnBy(30, 20, [&](wCalcBitmap8& b) { b.DrawCircle1(unused, 11, 9, 3, 1, nullptr); });
  EXPECT_EQ(bitmap::testsupport::checksum(*first->coverage()), bitmap::testsupport::checksum(*disc))
      << "width 3 at scale 2: radius 3";
  // The disc has to be checked before this call, since making the second renderer wipes the bitmap
  // they share.
  Ptr<StrokeDrawMarkerPen::DrawableGray> second = StrokeDrawMarkerPen::createDrawableGray(&cache, 30, 20, zoom);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->coverage(), first->coverage()) << "one coverage bitmap through the cache";
  // Row 9, column 11 is the centre of the disc just drawn, so a 0 here can only come from the
  // clearing.
  EXPECT_EQ(second->coverage()->row(9)[11], 0) << "cleared when the renderer was made";
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
