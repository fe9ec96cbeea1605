/*
 * Exercises a pair of launcher bars against a fake host, without a real window, timer or mouse.
 * Pair joins two bars and their hosts to one clock that the tests move by hand; ticks() advances
 * it 20 ms at a time and calls only the bars whose fake timer is on, while press() plays a whole
 * click or hold. Tests feed events, let ticks process them, then check the bar's state and
 * geometry and the calls the hosts recorded.
 */
#include "main/quicklauncher/LauncherBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace main::quicklauncher {
namespace {

const Rect kScreen = {0, 0, 1920, 1080};

// Records what a bar asks for instead of doing it. Both hosts of a pair read the same clock
// through a pointer, so the bars agree on the time. windowAt is always true, which leaves the
// pressed button to the geometry alone.
struct FakeHost : Host {
  uint32_t* clock;
  bool timer = false;
  int32_t raised = 0, redraws = 0;
  std::vector<uint32_t> commands;
  std::vector<uint32_t> messages;
  std::vector<Key> keys;
  std::vector<uint32_t> stored;
  std::vector<int32_t> recorder;
  std::vector<int32_t> casts;

  explicit FakeHost(uint32_t* c) : clock(c) {}
  void startTimer() override { timer = true; }
  void stopTimer() override { timer = false; }
  uint32_t tickCount() override { return *clock; }
  void raise() override { ++raised; }
  void reassertTopmost() override {}
  void redraw() override { ++redraws; }
  bool windowAt(int32_t, int32_t) override { return true; }
  void postCommand(uint32_t command) override { commands.push_back(command); }
  void postMessage(uint32_t message, uintptr_t, intptr_t) override { messages.push_back(message); }
  void sendKeys(const std::vector<Key>& k) override { keys.insert(keys.end(), k.begin(), k.end()); }
  void storePosition(uint32_t value) override { stored.push_back(value); }
  void controlRecorder(int32_t action) override { recorder.push_back(action); }
  void castAt(int32_t, int32_t, int32_t click) override { casts.push_back(click); }
};

// The pair on one monitor, as the main window keeps it: left is side 1, right side 0.
struct Pair {
  // Members are built in this order: the hosts hold the clock's address and the bars hold
  // references to the hosts, so each must come after what it refers to.
  uint32_t clock = 100000;
  FakeHost leftHost{&clock}, rightHost{&clock};
  LauncherBar left{1, leftHost}, right{0, rightHost};

  // start() has to precede place(), because placing on a new screen reads the mode word to decide
  // whether the timer runs.
  Pair(int32_t mode, int32_t flags = 0) {
    left.setSibling(&right);
    right.setSibling(&left);
    left.start(mode);
    right.start(mode);
    left.place(kScreen, kScreen, 96, flags, kDefaultStoredPosition);
    right.place(kScreen, kScreen, 96, flags, kDefaultStoredPosition);
  }
  // Ticks both bars as their timers run, 20 ms each.
  void ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      clock += 20;
      // The timer is looked at on every step, so a bar that stops its timer gets no further ticks.
      // The left bar goes first, and what it does to its sibling is in force when the right bar
      // ticks.
      if (leftHost.timer) left.onTick();
      if (rightHost.timer) right.onTick();
    }
  }
  // A left press on the left bar at (x, y) held for ms, moved to (x2, y2) before release.
  void press(int32_t x, int32_t y, uint32_t ms, int32_t down = kLeftDown, int32_t up = kLeftUp) {
    left.onClaimedEvent(down, x, y);
    ticks(static_cast<int32_t>(ms / 20));
    left.onClaimedEvent(up, x, y);
    ticks(2);
  }
};

// Band centres of the left bar with the default place (bar rows 589..724).
constexpr int32_t kMainY = 700, kCropY = 657, kAnnotationY = 610;

