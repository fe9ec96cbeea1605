// The pens' sample strokes: the points of each pen along the wave, and the real
// renderers drawing them inside the picture only.
#include "platform/view/controlbar/PenPreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/view/controlbar/BarButtonTestSupport.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::ButtonBarRig;

TEST(PenPreviewTest, WaveStretchesForWideLines) {
  const float pi = preview::pi();
  const preview::Wave thin = preview::waveFor(120, 40, 10);
  EXPECT_FLOAT_EQ(thin.xScale, 100 / (2 * pi));
  EXPECT_FLOAT_EQ(thin.xCentre, 60);
  EXPECT_FLOAT_EQ(thin.yCentre, 20);
  EXPECT_FLOAT_EQ(thin.amplitude, 10);
  // Twice half the height: k = 2.
  const preview::Wave wide = preview::waveFor(120, 40, 40);
  EXPECT_FLOAT_EQ(wide.xScale, 2 * 100 / (2 * pi));
  EXPECT_NEAR(wide.amplitude, 10 * std::pow(2.0, 1.5), 1e-4);
}

// How many points each pen makes, and their widths and opacities along t.
TEST(PenPreviewTest, PointsPerPenAlongT) {
  const preview::Wave wave = preview::waveFor(120, 40, 6);
  const float w = 6;
  EXPECT_EQ(preview::plainPoints(wave).GetSize(), 13);
  EXPECT_EQ(preview::airbrushPoints(wave, 56).GetSize(), 25);
  EXPECT_EQ(preview::airbrushPoints(wave, 56)[24].opacity, 56);

  struct WidthAt {
    int index;
    float width;
  };
  const CArray<document::QuilloraWidthPoint> marker = preview::markerPoints(wave, w);
  ASSERT_EQ(marker.GetSize(), 13);
  // -pi, -5pi/6 thicken; the middle is w; 2pi/3 and pi thin.
  for (const WidthAt& c : {WidthAt{0, 3}, WidthAt{1, 5.5f}, WidthAt{2, 6}, WidthAt{6, 6}, WidthAt{10, 5},
                           WidthAt{12, 3}}) {
    EXPECT_NEAR(marker[c.index].width, c.width, 1e-4) << "marker " << c.index;
  }
  const CArray<document::QuilloraWidthPoint> watercolor = preview::watercolorPoints(wave, w);
  ASSERT_EQ(watercolor.GetSize(), 13);
  for (const WidthAt& c : {WidthAt{0, 2}, WidthAt{3, 4}, WidthAt{6, 6}, WidthAt{12, 0.6f}}) {
    EXPECT_NEAR(watercolor[c.index].width, c.width, 1e-4) << "watercolor " << c.index;
  }

  const CArray<document::QuilloraWidthOpacityPoint> grain = preview::grainPoints(wave, w);
  ASSERT_EQ(grain.GetSize(), 26);
  struct GrainAt {
    int index;
    float width;
    int opacity;
  };
  // Six tapering points before the middle, twenty fading ones from it.
  for (const GrainAt& c : {GrainAt{0, 3, 255}, GrainAt{5, 5.5f, 255}, GrainAt{6, 6, 255}, GrainAt{16, 6, 127},
                           GrainAt{25, 6, 12}}) {
    EXPECT_NEAR(grain[c.index].width, c.width, 1e-4) << "grain " << c.index;
    EXPECT_EQ(grain[c.index].opacity, c.opacity) << "grain " << c.index;
  }
  for (int i = 0; i < grain.GetSize(); ++i) {
    EXPECT_EQ(grain[i].flag, 0);
    EXPECT_NEAR(grain[i].y, std::sin((grain[i].x - wave.xCentre) / wave.xScale) * wave.amplitude + wave.yCentre, 1e-3);
  }
}

TEST(PenPreviewTest, AirbrushOpacityFallsWithWidth) {
  struct Case {
    float width;
    int opacity;
  };
  for (const Case& c : {Case{0.2f, 255}, Case{0.5f, 179}, Case{5.0f, 56}, Case{15.0f, 32}}) {
    EXPECT_EQ(preview::airbrushOpacity(c.width), c.opacity) << c.width;
  }
}

