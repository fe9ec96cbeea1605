// The reader's annotation bar on a real layered window under Wine, on the tests' hand-set
// clock: the pens it builds from tool lists (no crop tool), its layout, the touch-mode
// button only with palm handling, a move that does not rebuild, and the history buttons.
#include "reader/view/CAnnotationControlBar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "main/view/HistoryModeBarTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/view/ToolsInfo.h"

namespace reader {
namespace {

using quillora::Bytes;
using quillora::view::ToolsInfo;
using quillora::view::controlbar::PenToolButton;
using main::view::testsupport::centreOf;
using main::view::testsupport::kindOf;
using PushButton = CAnnotationControlBar::PushButton;

class HistoryListener : public main::view::testsupport::UndoRedoListener {
 public:
  // Applied to the bar when it announces itself, as the page view applies its note's list.
  Bytes onPlacement;
  std::vector<Bytes> saved;
  void saveToolsInfo(const Bytes& blob) override {
    UndoRedoListener::saveToolsInfo(blob);
    saved.push_back(blob);
  }
  void setControlBar(quillora::view::controlbar::ControlBar* placed) override {
    UndoRedoListener::setControlBar(placed);
    if (placed && !onPlacement.empty()) placed->applyToolsInfo(onPlacement);
  }
};

Bytes blobOf(const std::vector<uint8_t>& kinds, int selected) {
  ToolsInfo list;
  for (uint8_t kind : kinds) {
    if (std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(kind)) {
      list.insertItem(std::move(item), list.count());
    }
  }
  list.setSelected(selected);
  return list.serialize();
}

// The bar with its tool list in reach: only code can put in a list what no blob carries
// (more than 255 items, a kind no button knows).
class OpenBar : public CAnnotationControlBar {
 public:
  using CAnnotationControlBar::CAnnotationControlBar;
  using quillora::view::controlbar::ControlBar::tools;
};

// A pen item of a kind of its own choosing.
class OddPenItem : public ToolsInfo::PenItem {
 public:
  explicit OddPenItem(uint8_t kind) : PenItem(kind) {}
};

// blob with the kind byte of record `record` set to kind.
Bytes withKind(const Bytes& blob, int record, uint8_t kind) {
  Bytes out(blob.data(), blob.size());
  int at = 2 * out.data()[0] + 2;
  for (int i = 0; i < record; ++i) at += (out.data()[at] << 8) | out.data()[at + 1];
  out.data()[at + 2] = kind;
  return out;
}

class BarRig : public main::view::testsupport::BarWindowRig {
 public:
  explicit BarRig(bool palm = true, int width = 1280, int height = 800) : BarWindowRig(palm, width, height) {
    bar = std::make_unique<OpenBar>(&listener, 0.0625f, clock);
    created = ownerOk && bar->create(&owner) != FALSE;
    bar->setBounds(area.left, area.top, area.Width(), area.Height());
  }
  ~BarRig() { bar.reset(); }

