// The tool selector on a bar that rebuilds its buttons from the list, as the board's bars
// do: add, remove and replace, each read back from the list the bar saved after the
// selector's change; the reload runs after the tap, never under the selector's down (the
// bar deletes the selector and its pen button); and the selector that cannot edit.
#include "platform/view/controlbar/ToolSelector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/view/controlbar/ReloadingBarTestSupport.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::ReloadingBarRig;

constexpr float kS = 60;

class ToolSelectorTest : public ::testing::Test, public ReloadingBarRig {
 protected:
  float centreOf(int index) { return 120 + 60.0f * index; }
  // Activates the pen at index (a tap on it) and opens its selector (a tap on its raised
  // picture).
  ToolSelector* openSelector(int index) {
    if (!bar->buttons.at(index)->isActive()) tap(centreOf(index), 30);
    settle();
    EXPECT_TRUE(tap(centreOf(index), -20));
    auto* selector = dynamic_cast<ToolSelector*>(bar->pen(index)->popup());
    EXPECT_NE(selector, nullptr);
    advance(1000);
    return selector;
  }
  std::vector<int> kinds(const ToolsInfo& list) {
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.getItem(i)->kind);
    return out;
  }
  // A tap that changes the list: nothing reloaded until the bar's message comes; then
  // the list saved once.
  void changeBy(float x, float y) {
    const int before = bar->reloads;
    EXPECT_TRUE(tap(x, y));
    EXPECT_EQ(bar->reloads, before);
    advance(0);
    EXPECT_EQ(bar->reloads, before + 1);
  }
  // The bytes of the saved item at index against its kind's default item.
  static std::string recordOf(const ToolsInfo::ToolItem* item) {
    CMemFile out;
    item->write(out);
    const std::vector<BYTE> bytes = out.Detach();
    return testsupport::hexOf(Bytes(bytes.data(), static_cast<int32_t>(bytes.size())));
  }
};

// The default list holds four pen-like tools: no add, and a tap above the chalk removes
// it; with nothing pen-like before it the next one is selected.
TEST_F(ToolSelectorTest, RemoveSelectsTheNearestPenLikeTool) {
  ToolSelector* selector = openSelector(0);
  EXPECT_FALSE(selector->showsAdd());
  EXPECT_TRUE(selector->showsRemove());
  changeBy(centreOf(0), -kS);
  const ToolsInfo saved = this->saved();
  EXPECT_EQ(kinds(saved), (std::vector<int>{ToolsInfo::kMarkerPen, ToolsInfo::kHighlighter, ToolsInfo::kIndicator,
                                            ToolsInfo::kEraser, ToolsInfo::kCrop, ToolsInfo::kSelect}));
  EXPECT_EQ(saved.selected(), 0);
  EXPECT_TRUE(bar->buttons.at(0)->isActive());

  // Removing the highlighter (third) selects the marker before it.
  openSelector(1);
  changeBy(centreOf(1), -kS);
  EXPECT_EQ(kinds(this->saved()).front(), ToolsInfo::kMarkerPen);
  EXPECT_EQ(this->saved().selected(), 0);
  EXPECT_EQ(kinds(this->saved())[1], ToolsInfo::kIndicator);
}

// With three pens the add button stands one size left of the first pen, in the band; it
// inserts a default chalk at 0 and selects it.
TEST_F(ToolSelectorTest, AddInsertsADefaultChalkFirst) {
  openSelector(0);
  changeBy(centreOf(0), -kS);  // three pens left
  ToolSelector* selector = openSelector(1);
  ASSERT_TRUE(selector->showsAdd());
  EXPECT_FLOAT_EQ(selector->addX(), centreOf(1) - 2 * kS);
  changeBy(selector->addX(), 30);
  const ToolsInfo saved = this->saved();
  EXPECT_EQ(kinds(saved), (std::vector<int>{ToolsInfo::kChalk, ToolsInfo::kMarkerPen, ToolsInfo::kHighlighter,
                                            ToolsInfo::kIndicator, ToolsInfo::kEraser, ToolsInfo::kCrop,
                                            ToolsInfo::kSelect}));
  EXPECT_EQ(saved.selected(), 0);
  EXPECT_EQ(recordOf(saved.getItem(0)), recordOf(ToolsInfo::createDefaultItem(ToolsInfo::kChalk).get()));
  // Four again: no add.
  EXPECT_FALSE(openSelector(0)->showsAdd());
}

