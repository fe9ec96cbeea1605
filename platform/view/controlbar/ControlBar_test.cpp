#include "platform/view/controlbar/ControlBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/AnimationClock.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform/view/controlbar/MemoryBarServices.h"
#include "platform/view/controlbar/MemoryLayeredSurface.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using stroke::testsupport::UiDispatcher;
using stroke::testsupport::TraceLog;
using testsupport::bytesOf;
using testsupport::hexOf;
using testsupport::RecordingListener;
using testsupport::ScriptedTouchable;
using testsupport::TestBar;
using Strings = std::vector<std::string>;

// The bar's time is the dispatcher's: one hand moves both.
class DispatcherClock : public gui::AnimationClock {
 public:
  explicit DispatcherClock(UiDispatcher& dispatcher) : dispatcher_(dispatcher) {}
  uint32_t now() override { return dispatcher_.now.load(); }

 private:
  UiDispatcher& dispatcher_;
};

// Memory services that keep a view of the surface they made.
class KeptSurfaceServices : public MemoryBarServices {
 public:
  KeptSurfaceServices(gui::AnimationClock& clock, MemoryLayeredSurface** made)
      : MemoryBarServices(clock), made_(made) {}
  std::unique_ptr<LayeredSurface> createSurface() override {
    auto surface = std::make_unique<MemoryLayeredSurface>();
    *made_ = surface.get();
    return surface;
  }

 private:
  MemoryLayeredSurface** made_;
};

// A bar over a 200 x 200 window at (100, 50) whose band is 50 rows high, on a pumped
// dispatcher and a hand-set clock.
class ControlBarTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 100, kTop = 50, kWidth = 200, kHeight = 200, kBand = 50;

  std::unique_ptr<TestBar> makeBar(RecordingListener* with, float ratio = 0.25f) {
    return std::make_unique<TestBar>(with, ratio, std::make_unique<KeptSurfaceServices>(clock, &surface), &log);
  }
  // Moves the time on by ms and delivers what has come due.
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.onTimer();
  }
  // Places the bar and lets the slide run to its end.
  void showBar() {
    bar->setBounds(kLeft, kTop, kWidth, kHeight);
    advance(ControlBar::kShowDelayMs);
    advance(ControlBar::kSlideMs);
    ASSERT_FALSE(bar->sliding());
    log.clear();
    bar->presents.clear();
    bar->codes.clear();
  }
  // A screen point from bar coordinates once the band is in place.
  float sx(float x) const { return kLeft + x; }
  float sy(float y) const { return static_cast<float>(kTop + (kHeight - kBand)) + y; }

  UiDispatcher dispatcher;  // first: the bar registers with it
  DispatcherClock clock{dispatcher};
  MemoryLayeredSurface* surface = nullptr;
  Strings log;
  RecordingListener listener;
  std::unique_ptr<TestBar> bar = makeBar(&listener);
};

TEST_F(ControlBarTest, SetBoundsSlidesTheBandInAfterTheShowDelay) {
  bar->setBounds(kLeft, kTop, kWidth, kHeight);
  EXPECT_EQ(listener.calls, Strings{"setControlBar"});
  EXPECT_EQ(listener.bar, bar.get());
  EXPECT_EQ(bar->buildCount, 1);
  EXPECT_EQ(bar->barHeight(), kBand);
  EXPECT_EQ(bar->slideOffset(), ControlBar::kHiddenOffset);
  advance(ControlBar::kShowDelayMs - 1);
  EXPECT_TRUE(bar->codes.empty());
  advance(1);
  EXPECT_EQ(bar->codes, std::vector<int32_t>{ControlBar::kSlideInCode});
  EXPECT_EQ(bar->slideOffset(), kHeight - kBand);
  EXPECT_TRUE(bar->sliding());
}

