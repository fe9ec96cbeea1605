// The document bar under Wine: memory surfaces on a hand-set clock, the bar pictures from
// the resources through GDI+, a real window for the hot-key commands.
#include "main/view/CMainControlBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/view/DocumentBarTestSupport.h"
#include "platform/HandlerTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform/view/controlbar/MemoryLayeredSurface.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/layered/GdiplusBarPictures.h"

namespace main {
namespace view {
namespace {

namespace cb = quillora::view::controlbar;
using cb::testsupport::RecordingListener;
using quillora::Bytes;
using quillora::view::ToolsInfo;
using Strings = std::vector<std::string>;

using testsupport::TestServices;
using testsupport::UndoListener;

// A window opened over the bar.
class FakeWindowOnBar : public quillora::gui::WindowOnBar {
 public:
  int closes = 0;
  void close() override { ++closes; }
};

// The list of these kinds, each with its default settings; selected is the header's.
Bytes blobOf(std::initializer_list<uint8_t> kinds, uint8_t selected) {
  ToolsInfo list;
  int i = 0;
  for (uint8_t kind : kinds) list.insertItem(ToolsInfo::createDefaultItem(kind), i++);
  list.setSelected(selected);
  return list.serialize();
}

float centreOf(const quillora::RectF& box) { return (box.left + box.right) / 2; }

class CMainControlBarTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280, kHeight = 800;
  static constexpr float kRatio = 0.075f;  // a band of 60 rows on 800

  std::unique_ptr<CMainControlBar> makeBar(int32_t palmSizeUse = 0) {
    auto made = std::make_unique<CMainControlBar>(&listener, kRatio, std::make_unique<TestServices>(dispatcher, &surface));
    made->setPalmSizeUse(palmSizeUse);
    return made;
  }
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.onTimer();
  }
  // Places the bar at (0, 0) with width x kHeight, hands it the tool list, lets the slide end.
  void place(int32_t width, const Bytes& blob) {
    bar->setBounds(0, 0, width, kHeight);
    bar->applyToolsInfo(blob);
    advance(0);
    advance(cb::ControlBar::kSlideMs);
    ASSERT_FALSE(bar->sliding());
    listener.calls.clear();
  }
  // A down and an up at a point of the band (bar coordinates).
  void tap(float x, float y) {
    const float top = static_cast<float>(kHeight - bar->barHeight());
    bar->onDown(x, top + y);
    bar->onUp(x, top + y);
  }

