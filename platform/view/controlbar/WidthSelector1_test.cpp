// The width list on its own: row heights and rows by y, the rows it asks the pen to
// draw, taps, and the outline of the chosen row.
#include "platform/view/controlbar/WidthSelector1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/view/controlbar/WidthPopupsTestSupport.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::RecordingPen;
using Strings = std::vector<std::string>;

// Notes each row asked for; draws nothing.
class NotingList : public WidthSelector1 {
 public:
  using WidthSelector1::WidthSelector1;
  struct Row {
    float width, xScale, amplitude, centreY;
    IRect rect;
  };
  std::vector<Row> rows;
  Ptr<stroke::DrawableStroke> newLineDrawable(float lineWidth, IPenWidthes*, int32_t, int32_t, float xScale, float,
                                              float amplitude, float centreY, const IRect& rowRect) override {
    rows.push_back({lineWidth, xScale, amplitude, centreY, rowRect});
    return nullptr;
  }
};

constexpr float kLeft = 100, kWidth = 60, kHeight = 30;

// At zoom 2 a row is the box's height until the line is wider than half of it, then
// twice the line: 30 30 30 32 40 80, stacked up from the band.
TEST(WidthSelector1Test, RowsGrowForThickLines) {
  RecordingPen pen;
  const float widths[6] = {1, 2, 5, 8, 10, 20};
  std::memcpy(pen.widths, widths, sizeof widths);
  NotingList list(&pen, kLeft, kWidth, kHeight, 2.0f, 1000);
  const float heights[6] = {30, 30, 30, 32, 40, 80};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(list.rowHeight(i), heights[i]) << i;
  const struct {
    float y;
    int32_t row;
  } cases[] = {{-1, 0}, {0, 0}, {-29.9f, 0}, {-30, 1}, {-95, 3}, {-241.9f, 5}, {-242, -1}, {1, -1}};
  for (const auto& c : cases) EXPECT_EQ(list.rowAt(c.y), c.row) << c.y;

  list.UpdateLinesBitmap();
  ASSERT_NE(list.lines(), nullptr);
  EXPECT_EQ(list.lines()->width(), 60);
  EXPECT_EQ(list.lines()->height(), 242);
  ASSERT_EQ(list.rows.size(), 6u);
  // Row 0 at the bottom of the picture; a line wider than half the box widens its wave.
  EXPECT_EQ(list.rows[0].rect.top, 212);
  EXPECT_EQ(list.rows[0].rect.bottom, 242);
  EXPECT_FLOAT_EQ(list.rows[0].centreY, 227);
  EXPECT_FLOAT_EQ(list.rows[0].width, 2);
  EXPECT_FLOAT_EQ(list.rows[0].amplitude, 7.5f);
  EXPECT_EQ(list.rows[5].rect.top, 0);
  EXPECT_FLOAT_EQ(list.rows[5].width, 40);
  EXPECT_FLOAT_EQ(list.rows[5].amplitude, 20);
  EXPECT_FLOAT_EQ(list.rows[5].xScale, list.rows[0].xScale * 40 / 15);
  // Without samples the picture is the background ramp, white at the left.
  EXPECT_EQ(list.lines()->row(0)[0], 0xFFFFFFFFu);
  EXPECT_EQ(list.lines()->row(0)[59], 0xFF808080u);
}

// The bottom row picks slot 0 and applies the pen; every tap closes the list.
TEST(WidthSelector1Test, TapsPickARowAndCloseTheList) {
  RecordingPen pen;
  NotingList list(&pen, kLeft, kWidth, kHeight, 1.0f, 1000);
  EXPECT_TRUE(list.down(kLeft + 1, -1, 0, 0, 2000));
  EXPECT_EQ(pen.calls, (Strings{"chosen 0", "changed 1 0", "redraw"}));
  EXPECT_EQ(list.alphaAt(2300), 0);

  RecordingPen other;
  NotingList missed(&other, kLeft, kWidth, kHeight, 1.0f, 1000);
  EXPECT_FALSE(missed.down(kLeft - 1, -1, 0, 0, 2000));
  EXPECT_EQ(other.calls, (Strings{"redraw"}));
  EXPECT_EQ(missed.alphaAt(2300), 0);
}

// The chosen slot as the pen keeps it may be -1 or a stored byte up to 255: then no row
// is outlined (and no row height outside the six is read).
TEST(WidthSelector1Test, AChosenSlotOutOfRangeOutlinesNoRow) {
  auto drawList = [](int32_t chosen) {
    RecordingPen pen;
    pen.chosen = chosen;
    NotingList list(&pen, kLeft, kWidth, kHeight, 1.0f, 1000);
    list.UpdateLinesBitmap();
    Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(200, 220);
    picture->FillRect(0, 0, 200, 220, 0);  // a new bitmap's content is undefined
    Canvas canvas(picture.get());
    canvas.setOrigin(0, 200);
    list.draw(canvas, 2000);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 220; ++y) pixels.insert(pixels.end(), picture->row(y), picture->row(y) + 200);
    return pixels;
  };
  const std::vector<uint32_t> none = drawList(-1);
  EXPECT_EQ(drawList(255), none);
  EXPECT_EQ(drawList(6), none);
  EXPECT_NE(drawList(0), none);
  EXPECT_NE(drawList(5), none);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