// An entry replaces the slot by its kind's defaults (the old settings go); "No action"
// gives the empty item with state bytes 0 and 0.
TEST_F(ToolSelectorTest, AnEntryReplacesTheSlotWithDefaults) {
  const struct {
    int entry;
    uint8_t kind;
  } cases[] = {{0, ToolsInfo::kChalk}, {5, ToolsInfo::kAirbrush}, {8, ToolsInfo::kNoAction}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // Index 1: first back to the marker pen, whose entry is 1.
    ToolSelector* selector = openSelector(1);
    const int current = selector->currentEntry();
    changeBy(centreOf(1) + static_cast<float>(c.entry - current) * kS, -kS);
    const ToolsInfo saved = this->saved();
    EXPECT_EQ(saved.getItem(1)->kind, c.kind);
    EXPECT_EQ(saved.selected(), 1);
    EXPECT_EQ(recordOf(saved.getItem(1)), recordOf(ToolsInfo::createDefaultItem(c.kind).get()));
    EXPECT_EQ(bar->toolsHeader().data()[1], 1);
    if (c.kind == ToolsInfo::kNoAction) {
      EXPECT_EQ(bar->toolsHeader().data()[4], 0);
      EXPECT_EQ(bar->toolsHeader().data()[5], 0);
      EXPECT_NE(dynamic_cast<NullToolButton*>(bar->buttons.at(1).get()), nullptr);
    }
    // Back to the marker pen for the next case.
    ToolSelector* back = openSelector(1);
    changeBy(centreOf(1) + static_cast<float>(1 - back->currentEntry()) * kS, -kS);
    EXPECT_EQ(this->saved().getItem(1)->kind, ToolsInfo::kMarkerPen);
  }
}

// After a change the selector takes taps until the reload deletes it: a second change
// before the reload would edit the list twice.
TEST_F(ToolSelectorTest, OneChangePerSelector) {
  openSelector(0);
  ASSERT_TRUE(tap(centreOf(0) + kS, -kS));  // the marker pen's entry
  EXPECT_TRUE(tap(centreOf(0), -kS));       // the remove place: taken, nothing done
  advance(0);
  EXPECT_EQ(bar->reloads, 1);
  EXPECT_EQ(this->saved().count(), 7);
  EXPECT_EQ(this->saved().getItem(0)->kind, ToolsInfo::kMarkerPen);
}

// A tap on nothing of the selector fades it and goes on to the bar's items: here the
// marker pen's button, which becomes the tool.
TEST_F(ToolSelectorTest, ATapElsewhereFadesAndGoesOn) {
  openSelector(0);
  EXPECT_TRUE(tap(centreOf(1), 30));
  EXPECT_TRUE(bar->buttons.at(1)->isActive());
  settle();
  EXPECT_EQ(bar->pen(0)->popup(), nullptr);
  EXPECT_EQ(bar->reloads, 0);
}

// Not editable: neither add (three pens) nor remove, the place above the button is
// empty and a tap there changes nothing; the entries start one size left of the button
// and skip that place.
TEST_F(ToolSelectorTest, NotEditableOffersNeitherAddNorRemove) {
  openSelector(0);
  changeBy(centreOf(0), -kS);  // three pens, so add would be offered
  bar->pen(0)->setSelectorFlag(0);
  ToolSelector* selector = openSelector(0);
  EXPECT_FALSE(selector->showsAdd());
  EXPECT_FALSE(selector->showsRemove());
  ASSERT_EQ(selector->shown().size(), 8u);
  EXPECT_FLOAT_EQ(selector->shown()[0].x, centreOf(0) - kS);
  EXPECT_FLOAT_EQ(selector->shown()[1].x, centreOf(0) + kS);
  EXPECT_FALSE(tap(centreOf(0), -kS));
  tap(centreOf(0) - kS, 30);  // the band takes it, nothing is added
  advance(0);
  EXPECT_EQ(bar->reloads, 1);
  EXPECT_EQ(this->saved().count(), 6);
  // The entry right of the empty place: the highlighter (the marker pen is current).
  bar->pen(0)->setSelectorFlag(0);
  selector = openSelector(0);
  changeBy(selector->shown()[1].x, -kS);
  EXPECT_EQ(this->saved().getItem(0)->kind, ToolsInfo::kHighlighter);
}

// A bar that could not post its reload: the selector fades after its change all the
// same, so it does not stay over the pen taking every tap.
TEST(ToolSelectorAloneTest, FadesAfterAChangeWithoutAReload) {
  struct Parent : ToolSelector::Parent {
    int changes = 0;
    void invalidate() override {}
    void toolsChanged() override { ++changes; }
  } parent;
  testsupport::ButtonBarRig rig;
  ToolsInfo list = ToolsInfo::createDefault();
  ToolSelector selector(rig.bar.get(), 120, 0, &list, 60, &parent, 1000, 1);
  ASSERT_TRUE(selector.down(120, -60, 0, 0, 2000));  // remove the chalk
  EXPECT_EQ(parent.changes, 1);
  EXPECT_EQ(list.count(), 6);
  EXPECT_TRUE(selector.down(180, -60, 0, 0, 2100));  // taken, nothing more changed
  EXPECT_EQ(parent.changes, 1);
  EXPECT_EQ(selector.alphaAt(2300), 0);
  Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(10, 10);
  Canvas canvas(picture.get());
  EXPECT_FALSE(selector.draw(canvas, 2300));
}

TEST_F(ToolSelectorTest, LabelsAppearOneAfterAnother) {
  ToolSelector* selector = openSelector(0);
  const int32_t q = 255 / 9;  // eight shown
  EXPECT_EQ(selector->labelAlpha(0, 0), 0);
  EXPECT_EQ(selector->labelAlpha(0, q), 127);
  EXPECT_EQ(selector->labelAlpha(3, 3 * q - 1), 0);
  EXPECT_EQ(selector->labelAlpha(3, 5 * q + 1), 255);
  EXPECT_EQ(selector->labelAlpha(7, 255), 255);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
