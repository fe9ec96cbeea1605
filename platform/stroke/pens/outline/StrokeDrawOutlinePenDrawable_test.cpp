// The outline pen's renderers: the band width of a line, the coverage profile across the
// band (ramp, plateau, seam; one ramp when the band is narrower than a pixel), a point
// drawn as core and band, the composite of the two coverage levels into the two colours,
// and the grey silhouette of core and band.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"

namespace quillora {
namespace stroke {
namespace {

using Drawable = StrokeDrawOutlinePen::Drawable;
using Point = StrokeDrawOutlinePen::Point;

// Coverage may stay null because the constructor works out the profile from the scale and the band
// width alone; only tests that render or composite need a bitmap.
Ptr<Drawable> drawableOf(float bandWidth, const Matrix23& pageToView, Ptr<wCalcBitmap8> coverage = nullptr,
                         uint32_t colour = 0x80FF0000, uint32_t secondColour = 0x400000FF) {
  return new Drawable(colour, secondColour, bandWidth, PenDrawable::kColourEdge, std::move(coverage), pageToView);
}

// The half unit is a floor, not an addition: 0.6 halves to 0.3 and is raised to 0.5, while 3
// halves to 1.5 and stays. Zero and negative widths end on the same floor.
TEST(StrokeDrawOutlinePenDrawable, TheBandIsHalfTheWidthButAtLeastHalfAUnit) {
  EXPECT_EQ(outlinePenHalfWidth(0.6f), 0.5f);
  EXPECT_EQ(outlinePenHalfWidth(3.0f), 1.5f);
  EXPECT_EQ(outlinePenHalfWidth(0.0f), 0.5f);
  EXPECT_EQ(outlinePenHalfWidth(-4.0f), 0.5f);
}

TEST(StrokeDrawOutlinePenDrawable, TheProfileRisesToTheBandStaysAndRisesToTheCore) {
  struct Case {
    const char* what;
    float bandWidth;
    float scale;
    std::vector<std::pair<int, int>> entries;  // index, value
  };
  // Worked for band 4 at scale 1: the ramp is 1024 / 4 = 256 entries, so entry 128 holds 127 * 128
  // / 256 = 63. The plateau ends at 3 * 1024 / 4 = 768, and entry 896 holds 129 * 128 / 256 + 127
  // = 191. With band 1.5 the ramp (682) outlasts the plateau's end (341), so the values step from
  // 126 straight to 191.
  const Case kCases[] = {
      {"band 4 at scale 1: ramp 256, plateau to 768",
       4.0f,
       1.0f,
       {{0, 0}, {128, 63}, {255, 126}, {256, 127}, {767, 127}, {768, 127}, {896, 191}, {1023, 255}}},
      {"band 4 at scale 2: ramp 128, plateau to 896", 4.0f, 2.0f, {{127, 126}, {128, 127}, {895, 127}, {1023, 255}}},
      {"band 1.5 at scale 1: no plateau, the seam from the ramp's end",
       1.5f,
       1.0f,
       {{681, 126}, {682, 191}, {1023, 255}}},
      {"band 0.5: one ramp, its last value also the core's", 0.5f, 1.0f, {{512, 63}, {1023, 126}}},
      {"no band at all", 0.0f, 1.0f, {{1023, 126}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Ptr<Drawable> drawable = drawableOf(c.bandWidth, Matrix23(c.scale, 0, 0, c.scale, 0, 0));
    const auto& profile = drawable->profile();
    for (const auto& e : c.entries) EXPECT_EQ(profile[static_cast<size_t>(e.first)], e.second) << e.first;
    // Draw tells rim from seam by the level alone, below or above 127, so a value that fell back
    // on the way in would bring rim pixels inside the band.
    for (size_t i = 1; i < profile.size(); ++i) ASSERT_GE(profile[i], profile[i - 1]) << "never falls, at " << i;
  }
}

TEST(StrokeDrawOutlinePenDrawable, APointIsACoreWrappedInTheBand) {
  // Width 8, band 4: core radius 4, band and rim 5 more pixels, the plateau between 5.25
  // and 7.75 pixels from the centre.
  Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(40, 40);
  Ptr<Drawable> drawable = drawableOf(4.0f, Matrix23(), coverage);
  CArray<Point> points;
  points.Add(Point{1, 20, 20, 8.0f});
  // The box goes in unbounded and comes back as the pixels touched: core 4, band 4 and edge 1
  // reach 9 pixels either side of 20.
  IRect box = IRect::unbounded();
  drawable->renderPoints(points, 0, -1, box);
  EXPECT_EQ(box, IRect(11, 11, 29, 29));
  // Pixel 12 is 8 from the centre, a fifth of the way in from radius 9, so about entry 204: 127 *
  // 204 / 256 = 101. Pixel 15 is four fifths in, about entry 818: 51 * 128 / 256 + 127 = 152.
  EXPECT_EQ(bitmap::testsupport::rowValues(*coverage, 20, 10, 21),
            (std::vector<int>{0, 0, 101, 127, 127, 152, 255, 255, 255, 255, 255}));
}

TEST(StrokeDrawOutlinePenDrawable, TheTwoLevelsBecomeTheTwoColours) {
  struct Case {
    const char* what;
    uint8_t coverage;
    uint32_t under;
    uint32_t expected;
  };
  // Core 0x80FF0000 and band 0x400000FF: their alpha bytes are not used.
  const Case kCases[] = {
      {"the core level: the opaque core colour", 255, 0x00000000, 0xFFFF0000},
      {"the band level over anything: the opaque band colour", 127, 0x12345678, 0xFF0000FF},
      {"the rim over an opaque pixel: mixed 128 : 127 towards the band", 64, 0xFFFFFFFF, 0xFF7F7FFF},
      {"the rim over nothing: the band at alpha 2c", 64, 0x00000000, 0x800000FF},
      {"the seam: an opaque mix of the two", 191, 0x00000000, 0xFF7F0080},
      {"nothing leaves the pixel", 0, 0x12345678, 0x12345678},
  };
  // Level 64 gives alpha 128, which leaves 127 of an opaque pixel beneath. Level 191 gives a core
  // share of (191 * 255 - 32385) / 128 = 127, hence red 7F and blue 80.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(3, 1);
    Ptr<Drawable> drawable = drawableOf(2.0f, Matrix23(), coverage);
    // The level is written straight into the coverage, so the composite is tested without profile
    // or point rendering. The pixel to its left must come through unchanged.
    coverage->row(0)[1] = c.coverage;
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(3, 1, c.under);
    drawable->Draw(target.get(), IRect(0, 0, 3, 1), 0, 0);
    EXPECT_EQ(target->row(0)[1], c.expected);
    EXPECT_EQ(target->row(0)[0], c.under);
  }
}

TEST(StrokeDrawOutlinePenDrawable, TheGreySilhouetteCoversCoreAndBand) {
  Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(40, 40);
  Ptr<StrokeDrawOutlinePen::DrawableGray> grey = new StrokeDrawOutlinePen::DrawableGray(4.0f, coverage, Matrix23());
  CArray<Point> points;
  points.Add(Point{0, 12, 20, 8.0f});
  points.Add(Point{1, 28, 20, 8.0f});
  IRect box = IRect::unbounded();
  grey->renderPoints(points, 0, -1, box);
  Ptr<wCalcBitmap8> line = wCalcBitmap8::create(40, 40);
  line->Clear();
  IRect expected;
  // The silhouette has no profile: it is a plain line of radius 4 + 4 = 8 with an edge of 3, drawn
  // here by hand as a circle at the first point and a line to the second.
  line->DrawCircle1(expected, 12, 20, 8.0f, 3.0f, nullptr);
  line->DrawLine(expected, 12, 20, 8.0f, 28, 20, 8.0f, 3.0f, nullptr);
  EXPECT_EQ(bitmap::testsupport::checksum(*coverage), bitmap::testsupport::checksum(*line));
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