TEST(LauncherBar, ModeWordDecidesHowTheBarsIdle) {
  {
    SCOPED_TRACE("mode 0: expanded and stays so");
    Pair pair(0);
    EXPECT_EQ(pair.left.state(), kExpanded);
    EXPECT_EQ(pair.left.slide(), 256);
    EXPECT_EQ(pair.left.countdown(), -1);
    EXPECT_FALSE(pair.leftHost.timer);
    // Called directly because the timer is off; the ticks(2000) after it reaches neither bar for
    // the same reason.
    pair.left.onTick();
    pair.ticks(2000);
    EXPECT_EQ(pair.left.state(), kExpanded);
  }
  {
    SCOPED_TRACE("mode 1: starts minimised and stops counting after 500 ticks");
    Pair pair(kAutoMinimise);
    EXPECT_EQ(pair.left.state(), kMinimised);
    EXPECT_EQ(pair.left.slide(), 0);
    EXPECT_EQ(pair.left.countdown(), 500);
    EXPECT_TRUE(pair.leftHost.timer);
    pair.ticks(499);
    EXPECT_EQ(pair.left.countdown(), 1);
    pair.ticks(1);
    EXPECT_EQ(pair.left.state(), kMinimised);
    EXPECT_EQ(pair.left.countdown(), -1);
    EXPECT_FALSE(pair.leftHost.timer);
  }
  {
    SCOPED_TRACE("mode 3: a minimised bar hides 500 ticks later, fading 4 a tick");
    Pair pair(kAutoMinimise | kAutoHide);
    pair.ticks(500);
    // The tick that ends the countdown only switches the state and skips the animation, so the
    // alpha is still 255 and the fade starts one tick later.
    EXPECT_EQ(pair.left.state(), kHidden);
    EXPECT_EQ(pair.left.alpha(), 255);
    pair.ticks(1);
    EXPECT_EQ(pair.left.alpha(), 251);
    // 63 fade ticks in total: 255 - 63 * 4 = 3.
    pair.ticks(62);
    EXPECT_EQ(pair.left.alpha(), 3);
    EXPECT_TRUE(pair.leftHost.timer);
    pair.ticks(1);  // the 64th
    EXPECT_EQ(pair.left.alpha(), 0);
    EXPECT_EQ(pair.left.countdown(), -1);
    EXPECT_FALSE(pair.leftHost.timer);
    EXPECT_TRUE(pair.left.claimRect().empty());
  }
}

TEST(LauncherBar, AnExpandedBarMinimisesBothAfterItsCountdown) {
  Pair pair(kAutoMinimise);
  pair.press(20, kMainY, 40);  // a click on the minimised left bar expands it
  EXPECT_EQ(pair.left.state(), kExpanded);
  EXPECT_EQ(pair.right.state(), kMinimised);
  // The left bar's release sets this to 1000 before the right bar ticks in the same step, so both
  // closing ticks of press() count.
  EXPECT_EQ(pair.right.countdown(), 1000 - 2);
  EXPECT_TRUE(pair.leftHost.commands.empty());  // expanding is not a click
  pair.ticks(20);
  EXPECT_EQ(pair.left.slide(), 256);
  EXPECT_EQ(pair.left.alpha(), 255);
  pair.ticks(500);
  EXPECT_EQ(pair.left.state(), kMinimised);
  // 522 ticks have passed since the expansion: 2 in press(), then 20 and 500. The 500th minimised
  // the bar with a fresh 500, and 22 have gone from that.
  EXPECT_EQ(pair.left.countdown(), 500 - 22);
  EXPECT_EQ(pair.right.state(), kMinimised);
  pair.ticks(10);
  EXPECT_EQ(pair.left.slide(), 0);
}

