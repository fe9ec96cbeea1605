// The annotation bar on a real layered window under Wine, on the tests' hand-set clock:
// its layout, the tool buttons it builds from tool lists (and in crop mode), slots,
// document changes, the remote pen, and its window's messages reaching the frame.
#include "main/view/CInstantModeControlBar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "main/view/HistoryModeBarTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/canvas/Canvas.h"
#include "platform/view/ToolsInfo.h"

namespace main {
namespace view {
namespace {

using quillora::Bytes;
using quillora::view::ToolsInfo;
using quillora::view::controlbar::PenToolButton;
using testsupport::centreOf;
using testsupport::kindOf;

class HistoryListener : public testsupport::UndoRedoListener {
 public:
  // The calls that start with prefix.
  std::vector<std::string> callsOf(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }
  // The lengths in bytes of the saved blobs longer than a tools header of n tools.
  std::vector<int> fullSaves(int n) const {
    std::vector<int> lengths;
    for (const std::string& call : callsOf("saveToolsInfo ")) {
      const int length = static_cast<int>((call.size() - std::string("saveToolsInfo ").size() + 1) / 3);
      if (length > 2 * n + 2) lengths.push_back(length);
    }
    return lengths;
  }
};

// A list of default items of the kinds, the selected one given.
Bytes blobOf(std::initializer_list<uint8_t> kinds, int selected) {
  ToolsInfo list;
  for (uint8_t kind : kinds) list.insertItem(ToolsInfo::createDefaultItem(kind), list.count());
  list.setSelected(selected);
  return list.serialize();
}

class BarRig : public testsupport::BarWindowRig {
 public:
  explicit BarRig(BOOL cropMode = FALSE, bool palm = true, int width = 1280, int height = 800)
      : BarWindowRig(palm, width, height) {
    bar = std::make_unique<CInstantModeControlBar>(&listener, 0.0625f, cropMode, clock);
    created = ownerOk && bar->create(&owner, area) != FALSE;
    bar->setBounds(area.left, area.top, area.Width(), area.Height());
  }
  ~BarRig() { bar.reset(); }

  HistoryListener listener;
  bool created = false;
  std::unique_ptr<CInstantModeControlBar> bar;
};

TEST(CInstantModeControlBarTest, WindowIsAnOwnedLayeredToolPopupAndTellsTheViewOnPlacementAndDestruction) {
  BarRig rig;
  ASSERT_TRUE(rig.gdiplus.ok());
  ASSERT_TRUE(rig.created) << "no window: is DISPLAY set?";
  CInstantModeControlBar& bar = *rig.bar;
  EXPECT_STREQ(bar.GetRuntimeClass()->m_lpszClassName, "CInstantModeControlBar");
  EXPECT_EQ(GetWindow(bar.GetSafeHwnd(), GW_OWNER), rig.owner.GetSafeHwnd());
  const LONG_PTR exStyle = GetWindowLongPtrW(bar.GetSafeHwnd(), GWL_EXSTYLE);
  for (LONG_PTR flag :
       {LONG_PTR{WS_EX_LAYERED}, LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_TOOLWINDOW}, LONG_PTR{WS_EX_TOPMOST}}) {
    EXPECT_EQ(exStyle & flag, flag) << std::hex << flag;
  }
  EXPECT_EQ(rig.listener.calls, std::vector<std::string>{"setControlBar"});
  EXPECT_EQ(rig.listener.bar, &bar);
  // No wait before the slide: it starts at the next turn and ends 250 ms later.
  rig.advance(0);
  EXPECT_TRUE(bar.sliding());
  rig.advance(250);
  rig.advance(0);
  EXPECT_FALSE(bar.sliding());
  EXPECT_EQ(bar.slideOffset(), 800 - 50);

