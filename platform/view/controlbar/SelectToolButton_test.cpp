// The select tool's button under a hand-set clock: the tool it hands the bar, the edit
// row and the Delete/Lock/Order menu by the selection flags the listener answers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/BarTextsTestSupport.h"
#include "platform/view/controlbar/SelectToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using stroke::testsupport::TraceLog;
using testsupport::ButtonBarRig;
using Strings = std::vector<std::string>;

class SelectToolButtonTest : public ::testing::Test, public ButtonBarRig {
 protected:
  // Panel 160 wide at 60, size 40: F = 10; select all 60, cut 110, copy 140, paste 170,
  // the menu button from 200. The menu (no fonts: texts measure 0) is 30 wide at 187;
  // rows 30 high, titles 20: delete -30..0, lock title -141, rows from -121, order
  // title -222, rows from -202.
  static constexpr float kLeft = 60;
  static constexpr float kUnit = 10;
  static constexpr float kMenuX = 200;

  // Laid out and active with the flags.
  void activate(SelectToolButton& button, int32_t flags) {
    listener.selectionFlags = flags;
    button.layout(30, kLeft, 16 * kUnit, 40);
    button.applyTool(now(), 1);
    listener.calls.clear();
  }
};

// Loud and quiet applies: 01 with an empty line info; the header keeps zero state bytes.
TEST_F(SelectToolButtonTest, ToolIdAndWriteBack) {
  SelectToolButton button(bar.get(), 1);
  button.applyTool(now(), 0);
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[0], "toolChanged 01 | ");
  EXPECT_EQ(stateBytes(1), "00 00");
  listener.calls.clear();
  button.applyTool(now(), 1);
  EXPECT_EQ(listener.calls, Strings{"toolChanged 01 | "});

  ToolsInfo::SelectItem own;
  ToolsInfo::EraserItem eraser;
  TraceLog traces;
  EXPECT_TRUE(button.toItem(1, &own));
  EXPECT_FALSE(button.toItem(2, &own));
  EXPECT_FALSE(button.toItem(1, &eraser));
}

// The row: what each press sends by the flags read at activation.
TEST_F(SelectToolButtonTest, RowByFlags) {
  struct Case {
    int32_t flags;
    float x;
    Strings calls;
  };
  const float selectX = kLeft + 1, cutX = kLeft + 5 * kUnit + 1, copyX = kLeft + 8 * kUnit + 1,
              pasteX = kLeft + 11 * kUnit + 1;
  const Case cases[] = {
      {0x000, selectX, {"action 200"}}, {0x001, selectX, {"action 201"}}, {0x003, selectX, {"action 201"}},
      {0x000, cutX, {}},                {0x001, cutX, {"action 202"}},    {0x003, cutX, {}},
      {0x000, copyX, {}},               {0x001, copyX, {"action 203"}},   {0x003, copyX, {}},
      {0x000, pasteX, {}},              {0x100, pasteX, {"action 204"}},  {0x102, pasteX, {}},
      {0x101, pasteX, {"action 204"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags) + " x " + std::to_string(c.x));
    SelectToolButton button(bar.get(), 1);
    activate(button, c.flags);
    EXPECT_EQ(button.flags(), c.flags);
    EXPECT_TRUE(button.down(c.x, 10, 0, 0, now()));
    EXPECT_EQ(listener.calls, c.calls);
    EXPECT_EQ(button.openMenu(), nullptr);
  }
}