TEST(LauncherBar, EdgeZonePressesShowAndSwapTheBars) {
  Pair pair(kAutoMinimise | kAutoHide);
  // Enough for the countdown of 500 and the 64 ticks of fading.
  pair.ticks(600);
  ASSERT_EQ(pair.left.state(), kHidden);
  ASSERT_EQ(pair.right.state(), kHidden);
  {
    SCOPED_TRACE("outside the zone nothing happens");
    pair.left.onOtherPress(55, 500);
    pair.right.onOtherPress(55, 500);
    EXPECT_EQ(pair.left.state(), kHidden);
  }
  {
    SCOPED_TRACE("within 54 pixels of either edge both show minimised");
    // 1920 - 54 = 1866 is the first column of the right zone. The left bar's call already shows
    // both, so the right bar's call finds itself minimised with no expanded sibling and only
    // raises its window.
    pair.left.onOtherPress(1866, 500);
    pair.right.onOtherPress(1866, 500);
    EXPECT_EQ(pair.left.state(), kMinimised);
    EXPECT_EQ(pair.right.state(), kMinimised);
    EXPECT_EQ(pair.left.countdown(), 500);
    EXPECT_TRUE(pair.leftHost.timer && pair.rightHost.timer);
    EXPECT_GE(pair.leftHost.raised, 1);
    // From 0 in steps of 20, twelve ticks give 240 and the 13th is capped at 255.
    pair.ticks(13);
    EXPECT_EQ(pair.left.alpha(), 255);
  }
  {
    SCOPED_TRACE("a minimised bar's own edge takes the expansion from its sibling");
    pair.press(5, kMainY, 40);
    ASSERT_EQ(pair.left.state(), kExpanded);
    const int32_t former = pair.left.countdown();
    // The left bar is expanded and keeps its state on this call; the right bar's call makes the
    // swap, since the press is in its own zone.
    pair.left.onOtherPress(1900, 300);
    pair.right.onOtherPress(1900, 300);
    EXPECT_EQ(pair.right.state(), kExpanded);
    EXPECT_EQ(pair.right.countdown(), former);
    EXPECT_EQ(pair.left.state(), kMinimised);
    EXPECT_EQ(pair.left.countdown(), 1000);
  }
}

TEST(LauncherBar, GesturesRunTheButtonsActions) {
  {
    SCOPED_TRACE("a tap on crop");
    Pair pair(0);
    pair.press(20, kCropY, 100);
    EXPECT_EQ(pair.leftHost.commands, std::vector<uint32_t>{32775});
    EXPECT_EQ(pair.left.gesture(), 0);
    EXPECT_FALSE(pair.leftHost.timer);
  }
  {
    SCOPED_TRACE("a 1.2 s hold on crop does nothing");
    Pair pair(0);
    // The hold passes 1000 ms on its 51st tick. Crop has no long action, and the gesture is over
    // by then, so the release is no click either.
    pair.press(20, kCropY, 1200);
    EXPECT_TRUE(pair.leftHost.commands.empty());
  }
  {
    SCOPED_TRACE("a right click on main opens the tray menu; a left click the document");
    Pair pair(0);
    // A right release runs the long action at once, whatever the length of the press, which is why
    // 60 ms opens the menu.
    pair.press(20, kMainY, 60, kRightDown, kRightUp);
    pair.press(20, kMainY, 60);
    pair.press(20, kAnnotationY, 60, kMiddleDown, kMiddleUp);  // nothing on a long annotation
    EXPECT_EQ(pair.leftHost.commands, (std::vector<uint32_t>{32771, 32776}));
  }
  {
    SCOPED_TRACE("a release off the pressed button clicks nothing");
    Pair pair(0);
    pair.left.onClaimedEvent(kLeftDown, 20, kCropY);
    pair.left.onClaimedEvent(kMove, 20, kCropY + 10);
    // No tick runs between the three events, so the first one sees a finished left press. It began
    // on crop and ends on main, and that mismatch prevents the click.
    pair.left.onClaimedEvent(kLeftUp, 20, kMainY);  // moved 43: a drag then
    pair.ticks(3);
    EXPECT_TRUE(pair.leftHost.commands.empty());
  }
}

TEST(LauncherBar, KeyButtonsSendKeys) {
  constexpr uint16_t kNext = 0x22, kPrior = 0x21, kEscape = 0x1B, kMenu = 0x12, kF4 = 0x73;
  // flags 3: main, page down, page up, crop, annotation, Escape on top.
  Pair pair(0, kEscapeKeyButton | kPageButtons);
  // Rows are counted from the bar's bottom: 50 for main, then 36 for each middle button, with 18
  // reaching the centre of one.
  const LauncherBar::Layout layout = pair.left.layout();
  const int32_t bottom = layout.bar.bottom;
  pair.press(20, bottom - 50 - 18, 60);        // page down
  pair.press(20, bottom - 50 - 36 - 18, 60);   // page up
  const int32_t escapeY = layout.bar.top + 10;
  pair.press(20, escapeY, 60);
  pair.press(20, escapeY, 1100);               // long: Alt+F4
  const std::vector<std::pair<uint16_t, bool>> expected = {
      {kNext, false}, {kNext, true},  {kPrior, false}, {kPrior, true}, {kEscape, false},
      {kEscape, true}, {kMenu, false}, {kF4, false},   {kF4, true},    {kMenu, true}};
  // Fatal on a mismatch, because the loop below indexes the recorded keys by the expected count.
  ASSERT_EQ(pair.leftHost.keys.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pair.leftHost.keys[i].virtualKey, expected[i].first) << i;
    EXPECT_EQ(pair.leftHost.keys[i].up, expected[i].second) << i;
  }
}

