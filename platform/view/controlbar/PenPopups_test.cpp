// The popups of the pen and eraser buttons on a bar: the width box's cycle of list and
// adjuster, the colour picker of the chosen swatch and what it reports, taps outside a
// popup that go on to the bar's items, the eraser card's cycle, and an adjuster that
// goes mid-drag.
#include <gtest/gtest.h>

#include <string>

#include "platform/view/controlbar/ColorPicker1.h"
#include "platform/view/controlbar/ReloadingBarTestSupport.h"
#include "platform/view/controlbar/WidthSelector1.h"
#include "platform/view/controlbar/WidthSetting1.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::ReloadingBarRig;

// The active pen's panel: swatch k in the cell from 600 + 30 k, the width box over
// cells 4-6; the eraser's card from 662.
constexpr float kWidthBoxX = 760;
constexpr float kCardX = 720;
constexpr float kBand = 30;

float swatchX(int k) { return 600 + 30.0f * k + 15; }

class PenPopupsTest : public ::testing::Test, public ReloadingBarRig {
 protected:
  PenToolButton& chalk() { return *bar->pen(0); }
  template <class Popup>
  bool opened(ControlBar::Touchable* popup) {
    return dynamic_cast<Popup*>(popup) != nullptr;
  }
};

// List, adjuster, (the adjuster fades: the tap lay outside it), list.
TEST_F(PenPopupsTest, WidthBoxCyclesListAdjusterList) {
  ASSERT_TRUE(chalk().isActive());
  EXPECT_TRUE(tap(kWidthBoxX, kBand));
  EXPECT_TRUE(opened<WidthSelector1>(chalk().popup()));
  EXPECT_EQ(chalk().popupKind(), PenToolButton::kWidthList);
  EXPECT_TRUE(tap(kWidthBoxX, kBand));
  EXPECT_TRUE(opened<WidthSetting1>(chalk().popup()));
  EXPECT_EQ(chalk().popupKind(), PenToolButton::kWidthAdjuster);
  EXPECT_TRUE(tap(kWidthBoxX, kBand));
  EXPECT_TRUE(opened<WidthSetting1>(chalk().popup()));
  EXPECT_EQ(chalk().popupKind(), PenToolButton::kColorPicker);
  settle();
  EXPECT_EQ(chalk().popup(), nullptr);
  EXPECT_TRUE(tap(kWidthBoxX, kBand));
  EXPECT_TRUE(opened<WidthSelector1>(chalk().popup()));
}

// A row of the list chooses that width and applies the pen (saved in the header).
TEST_F(PenPopupsTest, AListRowChoosesTheWidth) {
  tap(kWidthBoxX, kBand);
  auto* list = dynamic_cast<WidthSelector1*>(chalk().popup());
  ASSERT_NE(list, nullptr);
  listener.calls.clear();
  EXPECT_TRUE(tap(kWidthBoxX, list->rowTop(4) + 1));
  EXPECT_EQ(chalk().selectedWidthIndexValue(), 4);
  EXPECT_EQ(bar->toolsHeader().data()[3], 4);
  ASSERT_FALSE(listener.calls.empty());
  EXPECT_EQ(listener.calls.back().rfind("saveToolsInfo", 0), 0u);
}

// The chosen swatch opens the picker; its cell reaches the pen's colour slot and the
// view at once (quietly); another swatch while the picker is open only chooses it.
TEST_F(PenPopupsTest, TheChosenSwatchOpensThePicker) {
  ASSERT_EQ(chalk().selectedColorIndex(), 0);
  EXPECT_TRUE(tap(swatchX(0), kBand));
  auto* picker = dynamic_cast<ColorPicker1*>(chalk().popup());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(chalk().popupKind(), PenToolButton::kColorPicker);
  advance(600);
  const ColorPicker1::Shape red = picker->cell(0, 0);
  listener.calls.clear();
  EXPECT_TRUE(tap(red.x, red.y));
  EXPECT_EQ(chalk().colors()[0], 0xFF0000u);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0], "toolChanged 0a 02 bc | 01 3e 99 99 9a ff ff 00 00");

  EXPECT_TRUE(tap(swatchX(2), kBand));
  EXPECT_EQ(chalk().selectedColorIndex(), 2);
  settle();
  EXPECT_EQ(chalk().popup(), nullptr);  // the picker faded, no new one
}

