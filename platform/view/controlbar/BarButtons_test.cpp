// The bar button bases under a hand-set clock: the push button's ripple and action, the
// tool button's rise and crossfade, the pen button's panel (its geometry, the swatch
// taps) and the width box's picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/NullToolButton.h"
#include "platform/view/controlbar/PushButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::ButtonBarRig;
using Strings = std::vector<std::string>;

class BarButtonsTest : public ::testing::Test, public ButtonBarRig {};

// The largest alpha in the picture.
uint32_t maxAlpha(const bitmap::wBitmap32& picture) {
  uint32_t most = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) most = std::max(most, picture.row(y)[x] >> 24);
  }
  return most;
}

// A press that stays on the button: the ripple grows to the size and fades from 128 to
// 64 over a second; the release sends the code, grows it to the size and fades it out in
// 200 ms.
TEST_F(BarButtonsTest, PushButtonRippleAtTicks) {
  PushButton button(bar.get(), 1002, 5);
  button.layout(100, 60);
  const uint32_t t = now();
  ASSERT_TRUE(button.down(100, 10, 0, 0, t));
  struct Tick {
    uint32_t at;
    int32_t radius;
    int32_t alpha;
  };
  for (const Tick& k : {Tick{0, 0, 128}, Tick{250, 15, 112}, Tick{500, 30, 96}, Tick{1000, 60, 64}}) {
    EXPECT_EQ(button.rippleAt(t + k.at), k.radius) << k.at;
    EXPECT_EQ(button.rippleAlphaAt(t + k.at), k.alpha) << k.at;
  }
  EXPECT_TRUE(button.up(100, 10, t + 250));
  EXPECT_EQ(listener.calls, Strings{"action 5"});
  EXPECT_EQ(button.rippleAt(t + 450), 60);
  EXPECT_EQ(button.rippleAlphaAt(t + 450), 0);
  EXPECT_EQ(button.pressState(), PushButton::kIdle);
}

// Press, slide off, release: nothing is sent; the ripple shrinks within 100 ms and fades
// within a second.
TEST_F(BarButtonsTest, PushButtonSlideOffSendsNothing) {
  PushButton button(bar.get(), 1002, 5);
  button.layout(100, 60);
  const uint32_t t = now();
  ASSERT_TRUE(button.down(100, 10, 0, 0, t));
  button.move(100, 5, t + 50);  // still on it
  EXPECT_EQ(button.pressState(), PushButton::kPressed);
  button.move(140, 10, t + 100);
  EXPECT_EQ(button.pressState(), PushButton::kMovedOff);
  EXPECT_EQ(button.rippleAt(t + 200), 0);
  EXPECT_GT(button.rippleAlphaAt(t + 600), 0);
  EXPECT_EQ(button.rippleAlphaAt(t + 1100), 0);
  EXPECT_FALSE(button.up(140, 10, t + 150));
  EXPECT_TRUE(listener.calls.empty());
}

// Which downs a push button refuses, and what each code sends on release.
TEST_F(BarButtonsTest, PushButtonRefusalsAndCodes) {
  struct Case {
    int32_t code;
    Strings calls;
    size_t headersApplied;
  };
  for (const Case& c : {Case{0, {}, 0}, Case{1, {"action 1"}, 0}, Case{111, {"action 111"}, 1}}) {
    PushButton button(bar.get(), 1003, c.code);
    button.layout(100, 60);
    listener.calls.clear();
    bar->applied.clear();
    ASSERT_TRUE(button.down(100, 10, 0, 0, now()));
    EXPECT_TRUE(button.up(100, 10, now()));
    EXPECT_EQ(listener.calls, c.calls) << c.code;
    ASSERT_EQ(bar->applied.size(), c.headersApplied) << c.code;
    if (c.headersApplied) EXPECT_EQ(bar->applied[0], testsupport::hexOf(bar->toolsHeader()));
    EXPECT_GT(button.rippleAlphaAt(now()), 0) << "the ripple runs whatever the code";
  }

  PushButton button(bar.get(), 1003, 7);
  button.layout(100, 60);
  listener.calls.clear();
  EXPECT_FALSE(button.down(73, 10, 0, 0, now())) << "left of the button";
  EXPECT_FALSE(button.down(127, 10, 0, 0, now())) << "right of it";
  EXPECT_FALSE(button.down(100, -1, 0, 0, now())) << "above the band";
  EXPECT_FALSE(button.down(100, 10, 1, 0, now())) << "offered outside";
  button.setEnabled(false);
  EXPECT_FALSE(button.down(100, 10, 0, 0, now()));
  button.setEnabled(true);
  button.setPressState(PushButton::kLocked);
  EXPECT_TRUE(button.down(100, 10, 0, 0, now()));
  EXPECT_FALSE(button.up(100, 10, now()));
  EXPECT_EQ(button.pressState(), PushButton::kLocked);
  EXPECT_TRUE(listener.calls.empty());
}