// The menu: each entry by the flags it was made with; titles send nothing; a press
// inside a box is taken, any other is not; every press closes the menu.
TEST_F(SelectToolButtonTest, MenuByFlags) {
  struct Case {
    int32_t flags;
    float x;
    float y;
    bool inside;
    Strings calls;
  };
  const float in = 200;
  const Case cases[] = {
      {0x001, in, -15, true, {"action 205"}},  {0x003, in, -15, true, {}},
      {0x000, in, -15, true, {}},              {0x001, in, -131, true, {}},
      {0x001, in, -106, true, {"action 206"}}, {0x003, in, -76, true, {"action 207"}},
      {0x003, in, -46, true, {"action 208"}},  {0x000, in, -46, true, {}},
      {0x001, in, -212, true, {}},             {0x001, in, -187, true, {"action 209"}},
      {0x001, in, -157, true, {"action 210"}}, {0x003, in, -157, true, {}},
      {0x001, 186, -15, false, {}},            {0x001, 218, -15, false, {}},
      {0x001, in, -300, false, {}},            {0x001, in, 5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    SelectToolButton button(bar.get(), 1);
    activate(button, c.flags);
    ASSERT_TRUE(button.down(kMenuX + 1, 10, 0, 0, now()));
    SelectToolButton::ExtraButtons* menu = button.openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(listener.calls.empty());
    advance(SelectToolButton::ExtraButtons::kFadeInMs);
    EXPECT_EQ(menu->down(c.x, c.y, 0, 0, now()), c.inside);
    EXPECT_EQ(listener.calls, c.calls);
    EXPECT_TRUE(menu->closing());
  }
}

// While the menu fades out the menu button opens no other; once it is gone it does.
TEST_F(SelectToolButtonTest, MenuButtonWhileFadingOut) {
  SelectToolButton button(bar.get(), 1);
  activate(button, 0x001);
  ASSERT_TRUE(button.down(kMenuX + 1, 10, 0, 0, now()));
  SelectToolButton::ExtraButtons* menu = button.openMenu();
  // The second press closes the menu and opens no other, as does a third while it fades.
  for (int press = 0; press < 2; ++press) {
    EXPECT_TRUE(button.down(kMenuX + 1, 10, 0, 0, now()));
    EXPECT_EQ(button.openMenu(), menu);
    EXPECT_TRUE(menu->closing());
  }
  advance(SelectToolButton::ExtraButtons::kFadeOutMs);
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(240, 60);
  Canvas canvas(target.get());
  button.draw(canvas, now());
  EXPECT_EQ(button.openMenu(), nullptr);
  EXPECT_TRUE(button.down(kMenuX + 1, 10, 0, 0, now()));
  EXPECT_NE(button.openMenu(), nullptr);
}

// The check mark's row by bits 1, 2 and 3; the flags are read again at a document change.
TEST_F(SelectToolButtonTest, CheckRowAndFlagsFollowTheView) {
  struct Case {
    int32_t flags;
    int32_t row;
  };
  const Case cases[] = {{0x000, -1}, {0x00E, 0}, {0x00C, 1}, {0x008, 2}, {0x001, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SelectToolButton::ExtraButtons menu(bar.get(), 200, c.flags, 40, now());
    EXPECT_EQ(menu.checkRow(), c.row);
  }
  SelectToolButton button(bar.get(), 1);
  activate(button, 0);
  listener.selectionFlags = 0x105;
  button.onChanged(1);
  EXPECT_EQ(button.flags(), 0x105);
  button.deactivate(now());
  listener.selectionFlags = 0;
  button.onChanged(1);
  EXPECT_EQ(button.flags(), 0x105) << "not read while another tool is active";
}

struct GreyParts {
  testsupport::SolidBarPictures redPictures{0xFFFF0000u};
  testsupport::RecordingFonts fonts;
};

// The grey entries read from the pixels: every picture is solid red and every text a
// solid cell, so an enabled entry shows a red icon and a white text, a disabled one a
// grey icon and a grey text.
class SelectGreyEntriesTest : public ::testing::Test, public GreyParts, public ButtonBarRig {
 protected:
  SelectGreyEntriesTest() : ButtonBarRig(&redPictures, &fonts) {}

  static constexpr int32_t kOriginY = 260;
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(320, 300);

  void drawOnBlack(ControlBar::Touchable& touchable) {
    for (int y = 0; y < target->height(); ++y) {
      for (int x = 0; x < target->width(); ++x) target->row(y)[x] = 0xFF000000u;
    }
    Canvas canvas(target.get(), &fonts);
    canvas.setOrigin(0, kOriginY);
    touchable.draw(canvas, now());
  }
  uint32_t at(int32_t x, int32_t y) const { return target->row(y + kOriginY)[x] & 0xFFFFFF; }
  static bool grey(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) == (rgb >> 8 & 0xFF) && (rgb >> 8 & 0xFF) == (rgb & 0xFF) && rgb != 0;
  }
  static bool red(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 150 && (rgb & 0xFFFF) == 0; }
};

TEST_F(SelectGreyEntriesTest, EntriesAreGreyExactlyWhenTheFlagsDisableThem) {
  struct Case {
    int32_t flags;
    bool editable;   // delete, cut, copy and the order entries
    bool fullLock;   // the "Full Lock" text
    bool lockRows;   // the "Erase Lock" and "Unlock" texts
    bool paste;
  };
  const Case cases[] = {
      {0x000, false, false, false, false}, {0x001, true, false, true, false}, {0x003, false, true, true, false},
      {0x105, true, false, true, true},    {0x010, false, true, false, false}, {0x102, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    SelectToolButton button(bar.get(), 1);
    listener.selectionFlags = c.flags;
    button.layout(30, 60, 160, 40);
    button.applyTool(now(), 1);
    advance(ToolButton::kPanelMs);

    // The row: select, cut, copy, paste pictures, at the middle of each cell.
    drawOnBlack(button);
    const int32_t pictureY = 12;
    EXPECT_TRUE(red(at(85, pictureY))) << std::hex << at(85, pictureY);
    for (const auto& [x, on] : {std::pair<int32_t, bool>{125, c.editable}, {155, c.editable},
                                {185, c.paste}}) {
      const uint32_t pixel = at(x, pictureY);
      EXPECT_TRUE(on ? red(pixel) : grey(pixel)) << "row x " << x << " " << std::hex << pixel;
    }

    ASSERT_TRUE(button.down(201, 10, 0, 0, now()));  // the menu button
    SelectToolButton::ExtraButtons* menu = button.openMenu();
    ASSERT_NE(menu, nullptr);
    advance(SelectToolButton::ExtraButtons::kFadeInMs);
    drawOnBlack(*menu);
    const int32_t h = menu->rowHeight();
    const int32_t textX = menu->left() + h + 3;
    const int32_t iconX = menu->left() + h / 2;
    const int32_t lockRows = menu->lockTop() + menu->titleHeight();
    const int32_t orderRows = menu->orderTop() + menu->titleHeight();
    struct Entry {
      const char* name;
      int32_t rowTop;
      bool on;
      bool icon;
    };
    const Entry entries[] = {
        {"Delete", menu->deleteTop(), c.editable, true}, {"Full Lock", lockRows, c.fullLock, false},
        {"Erase Lock", lockRows + h, c.lockRows, false}, {"Unlock", lockRows + 2 * h, c.lockRows, false},
        {"Bring to Front", orderRows, c.editable, true}, {"Bring to Back", orderRows + h, c.editable, true},
    };
    for (const Entry& e : entries) {
      const uint32_t text = at(textX, e.rowTop + h / 2);
      EXPECT_EQ(text, e.on ? 0xFFFFFFu : 0x888888u) << e.name << " text " << std::hex << text;
      if (!e.icon) continue;
      const uint32_t icon = at(iconX, e.rowTop + h / 2);
      EXPECT_TRUE(e.on ? red(icon) : grey(icon)) << e.name << " icon " << std::hex << icon;
    }
  }
}

// Each cell of the row shows its icon above its label: down the middle of every cell the
// icon's rows (red) all come before the label's (white), none shared.
TEST_F(SelectGreyEntriesTest, LabelsLieUnderTheirIconsNotOverThem) {
  SelectToolButton button(bar.get(), 1);
  listener.selectionFlags = 0x105;  // every cell enabled
  button.layout(30, 60, 160, 40);
  button.applyTool(now(), 1);
  advance(ToolButton::kPanelMs);
  drawOnBlack(button);
  for (const int32_t x : {85, 125, 155, 185}) {
    SCOPED_TRACE(x);
    int32_t lastIcon = -1, firstLabel = -1;
    for (int32_t y = 0; y < 40; ++y) {
      const uint32_t pixel = at(x, y);
      if (red(pixel)) lastIcon = y;
      // The label's white at the row's opacity.
      if (grey(pixel) && (pixel & 0xFF) > 0x80 && firstLabel < 0) firstLabel = y;
    }
    EXPECT_GE(lastIcon, 0) << "an icon";
    EXPECT_GT(firstLabel, lastIcon) << "the label starts below the icon";
  }
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