  quillora::testsupport::UiDispatcher dispatcher;
  platform_windows::GdiplusSession gdiplus;
  cb::MemoryLayeredSurface* surface = nullptr;
  UndoListener listener;
  std::unique_ptr<CMainControlBar> bar = makeBar();
};

TEST(CMainControlBarScaleTest, ShorterSideAbove720ScalesDownBelowItKeeps720) {
  struct Case {
    RECT rect;
    float scale;
  };
  const Case cases[] = {
      {{0, 0, 1280, 720}, 1.40625f}, {{0, 0, 1920, 1080}, 0.9375f}, {{100, 50, 740, 530}, 1.40625f},
      {{0, 0, 3840, 2160}, 0.46875f}, {{0, 0, 721, 1000}, static_cast<float>(1012.5 / 721.0)},
      {{0, 0, 1080, 1920}, 0.9375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.right);
    EXPECT_EQ(CMainControlBar::barScale(c.rect), c.scale);
  }
}

// The group's factor 0.05 at 96 dpi: the band of a 1080-row screen is 50 rows high.
TEST_F(CMainControlBarTest, BandOfAFullHdScreenIs50RowsHigh) {
  const float ratio = CMainControlBar::barScale(RECT{0, 0, 1920, 1080}) * 0.05f;
  CMainControlBar full(&listener, ratio, std::make_unique<TestServices>(dispatcher, &surface));
  full.setPalmSizeUse(0);
  full.setBounds(0, 0, 1920, 1080);
  EXPECT_EQ(full.barHeight(), 50);
}

// Centres at several widths (band 60): the tool block centred, undo and redo a third of
// the spare room in from the ends, the select button seven units right of the eraser,
// every tool panel in the gap between them. Divisions truncate toward zero.
TEST_F(CMainControlBarTest, LayoutCentresFollowTheWidthAndThePenCount) {
  struct Case {
    const char* name;
    int32_t width;
    Bytes blob;
    float undoL, redoL, undoR, redoR, close;
    std::vector<float> pens;
    float eraser, select, panelLeft;
  };
  const Bytes fourPens = ToolsInfo::defaultBlob();  // chalk, marker, highlighter, indicator
  const Bytes onePen = blobOf({ToolsInfo::kChalk, ToolsInfo::kEraser, ToolsInfo::kSelect}, 0);
  const Case cases[] = {
      {"1280, four pens", 1280, fourPens, 156, 216, 1064, 1124, 1250, {310, 370, 430, 490}, 550, 970, 580},
      {"1280, one pen", 1280, onePen, 216, 276, 1004, 1064, 1250, {400}, 460, 880, 490},
      {"800, no spare room", 800, fourPens, 90, 150, 650, 710, 770, {70, 130, 190, 250}, 310, 730, 340},
      // W - c - 8b = -119: the block starts 59 left of the edge, not 60.
      {"601, block left of the edge", 601, fourPens, 90, 150, 451, 511, 571, {-29, 31, 91, 151}, 211, 631, 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar = makeBar();
    place(c.width, c.blob);
    ASSERT_EQ(bar->barHeight(), 60);
    EXPECT_EQ(centreOf(bar->mainMenuButton()->bounds()), 30);
    EXPECT_EQ(centreOf(bar->recordButton()->bounds()), 90);
    EXPECT_EQ(centreOf(bar->undoLeftButton()->bounds()), c.undoL);
    EXPECT_EQ(centreOf(bar->redoLeftButton()->bounds()), c.redoL);
    EXPECT_EQ(centreOf(bar->undoRightButton()->bounds()), c.undoR);
    EXPECT_EQ(centreOf(bar->redoRightButton()->bounds()), c.redoR);
    EXPECT_EQ(centreOf(bar->closeButton()->bounds()), c.close);
    for (int32_t i = 0; i < CMainControlBar::kPenSlots; ++i) {
      if (i < static_cast<int32_t>(c.pens.size())) {
        ASSERT_NE(bar->penSlot(i), nullptr) << i;
        EXPECT_EQ(centreOf(bar->penSlot(i)->bounds()), c.pens[i]) << i;
        EXPECT_EQ(bar->penSlot(i)->panel().left, c.panelLeft) << i;
      } else {
        EXPECT_EQ(bar->penSlot(i), nullptr) << i;
      }
    }
    EXPECT_EQ(centreOf(bar->eraserButton()->bounds()), c.eraser);
    EXPECT_EQ(centreOf(bar->selectButton()->bounds()), c.select);
    EXPECT_EQ(bar->selectButton()->panel().left, c.panelLeft);
    EXPECT_EQ(bar->selectButton()->panel().right - bar->selectButton()->panel().left, 360);
  }
}

TEST_F(CMainControlBarTest, TouchModeButtonOnlyWithPalmSizeUseLeftOfClose) {
  bar = makeBar(1);
  place(kWidth, ToolsInfo::defaultBlob());
  ASSERT_NE(bar->touchModeButton(), nullptr);
  EXPECT_EQ(centreOf(bar->touchModeButton()->bounds()), kWidth - 90);
  bar = makeBar(0);
  place(kWidth, ToolsInfo::defaultBlob());
  EXPECT_EQ(bar->touchModeButton(), nullptr);
}

// Whether any pixel of the box differs between two surfaces' pictures.
bool boxDiffers(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) { return a != b; }

std::vector<uint32_t> boxPixels(const cb::MemoryLayeredSurface& surface, int32_t left, int32_t top, int32_t side) {
  std::vector<uint32_t> pixels;
  for (int32_t y = top; y < top + side; ++y) {
    for (int32_t x = left; x < left + side; ++x) pixels.push_back(surface.pixel(x, y));
  }
  return pixels;
}

// The record button shows and takes points while bit 30 or 31 is set, and sends the
// action of its state: 25 pauses a recording, 24 resumes a paused one.
TEST_F(CMainControlBarTest, RecordButtonDrawnAndHitOnlyWhileRecordingOrPaused) {
  struct Case {
    uint32_t state;
    bool shown;
    const char* action;
  };
  const Case cases[] = {
      {0x00000000u, false, nullptr},         {0x3FFFFFFFu, false, nullptr},
      {0x40000005u, true, "action 25"},      {0x80000005u, true, "action 24"},
      {0xC0000000u, true, "action 24"},
  };
  place(kWidth, ToolsInfo::defaultBlob());
  bar->redraw();
  const int32_t top = kHeight - 60;
  const std::vector<uint32_t> idle = boxPixels(*surface, 64, top + 8, 52);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    bar->setRecordState(static_cast<int32_t>(c.state), static_cast<int32_t>(dispatcher.now.load()), 1);
    EXPECT_EQ(bar->recordingState(), c.state);
    advance(1000);
    bar->redraw();
    EXPECT_EQ(boxDiffers(boxPixels(*surface, 64, top + 8, 52), idle), c.shown);
    listener.calls.clear();
    tap(90, 30);
    advance(1000);
    if (c.shown) {
      EXPECT_EQ(listener.calls, Strings{c.action});
    } else {
      EXPECT_TRUE(listener.calls.empty());
    }
  }
}

// The hot-key commands through the bar's window: each id's calls to the listener and
// the tool made active.
TEST_F(CMainControlBarTest, HotKeyCommandsReachTheListener) {
  ASSERT_TRUE(bar->create(nullptr));
  place(kWidth, ToolsInfo::defaultBlob());
  struct Case {
    uint32_t id;
    Strings calls;
    int32_t activeSlot;  // after the command; 0: not checked
  };
  const Case cases[] = {
      {32796, {"action 101"}, 0},
      {32798, {"action 102"}, 0},
      {32844, {"action 41"}, 0},
      {32795, {"action 12"}, 0},
      {32794, {}, 0},  // not the bar's
      {32797, {}, 0},  // the page view's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    listener.calls.clear();
    bar->SendMessage(WM_COMMAND, c.id, 0);
    EXPECT_EQ(listener.calls, c.calls);
  }
  // Pens by slot, the eraser, and the header's pen again.
  for (int32_t slot = 1; slot <= 4; ++slot) {
    bar->SendMessage(WM_COMMAND, 32787 + slot, 0);
    EXPECT_EQ(bar->activeToolSlot(), slot);
    EXPECT_EQ(bar->penSlot(slot - 1)->state(), cb::ToolButton::kActive);
  }
  bar->SendMessage(WM_COMMAND, 32792, 0);
  EXPECT_EQ(bar->activeToolSlot(), 5);
  for (int32_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(bar->penSlot(slot)->isActive()) << slot;
  // The header still names the last pen chosen (slot 4): "Select Pen" returns to it.
  bar->SendMessage(WM_COMMAND, 32787, 0);
  EXPECT_EQ(bar->activeToolSlot(), 4);
  EXPECT_FALSE(bar->eraserButton()->isActive());
  bar->DestroyWindow();
}

// "Select Eraser" twice clears the page the second time and returns to the header's pen;
// "Eraser All" clears it at once.
TEST_F(CMainControlBarTest, SelectEraserTwiceClearsThePage) {
  ASSERT_TRUE(bar->create(nullptr));
  place(kWidth, ToolsInfo::defaultBlob());
  bar->SendMessage(WM_COMMAND, 32789, 0);  // pen 2
  listener.calls.clear();
  bar->SendMessage(WM_COMMAND, 32792, 0);
  EXPECT_EQ(bar->activeToolSlot(), 5);
  int clears = 0;
  for (const auto& call : listener.calls) clears += call == "action 111";
  EXPECT_EQ(clears, 0);
  listener.calls.clear();
  bar->SendMessage(WM_COMMAND, 32792, 0);
  ASSERT_FALSE(listener.calls.empty());
  EXPECT_EQ(listener.calls.front(), "action 111");
  EXPECT_EQ(bar->activeToolSlot(), 2);
  listener.calls.clear();
  bar->SendMessage(WM_COMMAND, 32793, 0);
  ASSERT_FALSE(listener.calls.empty());
  EXPECT_EQ(listener.calls.front(), "action 111");
  EXPECT_EQ(bar->activeToolSlot(), 2);
  bar->DestroyWindow();
}

// With a window open on the bar, Print does nothing and Exit closes that window instead
// of leaving the mode.
TEST_F(CMainControlBarTest, PrintAndExitYieldToAWindowOnTheBar) {
  ASSERT_TRUE(bar->create(nullptr));
  place(kWidth, ToolsInfo::defaultBlob());
  FakeWindowOnBar window;
  bar->setWindowOnBar(&window);
  bar->SendMessage(WM_COMMAND, 32844, 0);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_EQ(window.closes, 0);
  bar->SendMessage(WM_COMMAND, 32795, 0);
  EXPECT_EQ(window.closes, 1);
  EXPECT_EQ(bar->windowOnBarSlot().get(), nullptr);
  EXPECT_TRUE(listener.calls.empty());
  bar->SendMessage(WM_COMMAND, 32795, 0);
  EXPECT_EQ(listener.calls, Strings{"action 12"});
  EXPECT_EQ(window.closes, 1);
  bar->DestroyWindow();
}

// A full blob is the whole list: a second one replaces the first (reading alone would
// append, and the pen slots would come from the first list).
TEST_F(CMainControlBarTest, FullBlobReplacesTheList) {
  place(kWidth, ToolsInfo::defaultBlob());
  ASSERT_EQ(bar->toolList().count(), 7);
  const Bytes two = blobOf({ToolsInfo::kCrayon, ToolsInfo::kAirbrush, ToolsInfo::kEraser, ToolsInfo::kSelect}, 1);
  bar->applyToolsInfo(two);
  EXPECT_EQ(bar->toolList().count(), 5);  // and the crop that reading adds
  EXPECT_EQ(bar->toolList().getItem(0)->kind, ToolsInfo::kCrayon);
  ASSERT_NE(bar->penSlot(1), nullptr);
  EXPECT_EQ(bar->penSlot(2), nullptr);
  EXPECT_EQ(bar->eraserButton()->index(), 2);
  EXPECT_TRUE(bar->penSlot(1)->isActive());
  // A blob shorter than its header changes nothing.
  bar->applyToolsInfo(Bytes(two.data(), 5));
  EXPECT_EQ(bar->toolList().count(), 5);
}

// Tool lists the bar makes buttons of: the default marker pen where the list has no pen,
// four slots of six pens, a null-like end.
TEST_F(CMainControlBarTest, ToolButtonsFromTheList) {
  quillora::stroke::testsupport::TraceLog traces;
  place(kWidth, blobOf({ToolsInfo::kEraser, ToolsInfo::kSelect, ToolsInfo::kCrop}, 0));
  ASSERT_NE(bar->penSlot(0), nullptr);
  EXPECT_EQ(bar->penSlot(0)->index(), 0);
  EXPECT_EQ(bar->penSlot(1), nullptr);
  EXPECT_EQ(bar->eraserButton()->index(), 0);
  EXPECT_EQ(bar->selectButton()->index(), 1);
  EXPECT_EQ(traces.count("I QX: Don't use Crop-Tool"), 1);

  place(kWidth, blobOf({ToolsInfo::kChalk, ToolsInfo::kMarkerPen, ToolsInfo::kHighlighter, ToolsInfo::kCrayon,
                        ToolsInfo::kAirbrush, ToolsInfo::kOutlinePen, ToolsInfo::kEraser},
                       0));
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_NE(bar->penSlot(i), nullptr);
    EXPECT_EQ(bar->penSlot(i)->index(), i);
  }
  // The eraser lies past the fifth pen: never read, the default one stays.
  EXPECT_EQ(bar->eraserButton()->index(), 1);
}

// Undo and redo follow the view after a change; change 0 disables all four.
TEST_F(CMainControlBarTest, DocumentChangesEnableUndoAndRedo) {
  place(kWidth, ToolsInfo::defaultBlob());
  listener.canUndo = 1;
  bar->onDocumentChanged(1);
  EXPECT_TRUE(bar->undoLeftButton()->enabled());
  EXPECT_TRUE(bar->undoRightButton()->enabled());
  EXPECT_FALSE(bar->redoLeftButton()->enabled());
  EXPECT_FALSE(bar->redoRightButton()->enabled());
  bar->onDocumentChanged(0);
  EXPECT_FALSE(bar->undoLeftButton()->enabled());
  EXPECT_FALSE(bar->undoRightButton()->enabled());
}

// The remote app's pen: the current kind changes only colour and width; another pen
// kind replaces the current entry; the eraser is chosen by slot; select and crop are
// refused. The report names the current tool.
TEST_F(CMainControlBarTest, RemotePenChangesTheCurrentPen) {
  place(kWidth, ToolsInfo::defaultBlob());
  std::vector<std::vector<int32_t>> reports;
  bar->setRemoteReport([&](int32_t code, int32_t kind, int32_t colour, int32_t width) {
    reports.push_back({code, kind, colour, width});
    return 1;
  });
  ASSERT_TRUE(bar->handleCommand(32789));  // the marker pen, entry 1
  cb::PenToolButton* marker = bar->penSlot(1);
  const int32_t colourBefore = marker->selectedColorIndex();
  // The same kind, level 3: width slot 2 of this button and nothing else.
  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kMarkerPen, 0, 3), 1);
  EXPECT_EQ(bar->penSlot(1), marker);
  EXPECT_EQ(marker->selectedWidthIndexValue(), 2);
  EXPECT_EQ(marker->selectedColorIndex(), colourBefore);
  EXPECT_EQ(bar->toolList().count(), 7);

  // Another kind with a colour: the entry at the pen's place is replaced, the bar rebuilt
  // with the same slot active.
  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kCrayon, 0x00123456, 0), 1);
  ASSERT_EQ(bar->toolList().count(), 7);
  EXPECT_EQ(bar->toolList().getItem(1)->kind, ToolsInfo::kCrayon);
  EXPECT_EQ(dynamic_cast<ToolsInfo::PenItem*>(bar->toolList().getItem(1))->colors[0], 0x00123456u);
  EXPECT_EQ(bar->activeToolSlot(), 2);
  EXPECT_EQ(bar->getRemotePen(), 1);
  ASSERT_EQ(reports.size(), 1u);
  const int32_t defaultWidth = ToolsInfo::createDefaultItem(ToolsInfo::kCrayon)->state[1];
  EXPECT_EQ(reports[0], (std::vector<int32_t>{7, ToolsInfo::kCrayon, 0x00123456, defaultWidth}));

  quillora::stroke::testsupport::TraceLog traces;
  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kSelect, 0, 0), 0);
  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kCrop, 0, 0), 0);
  EXPECT_EQ(bar->setRemotePen(15, 0, 0), 0);
  EXPECT_EQ(traces.count("I Remote: Don't use Select-Tool"), 1);
  EXPECT_EQ(traces.count("I Remote: Don't use Crop-Tool"), 1);
  EXPECT_EQ(bar->activeToolSlot(), 2);

  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kEraser, 0, 2), 1);
  EXPECT_EQ(bar->activeToolSlot(), 5);
  bar->getRemotePen();
  EXPECT_EQ(reports.back(), (std::vector<int32_t>{7, ToolsInfo::kEraser, 0, -1}));
  // From the eraser a pen kind first returns to the header's pen, then replaces it.
  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kChalk, 0, 0), 1);
  EXPECT_EQ(bar->toolList().getItem(1)->kind, ToolsInfo::kChalk);
}

