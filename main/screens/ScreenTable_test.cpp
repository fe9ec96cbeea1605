/*
 * Runs a real ScreenTable against fake monitors and a recording board and compares the states,
 * calls and advice that come out. The fixture sets up two monitors, and start() brings the table
 * to idle on D1 with the logs emptied. A mode switch or display change then makes the table call
 * the board and its stub groups, which write into one shared event list, so an expected string
 * fixes the order across both. A stub that is closed or destroyed calls back into the table, which
 * is how the re-entrant paths are reached.
 */
#include "main/screens/ScreenTable.h"

#include <gtest/gtest.h>

#include "main/screens/ScreenTestSupport.h"
#include "platform/TraceTestSupport.h"

namespace main::screens {
namespace {

using testsupport::FakeMonitors;
using testsupport::RecordingBoard;

const ScreenRect kD1 = {0, 0, 1920, 1080};
const ScreenRect kD2 = {1920, 0, 3200, 1024};

// Two monitors and a board started as the main window starts it: idle on the primary
// monitor, then the display change posted at creation.
class ScreenTableTest : public ::testing::Test {
 protected:
  // The initializer only binds references, so the monitors can be added afterwards. The board
  // needs the table's address before a group ends, since each stub reports its end through it.
  ScreenTableTest() : table(monitors, board) {
    board.table = &table;
    monitors.add(L"D1", kD1, 96);
    monitors.add(L"D2", kD2, 144);
  }
  // Empties the logs but not board.groups or nextWindow, so window numbers go on counting when a
  // test calls it again.
  void start() {
    table.setScreenMode(kIdle, L"D1", true);
    table.onDisplayChange();
    board.events.clear();
    board.advice.clear();
  }
  std::string states() {
    std::string text;
    for (const auto& r : table.records()) {
      // Copies each wide character into a char, which works because the names here are ASCII.
      text += (text.empty() ? "" : " ") + std::string(r.name.begin(), r.name.end()) + ":" + std::to_string(r.state);
    }
    return text;
  }
  std::string events() {
    std::string text;
    for (const auto& e : board.events) text += (text.empty() ? "" : ", ") + e;
    return text;
  }