  HistoryListener listener;
  bool created = false;
  std::unique_ptr<OpenBar> bar;
};

TEST(CAnnotationControlBarTest, WindowIsAnOwnedNonActivatingLayeredPopupThatTellsTheView) {
  BarRig rig;
  ASSERT_TRUE(rig.gdiplus.ok());
  ASSERT_TRUE(rig.created) << "no window: is DISPLAY set?";
  CAnnotationControlBar& bar = *rig.bar;
  EXPECT_EQ(GetWindow(bar.GetSafeHwnd(), GW_OWNER), rig.owner.GetSafeHwnd());
  const LONG_PTR exStyle = GetWindowLongPtrW(bar.GetSafeHwnd(), GWL_EXSTYLE);
  for (LONG_PTR flag : {LONG_PTR{WS_EX_LAYERED}, LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_TOOLWINDOW}}) {
    EXPECT_EQ(exStyle & flag, flag) << std::hex << flag;
  }
  EXPECT_EQ(rig.listener.calls, std::vector<std::string>{"setControlBar"});
  EXPECT_EQ(rig.listener.bar, &bar);
  // The slide starts at once after the placement.
  rig.advance(0);
  EXPECT_TRUE(bar.sliding());
  bar.DestroyWindow();
  EXPECT_EQ(rig.listener.bar, nullptr) << "the window's end tells the view";
  EXPECT_FALSE(bar.sliding());
}

// The pens from a tool list: no crop button ever, crop items traced, select items passed
// over, at most four pens, the default marker when the list has none.
TEST(CAnnotationControlBarTest, PensComeFromTheToolListWithoutACropTool) {
  const std::vector<uint8_t> threeHundred(300, ToolsInfo::kChalk);
  struct Case {
    const char* name;
    Bytes blob;
    std::vector<int> slots;  // kind per pen slot, -1 empty
    int eraserIndex;
    int cropTraces;
  };
  const Case cases[] = {
      {"chalk, highlighter, crop, eraser",
       blobOf({ToolsInfo::kChalk, ToolsInfo::kHighlighter, ToolsInfo::kCrop, ToolsInfo::kEraser}, 0),
       {ToolsInfo::kChalk, ToolsInfo::kHighlighter, -1, -1},
       3,
       1},
      {"six pens show the first four",
       blobOf({ToolsInfo::kMarkerPen, ToolsInfo::kChalk, ToolsInfo::kHighlighter, ToolsInfo::kCrayon,
               ToolsInfo::kAirbrush, ToolsInfo::kOutlinePen, ToolsInfo::kEraser},
              0),
       {ToolsInfo::kMarkerPen, ToolsInfo::kChalk, ToolsInfo::kHighlighter, ToolsInfo::kCrayon},
       1,
       0},
      {"no pens keep the default marker",
       blobOf({ToolsInfo::kEraser, ToolsInfo::kSelect}, 0),
       {ToolsInfo::kMarkerPen, -1, -1, -1},
       0,
       1},
      {"three hundred items", blobOf(threeHundred, 0), {10, 10, 10, 10}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRig rig;
    ASSERT_TRUE(rig.created);
    quillora::testsupport::TraceLines traces;
    rig.bar->applyToolsInfo(c.blob);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(kindOf(rig.bar->penSlot(slot)), c.slots[slot]) << slot;
    ASSERT_NE(rig.bar->eraserButton(), nullptr);
    EXPECT_EQ(rig.bar->eraserButton()->index(), c.eraserIndex);
    // Every list read without a crop record gains one: the trace counts those too.
    EXPECT_GE(traces.count("Don't use Crop-Tool"), c.cropTraces);
    EXPECT_EQ(traces.count("Don't use Select-Tool"), 0);
  }
}

// Tool lists that do not read, or read as less than they claim: the bar keeps pens it can
// show, never reads past the blob, and kinds no button knows are plain pens.
TEST(CAnnotationControlBarTest, BadToolListsLeaveTheBarWithPensItCanShow) {
  const Bytes twoTools = blobOf({ToolsInfo::kAirbrush, ToolsInfo::kEraser}, 0);
  const Bytes fourTools =
      blobOf({ToolsInfo::kMarkerPen, ToolsInfo::kChalk, ToolsInfo::kAirbrush, ToolsInfo::kEraser}, 0);
  const int fourHeader = 2 * fourTools.data()[0] + 2;
  const Bytes plainKinds = withKind(
      withKind(withKind(blobOf({ToolsInfo::kChalk, ToolsInfo::kChalk, ToolsInfo::kChalk, ToolsInfo::kEraser}, 0), 0,
                        3),
               1, 15),
      2, 200);
  Bytes zeroLength(fourTools.data(), fourTools.size());
  const int second = fourHeader + ToolsInfo::PenItem::kRecordLength;
  zeroLength.data()[second] = zeroLength.data()[second + 1] = 0;
  const uint8_t noTools[] = {0, 0, 0xAA, 0xBB};
  const uint8_t claims255[] = {255, 0};
  const uint8_t selects200[] = {2, 200, 0, 0, 0, 0};
  const std::vector<int> before = {ToolsInfo::kChalk, ToolsInfo::kHighlighter, -1, -1};
  struct Case {
    const char* name;
    Bytes blob;
    std::vector<int> slots;  // kind per pen slot, -1 empty
  };
  const Case cases[] = {
      {"empty", Bytes(), before},
      {"shorter than its header", Bytes(twoTools.data(), 3), before},
      {"a header of 255 tools in two bytes", Bytes(claims255, 2), before},
      {"a bare header selecting past the list", Bytes(selects200, 6), before},
      {"no tools and bytes after the header", Bytes(noTools, 4), {ToolsInfo::kMarkerPen, -1, -1, -1}},
      {"records cut in the second", Bytes(fourTools.data(), second + 10),
       {ToolsInfo::kMarkerPen, ToolsInfo::kChalk, -1, -1}},
      {"a record of length 0", zeroLength, {ToolsInfo::kMarkerPen, -1, -1, -1}},
      {"kinds 3, 15 and 200", plainKinds, {ToolsInfo::kPlainPen, ToolsInfo::kPlainPen, ToolsInfo::kPlainPen, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRig rig;
    ASSERT_TRUE(rig.created);
    rig.bar->applyToolsInfo(blobOf({ToolsInfo::kChalk, ToolsInfo::kHighlighter, ToolsInfo::kEraser}, 0));
    quillora::testsupport::TraceLines traces;
    rig.bar->applyToolsInfo(c.blob);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(kindOf(rig.bar->penSlot(slot)), c.slots[slot]) << slot;
    EXPECT_NE(rig.bar->eraserButton(), nullptr);
    EXPECT_EQ(traces.count("Unkown ToolInfo"), 0) << "a blob's unknown kinds read as plain pens";
    // The bar still draws and lays out with what it kept.
    int pens = 0;
    for (int slot = 0; slot < 4; ++slot) pens += rig.bar->penSlot(slot) ? 1 : 0;
    EXPECT_EQ(rig.bar->contentLength(), (14 + pens) * rig.bar->barHeight());
    rig.advance(0);
    rig.advance(300);
  }
}

// Lists only code makes: kinds no button knows are traced and passed over; a list longer
// than a blob holds shows its first four pens and saves its first 255 items.
TEST(CAnnotationControlBarTest, ListsNoBlobCarriesAreShownAsFarAsTheyGo) {
  struct Case {
    const char* name;
    std::vector<int> kinds;  // -n: an item of kind n no button knows
    std::vector<int> slots;
    std::vector<std::string> traces;
  };
  std::vector<int> threeHundred;
  for (int i = 0; i < 300; ++i) threeHundred.push_back(i % 2 ? ToolsInfo::kCrayon : -15);
  const Case cases[] = {
      {"unknown kinds", {-15, -200, ToolsInfo::kChalk, ToolsInfo::kEraser, -3}, {ToolsInfo::kChalk, -1, -1, -1},
       {"Unkown ToolInfo 15", "Unkown ToolInfo 200", "Unkown ToolInfo 3"}},
      {"only unknown kinds", {-15, -255}, {ToolsInfo::kMarkerPen, -1, -1, -1},
       {"Unkown ToolInfo 15", "Unkown ToolInfo 255"}},
      {"three hundred items", threeHundred,
       {ToolsInfo::kCrayon, ToolsInfo::kCrayon, ToolsInfo::kCrayon, ToolsInfo::kCrayon},
       {"Unkown ToolInfo 15", "300 tools, the last 45 left out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRig rig;
    ASSERT_TRUE(rig.created);
    OpenBar& bar = *rig.bar;
    ToolsInfo list;
    for (int kind : c.kinds) {
      std::unique_ptr<ToolsInfo::ToolItem> item;
      if (kind < 0) {
        item = std::make_unique<OddPenItem>(static_cast<uint8_t>(-kind));
      } else {
        item = ToolsInfo::createDefaultItem(static_cast<uint8_t>(kind));
      }
      list.insertItem(std::move(item), list.count());
    }
    list.setSelected(static_cast<int32_t>(c.kinds.size()) - 1);
    bar.tools() = std::move(list);
    quillora::testsupport::TraceLines traces;
    bar.reloadTools();
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(kindOf(bar.penSlot(slot)), c.slots[slot]) << slot;
    ASSERT_NE(bar.eraserButton(), nullptr);
    for (const std::string& line : c.traces) EXPECT_GE(traces.count(line.c_str()), 1) << line;
    ASSERT_FALSE(rig.listener.saved.empty()) << "the list is saved with the note";
    const Bytes& saved = rig.listener.saved.back();
    const int items = std::min<int>(static_cast<int>(c.kinds.size()), ToolsInfo::kMaxTools);
    EXPECT_EQ(saved.data()[0], items);
    ToolsInfo back;
    ASSERT_TRUE(back.deserialize(saved));
    EXPECT_GE(back.count(), items) << "every saved item reads back";
    // Choosing the last item, which no button shows, changes no pen and saves nothing.
    rig.listener.saved.clear();
    Bytes id(1);
    id.data()[0] = static_cast<uint8_t>(c.slots[0]);
    bar.selectTool(id, Bytes(), static_cast<int>(c.kinds.size()) - 1);
    EXPECT_TRUE(rig.listener.saved.empty());
    EXPECT_EQ(kindOf(bar.penSlot(0)), c.slots[0]);
  }
}

// Centres from the band height b, the length L and the pens n: margin e = b / 2 +
// max(L - 14 b - n b, 0) / 3, the middle group from s = (L - 8 b - n b) / 2.
TEST(CAnnotationControlBarTest, LayoutCentresFollowTheLengthTheBandAndThePens) {
  struct Case {
    const char* name;
    int width;
    std::vector<uint8_t> kinds;
    bool palm;
  };
  const Case cases[] = {
      {"two pens, 1280", 1280, {ToolsInfo::kChalk, ToolsInfo::kHighlighter, ToolsInfo::kEraser}, true},
      {"four pens, 1920", 1920, {10, 11, 12, 13, ToolsInfo::kEraser}, true},
      {"short bar", 700, {10, 11, 12, 13, ToolsInfo::kEraser}, true},
      {"no palm handling", 1280, {ToolsInfo::kChalk, ToolsInfo::kEraser}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRig rig(c.palm, c.width, 800);
    ASSERT_TRUE(rig.created);
    CAnnotationControlBar& bar = *rig.bar;
    bar.applyToolsInfo(blobOf(c.kinds, 0));
    const int b = bar.barHeight();
    ASSERT_EQ(b, 50);
    int n = 0;
    for (int slot = 0; slot < 4; ++slot) n += bar.penSlot(slot) ? 1 : 0;
    const int L = c.width;
    const int e = b / 2 + std::max(L - 14 * b - n * b, 0) / 3;
    const int s = (L - 8 * b - n * b) / 2;
    EXPECT_EQ(centreOf(bar.closeLeftButton()->bounds()), e);
    EXPECT_EQ(centreOf(bar.undoLeftButton()->bounds()), e + b);
    EXPECT_EQ(centreOf(bar.redoLeftButton()->bounds()), e + 2 * b);
    EXPECT_EQ(centreOf(bar.undoRightButton()->bounds()), L - e - 2 * b);
    EXPECT_EQ(centreOf(bar.redoRightButton()->bounds()), L - e - b);
    EXPECT_EQ(centreOf(bar.closeRightButton()->bounds()), L - e);
    for (int slot = 0; slot < n; ++slot) {
      EXPECT_EQ(centreOf(bar.penSlot(slot)->bounds()), s + slot * b + b / 2) << slot;
      EXPECT_EQ(bar.penSlot(slot)->panel().left, s + n * b + b) << slot;
      EXPECT_EQ(bar.penSlot(slot)->panel().right - bar.penSlot(slot)->panel().left, 6 * b) << slot;
    }
    EXPECT_EQ(centreOf(bar.eraserButton()->bounds()), s + n * b + b / 2);
    if (c.palm) {
      ASSERT_NE(bar.touchModeButton(), nullptr);
      EXPECT_EQ(centreOf(bar.touchModeButton()->bounds()), s + n * b + b / 2 + 7 * b);
    } else {
      EXPECT_EQ(bar.touchModeButton(), nullptr);
    }
    EXPECT_EQ(bar.contentLength(), 14 * b + n * b);
  }
}

TEST(CAnnotationControlBarTest, MovingWithoutResizingSlidesInAgainWithoutRebuilding) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CAnnotationControlBar& bar = *rig.bar;
  const int layouts = bar.layouts();
  PushButton* close = bar.closeLeftButton();
  rig.advance(0);
  rig.advance(300);
  rig.advance(0);
  ASSERT_FALSE(bar.sliding());
  rig.listener.calls.clear();
  bar.setBounds(100, 60, 1280, 800);
  EXPECT_EQ(bar.layouts(), layouts) << "laid out again on a move";
  EXPECT_EQ(bar.closeLeftButton(), close);
  EXPECT_EQ(bar.left(), 100);
  EXPECT_EQ(rig.listener.calls, std::vector<std::string>{"setControlBar"});
  rig.advance(0);
  EXPECT_TRUE(bar.sliding()) << "slides in again";
  bar.setBounds(100, 60, 1000, 800);
  EXPECT_EQ(bar.layouts(), layouts + 1);

  // A list the view applies while the move announces the bar still lays out its pens.
  rig.listener.onPlacement = blobOf({ToolsInfo::kChalk, ToolsInfo::kEraser}, 0);
  bar.setBounds(0, 0, 1000, 800);
  ASSERT_EQ(kindOf(bar.penSlot(0)), ToolsInfo::kChalk);
  EXPECT_GT(bar.penSlot(0)->bounds().right, bar.penSlot(0)->bounds().left);
  EXPECT_GT(bar.eraserButton()->bounds().right, bar.eraserButton()->bounds().left);
}

TEST(CAnnotationControlBarTest, HistoryButtonsFollowTheViewsAnswers) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CAnnotationControlBar& bar = *rig.bar;
  PushButton* undo[] = {bar.undoLeftButton(), bar.undoRightButton()};
  PushButton* redo[] = {bar.redoLeftButton(), bar.redoRightButton()};
  rig.listener.canUndo = 1;
  bar.onDocumentChanged(1);
  for (PushButton* b : undo) EXPECT_TRUE(b->enabled());
  for (PushButton* b : redo) EXPECT_FALSE(b->enabled());
  bar.onDocumentChanged(0);
  for (PushButton* b : undo) EXPECT_FALSE(b->enabled()) << "until the next change 1 or 2";
  rig.listener.canRedo = 1;
  quillora::testsupport::TraceLines traces;
  bar.onDocumentChanged(7);
  for (PushButton* b : redo) EXPECT_TRUE(b->enabled());
  EXPECT_EQ(traces.count("InstantModeControlBar::onDocumentChanged Unknown changed 7"), 1);
}

}  // namespace
}  // namespace reader
