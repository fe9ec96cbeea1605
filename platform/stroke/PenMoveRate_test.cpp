// Every pen draws a continuous line whatever the rate of the moves: a slow mouse or a
// loaded machine may send them 60 ms or more apart. Each pen draws the same straight line
// of moves 10 pixels apart at each of several move intervals, on the real worker whose
// clock follows the moves; the live stroke as the view draws it after the last move, and
// the committed stroke on the view's ink layer after the release, must leave no column of
// the line without ink. The indicator stores nothing: only its live line is looked at.
// The lines are saved as "pen_move_rates.png" in the test's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/tools/indicator/StrokeIndicator.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::PenRig;

constexpr int kWidth = 240;
constexpr int kHeight = 60;
constexpr float kLineY = 30.0f;
constexpr float kFirstX = 30.0f;
constexpr float kStep = 10.0f;
constexpr int kMoves = 16;  // the line ends at x = 190
constexpr float kLineWidth = 4.0f;
constexpr uint32_t kBoard = 0xFF1E2B26;

Bytes toolId(uint8_t kind, int16_t delay) {
  const uint8_t bytes[] = {kind, static_cast<uint8_t>(delay >> 8), static_cast<uint8_t>(delay)};
  return Bytes(bytes, 3);
}

struct Pen {
  const char* name;
  Bytes toolId;
  Bytes style;
  bool stores;  // the stroke is committed to the page
};

// The highest alpha of each column of the line's band.
std::vector<int> columnAlphas(const bitmap::wBitmap32& picture) {
  std::vector<int> columns(static_cast<size_t>(picture.width()), 0);
  for (int y = static_cast<int>(kLineY) - 8; y <= static_cast<int>(kLineY) + 8; ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      columns[static_cast<size_t>(x)] = std::max(columns[static_cast<size_t>(x)], static_cast<int>(picture.row(y)[x] >> 24));
    }
  }
  return columns;
}

// The columns of the line below a third of its strongest ink, as "from-to" runs; empty for
// a continuous line, "no ink" when nothing was drawn. The caps are left out, and so are
// the parts of the line that a pen draws faint at any rate: the first move's piece (the
// airbrush's spray builds up there) and what the last kFreshMs of moves laid down, which
// the grainy pens still darken while the pen moves on and fade out into the lift's tail.
constexpr uint32_t kFreshMs = 50;
std::string gapsOf(const bitmap::wBitmap32& picture, float end, uint32_t interval) {
  const std::vector<int> columns = columnAlphas(picture);
  const int strongest = *std::max_element(columns.begin(), columns.end());
  if (strongest == 0) return "no ink";
  const uint32_t freshMoves = (kFreshMs + interval - 1) / interval + 1;
  const int first = static_cast<int>(kFirstX + kStep);
  const int last = static_cast<int>(end - kStep * static_cast<float>(freshMoves) - kLineWidth);
  std::string gaps;
  int runStart = -1;
  for (int x = first; x <= last + 1; ++x) {
    const bool weak = x <= last && 3 * columns[static_cast<size_t>(x)] < strongest;
    if (weak && runStart < 0) runStart = x;
    if (!weak && runStart >= 0) {
      gaps += (gaps.empty() ? "" : " ") + std::to_string(runStart) + "-" + std::to_string(x - 1);
      runStart = -1;
    }
  }
  return gaps;
}