  FakeMonitors monitors;
  RecordingBoard board;
  // Declared after monitors and board because it holds references to both.
  ScreenTable table;
};

TEST_F(ScreenTableTest, StartsIdleOnThePrimaryAndTellsTheAdviceWindowTheLastMonitorAdded) {
  table.setScreenMode(kIdle, L"D1", true);
  table.onDisplayChange();
  EXPECT_EQ(states(), "D1:1 D2:0");
  EXPECT_EQ(board.launchers, L"D1");
  EXPECT_EQ(table.currentScreen(), L"D1");
  ASSERT_FALSE(board.advice.empty());
  EXPECT_TRUE(board.advice.back().target.rect == kD2) << "every call tells the advice window, the last one wins";
  EXPECT_EQ(board.advice.back().target.dpiX, 144);
}

TEST_F(ScreenTableTest, APressOnTheOtherMonitorMovesIdleThereOnce) {
  start();
  table.setScreenMode(kIdle, L"D2", true);
  EXPECT_EQ(states(), "D1:0 D2:1");
  EXPECT_EQ(board.launchers, L"D2");
  EXPECT_EQ(table.currentScreen(), L"D2");
  board.events.clear();
  table.setScreenMode(kIdle, L"D2", true);
  EXPECT_EQ(states(), "D1:0 D2:1");
  EXPECT_EQ(events(), "") << "a second press on the same monitor places nothing again";
}

// The document views' close ends the group at once and re-enters the table, which
// makes that screen idle in the middle of the switch.
TEST_F(ScreenTableTest, DocumentModeMovesFromOneScreenToTheOther) {
  start();
  table.setScreenMode(kDocument, L"D1", true);
  ASSERT_EQ(states(), "D1:4 D2:0");
  // Window 1 is D1's document group. The pointer stays usable after the close because the board
  // keeps ended groups.
  testsupport::StubViewGroup* first = board.group(1);
  table.setScreenMode(kDocument, L"D2", true);
  EXPECT_EQ(states(), "D1:0 D2:4");
  EXPECT_FALSE(first->alive());
  EXPECT_EQ(board.launchers, L"") << "the launchers hide again after the closed screen went idle";
  EXPECT_EQ(events(), "create 2 as 1, hotkeys 1, close 1, launchers placed, create 2 as 2, hotkeys 2");
  ASSERT_NE(table.recordNamed(L"D2")->group, nullptr);
  EXPECT_EQ(board.group(2)->rect_, kD2);
  EXPECT_EQ(board.advice.back().window, 2) << "the activated group's window goes with the target";
}

TEST_F(ScreenTableTest, ADocumentWindowBlocksTheOtherScreens) {
  start();
  table.setScreenMode(kDocumentWindow, L"D1", true);
  ASSERT_EQ(states(), "D1:5 D2:0");
  board.events.clear();
  // These two presses on D2 log nothing, while each of the six types on D1 installs window 1's hot
  // keys again, which gives the six entries below.
  for (const int32_t type : {kIdle, kDocumentWindow}) table.setScreenMode(type, L"D2", true);
  for (const int32_t type : {kIdle, kAnnotation, kCrop, kDocument, kDocumentWindow, kSplit}) {
    table.setScreenMode(type, L"D1", true);
  }
  EXPECT_EQ(states(), "D1:5 D2:0");
  EXPECT_EQ(events(), "hotkeys 1, hotkeys 1, hotkeys 1, hotkeys 1, hotkeys 1, hotkeys 1");
}

TEST_F(ScreenTableTest, AnUnknownMonitorChangesNothing) {
  start();
  quillora::testsupport::TraceLines trace;
  table.setScreenMode(kAnnotation, L"\\\\.\\DISPLAY9", true);
  EXPECT_TRUE(trace.has("Main: invalide target monitor"));
  EXPECT_EQ(states(), "D1:1 D2:0");
  EXPECT_EQ(table.currentScreen(), L"D1");
  EXPECT_TRUE(board.advice.empty());
}

TEST_F(ScreenTableTest, ABusyStoreWithAnOpenPopupGivesTheNoticeInsteadOfTheDocument) {
  start();
  // Only a busy store and an open popup together stop the switch; a busy store without a popup
  // still opens the document on D2.
  const struct {
    bool busy, popup;
    int notices;
    const char* states;
  } cases[] = {
      {true, true, 1, "D1:1 D2:0"},
      {true, false, 0, "D1:0 D2:4"},
      {false, true, 0, "D1:0 D2:4"},
  };
  for (const auto& c : cases) {
    start();
    // Empties the list so that the next start() builds both records afresh instead of inheriting
    // D2's document from the round before.
    table.destroyAll();
    start();
    board.busy = c.busy;
    board.popup = c.popup;
    board.notices = 0;
    table.setScreenMode(kDocument, L"D2", true);
    EXPECT_EQ(board.notices, c.notices) << c.busy << c.popup;
    EXPECT_EQ(states(), c.states) << c.busy << c.popup;
    if (c.notices) EXPECT_EQ(board.popupRect, kD2) << "the popup comes to the monitor asked for";
  }
}

TEST_F(ScreenTableTest, UnpluggingAMonitorRemovesItsRecordBeforeItsGroupEnds) {
  start();
  // This group is window 1 and takes D1 out of idle; D1's own group, opened next, is window 2.
  table.setScreenMode(kAnnotation, L"D2", true);
  table.setScreenMode(kAnnotation, L"D1", true);
  ASSERT_EQ(states(), "D1:2 D2:2");
  testsupport::StubViewGroup* gone = board.group(1);
  monitors.remove(L"D2");
  monitors.monitors[L"D1"].rect = {0, 0, 1280, 800};
  board.events.clear();
  table.onDisplayChange();
  EXPECT_EQ(states(), "D1:2");
  EXPECT_FALSE(gone->alive());
  // The record has left the list when the window goes, so the callback finds nothing to make idle
  // and no launcher placement shows in the events.
  EXPECT_FALSE(gone->hadRecordWhenDestroyed());
  EXPECT_EQ(events(), "destroy 1, move 2, hotkeys 2") << "D1 follows its monitor's new rectangle";
  EXPECT_EQ(board.group(2)->rect_, (ScreenRect{0, 0, 1280, 800}));
}

TEST_F(ScreenTableTest, AGroupThatEndsMakesItsScreenIdleWhileTheWindowIsEnabled) {
  for (const bool enabled : {true, false}) {
    start();
    table.destroyAll();
    start();
    board.isEnabled = enabled;
    table.setScreenMode(kCrop, L"D2", true);
    // back() and not group(1), because the second round's group is window 2.
    board.groups.back()->destroyWindow();
    // Crop on D2 has already taken D1 from 1 to 0, so D2 alone shows the difference.
    EXPECT_EQ(states(), enabled ? "D1:0 D2:1" : "D1:0 D2:0") << enabled;
    EXPECT_EQ(table.recordNamed(L"D2")->group, nullptr);
  }
}

// The mode table, each state against each type, on the second monitor; the first stays
// idle unless the switch leaves idle.
TEST_F(ScreenTableTest, TheModeTable) {
  // Take kAnnotation against kIdle: the setup opens window 1 on D2 and puts D1 back to idle. The
  // idle press on D2 then takes D1 out of idle, yet D2 keeps its annotation, so the result is D1:0
  // D2:2 with just hotkeys 1. Type 9 is no mode and changes nothing.
  const struct {
    int32_t state;
    int32_t type;
    const char* states;
    const char* events;
  } cases[] = {
      {kNothing, kIdle, "D1:0 D2:1", "launchers placed"},
      {kNothing, kAnnotation, "D1:0 D2:2", "create 0 as 1, hotkeys 1"},
      {kNothing, kCrop, "D1:0 D2:3", "create 1 as 1, hotkeys 1"},
      {kNothing, kDocument, "D1:0 D2:4", "create 2 as 1, hotkeys 1"},
      {kNothing, kDocumentWindow, "D1:0 D2:5", "create 3 as 1, hotkeys 1"},
      {kNothing, kSplit, "D1:0 D2:6", "create 4 as 1, hotkeys 1"},
      {kNothing, 9, "D1:1 D2:0", ""},
      {kAnnotation, kIdle, "D1:0 D2:2", "hotkeys 1"},
      {kAnnotation, kCrop, "D1:1 D2:2", "hotkeys 1"},
      {kAnnotation, kDocument, "D1:1 D2:2", "hotkeys 1"},
      {kAnnotation, kDocumentWindow, "D1:1 D2:2", "hotkeys 1"},
      {kSplit, kAnnotation, "D1:1 D2:6", "hotkeys 1"},
      {kDocument, kIdle, "D1:0 D2:4", "hotkeys 1"},
      {kDocument, kAnnotation, "D1:1 D2:4", "hotkeys 1"},
      {kDocument, kDocument, "D1:1 D2:4", "hotkeys 1"},
      {kDocumentWindow, kIdle, "D1:0 D2:5", "hotkeys 1"},
      {kDocumentWindow, kSplit, "D1:0 D2:5", "hotkeys 1"},
  };
  for (const auto& c : cases) {
    start();
    table.destroyAll();
    // Must follow destroyAll: the records hold plain pointers to these groups and would be left
    // dangling. nextWindow restarts along with it, because group() takes window n from index n -
    // 1.
    board.groups.clear();
    board.nextWindow = 0;
    start();
    if (c.state != kNothing) {
      table.setScreenMode(c.state, L"D2", true);
      // Idle back on D1 without a user action; a document window keeps every screen from it.
      table.setScreenMode(kIdle, L"D1", false);
      ASSERT_EQ(table.recordNamed(L"D1")->state, c.state == kDocumentWindow ? kNothing : kIdle);
    }
    board.events.clear();
    table.setScreenMode(c.type, L"D2", true);
    EXPECT_EQ(states(), c.states) << c.state << " x " << c.type;
    EXPECT_EQ(events(), c.events) << c.state << " x " << c.type;
  }
}

TEST_F(ScreenTableTest, AMovedMonitorMovesItsGroupWithATrace) {
  start();
  // Window 1 is D2's annotation and window 2 is D1's document, so the display change meets both
  // kinds of trace line.
  table.setScreenMode(kAnnotation, L"D2", true);
  table.setScreenMode(kDocument, L"D1", true);
  monitors.monitors[L"D2"].rect = {1920, 0, 3840, 1080};
  monitors.monitors[L"D1"].rect = {0, 0, 1600, 900};
  quillora::testsupport::TraceLines trace;
  table.onDisplayChange();
  EXPECT_TRUE(trace.has("MAIN: InstantView Position is changed"));
  EXPECT_TRUE(trace.has("MAIN: MainDocument Position is changed"));
  EXPECT_EQ(board.group(1)->rect_, (ScreenRect{1920, 0, 3840, 1080}));
  EXPECT_EQ(board.group(2)->rect_, (ScreenRect{0, 0, 1600, 900}));
}

// A record in state 0 does not follow its monitor on a display change; a group opened
// there later still covers the monitor as it is.
TEST_F(ScreenTableTest, AGroupCoversTheMonitorAsItIsNow) {
  start();
  monitors.monitors[L"D2"].rect = {1280, 0, 2560, 720};
  table.onDisplayChange();
  table.setScreenMode(kAnnotation, L"D2", true);
  EXPECT_EQ(board.group(1)->rect_, (ScreenRect{1280, 0, 2560, 720}));
  EXPECT_EQ(table.recordNamed(L"D2")->rect, (ScreenRect{1280, 0, 2560, 720}));
}

TEST_F(ScreenTableTest, EnterDocumentModeClosesTheOtherDocumentScreen) {
  start();
  table.setScreenMode(kDocument, L"D1", true);
  table.setScreenMode(kAnnotation, L"D2", true);
  // Window 2 is D2's annotation group. Closing window 1 re-enters the table, which makes D1 idle
  // because the board is enabled by default.
  table.enterDocumentMode(board.group(2));
  EXPECT_FALSE(board.group(1)->alive());
  EXPECT_EQ(table.recordNamed(L"D2")->state, kDocument);
  EXPECT_EQ(table.recordNamed(L"D1")->state, kIdle);
}

TEST_F(ScreenTableTest, DestroyAllDetachesEachGroupFirst) {
  start();
  table.setScreenMode(kAnnotation, L"D1", true);
  table.setScreenMode(kSplit, L"D2", true);
  board.events.clear();
  table.destroyAll();
  // The walk starts at the last record, so D2's window 2 goes first. No launcher placement
  // follows, since a detached group's end finds no record.
  EXPECT_EQ(events(), "destroy 2, destroy 1");
  EXPECT_TRUE(table.records().empty());
  EXPECT_FALSE(board.group(1)->hadRecordWhenDestroyed());
  EXPECT_FALSE(board.group(2)->hadRecordWhenDestroyed());
}

TEST_F(ScreenTableTest, AGroupThatFailsToCreateLeavesTheScreenInStateNothing) {
  start();
  board.failCreate = true;
  quillora::testsupport::TraceLines trace;
  table.setScreenMode(kAnnotation, L"D2", true);
  // The switch still takes D1 out of idle and the failure does not bring it back, so neither
  // screen is idle afterwards.
  EXPECT_EQ(states(), "D1:0 D2:0");
  EXPECT_FALSE(trace.errors().empty());
}

}  // namespace
}  // namespace main::screens
