// The crop tool's button under a hand-set clock, with "General"\"CropBase64" on and off
// in the profile: the option bytes each list row stores, the cells' icons, the option
// lists' geometry and lifetime, and what reaches the bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/CropToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using stroke::testsupport::TraceLog;
using testsupport::ButtonBarRig;
using Strings = std::vector<std::string>;

class CropToolButtonTest : public ::testing::Test, public ButtonBarRig {
 protected:
  // Panel 140 wide at 60, size 40: F = 20; the cells area 120, destination 140,
  // snapping 160, background 180, each 20 wide.
  static constexpr float kLeft = 60;
  static constexpr float kUnit = 20;

  ~CropToolButtonTest() override { setBase64(false); }
  static void setBase64(bool on) { AfxGetProfile().WriteProfileInt(L"General", L"CropBase64", on ? 1 : 0); }
  void place(CropToolButton& button) { button.layout(30, kLeft, 7 * kUnit, 40); }
  // Laid out, active, its cells faded in.
  void activate(CropToolButton& button) {
    place(button);
    button.applyTool(now(), 1);
    advance(ToolButton::kPanelMs);
    listener.calls.clear();
  }
  // Whether anything is drawn in the cell of group g.
  bool cellDrawn(CropToolButton& button, int g) {
    Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(220, 50);
    target->Clear();
    Canvas canvas(target.get());
    button.draw(canvas, now());
    const int x0 = static_cast<int>(kLeft + (3 + g) * kUnit);
    for (int y = 0; y < 50; ++y) {
      for (int x = x0; x < x0 + static_cast<int>(kUnit); ++x) {
        if (target->row(y)[x] >> 24) return true;
      }
    }
    return false;
  }
};

// Each list row's change of the first byte, with and without the Base64 destination;
// bits 2-1 and the second byte are carried.
TEST_F(CropToolButtonTest, OptionTable) {
  struct Case {
    bool base64;
    int32_t code;
    uint8_t first;
    uint8_t expected;
  };
  const Case cases[] = {
      {false, 900, 0x99, 0x19}, {false, 800, 0x19, 0x09}, {false, 802, 0x19, 0x29}, {false, 803, 0x19, 0x49},
      {true, 803, 0x19, 0x39},  {true, 804, 0x19, 0x49},  {false, 700, 0x1F, 0x1E}, {false, 701, 0x16, 0x17},
      {false, 600, 0x1E, 0x16}, {false, 601, 0x10, 0x18}, {true, 601, 0x16, 0x1E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.base64 ? " with Base64" : ""));
    setBase64(c.base64);
    ToolsInfo::CropItem item(c.first, 0x5A);
    CropToolButton button(bar.get(), 2, &item);
    listener.calls.clear();
    button.chooseOption(c.code);
    EXPECT_EQ(button.first(), c.expected);
    char expected[64];
    std::snprintf(expected, sizeof expected, "toolChanged 02 %02x 5a | ", c.expected);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0], expected);
    char state[8];
    std::snprintf(state, sizeof state, "%02x 5a", c.expected);
    EXPECT_EQ(stateBytes(2), state);
  }
}