// Faults of the remote pen: a header that names no pen slot leaves the eraser current
// after the return to the header's pen, and the request must then end (it used to loop
// for ever); the colour of another device keeps only its low 24 bits, both ways.
TEST_F(CMainControlBarTest, RemotePenRetriesOnceAndKeepsTheLowColourBits) {
  place(kWidth, ToolsInfo::defaultBlob());
  std::vector<std::vector<int32_t>> reports;
  bar->setRemoteReport([&](int32_t code, int32_t kind, int32_t colour, int32_t width) {
    reports.push_back({code, kind, colour, width});
    return 1;
  });
  Bytes header = ToolsInfo::defaultBlob();
  ASSERT_TRUE(ToolsInfo::truncateToHeader(header));
  header.data()[1] = 4;  // the eraser's entry: no pen slot holds it
  bar->selectToolSlot(ModeBarToolSlots::kEraserSlot);
  bar->applyToolsInfo(header);
  ASSERT_EQ(bar->activeToolSlot(), ModeBarToolSlots::kEraserSlot);
  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kMarkerPen, 0x00FF0000, 0), 0);
  EXPECT_EQ(bar->activeToolSlot(), ModeBarToolSlots::kEraserSlot);
  EXPECT_EQ(bar->toolList().getItem(1)->kind, ToolsInfo::kMarkerPen);

  place(kWidth, ToolsInfo::defaultBlob());
  ASSERT_TRUE(bar->handleCommand(32789));  // the marker pen, slot 2
  EXPECT_EQ(bar->setRemotePen(ToolsInfo::kCrayon, static_cast<int32_t>(0xFF123456u), 0), 1);
  EXPECT_EQ(dynamic_cast<ToolsInfo::PenItem*>(bar->toolList().getItem(1))->colors[0], 0x00123456u);
  // The highlighter's translucent top byte is not reported.
  bar->selectToolSlot(3);
  const ToolsInfo::ToolItem* highlighter = bar->toolList().getItem(2);
  ASSERT_EQ(highlighter->kind, ToolsInfo::kHighlighter);
  ASSERT_NE(ModeBarToolSlots::toolItemColor(highlighter) & 0xFF000000, 0);
  bar->getRemotePen();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back()[2], ModeBarToolSlots::toolItemColor(highlighter) & 0x00FFFFFF);
}