  bar.DestroyWindow();
  EXPECT_EQ(rig.listener.calls.back(), "setControlBar");
  EXPECT_EQ(rig.listener.bar, nullptr);
  EXPECT_FALSE(bar.sliding());
  EXPECT_EQ(bar.slideOffset(), quillora::view::controlbar::ControlBar::kHiddenOffset);
}

TEST(CInstantModeControlBarTest, MouseOnTheWindowReachesTheButtonsInScreenCoordinates) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CInstantModeControlBar& bar = *rig.bar;
  bar.applyToolsInfo(ToolsInfo::defaultBlob());
  rig.advance(0);
  rig.advance(300);
  rig.advance(0);
  rig.listener.calls.clear();
  // The marker pen in slot 2, in the middle of the band, as a client point of the window
  // (which covers only what the bar last presented).
  POINT at = {static_cast<LONG>(centreOf(bar.penSlot(1)->bounds())), 800 - 25};
  ScreenToClient(bar.GetSafeHwnd(), &at);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  SendMessageW(bar.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageW(bar.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, where);
  SendMessageW(bar.GetSafeHwnd(), WM_LBUTTONUP, 0, where);
  ASSERT_FALSE(rig.listener.callsOf("toolChanged 0b").empty());
  EXPECT_EQ(bar.activeToolSlot(), 2);
  EXPECT_FALSE(bar.penSlot(0)->isActive());
}

// The band's layout: the end groups, the touch-mode button, the tool block and the
// panels, from the band height b, the width W and the number of pens.
TEST(CInstantModeControlBarTest, LayoutFollowsTheBandTheWidthAndThePens) {
  struct Case {
    const char* name;
    int width;
    std::initializer_list<uint8_t> kinds;
    float closeLeft, undoLeft, redoLeft, undoRight, redoRight, closeRight, touch;
    std::vector<float> pens;
    float eraser, crop, panelLeft;
  };
  const Case cases[] = {
      {"four pens, 1920",
       1920,
       {10, 11, 12, 7, 0, 2},
       365,
       415,
       465,
       1455,
       1505,
       1555,
       1845,
       {685, 735, 785, 835},
       885,
       1235,
       910},
      {"one pen, 1920", 1920, {11, 0, 2}, 415, 465, 515, 1405, 1455, 1505, 1845, {760}, 810, 1160, 835},
      // W - 14b - c below 3: the ends sit at h, and the right redo shares the touch-mode
      // button's centre.
      {"narrow", 800, {10, 11, 12, 7, 0, 2}, 25, 75, 125, 675, 725, 775, 725, {125, 175, 225, 275}, 325, 675, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRig rig(FALSE, true, c.width, 800);
    ASSERT_TRUE(rig.created);
    CInstantModeControlBar& bar = *rig.bar;
    bar.applyToolsInfo(blobOf(c.kinds, 0));
    ASSERT_EQ(bar.barHeight(), 50);
    EXPECT_EQ(centreOf(bar.closeLeftButton()->bounds()), c.closeLeft);
    EXPECT_EQ(centreOf(bar.undoLeftButton()->bounds()), c.undoLeft);
    EXPECT_EQ(centreOf(bar.redoLeftButton()->bounds()), c.redoLeft);
    EXPECT_EQ(centreOf(bar.undoRightButton()->bounds()), c.undoRight);
    EXPECT_EQ(centreOf(bar.redoRightButton()->bounds()), c.redoRight);
    EXPECT_EQ(centreOf(bar.closeRightButton()->bounds()), c.closeRight);
    ASSERT_NE(bar.touchModeButton(), nullptr);
    EXPECT_EQ(centreOf(bar.touchModeButton()->bounds()), c.touch);
    for (int slot = 0; slot < 4; ++slot) {
      PenToolButton* pen = bar.penSlot(slot);
      if (slot >= static_cast<int>(c.pens.size())) {
        EXPECT_EQ(pen, nullptr) << slot;
        continue;
      }
      ASSERT_NE(pen, nullptr) << slot;
      EXPECT_EQ(centreOf(pen->bounds()), c.pens[slot]) << slot;
      EXPECT_EQ(pen->panel().left, c.panelLeft) << slot;
      EXPECT_EQ(pen->panel().right - pen->panel().left, 300) << slot;
    }
    EXPECT_EQ(centreOf(bar.eraserButton()->bounds()), c.eraser);
    EXPECT_EQ(centreOf(bar.cropButton()->bounds()), c.crop);
    EXPECT_EQ(bar.eraserButton()->panel().left, c.panelLeft);
    EXPECT_EQ(bar.cropButton()->panel().left, c.panelLeft);
  }
}

TEST(CInstantModeControlBarTest, NoTouchModeButtonWithoutPalmHandling) {
  BarRig rig(FALSE, false);
  ASSERT_TRUE(rig.created);
  EXPECT_EQ(rig.bar->touchModeButton(), nullptr);
  // Its calls go nowhere.
  rig.bar->setTouchMode(0x21);
  rig.bar->setTouchSizes(30.0f, 40.0f);
  EXPECT_TRUE(rig.listener.callsOf("setInputMode").empty());
}

// The tool buttons from a full tool list: which pen each slot holds, where the eraser
// and the crop come from, what is applied, what is traced.
TEST(CInstantModeControlBarTest, ToolButtonsAreRebuiltFromTheToolList) {
  struct Case {
    const char* name;
    Bytes blob;
    BOOL cropMode;
    std::vector<int> slots;  // kind per pen slot, -1 empty
    int eraserIndex, cropIndex;
    std::string applied;  // the first toolChanged's kind byte
    int activeSlots;      // pen slots raised
    bool cropRaised;
    const char* trace;
  };
  const Case cases[] = {
      {"default list",
       ToolsInfo::defaultBlob(),
       FALSE,
       {10, 11, 12, 7},
       4,
       5,
       "0a",
       1,
       false,
       "QX: Don't use Select-Tool"},
      {"default list, crop mode",
       ToolsInfo::defaultBlob(),
       TRUE,
       {10, 11, 12, 7},
       4,
       5,
       "02",
       0,
       true,
       "QX: Don't use Select-Tool"},
      // The fifth pen is made and dropped; the eraser and crop after the sixth are never
      // read, so the default ones (indexes 1 and 2) stay.
      {"six pens", blobOf({10, 11, 12, 13, 14, 16, 0, 2}, 1), FALSE, {10, 11, 12, 13}, 1, 2, "0b", 1, false, nullptr},
      {"no pen", blobOf({0, 2}, 0), FALSE, {11, -1, -1, -1}, 0, 1, "00", 0, false, nullptr},
      {"no action and a plain pen", blobOf({8, 9, 0, 2}, 0), FALSE, {8, 9, -1, -1}, 2, 3, "08", 1, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRig rig(c.cropMode);
    ASSERT_TRUE(rig.created);
    quillora::testsupport::TraceLines trace;
    CInstantModeControlBar& bar = *rig.bar;
    rig.listener.calls.clear();
    bar.applyToolsInfo(c.blob);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(kindOf(bar.penSlot(slot)), c.slots[slot]) << slot;
    EXPECT_EQ(bar.eraserButton()->index(), c.eraserIndex);
    EXPECT_EQ(bar.cropButton()->index(), c.cropIndex);
    const std::vector<std::string> changed = rig.listener.callsOf("toolChanged ");
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front().substr(12, 2), c.applied);
    int raised = 0;
    for (int slot = 0; slot < 4; ++slot) raised += bar.penSlot(slot) && bar.penSlot(slot)->isActive();
    EXPECT_EQ(raised, c.activeSlots);
    EXPECT_EQ(bar.cropButton()->isActive(), c.cropRaised);
    // Nothing was active before the rebuild, so nothing is now.
    EXPECT_EQ(bar.activeToolSlot(), CInstantModeControlBar::kNoSlot);
    if (c.trace) {
      EXPECT_EQ(trace.count(c.trace), 1);
    }
    for (const std::string& error : trace.errors()) EXPECT_NE(error.rfind("QX: ", 0), 0u) << error;
    if (c.cropMode) {
      EXPECT_EQ(bar.touchModeButton()->toolState(), controlbar::TouchModeButton::kCropTool);
    }
  }
}

// A second full list replaces the first: what is saved afterwards is one list, not two.
TEST(CInstantModeControlBarTest, AFullBlobReplacesTheList) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CInstantModeControlBar& bar = *rig.bar;
  const Bytes blob = ToolsInfo::defaultBlob();
  ASSERT_EQ(blob.size(), 221);
  bar.applyToolsInfo(blob);  // as the view hands it on placement
  bar.applyToolsInfo(blob);  // and again when the storage reports its list
  EXPECT_EQ(bar.toolList().count(), 7);
  rig.listener.calls.clear();
  // A colour set on a pen applies it quietly: the whole list is saved.
  bar.penSlot(1)->setSelectedColor(0x123456);
  EXPECT_EQ(rig.listener.fullSaves(7), std::vector<int>{221});
  bar.reloadTools();
  EXPECT_EQ(rig.listener.fullSaves(7), (std::vector<int>{221, 221}));
  EXPECT_EQ(bar.toolList().count(), 7);
}

TEST(CInstantModeControlBarTest, ABareHeaderRaisesThePenSlotOfItsSelectedIndex) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CInstantModeControlBar& bar = *rig.bar;
  bar.applyToolsInfo(ToolsInfo::defaultBlob());
  Bytes header = ToolsInfo::defaultBlob();
  ASSERT_TRUE(ToolsInfo::truncateToHeader(header));
  header.data()[1] = 2;
  bar.applyToolsInfo(header);
  EXPECT_EQ(bar.activeToolSlot(), 3);
  EXPECT_TRUE(bar.penSlot(2)->isActive());
  EXPECT_FALSE(bar.penSlot(0)->isActive());
  EXPECT_EQ(bar.toolList().count(), 7);
  // A blob shorter than its own header changes nothing.
  bar.applyToolsInfo(Bytes(header.data(), 5));
  EXPECT_EQ(bar.activeToolSlot(), 3);
}

TEST(CInstantModeControlBarTest, DocumentChangesSetUndoAndRedo) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CInstantModeControlBar& bar = *rig.bar;
  bar.applyToolsInfo(ToolsInfo::defaultBlob());
  bar.selectToolSlot(1);
  quillora::testsupport::TraceLines trace;
  auto history = [&] {
    std::string states;
    for (auto* button : {bar.undoLeftButton(), bar.undoRightButton(), bar.redoLeftButton(), bar.redoRightButton()}) {
      states += button->enabled() ? '1' : '0';
    }
    return states;
  };
  rig.listener.canUndo = 1;
  bar.onDocumentChanged(2);
  EXPECT_EQ(history(), "1100");
  // A new version: everything greyed, the pens untouched.
  bar.onDocumentChanged(0);
  EXPECT_EQ(history(), "0000");
  EXPECT_TRUE(bar.penSlot(0)->isActive());
  // An unknown change is traced and handled as a layout end.
  rig.listener.canUndo = 0;
  rig.listener.canRedo = 1;
  bar.onDocumentChanged(3);
  EXPECT_EQ(history(), "0011");
  EXPECT_EQ(trace.errors(), std::vector<std::string>{"QX: InstantModeControlBar::onDocumentChanged Unknown changed 3"});
  // Greyed buttons refuse a down.
  bar.onDocumentChanged(0);
  const float undoX = centreOf(bar.undoLeftButton()->bounds());
  EXPECT_FALSE(bar.undoLeftButton()->down(undoX, 25, 0, 0, rig.now()));
}

