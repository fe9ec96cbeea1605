// A sheet of normal-pen strokes as a user draws them: widths 1 to 32, a stroke whose
// pressure runs from -1 to 1 (the normal pen draws one width whatever the pressure),
// translucent ink, the highlighter over a line, a tap, a two-finger stroke and a stroke
// whose second finger was cancelled. Drawn through the real worker, committed into a real
// archive and drawn from its page; saved as "normal_pen_sheet.png" in the build folder.
// Every build draws the very same pixels, so the checksum is pinned here.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::PenRig;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// FNV-1a of the sheet's pixels, the same natively and under Wine.
constexpr uint32_t kSheetChecksum = 1648817435u;

class Sheet {
 public:
  Sheet() { EXPECT_TRUE(rig.note.attach()); }

  // One gesture with one stroke of the style, committed into the page once released.
  void gesture(float width, uint32_t colour, const std::function<void(StrokeDrawNormal&, uint32_t)>& draw) {
    Ptr<StrokeDrawNormal> stroke = rig.normalStroke(SolidLineInfo::toBytes(width, colour));
    ASSERT_TRUE(stroke);
    draw(*stroke, rig.clock.now());
    ASSERT_TRUE(rig.release(*stroke, 0));
  }
  // A wave from (x, y) over length, one contact.
  static void wave(StrokeDrawNormal& s, uint32_t id, float x, float y, float length, float height, uint32_t t,
                   float size = -1.0f, float sizeStep = 0.0f) {
    s.down(id, x, y, size, t);
    const int steps = 24;
    for (int i = 1; i <= steps; ++i) {
      const float f = static_cast<float>(i) / steps;
      const int phase = i % 12;
      const float bump = static_cast<float>(phase < 6 ? phase : 12 - phase) / 6.0f;
      const float px = x + length * f, py = y + height * (bump - 0.5f);
      if (i == steps) {
        s.up(id, px, py, size + sizeStep * i, t + 4 * i);
      } else {
        s.move(id, px, py, size + sizeStep * i, t + 4 * i);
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

TEST(StrokeDrawNormalSheet, ASheetOfStrokesLooksTheSameInEveryBuild) {
  Sheet sheet;
  const float kWidths[] = {1, 2, 4, 8, 16, 32};
  const uint32_t kInks[] = {0xFF000000, 0xFF1F3F9F, 0xFF9F1F1F, 0xFF1F7F3F, 0xFF5F2F7F, 0xFF202020};
  for (int i = 0; i < 6; ++i) {
    sheet.gesture(kWidths[i], kInks[i], [&](StrokeDrawNormal& s, uint32_t t) {
      Sheet::wave(s, 1, 20.0f + 76.0f * i, 50, 56, 30, t);
    });
  }
  // Pressure from -1 to 1 along one stroke.
  sheet.gesture(6, 0xFF0060A0, [](StrokeDrawNormal& s, uint32_t t) { Sheet::wave(s, 1, 20, 120, 440, 24, t, -1.0f, 2.0f / 24); });
  // Translucent ink crossing itself, and the highlighter over a black line.
  sheet.gesture(14, 0x802040E0, [](StrokeDrawNormal& s, uint32_t t) {
    Sheet::wave(s, 1, 20, 180, 180, 40, t);
    Sheet::wave(s, 2, 20, 200, 180, -40, t);
  });
  sheet.gesture(3, 0xFF000000, [](StrokeDrawNormal& s, uint32_t t) {
    s.down(1, 250, 190, -1, t);
    s.up(1, 460, 190, -1, t + 8);
  });
  sheet.gesture(24, 0x60FFFF00, [](StrokeDrawNormal& s, uint32_t t) { Sheet::wave(s, 1, 250, 190, 210, 16, t); });
  // A tap, a two-finger stroke, and a stroke whose second finger turned out to be a palm.
  sheet.gesture(12, 0xFFC03000, [](StrokeDrawNormal& s, uint32_t t) {
    s.down(1, 40, 270, -1, t);
    s.up(1, 40, 270, -1, t + 30);
  });
  sheet.gesture(5, 0xFF006040, [](StrokeDrawNormal& s, uint32_t t) {
    Sheet::wave(s, 1, 80, 255, 150, 20, t);
    Sheet::wave(s, 2, 80, 285, 150, 20, t);
  });
  sheet.gesture(5, 0xFF600060, [&](StrokeDrawNormal& s, uint32_t t) {
    s.down(1, 260, 260, -1, t);
    s.down(2, 260, 290, -1, t);
    for (int i = 1; i <= 10; ++i) {
      s.move(1, 260.0f + 20 * i, 260.0f + (i % 2) * 8, -1, t + 4 * i);
      s.move(2, 260.0f + 20 * i, 290.0f - (i % 2) * 8, -1, t + 4 * i);
    }
    ASSERT_TRUE(sheet.rig.awaitPoints(s, 2, 11));
    s.cancel(2, t + 50);
    s.up(1, 470, 260, -1, t + 60);
  });

  Ptr<bitmap::wBitmap32> drawn = sheet.drawPage();
  EXPECT_TRUE(document::testsupport::looksLikeReference(*drawn, "normal_pen_sheet.png"));
  EXPECT_EQ(sheet.rig.note.archive->page()->count(), 13);
  EXPECT_EQ(drawn->row(290)[360], 0xFFFFFFFFu) << "the cancelled finger left nothing";
  EXPECT_EQ(bitmap::testsupport::checksum(*drawn), kSheetChecksum);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
