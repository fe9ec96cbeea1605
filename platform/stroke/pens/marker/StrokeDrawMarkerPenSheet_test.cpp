// A sheet of marker strokes as a user draws them: widths 2 to 32, ink with a low alpha
// beside the same ink opaque (the marker ignores the alpha), markers over a black line and
// over each other (full coverage replaces what lies beneath), a tap, a touch that repeats
// its first point, and a two-finger stroke. Drawn through the real worker, committed into
// a real archive and drawn from its page; saved as "marker_pen_sheet.png" in the build
// folder. Every build draws the very same pixels, so the checksum is pinned here.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::PenRig;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// FNV-1a of the sheet's pixels, the same natively and under Wine.
constexpr uint32_t kSheetChecksum = 255072707u;

class Sheet {
 public:
  Sheet() { EXPECT_TRUE(rig.note.attach()); }

  // One gesture with one marker stroke of the style, committed into the page once released.
  void marker(float width, uint32_t colour, const std::function<void(Stroke&, uint32_t)>& draw) {
    Ptr<ToolInfo> tool = StrokeDrawMarkerPen::createToolInfo(StrokeDrawMarkerPen::kReleaseDelay);
    tool->prepare(rig.worker.get(), kWidth, kHeight);
    Ptr<Stroke> stroke =
        tool->createStroke(rig.worker.get(), LineInfo::fromBytes(SolidLineInfo::toBytes(width, colour)), Matrix23());
    ASSERT_TRUE(stroke);
    rig.strokes.push_back(stroke);
    rig.view.toolStroke = stroke;
    draw(*stroke, rig.clock.now());
    ASSERT_TRUE(rig.release(*stroke, 0));
  }
  // A wave from (x, y) over length, one contact.
  static void wave(Stroke& s, uint32_t id, float x, float y, float length, float height, uint32_t t) {
    s.down(id, x, y, -1, t);
    const int steps = 24;
    for (int i = 1; i <= steps; ++i) {
      const float f = static_cast<float>(i) / steps;
      const int phase = i % 12;
      const float bump = static_cast<float>(phase < 6 ? phase : 12 - phase) / 6.0f;
      const float px = x + length * f, py = y + height * (bump - 0.5f);
      if (i == steps) {
        s.up(id, px, py, -1, t + 4 * i);
      } else {
        s.move(id, px, py, -1, t + 4 * i);
      }
    }
  }

  Ptr<bitmap::wBitmap32> drawPage() {
    Ptr<bitmap::wBitmap32> sheet = bitmap::testsupport::filledBitmap32(kWidth, kHeight, 0xFFFFFFFF);
    IRect area(0, 0, kWidth, kHeight);
    rig.note.archive->drawPage(area, sheet.get(), Matrix23(), document::QuilloraPage::kDrawAll);
    return sheet;
  }

  PenRig rig{kWidth, kHeight};
};

TEST(StrokeDrawMarkerPenSheet, ASheetOfStrokesLooksTheSameInEveryBuild) {
  Sheet sheet;
  const float kWidths[] = {2, 4, 8, 14, 22, 32};
  const uint32_t kInks[] = {0xFF000000, 0xFF1F3F9F, 0xFF9F1F1F, 0xFF1F7F3F, 0xFFE0A000, 0xFF5F2F7F};
  for (int i = 0; i < 6; ++i) {
    sheet.marker(kWidths[i], kInks[i], [&](Stroke& s, uint32_t t) { Sheet::wave(s, 1, 20.0f + 76.0f * i, 50, 56, 30, t); });
  }
  // The same ink with alpha 0x40 and 0xFF: both opaque.
  sheet.marker(12, 0x4000A0C0, [](Stroke& s, uint32_t t) { Sheet::wave(s, 1, 20, 120, 200, 24, t); });
  sheet.marker(12, 0xFF00A0C0, [](Stroke& s, uint32_t t) { Sheet::wave(s, 1, 260, 120, 200, 24, t); });
  // A thin black normal line under a yellow marker, and a red marker crossing the yellow.
  Ptr<StrokeDrawNormal> line = sheet.rig.normalStroke(SolidLineInfo::toBytes(3, 0xFF000000));
  ASSERT_TRUE(line);
  line->down(1, 6, 190, -1, sheet.rig.clock.now());
  for (uint32_t i = 1; i <= 4; ++i) line->move(1, 474, 190, -1, sheet.rig.clock.now() + 4 * i);  // smoothed there
  line->up(1, 474, 190, -1, sheet.rig.clock.now() + 20);
  ASSERT_TRUE(sheet.rig.release(*line, 0));
  sheet.marker(20, 0xFFFFF000, [](Stroke& s, uint32_t t) { Sheet::wave(s, 1, 40, 190, 400, 20, t); });
  sheet.marker(8, 0xFFD02020, [](Stroke& s, uint32_t t) {
    s.down(1, 240, 160, -1, t);
    s.up(1, 280, 220, -1, t + 8);
  });
  // A tap, a touch that repeats its first point, and two fingers at once.
  sheet.marker(16, 0xFFC03000, [](Stroke& s, uint32_t t) {
    s.down(1, 40, 270, -1, t);
    s.up(1, 40, 270, -1, t + 30);
  });
  sheet.marker(10, 0xFF006040, [](Stroke& s, uint32_t t) {
    s.down(1, 80, 260, -1, t);
    s.move(1, 80, 260, -1, t + 4);
    s.up(1, 180, 280, -1, t + 8);
  });
  sheet.marker(6, 0xFF600060, [](Stroke& s, uint32_t t) {
    Sheet::wave(s, 1, 240, 255, 200, 20, t);
    Sheet::wave(s, 2, 240, 290, 200, 20, t);
  });

  Ptr<bitmap::wBitmap32> drawn = sheet.drawPage();
  EXPECT_TRUE(document::testsupport::looksLikeReference(*drawn, "marker_pen_sheet.png"));
  EXPECT_EQ(sheet.rig.note.archive->page()->count(), 14);
  EXPECT_EQ(drawn->row(190)[100], 0xFFFFF000u) << "the marker covers the black line";
  EXPECT_EQ(drawn->row(190)[10], 0xFF000000u) << "which shows beyond it";
  EXPECT_EQ(drawn->row(190)[450], 0xFF000000u);
  EXPECT_EQ(drawn->row(190)[260], 0xFFD02020u) << "and the later marker covers the earlier";
  EXPECT_EQ(bitmap::testsupport::checksum(*drawn), kSheetChecksum);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