// Choosing by slot: which button is raised, what the view gets, what the touch-mode
// button learns.
TEST(CInstantModeControlBarTest, SelectToolSlotAndActiveToolSlot) {
  struct Case {
    int slot;
    int active;
    const char* kind;  // the last toolChanged's kind byte
    int toolState;
  };
  const Case cases[] = {
      {2, 2, "0b", 0}, {4, 4, "07", 0}, {5, 5, "00", 1}, {6, 6, "02", 3}, {0, 1, "0a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    BarRig rig;
    ASSERT_TRUE(rig.created);
    CInstantModeControlBar& bar = *rig.bar;
    bar.applyToolsInfo(ToolsInfo::defaultBlob());
    if (c.slot == 0) bar.selectToolSlot(5);  // away from the header's pen first
    rig.listener.calls.clear();
    bar.selectToolSlot(c.slot);
    EXPECT_EQ(bar.activeToolSlot(), c.active);
    const std::vector<std::string> changed = rig.listener.callsOf("toolChanged ");
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().substr(12, 2), c.kind);
    EXPECT_EQ(bar.touchModeButton()->toolState(), c.toolState);
    // Only the chosen tool stays raised.
    int raised = 0;
    for (int slot = 0; slot < 4; ++slot) raised += bar.penSlot(slot) && bar.penSlot(slot)->isActive();
    raised += bar.eraserButton()->isActive() + bar.cropButton()->isActive();
    rig.advance(400);
    EXPECT_EQ(raised, 1);
  }
  // A slot outside 0..6 or an empty one changes nothing.
  BarRig rig;
  ASSERT_TRUE(rig.created);
  rig.bar->applyToolsInfo(blobOf({11, 0, 2}, 0));
  rig.bar->selectToolSlot(3);
  EXPECT_EQ(rig.bar->activeToolSlot(), CInstantModeControlBar::kNoSlot);
  quillora::testsupport::TraceLines trace;
  rig.bar->selectToolSlot(9);
  EXPECT_EQ(rig.bar->activeToolSlot(), CInstantModeControlBar::kNoSlot);
  EXPECT_EQ(trace.errors().size(), 1u);
}