TEST(LauncherBar, ADragMovesBothBarsAndStoresThePositionOnRelease) {
  Pair pair(0);
  pair.left.onClaimedEvent(kLeftDown, 20, kMainY);
  pair.ticks(1);
  pair.left.onClaimedEvent(kMove, 20, kMainY - 12);  // h / 3 = 12: not yet
  pair.ticks(1);
  EXPECT_FALSE(pair.left.dragging());
  // 13 exceeds the limit of 12, so this tick starts the drag with an offset of 700 - 675 = 25; the
  // bar itself moves from the next tick on.
  pair.left.onClaimedEvent(kMove, 20, kMainY - 13);
  pair.ticks(1);
  EXPECT_TRUE(pair.left.dragging());
  pair.left.onClaimedEvent(kMove, 20, kMainY - 300);
  pair.ticks(30);  // the bar follows halfway each tick
  // The pointer at 400 less the offset of 25 gives an anchor of 375. Thirty halvings close the
  // gap, and one pixel is allowed for whole-number rounding.
  EXPECT_NEAR(pair.left.position(), (675.0f - 300.0f) / 1080.0f, 1.0f / 1080.0f);
  EXPECT_FLOAT_EQ(pair.right.position(), pair.left.position());
  EXPECT_TRUE(pair.leftHost.stored.empty());
  pair.left.onClaimedEvent(kLeftUp, 20, kMainY - 300);
  pair.ticks(2);
  ASSERT_EQ(pair.leftHost.stored.size(), 1u);
  EXPECT_EQ(pair.leftHost.stored[0], static_cast<uint32_t>(static_cast<int32_t>(pair.left.position() * 65536.0f)));
  EXPECT_TRUE(pair.leftHost.commands.empty());
  {
    SCOPED_TRACE("dragged past the top: kept a top piece and a middle below it");
    // The bar now has its anchor at 375, so row 400 is on the main button again.
    pair.left.onClaimedEvent(kLeftDown, 20, 400);
    pair.ticks(1);
    pair.left.onClaimedEvent(kMove, 20, -2000);
    pair.ticks(40);
    // The highest place allowed: a top piece of 50 and a middle of 36 above the anchor.
    EXPECT_FLOAT_EQ(pair.left.position(), 86.0f / 1080.0f);
    pair.left.onClaimedEvent(kLeftUp, 20, -2000);
    pair.ticks(1);
  }
}

TEST(LauncherBar, APlaceAboveTheTopIsCorrectedAndWrittenOnce) {
  Pair pair(0, 31);
  pair.left.place(kScreen, kScreen, 96, 31, 0);  // 0: the stack would stand above the screen
  const LauncherBar::Layout first = pair.left.layout();
  EXPECT_EQ(first.window.top, 0);
  // The stack needs 302 rows above its anchor. The cast truncates 18325.8 to 18325, which is about
  // 301.99 rows when read back, so later layouts may correct again; they arrive at the same value
  // and must not store it anew.
  ASSERT_EQ(pair.leftHost.stored, std::vector<uint32_t>{static_cast<uint32_t>(302.0f / 1080.0f * 65536.0f)});
  pair.left.layout();
  pair.left.claimRect();
  EXPECT_EQ(pair.leftHost.stored.size(), 1u);
}

