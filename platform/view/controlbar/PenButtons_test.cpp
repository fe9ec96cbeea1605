// The nine pen buttons: what each hands its bar from its default item, without an item,
// and with state bytes out of range; their colours, their write-back into the tool list
// and their widths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/controlbar/BarButtonTestSupport.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using stroke::testsupport::TraceLog;
using testsupport::ButtonBarRig;
using testsupport::hexOf;
using testsupport::makePenButton;
using Strings = std::vector<std::string>;

class PenButtonsTest : public ::testing::Test, public ButtonBarRig {
 protected:
  // The header's state bytes of tool index as "s0 s1" in hex.
  std::string stateBytes(int index) {
    const uint8_t* header = bar->toolsHeader().data();
    char text[8];
    std::snprintf(text, sizeof text, "%02x %02x", header[2 + 2 * index], header[3 + 2 * index]);
    return text;
  }
};

// Each member applied from its default item: its tool id and line info reach the view,
// and the header keeps the item's slots and is saved.
TEST_F(PenButtonsTest, DefaultItemsHandTheirToolAndLine) {
  struct Case {
    uint8_t kind;
    const char* toolId;
    const char* lineInfo;
    const char* state;
  };
  const Case cases[] = {
      {ToolsInfo::kChalk, "0a 02 bc", "01 3e 99 99 9a ff a0 9f 9f", "00 01"},
      {ToolsInfo::kCrayon, "0d 02 bc", "01 3f 33 33 33 ff 00 00 00", "00 02"},
      {ToolsInfo::kHighlighter, "09 00 00", "01 40 00 00 00 80 ff ff 00", "00 02"},
      {ToolsInfo::kIndicator, "07 00 00", "02 3f 00 00 00 ff 7f ff ff 00 00 05 dc", "00 02"},
      {ToolsInfo::kMarkerPen, "0b 02 bc", "01 3e 4c cc cd ff 00 00 00", "00 01"},
      {ToolsInfo::kOutlinePen, "10 02 bc", "04 40 00 00 00 ff 00 00 00 ff ff ff 00", "00 01"},
      {ToolsInfo::kPlainPen, "09 02 bc", "01 3e 4c cc cd ff 00 00 00", "00 01"},
      {ToolsInfo::kWatercolorBrush, "11 00 00", "01 40 00 00 00 ff 00 00 00", "00 01"},
      {ToolsInfo::kAirbrush, "0e 00 00", "03 40 a0 00 00 ff 00 00 00 00 00 00 d0", "00 03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(c.kind);
    std::unique_ptr<PenButton> button = makePenButton(bar.get(), c.kind, 2, item.get());
    listener.calls.clear();
    button->applyTool(now(), 0);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0], std::string("toolChanged ") + c.toolId + " | " + c.lineInfo);
    EXPECT_EQ(listener.calls[1].rfind("saveToolsInfo ", 0), 0u);
    EXPECT_EQ(stateBytes(2), c.state);
    EXPECT_TRUE(button->isActive());

    // Quiet: the same tool to the view, nothing saved.
    listener.calls.clear();
    button->applyTool(now(), 1);
    EXPECT_EQ(listener.calls, Strings{std::string("toolChanged ") + c.toolId + " | " + c.lineInfo});
  }
}

// The bars' item-less marker pen: opaque black at 4.0, both traces, state bytes 255 and 255.
TEST_F(PenButtonsTest, ItemLessMarkerAppliesTracedFixedValues) {
  MarkerPenToolButton button(bar.get(), 0, nullptr);
  TraceLog traces;
  button.applyTool(now(), 0);
  EXPECT_EQ(listener.calls.front(), "toolChanged 0b 02 bc | 01 40 80 00 00 ff 00 00 00");
  EXPECT_EQ(stateBytes(0), "ff ff");
  EXPECT_GE(traces.count("E QX: No Selected Color !!"), 1);
  EXPECT_GE(traces.count("E QX: No Selected Width !!"), 1);
  // Its widths are the default marker item's.
  const ToolsInfo::MarkerPenItem defaults;
  EXPECT_EQ(std::memcmp(button.widths(), defaults.widths, sizeof defaults.widths), 0);
}

