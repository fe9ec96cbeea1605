// A sheet of every pen the system installs, one row each, each at three widths over a dark
// board (left half) and over white paper (right half), as a user draws them: through the
// real worker, committed into a real archive and drawn from its page. Saved as
// "pen_sheet.png" in the build folder.
//
// The rows are a table by tool id: a pen whose family installPens() has not registered
// makes no ToolInfo, and its row stays empty. Each row keeps to its own strip of the
// sheet, so its checksum, pinned in the table and the same in every build, does not
// change when other rows come. A row whose pen is installed but whose checksum is not
// pinned yet fails and says the figure to pin (check it under Wine too).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::PenRig;

constexpr int kRowHeight = 56;
constexpr int kRows = 8;
constexpr int kWidth = 600;
constexpr int kHeight = kRows * kRowHeight;
constexpr int kHalf = kWidth / 2;
constexpr uint32_t kBoard = 0xFF1E2B26;
constexpr uint32_t kPaper = 0xFFFFFFFF;
const float kWidths[] = {2.0f, 6.0f, 14.0f};

Bytes toolId(uint8_t kind, int16_t delay) {
  const uint8_t bytes[] = {kind, static_cast<uint8_t>(delay >> 8), static_cast<uint8_t>(delay)};
  return Bytes(bytes, 3);
}

struct Row {
  const char* pen;
  Bytes toolId;
  Bytes (*style)(float width);
  uint32_t checksum;  // FNV-1a of the row's strip; 0 while not pinned
};

// FNV-1a of the pixels of rows top .. top + kRowHeight - 1.
uint32_t stripChecksum(const bitmap::wBitmap32& sheet, int top) {
  uint32_t hash = 2166136261u;
  for (int y = top; y < top + kRowHeight; ++y) {
    for (int x = 0; x < sheet.width(); ++x) {
      const uint32_t pixel = sheet.row(y)[x];
      for (int shift = 0; shift < 32; shift += 8) {
        hash ^= (pixel >> shift) & 0xFF;
        hash *= 16777619u;
      }
    }
  }
  return hash;
}

// The pixels of a row's strip in one half of the sheet that are not its background.
int inkedPixels(const bitmap::wBitmap32& sheet, int top, int left, uint32_t background) {
  int count = 0;
  for (int y = top; y < top + kRowHeight; ++y) {
    for (int x = left; x < left + kHalf; ++x) count += sheet.row(y)[x] != background ? 1 : 0;
  }
  return count;
}

// One wave of 24 samples, 8 ms apart, by each of two contacts at once: one over the board
// at (x, y), one over the paper half a sheet to the right.
void twoWaves(Stroke& s, float x, float y, uint32_t t) {
  const float kLength = 80.0f, kHeightOfWave = 20.0f;
  for (uint32_t id = 1; id <= 2; ++id) s.down(id, x + (id - 1) * kHalf, y, -1, t);
  const int steps = 24;
  for (int i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / steps;
    const int phase = i % 12;
    const float bump = static_cast<float>(phase < 6 ? phase : 12 - phase) / 6.0f;
    const uint32_t tick = t + 8 * static_cast<uint32_t>(i);
    for (uint32_t id = 1; id <= 2; ++id) {
      const float px = x + (id - 1) * kHalf + kLength * f, py = y + kHeightOfWave * (bump - 0.5f);
      if (i == steps) {
        s.up(id, px, py, -1, tick);
      } else {
        s.move(id, px, py, -1, tick);
      }
    }
  }
}

TEST(PenSheet, EveryInstalledPenAtThreeWidthsOverBoardAndPaperLooksTheSameInEveryBuild) {
  const Row kTable[kRows] = {
      {"normal", toolId(9, 500), [](float w) { return SolidLineInfo::toBytes(w, 0xFF2F7FFF); }, 1412306080u},
      {"highlighter", toolId(12, 500), [](float w) { return SolidLineInfo::toBytes(w * 1.5f, 0x60FFE000); },
       2875770673u},
      {"marker", toolId(11, 700), [](float w) { return SolidLineInfo::toBytes(w, 0xFFE03C3C); }, 901388654u},
      {"chalk", toolId(10, 700), [](float w) { return SolidLineInfo::toBytes(w, 0xFFFFC040); }, 1782640695u},
      {"crayon", toolId(13, 700), [](float w) { return SolidLineInfo::toBytes(w, 0xFF3CB43C); }, 3136156891u},
      {"airbrush", toolId(14, 0), [](float w) { return FogLineInfo::toBytes(w, 0xFFFF4080, 255); }, 366071715u},
      {"outline", toolId(16, 700),
       [](float w) { return TwoColorSolidLineInfo::toBytes(w, 0xFF3050FF, 0xFFFFD000); }, 706099266u},
      {"watercolour", toolId(17, 0), [](float w) { return SolidLineInfo::toBytes(w, 0xFF20A0E0); }, 3214638912u},
  };
  PenRig rig(kWidth, kHeight);
  ASSERT_TRUE(rig.note.attach());
  installPens();
  bool installed[kRows] = {};
  for (int r = 0; r < kRows; ++r) {
    installed[r] = ToolInfo::create(kTable[r].toolId) != nullptr;
    if (!installed[r]) continue;
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(std::string(kTable[r].pen) + " " + std::to_string(kWidths[k]));
      Ptr<Stroke> stroke = rig.penStroke<Stroke>(kTable[r].toolId, kTable[r].style(kWidths[k]));
      ASSERT_TRUE(stroke);
      twoWaves(*stroke, 12.0f + 96.0f * k, kRowHeight * (r + 0.5f), rig.clock.now());
      ASSERT_TRUE(rig.release(*stroke, 0));
    }
  }

  Ptr<bitmap::wBitmap32> sheet = bitmap::testsupport::filledBitmap32(kWidth, kHeight, kPaper);
  sheet->FillRect(0, 0, kHalf, kHeight, kBoard);
  IRect area(0, 0, kWidth, kHeight);
  rig.note.archive->drawPage(area, sheet.get(), Matrix23(), document::QuilloraPage::kDrawAll);
  EXPECT_TRUE(document::testsupport::looksLikeReference(*sheet, "pen_sheet.png"));

  for (int r = 0; r < kRows; ++r) {
    SCOPED_TRACE(kTable[r].pen);
    const int top = r * kRowHeight;
    EXPECT_EQ(inkedPixels(*sheet, top, 0, kBoard) > 0, installed[r]) << "over the board";
    EXPECT_EQ(inkedPixels(*sheet, top, kHalf, kPaper) > 0, installed[r]) << "over the paper";
    if (!installed[r]) continue;
    const uint32_t figure = stripChecksum(*sheet, top);
    if (kTable[r].checksum == 0) {
      ADD_FAILURE() << "the row of the " << kTable[r].pen << " is not pinned: its checksum is " << figure << "u";
    } else {
      EXPECT_EQ(figure, kTable[r].checksum);
    }
  }
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