// A disabled button is drawn at half alpha under the band's top edge.
TEST_F(BarButtonsTest, DisabledPushButtonDrawsAtHalfAlpha) {
  for (bool enabled : {true, false}) {
    PushButton button(bar.get(), 1002, 1);
    button.layout(50, 64);
    ASSERT_NE(button.scaled(), nullptr);
    EXPECT_EQ(button.scaled()->width(), 56);
    button.setEnabled(enabled);
    Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(100, 80);
    picture->Clear();
    Canvas canvas(picture.get());
    button.draw(canvas, now());
    EXPECT_EQ(maxAlpha(*picture), enabled ? 255u : 128u);
    EXPECT_FLOAT_EQ(button.bounds().top, 8.0f);
    EXPECT_FLOAT_EQ(button.bounds().bottom, 64.0f);
  }
}

// Activation raises the picture by two thirds of the size and crossfades in 200 ms, the
// panel fades in over 300 ms; deactivation reverses all three.
TEST_F(BarButtonsTest, ToolButtonActivateAndDeactivateAtTicks) {
  ToolsInfo::ChalkItem item;
  ChalkToolButton button(bar.get(), 0, &item);
  button.layout(30, 60, 210, 60);
  EXPECT_FLOAT_EQ(button.imageHeight(), 120.0f);
  struct Tick {
    uint32_t at;
    float raise;
    int32_t highlight;
    int32_t panelAlpha;
  };
  const uint32_t t = now();
  button.activate(t);
  EXPECT_TRUE(button.isActive());
  for (const Tick& k : {Tick{0, 0, 0, 0}, Tick{100, -20, 128, 85}, Tick{200, -40, 255, 170}, Tick{300, -40, 255, 255}}) {
    EXPECT_FLOAT_EQ(button.raiseAt(t + k.at), k.raise) << k.at;
    EXPECT_EQ(button.highlightAt(t + k.at), k.highlight) << k.at;
    EXPECT_EQ(button.panelAlphaAt(t + k.at), k.panelAlpha) << k.at;
  }
  const uint32_t d = t + 1000;
  button.deactivate(d);
  EXPECT_EQ(button.state(), ToolButton::kIdle);
  for (const Tick& k : {Tick{100, -20, 127, 170}, Tick{200, 0, 0, 85}, Tick{300, 0, 0, 0}}) {
    EXPECT_FLOAT_EQ(button.raiseAt(d + k.at), k.raise) << k.at;
    EXPECT_EQ(button.highlightAt(d + k.at), k.highlight) << k.at;
    EXPECT_EQ(button.panelAlphaAt(d + k.at), k.panelAlpha) << k.at;
  }
  // Drawn, the picture's top follows the raise: size / 10 below it.
  Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(300, 60);
  Canvas canvas(picture.get());
  button.activate(d + 1000);
  button.draw(canvas, d + 1100);
  EXPECT_FLOAT_EQ(button.bounds().top, -20.0f + 6.0f);
  EXPECT_FLOAT_EQ(button.bounds().bottom, -14.0f + 120.0f);
}

// A new size while active raises the picture anew: two thirds of the new size.
TEST_F(BarButtonsTest, ActiveToolLaidOutAgainRisesForTheNewSize) {
  ToolsInfo::ChalkItem item;
  ChalkToolButton button(bar.get(), 0, &item);
  button.layout(30, 60, 210, 60);
  button.activate(now());
  advance(1000);
  EXPECT_FLOAT_EQ(button.raiseAt(now()), -40.0f);
  button.layout(60, 120, 420, 120);
  EXPECT_TRUE(button.isActive());
  EXPECT_FLOAT_EQ(button.raiseAt(now() + 200), -80.0f);
  EXPECT_FLOAT_EQ(button.imageHeight(), 240.0f);
}

