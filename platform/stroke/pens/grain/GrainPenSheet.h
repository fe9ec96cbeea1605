// The picture of the grainy pens, drawn the same way by the native build (grain from the
// files) and under Wine (grain from the resources through GDI+): chalk and crayon
// strokes at several widths and input sizes, over a dark board and over white paper.
// Drawn through the real worker, committed into a real archive and drawn from its page
// into a transparent ink layer, which is then laid over the board and the paper as a view
// lays its ink over the page. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/stroke/pens/grain/GrainPenTestSupport.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

namespace quillora {
namespace stroke {
namespace testsupport {

class GrainPenSheet {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  // The board fills the upper half, the paper the lower.
  static constexpr int kBoardHeight = 240;
  static constexpr uint32_t kBoard = 0xFF26342Cu;
  static constexpr uint32_t kPaper = 0xFFFFFFFFu;
  // FNV-1a of the sheet's pixels, the same in every build.
  static constexpr uint32_t kChecksum = 2107120654u;

  // Draws every stroke; the sheet as seen.
  Ptr<bitmap::wBitmap32> draw() {
    EXPECT_TRUE(rig.note.attach());
    board();
    paper();
    Ptr<bitmap::wBitmap32> ink = bitmap::testsupport::filledBitmap32(kWidth, kHeight, 0);
    IRect area(0, 0, kWidth, kHeight);
    rig.note.archive->drawPage(area, ink.get(), Matrix23(), document::QuilloraPage::kDrawAll);
    Ptr<bitmap::wBitmap32> sheet = bitmap::wBitmap32::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const uint32_t ground = y < kBoardHeight ? kBoard : kPaper;
      for (int x = 0; x < kWidth; ++x) sheet->row(y)[x] = over(ink->row(y)[x], ground);
    }
    return sheet;
  }


  PenRig rig{kWidth, kHeight};

 private:
  // A stroke's input: a gentle wave from (x, y) over length, a point every stepMs,
  // the size of each point from sizeAt(fraction of the way).
  struct Line {
    float x, y, length, wave;
    int steps = 40;
    uint32_t stepMs = 8;
    std::function<float(float)> sizeAt = [](float) { return -1.0f; };
  };

  template <class Pen>
  void gesture(float width, uint32_t colour, std::initializer_list<Line> lines) {
    Ptr<Pen> stroke = grainStroke<Pen>(rig, SolidLineInfo::toBytes(width, colour), Matrix23(), kWidth, kHeight);
    ASSERT_TRUE(stroke);
    uint32_t t = rig.clock.now();
    uint32_t id = 1;
    for (const Line& line : lines) {
      for (int i = 0; i <= line.steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(line.steps);
        const float px = line.x + line.length * f;
        // One and a half smooth bumps, in float arithmetic alone: the same in every build.
        const float phase = f * 3.0f - std::floor(f * 3.0f);
        const float bump = 4.0f * phase * (1.0f - phase) * (static_cast<int>(f * 3.0f) % 2 == 0 ? 1.0f : -1.0f);
        const float py = line.y + line.wave * bump;
        const float size = line.sizeAt(f);
        if (i == 0) {
          stroke->down(id, px, py, size, t);
        } else if (i == line.steps) {
          stroke->up(id, px, py, size, t);
        } else {
          stroke->move(id, px, py, size, t);
        }
        t += line.stepMs;
      }
      t += 150;
      ++id;
    }
    ASSERT_TRUE(rig.release(*stroke, 0)) << lines.begin()->x << "," << lines.begin()->y;
  }
  template <class Pen>
  void tap(float width, uint32_t colour, float x, float y, float size) {
    Ptr<Pen> stroke = grainStroke<Pen>(rig, SolidLineInfo::toBytes(width, colour), Matrix23(), kWidth, kHeight);
    ASSERT_TRUE(stroke);
    const uint32_t t = rig.clock.now();
    stroke->down(1, x, y, size, t);
    stroke->up(1, x, y, size, t + 40);
    ASSERT_TRUE(rig.release(*stroke, 0)) << x << "," << y;
  }