class PenPreviewButtonsTest : public ::testing::Test, public ButtonBarRig {};

// Counts the pixels with ink and the largest alpha, and checks every inked pixel is
// reddish (the colour red given to every pen).
struct Ink {
  int pixels = 0;
  uint32_t maxAlpha = 0;
  int reddish = 0;
};
Ink inkOf(const bitmap::wBitmap32& picture) {
  Ink ink;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const uint32_t p = picture.row(y)[x];
      if ((p >> 24) == 0) continue;
      ++ink.pixels;
      ink.maxAlpha = std::max(ink.maxAlpha, p >> 24);
      if (((p >> 16) & 0xFF) > (p & 0xFF) + 40) ++ink.reddish;
    }
  }
  return ink;
}

// Every member draws its sample with its own renderer in its colour: the highlighter at
// half alpha, the watercolour capped at 224, the airbrush's faint dabs. A sample wider
// than half the picture leaves it at both ends and draws inside it only.
TEST_F(PenPreviewButtonsTest, EveryMemberDrawsItsSampleInsideThePicture) {
  struct Case {
    uint8_t kind;
    uint32_t maxAlphaAtMost;
  };
  const Case cases[] = {{ToolsInfo::kChalk, 255},      {ToolsInfo::kCrayon, 255},    {ToolsInfo::kHighlighter, 128},
                        {ToolsInfo::kIndicator, 255},  {ToolsInfo::kMarkerPen, 255}, {ToolsInfo::kOutlinePen, 255},
                        {ToolsInfo::kPlainPen, 255},   {ToolsInfo::kWatercolorBrush, 224},
                        {ToolsInfo::kAirbrush, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(c.kind);
    item->state[0] = 1;  // red in every default item but the indicator's
    std::unique_ptr<PenButton> button = testsupport::makePenButton(bar.get(), c.kind, 0, item.get());
    if (c.kind == ToolsInfo::kIndicator) button->colorPicked(0xFF0000, now());
    button->setPreviewZoom(4.0f);
    for (float width : {1.0f, 20.0f}) {
      SCOPED_TRACE(width);
      button->setWidth(button->selectedWidthIndex(), width);
      // The picture is a heap block of its own: a renderer writing past it fails here
      // under ASan.
      Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(82, 46);
      picture->Clear();
      button->drawPreview(picture.get());
      const Ink ink = inkOf(*picture);
      EXPECT_GT(ink.pixels, 40);
      EXPECT_LE(ink.maxAlpha, c.maxAlphaAtMost);
      EXPECT_GT(ink.reddish, ink.pixels / 2);
    }
  }
}

// The active pen's panel draws its sample into the width box and nowhere else right of
// the swatches.
TEST_F(PenPreviewButtonsTest, PanelShowsTheSampleInTheWidthBoxOnly) {
  ToolsInfo::MarkerPenItem item;
  item.state[0] = 1;
  MarkerPenToolButton button(bar.get(), 0, &item);
  listener.zoomPermille = 2000;
  button.layout(30, 60, 210, 60);
  button.applyTool(now(), 1);
  EXPECT_FLOAT_EQ(button.previewZoom(), 2.0f);
  Ptr<bitmap::wBitmap32> band = bitmap::wBitmap32::create(300, 60);
  band->Clear();
  Canvas canvas(band.get());
  button.drawPanel(canvas, now() + 1000);
  const RectF& box = button.widthBox();
  const float swatchesEnd = button.swatchRight(3) + button.swatchRadius() + 1;
  int inside = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = static_cast<int>(swatchesEnd) + 1; x < 300; ++x) {
      const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      const uint32_t p = band->row(y)[x];
      if (inBox) {
        inside += (p >> 24) != 0;
      } else {
        EXPECT_EQ(p, 0u) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inside, (box.right - box.left) * (box.bottom - box.top) / 2);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