// A tap on an idle tool applies it; pressing and sliding off does not; an active tool
// takes its taps and does nothing more.
TEST_F(BarButtonsTest, ToolButtonTapApplies) {
  ToolsInfo::MarkerPenItem item;
  MarkerPenToolButton button(bar.get(), 1, &item);
  button.layout(30, 60, 210, 60);
  const uint32_t t = now();
  ASSERT_TRUE(button.down(30, 10, 0, 0, t));
  button.move(80, 10, t + 10);
  EXPECT_EQ(button.state(), ToolButton::kMovedOff);
  EXPECT_FALSE(button.up(80, 10, t + 20));
  EXPECT_EQ(button.state(), ToolButton::kIdle);
  EXPECT_TRUE(listener.calls.empty());

  EXPECT_FALSE(button.down(30, 10, 1, 0, t + 30));
  ASSERT_TRUE(button.down(30, 10, 0, 0, t + 30));
  EXPECT_TRUE(button.up(30, 10, t + 40));
  EXPECT_TRUE(button.isActive());
  EXPECT_EQ(listener.calls.size(), 2u);
  listener.calls.clear();
  EXPECT_TRUE(button.down(30, 10, 0, 0, t + 50));
  EXPECT_TRUE(button.up(30, 10, t + 60));
  EXPECT_TRUE(listener.calls.empty());
}

