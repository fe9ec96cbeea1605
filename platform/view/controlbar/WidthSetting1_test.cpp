// The width adjuster on its own: its scale, the handles a press finds, a drag past
// neighbours, the release, and an adjuster that goes mid-drag.
#include "platform/view/controlbar/WidthSetting1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/controlbar/WidthPopupsTestSupport.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::RecordingPen;
using Strings = std::vector<std::string>;

// The width box 60 wide and 30 high at x 100; the axis at x 130; the slider 300 high.
constexpr float kLeft = 100, kWidth = 60, kHeight = 30;
constexpr float kBelowAxis = 120;  // a point in the handles' half

class WidthSetting1Test : public ::testing::Test {
 protected:
  RecordingPen pen;
  std::unique_ptr<WidthSetting1> adjuster =
      std::make_unique<WidthSetting1>(kLeft, kWidth, kHeight, 0.1f, 20.0f, 1.0f, &pen, 1000);
  // The pointer y that puts the dragged handle's value at v (grabbed at its centre).
  float pointerFor(float v) const { return adjuster->yOf(v) - kHeight / 2; }
};

// Bottom minWidth, top maxWidth (not 19.9: a top that computes a hair under 20 keeps
// 20), values in tenths in between, and y and value agree both ways.
TEST_F(WidthSetting1Test, ScaleRunsFromMinToMaxInTenths) {
  EXPECT_FLOAT_EQ(adjuster->trackTop(), -300);
  EXPECT_NEAR(adjuster->valueAt(0), 0.1f, 1e-5f);
  EXPECT_NEAR(adjuster->valueAt(-300), 20.0f, 1e-4f);
  EXPECT_FLOAT_EQ(adjuster->steppedValueAt(-300), 20.0f);
  EXPECT_FLOAT_EQ(adjuster->steppedValueAt(0), 0.1f);
  for (float y = 0; y >= -300; y -= 7) {
    SCOPED_TRACE(y);
    const float v = adjuster->steppedValueAt(y);
    EXPECT_NEAR(v * 10, std::round(v * 10), 1e-3f);
    EXPECT_LE(v, adjuster->valueAt(y) + 1e-3f);
    EXPECT_NEAR(adjuster->yOf(adjuster->valueAt(y)), y, 1e-2f);
  }
  // A position found for a tenth gives that tenth back, though the scale may compute it
  // a hair below.
  for (int tenths = 1; tenths <= 200; ++tenths) {
    const float v = static_cast<float>(tenths) / 10;
    EXPECT_FLOAT_EQ(adjuster->steppedValueAt(adjuster->yOf(v)), v) << v;
  }
  // Small widths get more room than large ones.
  EXPECT_GT(adjuster->yOf(1) - adjuster->yOf(2), adjuster->yOf(11) - adjuster->yOf(12));
}

TEST_F(WidthSetting1Test, OpeningClampsTheValuesIntoTheRange) {
  pen.widths[0] = 0.01f;
  pen.widths[5] = 30;
  WidthSetting1 clamped(kLeft, kWidth, kHeight, 0.1f, 20.0f, 1.0f, &pen, 1000);
  EXPECT_FLOAT_EQ(clamped.value(0), 0.1f);
  EXPECT_FLOAT_EQ(clamped.value(5), 20.0f);
  EXPECT_TRUE(pen.changes().empty());
}

// Dragging the handle of 2 up to 6 passes 3 and 5: they move down a slot each and the
// drag goes on in slot 3; the pen's slot 0 shows the value live; the release writes the
// six widths, chooses slot 3 and applies quietly.
TEST_F(WidthSetting1Test, DragPastNeighboursSwapsAndReleaseWritesAll) {
  ASSERT_TRUE(adjuster->down(kBelowAxis, adjuster->handleY(1), 0, 0, 2000));
  EXPECT_EQ(adjuster->dragging(), 1);
  EXPECT_EQ(pen.changes(), (Strings{"chosen 1", "changed 0 0"}));
  pen.calls.clear();
  adjuster->move(kBelowAxis, pointerFor(6.05f), 2100);
  EXPECT_EQ(adjuster->dragging(), 3);
  EXPECT_EQ(adjuster->selected(), 3);
  const float during[6] = {1, 3, 5, 6, 8, 12};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(adjuster->value(i), during[i]) << i;
  EXPECT_EQ(pen.changes(), (Strings{"chosen 0", "width 0 6.0", "changed 0 0"}));
  pen.calls.clear();
  EXPECT_FALSE(adjuster->up(kBelowAxis, pointerFor(6.05f), 2200));
  EXPECT_EQ(pen.changes(), (Strings{"chosen 3", "width 0 1.0", "width 1 3.0", "width 2 5.0", "width 3 6.0",
                                    "width 4 8.0", "width 5 12.0", "changed 1 1"}));
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(pen.widths[i], during[i]) << i;
  EXPECT_EQ(pen.chosen, 3);
  // A second up without a drag changes nothing.
  pen.calls.clear();
  EXPECT_FALSE(adjuster->up(kBelowAxis, 0, 2300));
  EXPECT_TRUE(pen.calls.empty());
}

// Past the ends of the track the value stays at the ends; downwards it never goes below
// minWidth and the values stay in order.
TEST_F(WidthSetting1Test, DragsClampToTheTrack) {
  ASSERT_TRUE(adjuster->down(kBelowAxis, adjuster->handleY(2), 0, 0, 2000));
  adjuster->move(kBelowAxis, -1000, 2100);
  EXPECT_EQ(adjuster->dragging(), 5);
  EXPECT_FLOAT_EQ(adjuster->value(5), 20.0f);
  adjuster->move(kBelowAxis, 500, 2200);
  EXPECT_EQ(adjuster->dragging(), 0);
  EXPECT_FLOAT_EQ(adjuster->value(0), 0.1f);
  for (int i = 1; i < 6; ++i) EXPECT_LE(adjuster->value(i - 1), adjuster->value(i)) << i;
}

TEST_F(WidthSetting1Test, PressesOutsideFadeAndRightHalfTakesWithoutDrag) {
  EXPECT_TRUE(adjuster->down(150, adjuster->handleY(1), 0, 0, 2000));  // right of the axis
  EXPECT_EQ(adjuster->dragging(), -1);
  EXPECT_TRUE(pen.changes().empty());
  EXPECT_FALSE(adjuster->down(kBelowAxis, 10, 0, 0, 2000));  // in the band
  EXPECT_EQ(adjuster->alphaAt(2300), 0);
  EXPECT_EQ(pen.calls.back(), "redraw");
}

// Gone mid-drag (the pen button replaced or deleted it): slot 0 and the chosen slot are
// what they were before the drag, not the dragged value.
TEST_F(WidthSetting1Test, DestroyedMidDragPutsSlotZeroAndChoiceBack) {
  ASSERT_TRUE(adjuster->down(kBelowAxis, adjuster->handleY(2), 0, 0, 2000));
  adjuster->move(kBelowAxis, pointerFor(4.05f), 2100);
  ASSERT_FLOAT_EQ(pen.widths[0], 4.0f);
  ASSERT_EQ(pen.chosen, 0);
  adjuster.reset();
  EXPECT_FLOAT_EQ(pen.widths[0], 1.0f);
  EXPECT_EQ(pen.chosen, 2);
  const float kept[6] = {1, 2, 3, 5, 8, 12};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(pen.widths[i], kept[i]) << i;
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