TEST(PenMoveRate, EveryPenDrawsAContinuousLineAtEveryMoveInterval) {
  installPens();
  const Pen kPens[] = {
      {"normal", toolId(9, 500), SolidLineInfo::toBytes(kLineWidth, 0xFF2F7FFF), true},
      {"highlighter", toolId(12, 500), SolidLineInfo::toBytes(kLineWidth * 1.5f, 0x60FFE000), true},
      {"marker", toolId(11, 700), SolidLineInfo::toBytes(kLineWidth, 0xFFE03C3C), true},
      {"chalk", toolId(10, 700), SolidLineInfo::toBytes(kLineWidth, 0xFFFFC040), true},
      {"crayon", toolId(13, 700), SolidLineInfo::toBytes(kLineWidth, 0xFF3CB43C), true},
      {"airbrush", toolId(14, 0), FogLineInfo::toBytes(kLineWidth * 2.0f, 0xFFFF4080, 255), true},
      {"outline", toolId(16, 700), TwoColorSolidLineInfo::toBytes(kLineWidth, 0xFF3050FF, 0xFFFFD000), true},
      {"watercolour", toolId(17, 0), SolidLineInfo::toBytes(kLineWidth, 0xFF20A0E0), true},
      // Its trace fades with age by design; here it outlasts the slowest line.
      {"indicator", StrokeIndicator::toolBytes(), VolatileSolidLineInfo::toBytes(kLineWidth, 0xFF00C0C0, 10000),
       false},
  };
  const uint32_t kIntervals[] = {8, 15, 30, 60, 120};
  constexpr int kPenCount = sizeof kPens / sizeof kPens[0];
  constexpr int kRates = sizeof kIntervals / sizeof kIntervals[0];
  // The lines as the user sees them in the end, a row per pen, a column per interval, over
  // a dark board.
  Ptr<bitmap::wBitmap32> sheet = bitmap::testsupport::filledBitmap32(kRates * kWidth, kPenCount * kHeight, kBoard);
  for (int row = 0; row < kPenCount; ++row) {
    const Pen& pen = kPens[row];
    for (int column = 0; column < kRates; ++column) {
      const uint32_t interval = kIntervals[column];
      SCOPED_TRACE(std::string(pen.name) + ", moves " + std::to_string(interval) + " ms apart");
      PenRig rig(kWidth, kHeight);
      ASSERT_TRUE(rig.note.attach());
      Ptr<Stroke> stroke = rig.penStroke<Stroke>(pen.toolId, pen.style);
      ASSERT_TRUE(stroke);
      // The worker's clock follows the moves, and each move is taken before the next comes.
      const auto take = [&] {
        rig.clock.advance(0);
        return rig.clock.awaitIdle();
      };
      const uint32_t start = rig.clock.now();
      stroke->down(1, kFirstX, kLineY, -1, start);
      ASSERT_TRUE(take());
      for (int i = 1; i <= kMoves; ++i) {
        const uint32_t tick = start + interval * static_cast<uint32_t>(i);
        rig.clock.set(tick);
        stroke->move(1, kFirstX + kStep * static_cast<float>(i), kLineY, -1, tick);
        ASSERT_TRUE(take());
      }
      Ptr<bitmap::wBitmap32> live = bitmap::testsupport::filledBitmap32(kWidth, kHeight, 0);
      IRect area(0, 0, kWidth, kHeight);
      stroke->draw(live.get(), Stroke::kInkLayer, nullptr, area, 0, 0);
      // A pen may hold its last piece back until the next move or the lift.
      EXPECT_EQ(gapsOf(*live, kFirstX + kStep * (kMoves - 1), interval), "") << "the live line";
      const uint32_t end = start + interval * (kMoves + 1);
      rig.clock.set(end);
      stroke->up(1, kFirstX + kStep * kMoves, kLineY, -1, end);
      if (pen.stores) {
        ASSERT_TRUE(rig.release(*stroke, 0));
        EXPECT_EQ(gapsOf(*rig.view.ink(), kFirstX + kStep * kMoves, interval), "") << "the committed line";
        // The note's page as the board draws it.
        Ptr<bitmap::wBitmap32> page = bitmap::testsupport::filledBitmap32(kWidth, kHeight, kBoard);
        rig.note.archive->drawPage(area, page.get(), Matrix23(), document::QuilloraPage::kDrawAll);
        bitmap::wBitmap::copy(sheet.get(), column * kWidth, row * kHeight, kWidth, kHeight, page.get(), 0, 0);
      } else {
        bitmap::wBitmap32::drawOver(live.get(), sheet.get(), column * kWidth, row * kHeight, kWidth, kHeight, 0, 0);
      }
    }
  }
  EXPECT_TRUE(document::testsupport::writePngFile(*sheet, document::testsupport::inWorkingFolder("pen_move_rates.png")));
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