// A reload saves the list, applies it, keeps the active slot and slides the band in again.
TEST_F(CMainControlBarTest, ReloadKeepsTheActiveSlotAndSlidesIn) {
  place(kWidth, ToolsInfo::defaultBlob());
  ASSERT_TRUE(bar->handleCommand(32790));  // pen 3
  listener.calls.clear();
  bar->reloadTools();
  ASSERT_FALSE(listener.calls.empty());
  EXPECT_EQ(listener.calls.front().rfind("saveToolsInfo ", 0), 0u);
  EXPECT_EQ(bar->activeToolSlot(), 3);
  EXPECT_EQ(bar->toolList().count(), 7);
  advance(0);
  EXPECT_TRUE(bar->sliding());
}

// A new full list (the storage's, after the placement's) rebuilds the buttons with the
// pen slot or eraser that was active still active, as a reload does.
TEST_F(CMainControlBarTest, AFullListKeepsTheActiveSlot) {
  place(kWidth, ToolsInfo::defaultBlob());
  const struct {
    uint32_t command;
    int32_t slot;
  } cases[] = {{32789, 2}, {32792, 5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(bar->handleCommand(c.command));
    bar->applyToolsInfo(ToolsInfo::defaultBlob());
    EXPECT_EQ(bar->toolList().count(), 7);
    EXPECT_EQ(bar->activeToolSlot(), c.slot) << c.command;
  }
}

// The window's mouse messages reach the bar in screen points: a click on the left undo
// button (the window and the bar both at the screen's origin) undoes.
TEST_F(CMainControlBarTest, MouseMessagesOfTheWindowReachTheBar) {
  ASSERT_TRUE(bar->create(nullptr));
  place(kWidth, ToolsInfo::defaultBlob());
  POINT origin = {0, 0};
  ClientToScreen(bar->m_hWnd, &origin);
  const LPARAM at = MAKELPARAM(156 - origin.x, kHeight - 30 - origin.y);
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  bar->SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(listener.calls, Strings{"action 101"});
  bar->DestroyWindow();
}

// Closing the window tells the group the bar is gone and stops the slide.
TEST_F(CMainControlBarTest, DestroyTellsTheListenerAndHidesTheBand) {
  ASSERT_TRUE(bar->create(nullptr));
  place(kWidth, ToolsInfo::defaultBlob());
  ASSERT_EQ(listener.bar, bar.get());
  bar->DestroyWindow();
  EXPECT_EQ(listener.bar, nullptr);
  EXPECT_EQ(bar->slideOffset(), cb::ControlBar::kHiddenOffset);
  EXPECT_FALSE(bar->sliding());
}

// The bar at 1280 x 800 over a page, recording, with the touch-mode button and the
// marker pen active: document_bar.png.
TEST_F(CMainControlBarTest, PictureAt1280x800) {
  bar = makeBar(1);
  place(kWidth, ToolsInfo::defaultBlob());
  bar->setRecordState(0x40000010, static_cast<int32_t>(dispatcher.now.load()), 1);
  ASSERT_TRUE(bar->handleCommand(32789));  // the marker pen, with its panel
  advance(1000);
  bar->redraw();
  auto picture = quillora::bitmap::wBitmap32::create(kWidth, kHeight);
  ASSERT_NE(picture, nullptr);
  for (int32_t y = 0; y < kHeight; ++y) {
    uint32_t* row = picture->row(y);
    for (int32_t x = 0; x < kWidth; ++x) {
      // Premultiplied over a light page.
      const uint32_t s = surface->pixel(x, y);
      const uint32_t a = s >> 24;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t back = 0xF4u;
        out |= (((s >> shift) & 0xFF) + back * (255 - a) / 255) << shift;
      }
      row[x] = out;
    }
  }
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "document_bar.png"));
}

}  // namespace
}  // namespace view
}  // namespace main