// The panel's cells, swatches and width box for two sizes (divisible by 60).
TEST_F(BarButtonsTest, PanelAndWidthBoxGeometry) {
  struct Case {
    int32_t size;
    float panelLeft, panelWidth;
    float insetLeft, insetRight, top, bottom;
    RectF box;
  };
  const Case cases[] = {
      {60, 60, 210, 5.5555553f, 24.444445f, 14.222222f, 52.777779f, {182, 9, 264, 55}},
      {120, 120, 420, 11.111111f, 48.888889f, 28.444445f, 105.55556f, {365, 18, 528, 111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ToolsInfo::ChalkItem item;
    ChalkToolButton button(bar.get(), 0, &item);
    button.layout(static_cast<float>(c.size / 2), c.panelLeft, c.panelWidth, c.size);
    EXPECT_FLOAT_EQ(button.pitch(), c.panelWidth / 7);
    EXPECT_NEAR(button.swatchLeft(0) - c.panelLeft, c.insetLeft, 1e-4);
    EXPECT_NEAR(button.swatchRight(0) - c.panelLeft, c.insetRight, 1e-4);
    EXPECT_NEAR(button.swatchLeft(3) - button.swatchLeft(0), 3 * c.panelWidth / 7, 1e-4);
    EXPECT_NEAR(button.swatchTop(), c.top, 1e-4);
    EXPECT_NEAR(button.swatchBottom(), c.bottom, 1e-4);
    const RectF& box = button.widthBox();
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    ASSERT_NE(button.preview(), nullptr);
    EXPECT_EQ(button.preview()->width(), static_cast<int>(c.box.right - c.box.left));
    EXPECT_EQ(button.preview()->height(), static_cast<int>(c.box.bottom - c.box.top));
    EXPECT_FLOAT_EQ(button.bounds().left, 0.0f);
    EXPECT_FLOAT_EQ(button.bounds().right, static_cast<float>(c.size));
  }
  // A panel too narrow for a box makes no picture.
  ChalkToolButton narrow(bar.get(), 0, nullptr);
  narrow.layout(30, 60, 1, 60);
  EXPECT_EQ(narrow.preview(), nullptr);
}

// Swatch taps on the active pen: another swatch is chosen and applied; the chosen one is
// taken without a change; swatches a pen lacks are not taken.
TEST_F(BarButtonsTest, SwatchTaps) {
  struct Case {
    uint8_t kind;
    int32_t cell;
    bool taken;
    const char* toolChanged;  // null: nothing sent
    const char* state;
  };
  const Case cases[] = {
      {ToolsInfo::kChalk, 2, true, "toolChanged 0a 02 bc | 01 3e 99 99 9a ff e0 e0 00", "02 01"},
      {ToolsInfo::kChalk, 0, true, nullptr, "00 01"},
      {ToolsInfo::kAirbrush, 2, true, "toolChanged 0e 00 00 | 03 40 a0 00 00 ff dd dd 00 00 00 00 d0", "02 03"},
      {ToolsInfo::kAirbrush, 3, false, nullptr, "00 03"},
      {ToolsInfo::kIndicator, 1, true, "toolChanged 07 00 00 | 02 3f 00 00 00 ff ff 7f ff 00 00 05 dc", "01 02"},
      {ToolsInfo::kIndicator, 2, false, nullptr, "00 02"},
      {ToolsInfo::kIndicator, 3, false, nullptr, "00 02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " cell " + std::to_string(c.cell));
    std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(c.kind);
    std::unique_ptr<PenButton> button = testsupport::makePenButton(bar.get(), c.kind, 0, item.get());
    button->layout(30, 60, 210, 60);
    const float x = 60 + 30.0f * static_cast<float>(c.cell) + 15;
    EXPECT_FALSE(button->hitPanel(x, 20, 0, now())) << "not while idle";
    button->applyTool(now(), 0);
    listener.calls.clear();
    EXPECT_FALSE(button->down(x, 20, 1, 0, now())) << "not offered outside";
    EXPECT_EQ(button->down(x, 20, 0, 0, now()), c.taken);
    if (c.toolChanged) {
      ASSERT_FALSE(listener.calls.empty());
      EXPECT_EQ(listener.calls[0], c.toolChanged);
      EXPECT_FLOAT_EQ(button->swatchGrowAt(c.cell, now() + 100), button->swatchRadius());
      EXPECT_FLOAT_EQ(button->swatchGrowAt(0, now() + 100), 1.0f);
    } else {
      EXPECT_TRUE(listener.calls.empty());
    }
    const uint8_t* header = bar->toolsHeader().data();
    char state[8];
    std::snprintf(state, sizeof state, "%02x %02x", header[2], header[3]);
    EXPECT_EQ(std::string(state), c.state);
  }
}

// A pen that draws one half-alpha red pixel into its width box picture.
class DotPen : public PenToolButton {
 public:
  DotPen(ControlBar* bar) : PenToolButton(bar, 0, 1125, 1126) {}
  bool toItem(int32_t, ToolsInfo::ToolItem*) override { return false; }
  bool selectWidth(int32_t) override { return false; }
  DWORD selectedColor(int32_t) override { return 0xFF000000; }
  void drawPreview(bitmap::wBitmap32* picture) override { picture->row(20)[10] = 0x80FF0000; }
};

// The width box picture over a grey ramp, 255 at the left, its corners cut to quarter
// circles; nothing while the zoom is unknown.
TEST_F(BarButtonsTest, UpdateBitmapRampsAndCutsCorners) {
  DotPen pen(bar.get());
  pen.layout(30, 0, 105, 60);
  bitmap::wBitmap32* picture = pen.preview();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->width(), 41);
  ASSERT_EQ(picture->height(), 45);
  pen.updateBitmap();
  EXPECT_EQ(picture->row(20)[10], 0u) << "zoom unknown: untouched";

  pen.setPreviewZoom(1.0f);
  pen.updateBitmap();
  EXPECT_EQ(picture->row(20)[0], 0xFFFFFFFFu);
  EXPECT_EQ(picture->row(20)[20], 0xFFC0C0C0u);
  EXPECT_EQ(picture->row(20)[40], 0xFF828282u);
  EXPECT_EQ(picture->row(20)[10], 0xFFEF6F6Fu);
  // r = 45 / 8 = 5: rows cut per column, from the outer column inwards.
  struct Cut {
    int column;
    int rows;
  };
  for (const Cut& cut : {Cut{0, 4}, Cut{1, 2}, Cut{2, 1}, Cut{3, 1}, Cut{4, 0}}) {
    for (int column : {cut.column, 40 - cut.column}) {
      for (int row = 0; row < 6; ++row) {
        const bool cutAway = row < cut.rows;
        EXPECT_EQ(picture->row(row)[column] == 0, cutAway) << column << "," << row;
        EXPECT_EQ(picture->row(44 - row)[column] == 0, cutAway) << column << "," << 44 - row;
      }
    }
  }
}

// "No action": its tool id alone, no line, state bytes 0 and 0; nothing of a pen.
TEST_F(BarButtonsTest, NullToolButtonHandsNoActionOnly) {
  NullToolButton button(bar.get(), 1);
  button.layout(30, 60, 210, 60);
  ASSERT_NE(button.scaled(), nullptr);
  EXPECT_EQ(button.preview(), nullptr);
  bar->applyToolsInfo(testsupport::bytesOf({2, 0, 5, 5, 5, 5}));
  button.applyTool(now(), 1);
  EXPECT_EQ(listener.calls, (Strings{"toolChanged 08 | ", "saveToolsInfo 02 01 05 05 00 00"}));
  EXPECT_EQ(button.selectedColor(0), 0u);
  ToolsInfo::NullItem item;
  EXPECT_FALSE(button.toItem(1, &item));
  EXPECT_FALSE(button.selectWidth(2));
  EXPECT_FALSE(button.hitPanel(100, 20, 0, now()));
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