TEST(CInstantModeControlBarTest, TouchModeButtonRoutesByTheCurrentTool) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CInstantModeControlBar& bar = *rig.bar;
  bar.applyToolsInfo(ToolsInfo::defaultBlob());
  struct Case {
    int slot;
    uint8_t mode;
    const char* call;
  };
  const Case cases[] = {
      {1, 0x12, "setInputMode 18 0"},
      {5, 0x12, "setInputMode 16 0"},
      {6, 0x21, "setInputMode 1 0"},
      {2, 0x30, "setInputMode 48 0"},
  };
  for (const Case& c : cases) {
    bar.selectToolSlot(c.slot);
    rig.listener.calls.clear();
    bar.setTouchMode(c.mode);
    EXPECT_EQ(rig.listener.callsOf("setInputMode"), std::vector<std::string>{c.call}) << c.slot;
  }
  bar.setTouchSizes(30.0f, 46.0f);
  EXPECT_EQ(bar.touchModeButton()->palmSize(), 30.0f);
  EXPECT_EQ(bar.touchModeButton()->defaultPalmSize(), 46.0f);
  // With the eraser current the touch-mode button refuses a down.
  bar.selectToolSlot(5);
  const float x = centreOf(bar.touchModeButton()->bounds());
  EXPECT_FALSE(bar.touchModeButton()->down(x, 25, 0, 0, rig.now()));
}