  void board() {
    // Chalk in white at four widths (mouse), then yellow by touch sizes 0.2 .. 1.
    const float widths[] = {4, 8, 16, 30};
    for (int i = 0; i < 4; ++i) {
      gesture<StrokeDrawChalk>(widths[i], 0xFFF4F4EE, {Line{20.0f + 150.0f * i, 30, 120, 8}});
    }
    gesture<StrokeDrawChalk>(12, 0xFFF0D84A, {Line{20, 80, 280, 6, 40, 8, [](float f) { return 0.2f + 0.8f * f; }}});
    gesture<StrokeDrawChalk>(12, 0xFFF08CB4, {Line{20, 112, 280, 6, 40, 8, [](float) { return 0.5f; }}});
    // Fast and slow: ink laid 24 ms apart darkens less between points.
    gesture<StrokeDrawChalk>(10, 0xFF9CD2F4, {Line{340, 80, 280, 6, 12, 24}, Line{340, 112, 280, 6, 70, 4}});
    // Crayon on the board: widths by mouse, and a pen pressing from -0.2 to -2.
    gesture<StrokeDrawCrayon>(6, 0xFFE8503C, {Line{20, 150, 180, 8}});
    gesture<StrokeDrawCrayon>(14, 0xFFF0A030, {Line{220, 150, 180, 8}});
    gesture<StrokeDrawCrayon>(10, 0xFF7CC8F0,
                              {Line{420, 150, 200, 8, 40, 8, [](float f) { return -0.2f - 1.8f * f; }}});
    tap<StrokeDrawChalk>(20, 0xFFFFFFFF, 60, 205, -1);
    tap<StrokeDrawChalk>(20, 0xFFFFFFFF, 110, 205, 0.4f);
    tap<StrokeDrawCrayon>(20, 0xFFE8503C, 160, 205, -1);
    gesture<StrokeDrawChalk>(24, 0xFFF4F4EE, {Line{220, 205, 400, 10, 50, 8}});
  }

  void paper() {
    // Crayon on paper at four widths, then a pen pressing harder and harder.
    const float widths[] = {4, 8, 16, 30};
    const uint32_t inks[] = {0xFFC0282C, 0xFF2C50B4, 0xFF288C3C, 0xFF7C3C9C};
    for (int i = 0; i < 4; ++i) {
      gesture<StrokeDrawCrayon>(widths[i], inks[i], {Line{20.0f + 150.0f * i, 270, 120, 8}});
    }
    gesture<StrokeDrawCrayon>(12, 0xFFE07820, {Line{20, 320, 280, 6, 40, 8, [](float f) { return -0.1f - 1.9f * f; }}});
    gesture<StrokeDrawCrayon>(0, 0xFF202020, {Line{20, 350, 280, 6, 40, 8, [](float) { return 0.0f; }}});
    // Chalk on paper: dark ink by mouse and by touch sizes.
    gesture<StrokeDrawChalk>(8, 0xFF1E1E28, {Line{340, 320, 280, 6}});
    gesture<StrokeDrawChalk>(14, 0xFF2C64A0, {Line{340, 352, 280, 6, 40, 8, [](float f) { return 0.2f + 0.8f * f; }}});
    gesture<StrokeDrawCrayon>(24, 0xFFD02850, {Line{20, 400, 280, 14, 50, 8}});
    gesture<StrokeDrawChalk>(24, 0xFF283C78, {Line{340, 400, 280, 14, 50, 8}});
    tap<StrokeDrawCrayon>(20, 0xFF2C50B4, 60, 450, -1);
    tap<StrokeDrawChalk>(20, 0xFF1E1E28, 110, 450, -1);
  }

  // Straight ARGB ink over an opaque ground.
  static uint32_t over(uint32_t ink, uint32_t ground) {
    const uint32_t a = ink >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t i = ink >> shift & 0xFF, g = ground >> shift & 0xFF;
      out |= ((i * a + g * (255 - a) + 127) / 255) << shift;
    }
    return out;
  }
};

}  // namespace testsupport
}  // namespace stroke
}  // namespace quillora