// The colour each member shows and draws for a chosen slot; slots a member lacks give
// opaque black (the highlighter's half-alpha black) with a trace.
TEST_F(PenButtonsTest, SelectedColorPerMemberAndSlot) {
  struct Case {
    uint8_t kind;
    uint8_t slot;
    int32_t which;
    DWORD colour;
    bool traced;
  };
  const Case cases[] = {
      {ToolsInfo::kChalk, 3, 0, 0xFF3F3FFF, false},
      {ToolsInfo::kChalk, 3, 1, 0xFF3F3FFF, false},
      {ToolsInfo::kChalk, 4, 0, 0xFF000000, true},
      {ToolsInfo::kHighlighter, 1, 0, 0x80FF0000, false},
      {ToolsInfo::kHighlighter, 255, 0, 0x80000000, true},
      {ToolsInfo::kAirbrush, 2, 0, 0xFFDDDD00, false},
      {ToolsInfo::kAirbrush, 3, 0, 0xFF000000, true},
      {ToolsInfo::kIndicator, 1, 0, 0xFFFF7FFF, false},
      {ToolsInfo::kIndicator, 2, 0, 0xFF000000, true},
      {ToolsInfo::kOutlinePen, 0, 1, 0xFFFFFF00, false},
      {ToolsInfo::kOutlinePen, 1, 1, 0xFF000000, false},
      {ToolsInfo::kOutlinePen, 2, 1, 0xFF00FFFF, false},
      {ToolsInfo::kOutlinePen, 3, 1, 0xFFFF0000, false},
      {ToolsInfo::kOutlinePen, 3, 0, 0xFF00FFFF, false},
      {ToolsInfo::kOutlinePen, 200, 1, 0xFF000000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " slot " + std::to_string(c.slot) + " which " + std::to_string(c.which));
    std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(c.kind);
    item->state[0] = c.slot;
    std::unique_ptr<PenButton> button = makePenButton(bar.get(), c.kind, 1, item.get());
    TraceLog traces;
    EXPECT_EQ(button->selectedColor(c.which), c.colour);
    EXPECT_EQ(traces.count("E QX: No Selected Color !!"), c.traced ? 1 : 0);
  }
}

// With the outline pen's fourth slot chosen, its line pairs it with the third.
TEST_F(PenButtonsTest, OutlinePenPairsTheFourthSlotWithTheThird) {
  ToolsInfo::OutlinePenItem item;
  item.state[0] = 3;
  OutlinePenToolButton button(bar.get(), 1, &item);
  button.applyTool(now(), 1);
  EXPECT_EQ(listener.calls.front(), "toolChanged 10 02 bc | 04 40 00 00 00 ff 00 ff ff ff ff 00 00");
}

// toItem writes back only into the button's own entry, and only when that entry is of
// the member's item class: the bars' fixed indices may name another kind's entry.
TEST_F(PenButtonsTest, ToItemWritesOnlyItsOwnEntryOfItsOwnClass) {
  for (uint8_t kind : testsupport::kPenKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(kind);
    std::unique_ptr<PenButton> button = makePenButton(bar.get(), kind, 4, item.get());
    button->setSelectedWidthIndex(5);

    std::unique_ptr<ToolsInfo::ToolItem> other = ToolsInfo::createDefaultItem(kind);
    EXPECT_FALSE(button->toItem(3, other.get()));
    EXPECT_EQ(other->state[1], item->state[1]);

    const uint8_t foreignKind = kind == ToolsInfo::kChalk ? ToolsInfo::kCrayon : ToolsInfo::kChalk;
    std::unique_ptr<ToolsInfo::ToolItem> foreign = ToolsInfo::createDefaultItem(foreignKind);
    ToolsInfo::EraserItem eraser;
    EXPECT_FALSE(button->toItem(4, foreign.get()));
    EXPECT_FALSE(button->toItem(4, &eraser));
    EXPECT_EQ(foreign->state[1], ToolsInfo::createDefaultItem(foreignKind)->state[1]);
    EXPECT_EQ(eraser.state[1], 3);

    EXPECT_TRUE(button->toItem(4, other.get()));
    EXPECT_EQ(other->state[1], 5);
  }
}

// The airbrush writes its fog value back as the fourth colour, whatever its third
// colour became.
TEST_F(PenButtonsTest, AirbrushKeepsItsFogValueThroughTheList) {
  ToolsInfo::AirbrushItem item;
  item.state[0] = 2;
  AirbrushToolButton button(bar.get(), 1, &item);
  button.setSelectedColor(0x123456);
  ToolsInfo::AirbrushItem written;
  std::memset(written.colors, 0, sizeof written.colors);
  ASSERT_TRUE(button.toItem(1, &written));
  EXPECT_EQ(written.colors[2], 0x123456u);
  EXPECT_EQ(written.colors[3], 0xD0u);
  EXPECT_EQ(written.state[0], 2);
}