// The same size keeps the picture and the surface, yet rebuilds and replays the slide;
// another size makes both anew.
TEST_F(ControlBarTest, SetBoundsAgainReplaysTheSlide) {
  showBar();
  const uint8_t* pixels = surface->pixels().bits;
  bar->setBounds(kLeft + 5, kTop, kWidth, kHeight);
  EXPECT_EQ(surface->pixels().bits, pixels);
  EXPECT_EQ(bar->buildCount, 2);
  EXPECT_EQ(bar->slideOffset(), ControlBar::kHiddenOffset);
  advance(ControlBar::kShowDelayMs);
  EXPECT_EQ(bar->countCodes(ControlBar::kSlideInCode), 1);

  bar->setBounds(kLeft, kTop, kWidth, 120);
  EXPECT_EQ(surface->height(), 120);
  EXPECT_EQ(bar->barHeight(), 30);
}

// The band rises from just below the window's bottom edge to its place in 250 ms; each
// frame presents the rows it covers, and the last one asks for no further frame.
TEST_F(ControlBarTest, SlidePlacesTheBandAtFixedTicks) {
  bar->setBounds(kLeft, kTop, kWidth, kHeight);
  advance(ControlBar::kShowDelayMs);
  // At the start the band lies below the window: nothing is presented.
  EXPECT_TRUE(bar->presents.empty());
  struct Frame {
    uint32_t after;  // ms since the slide began
    int32_t top;     // the band's top row
  };
  const Frame frames[] = {{50, 190}, {125, 175}, {200, 160}, {249, 150}, {250, 150}};
  uint32_t at = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.after);
    advance(f.after - at);
    at = f.after;
    ASSERT_EQ(bar->presents.size(), 1u);
    const TestBar::Present p = bar->presents.back();
    EXPECT_EQ(p.dst.y, kTop + f.top);
    EXPECT_EQ(p.src.y, f.top);
    EXPECT_EQ(p.size.cy, std::min(kBand, kHeight - f.top));
    EXPECT_EQ(p.dst.x, kLeft);
    EXPECT_EQ(p.size.cx, kWidth);
    bar->presents.clear();
  }
  EXPECT_FALSE(bar->sliding());
  advance(100);
  EXPECT_TRUE(bar->presents.empty());
  EXPECT_EQ(surface->windowPlace().y, kTop + 150);
}