// A stored Base64 destination is shown and applied as the clipboard while the profile
// does not offer it, also when the value is turned off during the button's life.
TEST_F(CropToolButtonTest, Base64DestinationFollowsTheProfile) {
  struct Case {
    bool atConstruction;
    bool atApply;
    const char* toolChanged;
  };
  const Case cases[] = {
      {false, false, "toolChanged 02 20 07 | "},
      {true, true, "toolChanged 02 30 07 | "},
      {true, false, "toolChanged 02 20 07 | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.atConstruction) + std::to_string(c.atApply));
    setBase64(c.atConstruction);
    ToolsInfo::CropItem item(0x30, 7);
    CropToolButton button(bar.get(), 2, &item);
    setBase64(c.atApply);
    EXPECT_EQ(button.iconIndex(CropToolButton::kDestination), c.atApply ? 3 : 2);
    listener.calls.clear();
    button.applyTool(now(), 1);
    EXPECT_EQ(listener.calls, Strings{c.toolChanged});
  }
}

// The icon of each cell, and values past a strip (destinations 5 to 7 of a stored list)
// drawn as no icon with the byte kept.
TEST_F(CropToolButtonTest, CellIcons) {
  struct Case {
    bool base64;
    uint8_t first;
    int group;
    int32_t index;
    bool drawn;
  };
  const Case cases[] = {
      {false, 0x40, CropToolButton::kDestination, 3, true},  {true, 0x40, CropToolButton::kDestination, 4, true},
      {false, 0x50, CropToolButton::kDestination, 4, false}, {true, 0x70, CropToolButton::kDestination, 7, false},
      {false, 0x10, CropToolButton::kArea, 0, true},         {false, 0x01, CropToolButton::kSnapping, 1, true},
      {false, 0x08, CropToolButton::kBackground, 1, true},   {false, 0x06, CropToolButton::kBackground, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " group " + std::to_string(c.group) + (c.base64 ? " with Base64" : ""));
    setBase64(c.base64);
    ToolsInfo::CropItem item(c.first, 7);
    CropToolButton button(bar.get(), 2, &item);
    activate(button);
    EXPECT_EQ(button.iconIndex(c.group), c.index);
    EXPECT_EQ(cellDrawn(button, c.group), c.drawn);
    EXPECT_EQ(button.first(), c.first);
  }
}

// The destination list: one row per option above the band, left at its cell; a press on
// row 3 of the short list stores "Save to File" although the same press closes it; while
// it fades out a press on a cell opens nothing, once gone a new one opens.
TEST_F(CropToolButtonTest, DestinationListRowsAndLifetime) {
  for (bool base64 : {false, true}) {
    SCOPED_TRACE(base64);
    setBase64(base64);
    CropToolButton button(bar.get(), 2, nullptr);
    activate(button);
    ASSERT_TRUE(button.down(kLeft + 4 * kUnit + 1, 10, 0, 0, now()));
    CropToolButton::ExtraButtons* list = button.openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->codeBase(), 800);
    EXPECT_EQ(list->left(), 140);
    EXPECT_EQ(list->rowHeight(), 20);
    EXPECT_EQ(list->top(), base64 ? -100 : -80);
    EXPECT_EQ(list->alphaAt(now() + 250), 128);

    advance(500);
    EXPECT_TRUE(button.down(150, static_cast<float>(list->top() + 3 * 20 + 1), 0, 0, now()));
    EXPECT_EQ(button.destination(), base64 ? 3 : 4);
    EXPECT_EQ(listener.calls.front(), base64 ? "toolChanged 02 30 07 | " : "toolChanged 02 40 07 | ");
    EXPECT_TRUE(list->closing());

    listener.calls.clear();
    EXPECT_TRUE(button.down(kLeft + 6 * kUnit + 1, 10, 0, 0, now()));  // a cell, while fading out
    EXPECT_EQ(button.openList(), list);
    EXPECT_EQ(list->codeBase(), 800);
    EXPECT_TRUE(listener.calls.empty());

    advance(CropToolButton::ExtraButtons::kFadeOutMs);
    cellDrawn(button, 0);
    EXPECT_EQ(button.openList(), nullptr);
    EXPECT_TRUE(button.down(kLeft + 6 * kUnit + 1, 10, 0, 0, now()));
    ASSERT_NE(button.openList(), nullptr);
    EXPECT_EQ(button.openList()->codeBase(), 600);
  }
}

// Left of the cells opens the area list: one row, rectangle only; a press off its rows
// closes it and changes nothing.
TEST_F(CropToolButtonTest, AreaListFromThePanelsLeftStretch) {
  ToolsInfo::CropItem item(0x10, 7);
  CropToolButton button(bar.get(), 2, &item);
  activate(button);
  ASSERT_TRUE(button.down(kLeft + 1, 10, 0, 0, now()));
  CropToolButton::ExtraButtons* list = button.openList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->codeBase(), 900);
  EXPECT_EQ(list->left(), 120);
  EXPECT_EQ(list->top(), -20) << "one row though the strip holds two icons";
  EXPECT_FALSE(button.down(130, -30, 0, 0, now()));
  EXPECT_TRUE(list->closing());
  EXPECT_EQ(button.first(), 0x10);
  EXPECT_TRUE(listener.calls.empty());
}

// Not active, the cells take nothing; past the last cell the press is taken for nothing.
TEST_F(CropToolButtonTest, CellsOnlyWhileActive) {
  CropToolButton button(bar.get(), 2, nullptr);
  place(button);
  EXPECT_FALSE(button.down(kLeft + 4 * kUnit + 1, 10, 0, 0, now()));
  EXPECT_EQ(button.openList(), nullptr);
  button.applyTool(now(), 1);
  EXPECT_FALSE(button.down(kLeft + 4 * kUnit + 1, 10, 1, 0, now()));
  EXPECT_TRUE(button.down(kLeft + 7 * kUnit, 10, 0, 0, now()));
  EXPECT_EQ(button.openList(), nullptr);
}

// Loud applies store both bytes in the header; toItem writes them into its own crop
// entry only.
TEST_F(CropToolButtonTest, ApplyAndWriteBack) {
  ToolsInfo::CropItem item(0x19, 0x5A);
  CropToolButton button(bar.get(), 2, &item);
  button.applyTool(now(), 0);
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[0], "toolChanged 02 19 5a | ");
  EXPECT_EQ(stateBytes(2), "19 5a");

  ToolsInfo::CropItem target;
  EXPECT_FALSE(button.toItem(1, &target));
  EXPECT_EQ(target.state[0], 16);
  ToolsInfo::SelectItem other;
  TraceLog traces;
  EXPECT_FALSE(button.toItem(2, &other));
  EXPECT_EQ(other.state[0], ToolsInfo::SelectItem().state[0]);
  EXPECT_TRUE(button.toItem(2, &target));
  EXPECT_EQ(target.state[0], 0x19);
  EXPECT_EQ(target.state[1], 0x5A);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