// State bytes out of range are kept as read and written back, but no colour or swatch
// outside the button's own slots is read or written.
TEST_F(PenButtonsTest, OutOfRangeStateBytesTouchNoSlot) {
  for (uint8_t kind : testsupport::kPenKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(kind);
    item->state[0] = 200;
    item->state[1] = 7;
    std::unique_ptr<PenButton> button = makePenButton(bar.get(), kind, 1, item.get());
    button->layout(100, 150, 210, 60);
    uint32_t colours[4];
    float widths[6];
    std::memcpy(colours, button->colors(), sizeof colours);
    std::memcpy(widths, button->widths(), sizeof widths);

    button->colorPicked(0x112233, now());
    button->setSelectedColor(0x445566);
    button->applyTool(now(), 0);
    // A tap on the first swatch grows it and shrinks "the previous" one: slot 200.
    button->hitPanel(button->swatchLeft(0) + 1, 20, 0, now());

    EXPECT_EQ(std::memcmp(colours, button->colors(), sizeof colours), 0);
    EXPECT_EQ(std::memcmp(widths, button->widths(), sizeof widths), 0);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(button->swatchGrowAt(k, now() + 1000), 1.0f) << k;

    std::unique_ptr<ToolsInfo::ToolItem> back = ToolsInfo::createDefaultItem(kind);
    ASSERT_TRUE(button->toItem(1, back.get()));
    EXPECT_EQ(back->state[0], 0);  // the swatch tap chose slot 0
    EXPECT_EQ(back->state[1], 7);
  }
}

// A button without a chosen slot keeps its colours on a picked colour but still
// re-applies its pen, quietly.
TEST_F(PenButtonsTest, PickedColourWithoutASlotStillReappliesThePen) {
  ChalkToolButton button(bar.get(), 1, nullptr);
  const uint32_t before = button.colors()[0];
  button.colorPicked(0x00FF00, now());
  EXPECT_EQ(button.colors()[0], before);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0], "toolChanged 0a 02 bc | 01 40 80 00 00 ff 00 00 00");
}

// The width interface: the chosen slot is clamped, other indices are traced and store
// nothing, and a remote width choice applies the clamped slot.
TEST_F(PenButtonsTest, WidthInterfaceClampsAndRefuses) {
  ToolsInfo::ChalkItem item;
  ChalkToolButton button(bar.get(), 1, &item);
  IPenWidthes& widths = button;
  struct Case {
    int32_t asked;
    int32_t chosen;
  };
  for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{4, 4}, Case{9, 5}}) {
    EXPECT_EQ(widths.setSelectedWidthIndex(c.asked), c.chosen) << c.asked;
    EXPECT_EQ(widths.selectedWidthIndex(), c.chosen);
  }
  TraceLog traces;
  EXPECT_EQ(widths.setWidth(6, 9.0f), 4.0f);
  EXPECT_EQ(widths.setWidth(-1, 9.0f), 4.0f);
  EXPECT_EQ(widths.width(6), 4.0f);
  EXPECT_EQ(traces.count("E QX: IPenWidthes_width set out of range of idx !!"), 2);
  EXPECT_EQ(traces.count("E QX: IPenWidthes_width out of range of idx !!"), 1);
  EXPECT_EQ(std::memcmp(button.widths(), item.widths, sizeof item.widths), 0);
  EXPECT_EQ(widths.setWidth(5, 2.5f), 2.5f);
  EXPECT_EQ(widths.width(5), 2.5f);

  listener.calls.clear();
  EXPECT_TRUE(button.selectWidth(9));
  EXPECT_EQ(listener.calls.front(), "toolChanged 0a 02 bc | 01 40 20 00 00 ff a0 9f 9f");
  EXPECT_EQ(widths.color(0), 0xFFA09F9Fu);
  EXPECT_EQ(widths.backgroundColor(1), 0xFFFFFFu);
  EXPECT_EQ(widths.backgroundColor(0), 0x808080u);
}

// A width changed without applying redraws the sample only: nothing reaches the view.
TEST_F(PenButtonsTest, WidthChangedWithoutApplyOnlyRedrawsTheSample) {
  ToolsInfo::ChalkItem item;
  ChalkToolButton button(bar.get(), 1, &item);
  button.widthChanged(0, 0, now());
  EXPECT_TRUE(listener.calls.empty());
  button.widthChanged(1, 1, now());
  EXPECT_EQ(listener.calls.size(), 1u);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