// The face: the strip cell of the high nibble on the left, of the low nibble on the right;
// none while another tool than a pen is current.
TEST(CInstantModeControlBarTest, TouchModeFaceShowsTheCellsOfBothNibbles) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CInstantModeControlBar& bar = *rig.bar;
  bar.applyToolsInfo(ToolsInfo::defaultBlob());
  bar.selectToolSlot(1);
  controlbar::TouchModeButton& button = *bar.touchModeButton();
  ASSERT_NE(button.strip(), nullptr);
  const float w = button.cellWidth();
  ASSERT_EQ(button.strip()->height(), static_cast<int>(12 * w));
  // The pixels of the face's box after drawing the button, as drawn by draw.
  auto face = [&](auto&& draw) {
    auto picture = quillora::bitmap::wBitmap32::create(1280, 60);
    picture->Clear();
    quillora::Canvas canvas(picture.get());
    draw(canvas);
    std::vector<uint32_t> pixels;
    const quillora::RectF& box = button.bounds();
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
      for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x)
        pixels.push_back(picture->row(y)[x]);
    }
    return pixels;
  };
  struct Case {
    uint8_t mode;
    int left, right;
  };
  const Case cases[] = {{0x12, 3, 4}, {0x30, 5, 2}, {0x21, 4, 3}, {0x07, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    bar.setTouchMode(c.mode);
    rig.advance(300);
    const std::vector<uint32_t> drawn = face([&](quillora::Canvas& canvas) { button.draw(canvas, rig.now()); });
    const std::vector<uint32_t> expected = face([&](quillora::Canvas& canvas) {
      const quillora::RectF& box = button.bounds();
      canvas.drawBitmap(button.strip(), 0, static_cast<int>(2 * w * c.left), box, 255);
      canvas.drawBitmap(button.strip(), 0, static_cast<int>(2 * w * c.right),
                        quillora::RectF(box.left + button.cellWidth(), box.top, box.right, box.bottom), 255);
    });
    EXPECT_EQ(drawn, expected);
  }
  bar.selectToolSlot(5);
  rig.advance(300);
  const std::vector<uint32_t> hidden = face([&](quillora::Canvas& canvas) { button.draw(canvas, rig.now()); });
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), 0u), static_cast<std::ptrdiff_t>(hidden.size()));
}