// A tap outside the popup fades it and goes on: here to the marker pen's button.
TEST_F(PenPopupsTest, ATapOutsideAPopupGoesOnToTheBar) {
  tap(swatchX(0), kBand);
  ASSERT_NE(chalk().popup(), nullptr);
  EXPECT_TRUE(tap(180, kBand));
  EXPECT_TRUE(bar->buttons.at(1)->isActive());
  EXPECT_FALSE(chalk().isActive());
  settle();
  EXPECT_EQ(chalk().popup(), nullptr);
}

// Presses on the card: the list (1), the adjuster (2), the adjuster left to fade (0),
// the list again (1).
TEST_F(PenPopupsTest, EraserCardCyclesItsStates) {
  tap(360, kBand);
  EraserToolButton& eraser = *bar->eraser(4);
  ASSERT_TRUE(eraser.isActive());
  settle();
  const struct {
    int state;
    bool list;
  } steps[] = {{1, true}, {2, false}, {0, false}};
  for (const auto& step : steps) {
    EXPECT_TRUE(tap(kCardX, kBand));
    EXPECT_EQ(eraser.popupState(), step.state);
    if (step.list) {
      EXPECT_TRUE(opened<WidthSelector1>(eraser.popup()));
    } else {
      EXPECT_TRUE(opened<WidthSetting1>(eraser.popup()));
    }
  }
  settle();
  EXPECT_EQ(eraser.popup(), nullptr);
  EXPECT_EQ(eraser.popupState(), 0);
  EXPECT_TRUE(tap(kCardX, kBand));
  EXPECT_EQ(eraser.popupState(), 1);
  EXPECT_TRUE(opened<WidthSelector1>(eraser.popup()));
}

// The adjuster fades while a handle is held (a second pointer tapped elsewhere): once it
// is gone the pen's slot 0 and chosen slot are what they were, and so is its tool.
TEST_F(PenPopupsTest, AdjusterGoneMidDragRestoresThePen) {
  tap(kWidthBoxX, kBand);
  tap(kWidthBoxX, kBand);
  auto* adjuster = dynamic_cast<WidthSetting1*>(chalk().popup());
  ASSERT_NE(adjuster, nullptr);
  settle();
  const float slot0 = chalk().widths()[0];
  const float y = adjuster->handleY(3);
  const float offset = static_cast<float>(bar->slideOffset());
  ASSERT_TRUE(bar->onDown(750, y + offset));
  bar->onMove(750, y - 40 + offset);
  ASSERT_EQ(chalk().selectedWidthIndexValue(), 0);
  ASSERT_NE(chalk().widths()[0], slot0);
  bar->onDown(100, 200 + offset - 300);  // above the band, left of everything
  settle();
  EXPECT_EQ(chalk().popup(), nullptr);
  EXPECT_FLOAT_EQ(chalk().widths()[0], slot0);
  EXPECT_EQ(chalk().selectedWidthIndexValue(), 3);
}

// A bar that reloads while a handle is held deletes the pen with its adjuster: the
// adjuster puts the slots back into a pen that is still whole.
TEST_F(PenPopupsTest, ReloadMidDragDeletesCleanly) {
  tap(kWidthBoxX, kBand);
  tap(kWidthBoxX, kBand);
  auto* adjuster = dynamic_cast<WidthSetting1*>(chalk().popup());
  ASSERT_NE(adjuster, nullptr);
  const float offset = static_cast<float>(bar->slideOffset());
  ASSERT_TRUE(bar->onDown(750, adjuster->handleY(2) + offset));
  bar->onMove(750, adjuster->handleY(2) - 30 + offset);
  bar->reloadTools();
  EXPECT_EQ(bar->reloads, 1);
  EXPECT_EQ(bar->pen(0)->popup(), nullptr);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