// Every stored place on every monitor and scale leaves the whole bar, both sides, in the
// work area: the window (all its pieces) and the part that takes presses. Pinned: a stored
// 1.0 stands on the work area's bottom edge, 0.5 where it was stored.
TEST(LauncherBar, TheWholeBarStaysInTheWorkArea) {
  const struct {
    const char* what;
    Rect screen, work;
  } monitors[] = {
      {"1280 x 800", {0, 0, 1280, 800}, {0, 0, 1280, 800}},
      {"1280 x 800, task bar at the bottom", {0, 0, 1280, 800}, {0, 0, 1280, 760}},
      {"1920 x 1080", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
      {"1920 x 1080, task bar at the bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1020}},
      {"1920 x 1080, task bar at the top", {0, 0, 1920, 1080}, {0, 60, 1920, 1080}},
      {"1920 x 1080, task bar at the left", {0, 0, 1920, 1080}, {60, 0, 1920, 1080}},
      {"1920 x 1080 right of the first, task bar at its right", {1280, 0, 3200, 1080}, {1280, 0, 3140, 1080}},
  };
  // As fractions of the screen height these are 0, 0.5 and 1.0.
  const uint32_t stored[] = {0, 32768, 65536};
  const int32_t dpis[] = {96, 144};
  const int32_t flagSets[] = {0, 31};
  // Right and bottom are exclusive, so a rectangle that shares an edge with the area still counts
  // as inside.
  const auto inside = [](const Rect& r, const Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
  };
  for (const auto& m : monitors) {
    for (uint32_t position : stored) {
      for (int32_t dpi : dpis) {
        for (int32_t flags : flagSets) {
          SCOPED_TRACE(::testing::Message() << m.what << ", stored " << position << ", " << dpi << " dpi, flags "
                                            << flags);
          Pair pair(0, flags);
          for (LauncherBar* bar : {&pair.left, &pair.right}) {
            bar->place(m.screen, m.work, dpi, flags, position);
            const LauncherBar::Layout layout = bar->layout();
            EXPECT_TRUE(inside(layout.window, m.work)) << "window " << layout.window.left << "," << layout.window.top
                                                       << " " << layout.window.right << "," << layout.window.bottom;
            EXPECT_TRUE(inside(layout.bar, m.work)) << "bar " << layout.bar.top << ".." << layout.bar.bottom;
            EXPECT_TRUE(inside(bar->claimRect(), m.work));
            // At the screen's edge where the work area reaches it, else at the work area's.
            EXPECT_EQ(bar->side() == 1 ? layout.window.left : layout.window.right,
                      bar->side() == 1 ? m.work.left : m.work.right);
            if (position == 65536) EXPECT_EQ(layout.window.bottom, m.work.bottom);
            const int32_t stack = layout.window.height();
            // Exactness is asked for only where the middle of the screen leaves room both ways. On
            // 800 rows with a work area ending at 760, the anchor 400 plus a bottom piece of 50
            // fits, and the place has to be kept.
            if (position == 32768 && m.work.top + stack <= m.screen.top + m.screen.height() / 2 &&
                m.screen.top + m.screen.height() / 2 + layout.scaled.bottom <= m.work.bottom) {
              EXPECT_EQ(layout.stack.anchor, m.screen.top + m.screen.height() / 2) << "a place that fits is kept";
            }
          }
        }
      }
    }
  }
}

// The cases seen on screen: a bar stored at the bottom of 1280 x 800 hung 50 rows below
// it, and one stored at 96 dpi read at 144 dpi on 1920 x 1080 put its main button below
// the screen; a drag far down stops at the task bar, and stores a place that fits.
TEST(LauncherBar, StoredPlacesAndDragsEndAtTheWorkAreasEdge) {
  Pair pair(0);
  pair.left.place({0, 0, 1280, 800}, {0, 0, 1280, 800}, 96, 0, 65536);
  EXPECT_EQ(pair.left.layout().window.bottom, 800);
  // Stored at 96 dpi with the main button's bottom at 1062; at 144 dpi it would reach 1087.
  const uint32_t low = static_cast<uint32_t>(1012.5f / 1080.0f * 65536.0f);
  pair.left.place(kScreen, kScreen, 96, 0, low);
  EXPECT_EQ(pair.left.layout().window.bottom, 1062);
  pair.left.place(kScreen, kScreen, 144, 0, low);
  const LauncherBar::Layout scaled = pair.left.layout();
  EXPECT_EQ(scaled.window.bottom, 1080);
  // Row 1079 is the last on the screen, so the main button can be pressed right down to the edge.
  EXPECT_EQ(hitTest(scaled.bar, scaled.scaled, scaled.buttons, 10, 1079), kMain);

  const Rect work = {0, 0, 1920, 1040};
  pair.left.place(kScreen, work, 96, 0, kDefaultStoredPosition);
  pair.right.place(kScreen, work, 96, 0, kDefaultStoredPosition);
  pair.left.onClaimedEvent(kLeftDown, 20, kMainY);
  pair.ticks(1);
  pair.left.onClaimedEvent(kMove, 20, kMainY + 20);
  pair.ticks(1);
  ASSERT_TRUE(pair.left.dragging());
  pair.left.onClaimedEvent(kMove, 20, 5000);
  // The anchor stops at 1040 - 50 = 990, however far below the pointer is.
  pair.ticks(40);
  EXPECT_EQ(pair.left.layout().window.bottom, 1040);
  EXPECT_EQ(pair.right.layout().window.bottom, 1040);
  pair.left.onClaimedEvent(kLeftUp, 20, 5000);
  pair.ticks(2);
  ASSERT_EQ(pair.leftHost.stored.size(), 1u);
  pair.left.place(kScreen, work, 96, 0, pair.leftHost.stored[0]);
  EXPECT_LE(pair.left.layout().window.bottom, 1040);
  // 990 / 1080 is stored as 60074 after truncation and reads back as about 989.99, so the bar may
  // come back one row higher.
  EXPECT_GE(pair.left.layout().window.bottom, 1039) << "stored where it was dropped";
}

TEST(LauncherBar, RecordingAndCastFollowTheirWordsAndBlink) {
  Pair pair(0);
  pair.left.setRecordingState(0x40000000u, true);
  EXPECT_TRUE(pair.leftHost.timer);
  // 0x10000 is a multiple of 2048, so only the 1900 counts. onTick is called directly here because
  // ticks() would move the clock by 20 and step over the boundary.
  pair.clock = 0x10000 + 1900;  // (tick & 2047) = 1900: not yet
  pair.left.onTick();
  EXPECT_FALSE(pair.left.recordingBlink());
  pair.clock += 1;
  pair.left.onTick();
  EXPECT_TRUE(pair.left.recordingBlink());
  pair.clock += 147;  // 2048: wraps to 0
  pair.left.onTick();
  EXPECT_FALSE(pair.left.recordingBlink());
  {
    SCOPED_TRACE("paused: no blink; the button resumes, a long press stops");
    pair.left.setRecordingState(0xC0000000u, true);
    // A time in the lit part of the cycle, so only the paused word can keep the blink off.
    pair.clock = 1950;
    pair.left.onTick();
    EXPECT_FALSE(pair.left.recordingBlink());
    const int32_t recorderY = pair.left.layout().bar.bottom - 50 - 18;
    pair.press(20, recorderY, 60);
    pair.press(20, recorderY, 1100);
    // The top bit is set while paused, so a click sends 0; the long press sends 2 whatever the
    // word.
    EXPECT_EQ(pair.leftHost.recorder, (std::vector<int32_t>{0, 2}));
  }
  {
    SCOPED_TRACE("a negative cast word blinks the same way");
    // The recording word is cleared first, so the blink and the button above main come from the
    // cast word alone.
    pair.left.setRecordingState(0, true);
    pair.left.setCastState(0x80000000u, false);
    EXPECT_FALSE(pair.left.castHere());
    pair.clock = 1901;
    pair.left.onTick();
    EXPECT_TRUE(pair.left.castBlink());
    const int32_t castY = pair.left.layout().bar.bottom - 50 - 18;
    pair.press(20, castY, 60);
    pair.press(20, castY, 1100);
    // The last argument of castAt tells the two apart: 1 for a click, 0 for a long press.
    EXPECT_EQ(pair.leftHost.casts, (std::vector<int32_t>{1, 0}));
  }
}

}  // namespace
}  // namespace main::quicklauncher
