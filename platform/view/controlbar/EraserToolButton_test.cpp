// The eraser's button under a hand-set clock: the tool and line it hands the bar, its
// write-back into the tool list, "Erase All" and the card beside the active eraser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/EraserToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using stroke::testsupport::TraceLog;
using testsupport::ButtonBarRig;
using Strings = std::vector<std::string>;

class EraserToolButtonTest : public ::testing::Test, public ButtonBarRig {
 protected:
  // Panel 140 wide at 60, size 40: F = 20, so "Erase All" is 60 .. 100 and the card
  // from 100 on.
  static constexpr float kLeft = 60;
  static constexpr float kUnit = 20;
  void place(EraserToolButton& button) { button.layout(30, kLeft, 7 * kUnit, 40); }
};

ToolsInfo::EraserItem itemWith(uint8_t slot) {
  ToolsInfo::EraserItem item;
  item.state[0] = 9;
  item.state[1] = slot;
  const float widths[6] = {1, 2, 8, 16, 24, 32};
  for (int i = 0; i < 6; ++i) item.widths[i] = widths[i];
  return item;
}

// What the view hears and the header keeps: 00, then 00 and the chosen width as a
// big-endian float; loud applies store slot 0 and the width slot. Without a slot the
// width is 4.0, traced.
TEST_F(EraserToolButtonTest, ToolIdLineInfoAndState) {
  struct Case {
    const char* name;
    bool withItem;
    uint8_t slot;
    int32_t quiet;
    Strings calls;
    const char* state;
    bool traced;
  };
  const Case cases[] = {
      {"slot 2", true, 2, 0, {"toolChanged 00 | 00 41 00 00 00", "saveToolsInfo"}, "00 02", false},
      {"slot 5 quiet", true, 5, 1, {"toolChanged 00 | 00 42 00 00 00"}, nullptr, false},
      {"slot past the widths", true, 6, 0, {"toolChanged 00 | 00 40 80 00 00", "saveToolsInfo"}, "00 06", true},
      {"no item", false, 0, 0, {"toolChanged 00 | 00 40 80 00 00", "saveToolsInfo"}, "00 ff", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolsInfo::EraserItem item = itemWith(c.slot);
    EraserToolButton button(bar.get(), 1, c.withItem ? &item : nullptr);
    listener.calls.clear();
    TraceLog traces;
    button.applyTool(now(), c.quiet);
    ASSERT_EQ(listener.calls.size(), c.calls.size());
    for (size_t i = 0; i < c.calls.size(); ++i) EXPECT_EQ(listener.calls[i].rfind(c.calls[i], 0), 0u) << i;
    if (c.state) EXPECT_EQ(stateBytes(1), c.state);
    EXPECT_EQ(traces.count("E QX: No Selected Eraser Width !!"), c.traced ? 1 : 0);
    EXPECT_TRUE(button.isActive());
  }
}

// A chosen width applies loudly and is handed to the view a second time.
TEST_F(EraserToolButtonTest, SelectWidthHandsTheToolTwice) {
  ToolsInfo::EraserItem item = itemWith(0);
  EraserToolButton button(bar.get(), 1, &item);
  EXPECT_TRUE(button.selectWidth(9));  // clamped to the last slot
  EXPECT_EQ(button.selectedWidthIndex(), 5);
  ASSERT_EQ(listener.calls.size(), 3u);
  EXPECT_EQ(listener.calls[0], "toolChanged 00 | 00 42 00 00 00");
  EXPECT_EQ(listener.calls[1].rfind("saveToolsInfo", 0), 0u);
  EXPECT_EQ(listener.calls[2], "toolChanged 00 | 00 42 00 00 00");
}

// The width slots seen by the width popups: out of range traced, 4.0, nothing stored.
TEST_F(EraserToolButtonTest, WidthsOutOfRange) {
  ToolsInfo::EraserItem item = itemWith(0);
  EraserToolButton button(bar.get(), 1, &item);
  TraceLog traces;
  EXPECT_EQ(button.width(-1), 4.0f);
  EXPECT_EQ(button.setWidth(6, 9.0f), 4.0f);
  EXPECT_EQ(button.setWidth(5, 9.0f), 9.0f);
  EXPECT_EQ(button.width(5), 9.0f);
  EXPECT_EQ(button.setSelectedWidthIndex(-3), 0);
  EXPECT_EQ(traces.count("E QX: IPenWidthes_width out of range of idx !!"), 1);
  EXPECT_EQ(traces.count("E QX: IPenWidthes_width set out of range of idx !!"), 1);
}

// Written back only into its own entry and only into an eraser item; the first state
// byte stays.
TEST_F(EraserToolButtonTest, ToItemOwnEraserEntryOnly) {
  ToolsInfo::EraserItem item = itemWith(3);
  EraserToolButton button(bar.get(), 1, &item);
  button.setWidth(0, 7.5f);

  ToolsInfo::EraserItem target;
  target.state[0] = 42;
  EXPECT_FALSE(button.toItem(2, &target));
  EXPECT_EQ(target.state[1], ToolsInfo::EraserItem().state[1]);

  ToolsInfo::ChalkItem pen;
  const ToolsInfo::ChalkItem untouched;
  EXPECT_FALSE(button.toItem(1, &pen));
  EXPECT_EQ(pen.state[1], untouched.state[1]);
  EXPECT_EQ(pen.widths[0], untouched.widths[0]);

  EXPECT_TRUE(button.toItem(1, &target));
  EXPECT_EQ(target.state[0], 42);
  EXPECT_EQ(target.state[1], 3);
  EXPECT_EQ(target.widths[0], 7.5f);
  EXPECT_EQ(target.widths[5], 32.0f);
}

// "Erase All" left of L + 2F clears the page and applies the header again; from L + 2F
// on the press is the card's. Neither is taken while the eraser is not the active tool.
TEST_F(EraserToolButtonTest, EraseAllZone) {
  struct Case {
    const char* name;
    bool active;
    float x;
    int32_t outside;
    bool taken;
    bool cleared;
  };
  const Case cases[] = {
      {"just left of the card", true, kLeft + 2 * kUnit - 0.5f, 0, true, true},
      {"panel's left edge", true, kLeft, 0, true, true},
      {"card's edge", true, kLeft + 2 * kUnit, 0, true, false},
      {"not active", false, kLeft + 10, 0, false, false},
      {"outside", true, kLeft + 10, 1, false, false},
      {"past the panel", true, kLeft + 7 * kUnit + 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolsInfo::EraserItem item = itemWith(1);
    EraserToolButton button(bar.get(), 1, &item);
    place(button);
    if (c.active) button.applyTool(now(), 1);
    listener.calls.clear();
    bar->applied.clear();
    EXPECT_EQ(button.down(c.x, 10, c.outside, 0, now()), c.taken);
    EXPECT_EQ(listener.calls, c.cleared ? Strings{"action 111"} : Strings{});
    EXPECT_EQ(bar->applied.size(), c.cleared ? 1u : 0u);
  }
}

// The card stays clear until an activation reports the zoom; then it is grey with the
// sample in the view-style colour and cut corners.
TEST_F(EraserToolButtonTest, CardPaintedOnceTheZoomIsKnown) {
  ToolsInfo::EraserItem item = itemWith(0);  // 1.0: a thin wave
  EraserToolButton button(bar.get(), 1, &item);
  place(button);
  ASSERT_NE(button.cardPicture(), nullptr);
  const bitmap::wBitmap32& card = *button.cardPicture();
  EXPECT_EQ(card.row(card.height() / 2)[2], 0u);
  listener.zoomPermille = 2000;
  button.applyTool(now(), 1);
  EXPECT_EQ(button.zoom(), 2.0f);
  EXPECT_EQ(card.row(0)[0], 0u) << "corner cut";
  // A quarter across the wave is at its top, clear of the middle row.
  EXPECT_EQ(card.row(card.height() / 2)[card.width() / 4], EraserToolButton::kCardGrey);
  // The wave crosses the centre: white (the default view style) there.
  EXPECT_EQ(card.row(card.height() / 2)[card.width() / 2] & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