TEST(CInstantModeControlBarTest, RemotePen) {
  BarRig rig;
  ASSERT_TRUE(rig.created);
  CInstantModeControlBar& bar = *rig.bar;
  std::vector<std::string> reports;
  bar.setRemoteReport([&](int32_t code, int32_t kind, int32_t colour, int32_t width) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %06x %d", code, kind, colour, width);
    reports.push_back(text);
    return 5;
  });
  // Before any tool list: nothing to report or change.
  EXPECT_EQ(bar.getRemotePen(), 0);
  EXPECT_EQ(bar.setRemotePen(11, 0xFF0000, 0), 0);
  bar.applyToolsInfo(ToolsInfo::defaultBlob());
  // No active button: the header's pen, the chalk.
  const ToolsInfo::ToolItem* chalk = bar.toolList().getItem(0);
  EXPECT_EQ(bar.getRemotePen(), 5);
  char expected[64];
  std::snprintf(expected, sizeof expected, "7 10 %06x %d", CInstantModeControlBar::toolItemColor(chalk),
                chalk->state[1]);
  EXPECT_EQ(reports.back(), expected);
  bar.selectToolSlot(5);
  bar.getRemotePen();
  EXPECT_EQ(reports.back(), "7 0 000000 -1");
  bar.selectToolSlot(6);
  bar.getRemotePen();
  EXPECT_EQ(reports.back(), "7 2 000000 -1");

  // Refused kinds change nothing.
  bar.selectToolSlot(1);
  quillora::testsupport::TraceLines trace;
  EXPECT_EQ(bar.setRemotePen(1, 0, 0), 0);
  EXPECT_EQ(bar.setRemotePen(2, 0, 0), 0);
  EXPECT_EQ(bar.setRemotePen(5, 0, 0), 0);
  EXPECT_EQ(trace.count("Remote: Don't use Select-Tool"), 1);
  EXPECT_EQ(trace.count("Remote: Don't use Crop-Tool"), 1);
  EXPECT_EQ(kindOf(bar.penSlot(0)), ToolsInfo::kChalk);
  // Crop current: keeping the kind has nothing to act on.
  bar.selectToolSlot(6);
  EXPECT_EQ(bar.setRemotePen(-1, 0, 3), 0);
  EXPECT_EQ(bar.setRemotePen(2, 0, 3), 0);

  // A new pen kind with the eraser current: back to the chalk, which is replaced.
  bar.selectToolSlot(5);
  rig.listener.calls.clear();
  EXPECT_EQ(bar.setRemotePen(11, 0xFF0000, 0), 1);
  const ToolsInfo::ToolItem* entry = bar.toolList().getItem(0);
  ASSERT_EQ(entry->kind, ToolsInfo::kMarkerPen);
  EXPECT_EQ(static_cast<const ToolsInfo::PenItem*>(entry)->colors[0], 0xFF0000u);
  EXPECT_EQ(bar.toolList().selected(), 0);
  EXPECT_EQ(bar.toolList().count(), 7);
  EXPECT_EQ(kindOf(bar.penSlot(0)), ToolsInfo::kMarkerPen);
  EXPECT_TRUE(bar.penSlot(0)->isActive());
  EXPECT_EQ(rig.listener.fullSaves(7), std::vector<int>{221});

  // Keeping the kind on pen slot 2: width slot 2 of that pen.
  bar.selectToolSlot(2);
  EXPECT_EQ(bar.setRemotePen(-1, 0, 3), 1);
  EXPECT_EQ(bar.penSlot(1)->selectedWidthIndexValue(), 2);
  EXPECT_EQ(bar.toolList().count(), 7);
  // The eraser's width through its own kind.
  bar.selectToolSlot(5);
  EXPECT_EQ(bar.setRemotePen(0, 0, 4), 1);
  EXPECT_EQ(bar.eraserButton()->selectedWidthIndex(), 3);
}

}  // namespace
}  // namespace view
}  // namespace main