// The band's rows in the surface, premultiplied: the top line, then the gradient from
// alpha 221 grey 17 to opaque black; nothing above. A band of one or two rows (the
// gradient divides by rows - 1) is drawn as well.
TEST_F(ControlBarTest, BandIsAGradientUnderATopLine) {
  struct Case {
    float ratio;
    std::vector<std::pair<int, uint32_t>> rows;  // (row, pixel) of column 7
  };
  const Case cases[] = {
      {0.25f,
       {{149, 0}, {150, 0xFFAAAAAA}, {151, 0xDD0E0E0E}, {175, 0xEE080808}, {198, 0xFE000000}, {199, 0xFF000000}}},
      {1.0f / 128, {{198, 0}, {199, 0xFFAAAAAA}}},
      {3.0f / 256, {{197, 0}, {198, 0xFFAAAAAA}, {199, 0xFF000000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    bar = makeBar(&listener, c.ratio);
    showBar();
    for (const auto& [row, pixel] : c.rows) {
      EXPECT_EQ(surface->pixel(7, row), pixel) << "row " << row;
      EXPECT_EQ(surface->pixel(kWidth - 1, row), pixel) << "row " << row;
    }
  }
}

// Only the drawn box reaches the surface and the window: here the band and a popup
// above it. What lies outside keeps what was there.
TEST_F(ControlBarTest, RedrawCopiesOnlyTheDrawnBox) {
  ScriptedTouchable popup("P", 10, -30, 40, -10, 0x80FF0000, &log);
  bar->items.push_back(&popup);
  showBar();
  const bitmap::DisplayTarget pixels = surface->pixels();
  for (int y = 0; y < kHeight; ++y) std::fill(pixels.row(y), pixels.row(y) + kWidth, 0x12345678u);

  bar->redraw();
  ASSERT_EQ(bar->presents.size(), 1u);
  const TestBar::Present p = bar->presents[0];
  EXPECT_EQ(p.src.x, 0);
  EXPECT_EQ(p.src.y, 120);
  EXPECT_EQ(p.dst.x, kLeft);
  EXPECT_EQ(p.dst.y, kTop + 120);
  EXPECT_EQ(p.size.cx, kWidth);
  EXPECT_EQ(p.size.cy, 80);
  EXPECT_EQ(surface->pixel(0, 119), 0x12345678u);
  EXPECT_EQ(surface->pixel(0, 120), 0u);  // cleared: inside the box, outside the popup
  EXPECT_EQ(surface->pixel(20, 130), 0x80800000u);
  EXPECT_EQ(surface->pixel(20, 150), 0xFFAAAAAAu);

  // Hidden again: nothing is drawn inside the window, nothing presented.
  bar->presents.clear();
  bar->setBounds(kLeft, kTop, kWidth, kHeight);
  bar->redraw();
  EXPECT_TRUE(bar->presents.empty());
}

// At most one redraw is pending: a sooner request replaces a later one, a later or
// equal one is dropped. Counted by the redraws the dispatcher delivers.
TEST_F(ControlBarTest, RedrawRequestsCoalesce) {
  showBar();
  struct Case {
    const char* what;
    std::vector<int32_t> requests;
    std::vector<std::pair<uint32_t, int>> delivered;  // (ms later, redraws by then)
  };
  const Case cases[] = {
      {"three at once", {0, 0, 0}, {{0, 1}, {100, 1}}},
      {"a sooner one replaces", {50, 10}, {{9, 0}, {10, 1}, {100, 1}}},
      {"a later one is dropped", {10, 50}, {{10, 1}, {100, 1}}},
      {"an equal one is dropped", {20, 20}, {{20, 1}, {100, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->codes.clear();
    for (int32_t ms : c.requests) bar->invalidate(ms);
    uint32_t at = 0;
    for (const auto& [when, redraws] : c.delivered) {
      advance(when - at);
      at = when;
      EXPECT_EQ(bar->countCodes(ControlBar::kRedrawCode), redraws) << "at " << when;
    }
  }
}

// The routing of a down: an open popup first, then the buttons, the old item told when
// another takes over, the empty band taken as background.
TEST_F(ControlBarTest, DownRoutingTable) {
  struct Case {
    const char* what;
    bool popupTakesOutside;
    std::optional<std::pair<float, float>> before;  // a tap that makes an item active
    float x, y;                                     // bar coordinates of the down
    bool taken;
    Strings calls;
    const char* active;
  };
  const std::pair<float, float> onPopup = {20, -20}, onA = {20, 10};
  const Case cases[] = {
      {"a button", false, std::nullopt, 20, 10, true, {"P down 20,10 0 0", "A down 20,10 0 0"}, "A"},
      {"inside the open popup: no button tried", false, onPopup, 30, -40, true, {"P down 30,-40 0 0"}, "P"},
      {"another button takes over",
       false,
       onA,
       60,
       10,
       true,
       {"A down 60,10 0 0", "P down 60,10 0 0", "B down 60,10 0 0", "A down 60,10 1 1"},
       "B"},
      {"empty band: the popup declines, the band takes it",
       false,
       onPopup,
       150,
       20,
       true,
       {"P down 150,20 0 0", "A down 150,20 0 0", "B down 150,20 0 0", "P down 150,20 1 0"},
       "P"},
      {"above the band, nothing there",
       false,
       onPopup,
       150,
       -100,
       false,
       {"P down 150,-100 0 0", "A down 150,-100 0 0", "B down 150,-100 0 0", "P down 150,-100 1 0"},
       "P"},
      {"the open popup takes a tap elsewhere",
       true,
       onPopup,
       150,
       -100,
       true,
       {"P down 150,-100 0 0", "A down 150,-100 0 0", "B down 150,-100 0 0", "P down 150,-100 1 0"},
       "P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar = makeBar(&listener);
    ScriptedTouchable a("A", 10, 5, 40, 45, 0xFF808080, &log);
    ScriptedTouchable b("B", 50, 5, 80, 45, 0xFF808080, &log);
    ScriptedTouchable popup("P", 10, -60, 90, -10, 0xFFFFFFFF, &log);
    popup.takesOutside = c.popupTakesOutside;
    // The popup first: it lies over the buttons' column.
    bar->items = {&popup, &a, &b};
    showBar();
    if (c.before) {
      bar->onDown(sx(c.before->first), sy(c.before->second));
      bar->onUp(sx(c.before->first), sy(c.before->second));
    }
    log.clear();
    EXPECT_EQ(bar->onDown(sx(c.x), sy(c.y)), c.taken);
    EXPECT_EQ(log, c.calls);
    EXPECT_EQ(bar->captureState(), c.taken ? 0 : -1);
    auto* active = dynamic_cast<ScriptedTouchable*>(bar->active());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name(), c.active);
  }
}

TEST_F(ControlBarTest, BeforeTheSlideNoPointIsTaken) {
  ScriptedTouchable a("A", 10, 5, 40, 45, 0xFF808080, &log);
  bar->items = {&a};
  bar->setBounds(kLeft, kTop, kWidth, kHeight);
  EXPECT_FALSE(bar->onDown(sx(20), sy(10)));
  EXPECT_EQ(log, Strings{"A down 20,-1.67771e+07 0 0"});
  EXPECT_FALSE(bar->onUp(sx(20), sy(10)));
}

// Moves and ups go to the item that took the down; an up after a down the bar did not
// take reaches no item.
TEST_F(ControlBarTest, MoveAndUpFollowTheDown) {
  ScriptedTouchable a("A", 10, 5, 40, 45, 0xFF808080, &log);
  bar->items = {&a};
  showBar();

  ASSERT_TRUE(bar->onDown(sx(20), sy(10)));
  bar->onMove(sx(21), sy(11));
  EXPECT_TRUE(bar->onUp(sx(22), sy(12)));
  EXPECT_EQ(log, (Strings{"A down 20,10 0 0", "A move 21,11", "A up 22,12", "click A"}));
  EXPECT_EQ(bar->captureState(), -1);

  log.clear();
  ASSERT_TRUE(bar->onDown(sx(20), sy(10)));
  EXPECT_FALSE(bar->onUp(sx(60), sy(12)));  // released off the button: no click
  EXPECT_EQ(log, (Strings{"A down 20,10 0 0", "A up 60,12"}));

  log.clear();
  ASSERT_FALSE(bar->onDown(sx(20), sy(-100)));
  bar->onMove(sx(21), sy(-99));
  EXPECT_FALSE(bar->onUp(sx(21), sy(-99)));
  EXPECT_EQ(log, (Strings{"A down 20,-100 0 0", "A down 20,-100 1 0"}));
}

// The header's selected byte follows pens, the indicator and "No action"; updateTool
// also stores the slots and hands the header over to be saved.
TEST_F(ControlBarTest, ToolChoicesAndTheHeader) {
  const Bytes marker = bytesOf({0x0B, 0x02, 0xBC});
  const Bytes eraser = bytesOf({0x00});
  const Bytes line = bytesOf({0x01, 0x3F, 0x80, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00});
  const std::string defaultHeader = "07 00 00 01 00 01 00 02 00 02 00 03 10 07 00 00";
  struct Case {
    const char* what;
    bool update;
    const Bytes* tool;
    int index;
    std::string header;
    bool saved;
  };
  const Case cases[] = {
      {"select a pen", false, &marker, 1, "07 01 00 01 00 01 00 02 00 02 00 03 10 07 00 00", false},
      {"select the eraser: the pen stays", false, &eraser, 4, defaultHeader, false},
      {"select past the tools", false, &marker, 7, defaultHeader, false},
      {"update a pen's slots", true, &marker, 1, "07 01 00 01 02 03 00 02 00 02 00 03 10 07 00 00", true},
      {"update the eraser: its slots, the pen stays", true, &eraser, 4,
       "07 00 00 01 00 01 00 02 00 02 02 03 10 07 00 00", true},
      {"update past the tools", true, &marker, -1, defaultHeader, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->applyToolsInfo(ToolsInfo::defaultBlob());
    listener.calls.clear();
    if (c.update) {
      bar->updateTool(*c.tool, line, c.index, 2, 3);
    } else {
      bar->selectTool(*c.tool, line, c.index);
    }
    EXPECT_EQ(hexOf(bar->toolsHeader()), c.header);
    Strings expected = {"toolChanged " + hexOf(*c.tool) + " | " + hexOf(line)};
    if (c.saved) expected.push_back("saveToolsInfo " + c.header);
    EXPECT_EQ(listener.calls, expected);
  }

  // Without a header nothing is saved; without a listener nothing happens at all.
  bar = makeBar(&listener);
  listener.calls.clear();
  bar->updateTool(marker, line, 0, 1, 1);
  EXPECT_EQ(listener.calls.size(), 1u);
  EXPECT_TRUE(bar->toolsHeader().empty());
  bar = makeBar(nullptr);
  bar->applyToolsInfo(ToolsInfo::defaultBlob());
  bar->updateTool(marker, line, 1, 1, 1);
  bar->selectTool(marker, line, 1);
  EXPECT_EQ(hexOf(bar->toolsHeader()), defaultHeader);
}

TEST_F(ControlBarTest, ApplyKeepsTheHeaderOfAWholeBlobOnly) {
  bar->applyToolsInfo(bytesOf({2, 1, 0, 1}));  // shorter than its header
  EXPECT_TRUE(bar->toolsHeader().empty());
  bar->applyToolsInfo(bytesOf({1, 0, 4, 5, 0, 3, 1}));
  EXPECT_EQ(hexOf(bar->toolsHeader()), "01 00 04 05");
  bar->applyToolsInfo(bytesOf({}));
  EXPECT_EQ(hexOf(bar->toolsHeader()), "01 00 04 05");
}

// After a clear page the bar applies its header again, so that it re-selects its tool.
TEST_F(ControlBarTest, ClearPageReappliesTheHeader) {
  bar->applyToolsInfo(bytesOf({2, 1, 0, 1, 0, 2}));
  bar->applied.clear();
  for (int32_t code : {0, 1, 111}) bar->action(code);
  EXPECT_EQ(listener.calls, (Strings{"action 1", "action 111"}));
  EXPECT_EQ(bar->applied, Strings{"02 01 00 01 00 02"});

  bar = makeBar(nullptr);
  bar->action(111);
  EXPECT_TRUE(bar->applied.empty());
}

// A bar without a view cannot be placed: nothing is built, posted or called.
TEST_F(ControlBarTest, SetBoundsWithoutAListenerIsRefused) {
  TraceLog trace;
  bar = makeBar(nullptr);
  bar->setBounds(kLeft, kTop, kWidth, kHeight);
  advance(1000);
  EXPECT_EQ(bar->buildCount, 0);
  EXPECT_TRUE(bar->codes.empty());
  EXPECT_EQ(trace.count("E QX: ControlBar::setBounds - no listener !!"), 1);
}

class RecordingWindow : public gui::WindowOnBar {
 public:
  int closed = 0;
  void close() override { ++closed; }
};

// The bar's end closes the window opened over it and drops the pending messages.
TEST_F(ControlBarTest, DestructionClosesTheWindowOnTheBar) {
  RecordingWindow window;
  bar->setWindowOnBar(&window);
  bar->setWindowOnBar(&window);
  bar->setBounds(kLeft, kTop, kWidth, kHeight);
  bar->invalidate(20);
  EXPECT_EQ(window.closed, 0);
  bar.reset();
  EXPECT_EQ(window.closed, 1);
  advance(1000);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
