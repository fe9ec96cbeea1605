// The touch sensor's instant mode as the board's real view groups ask for it under Wine:
// each kind of view, once the main window makes its keys current, opens the sensor,
// takes its bit of the sensor state word and sends the command without waiting; the
// groups of a fake main window with and without a sensor.
#include "main/view/SensorInstantMode.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using testsupport::FakeMainWnd;
using testsupport::MemoryUserInfo;
using testsupport::pumpUntil;
using testsupport::ViewThread;

const RECT kArea = {100, 80, 740, 480};
const std::string kSent = "sensor instant_mode=C,1000,0x00000001 async 1000";

std::vector<std::string> sensorCalls(const FakeMainWnd& main) {
  std::vector<std::string> found;
  for (const std::string& call : main.calls) {
    if (call.rfind("sensor", 0) == 0) found.push_back(call);
  }
  return found;
}

// Whether the group's view is up, with its drawing surface.
bool viewShown(CMainViewGroup* group) {
  if (CPageEdit* page = group->pageEdit()) return page->road().dib().bits() != nullptr;
  if (CPageEdit* windowed = group->pageEditWindow()) return windowed->road().dib().bits() != nullptr;
  if (CInstantEdit* annotation = group->instantEdit()) return annotation->road().dib().bits() != nullptr;
  return false;
}

class SensorInstantModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?"; }
  void TearDown() override { close(); }
  void close() {
    if (!main.group) return;
    main.group->DestroyWindow();
    pumpUntil([&] { return main.group == nullptr; }, 20000);
  }

  platform_windows::GdiplusSession gdiplus;  // the bars' pictures
  ViewThread thread;
  MemoryUserInfo user;
  FakeMainWnd main;
};

TEST_F(SensorInstantModeTest, EveryViewPutsAnOpenSensorIntoInstantModeWhenItsKeysBecomeCurrent) {
  struct Case {
    int32_t type;
    bool sensor;
    uint32_t before, after;  // the sensor state word
  };
  const Case cases[] = {
      {CViewGroup::kAnnotation, true, 0x0, 0x1},
      // Bits 1-3 go; another process's bit stays.
      {CViewGroup::kCrop, true, 0x1E, 0x11},
      {CViewGroup::kFullScreenNote, true, 0xE, 0x1},
      {CViewGroup::kWindowedNote, true, 0x10, 0x11},
      // No sensor to open: the word is left alone and nothing is sent.
      {CViewGroup::kAnnotation, false, 0xE, 0xE},
      {CViewGroup::kFullScreenNote, false, 0x0, 0x0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + (c.sensor ? " with" : " without") + " a sensor");
    main.calls.clear();
    main.sensorPresent = c.sensor;
    main.sensorWord = c.before;
    auto* group = new CMainViewGroup(&user.user);
    ASSERT_TRUE(group->create(c.type, kArea.left, kArea.top, kArea.right, kArea.bottom, 96, 96));
    main.group = group;
    ASSERT_TRUE(pumpUntil([&] { return viewShown(group); }, 5000));
    EXPECT_TRUE(sensorCalls(main).empty()) << "a view asks for the sensor only with its keys";
    EXPECT_EQ(main.sensorWord, c.before);

    group->installHotkeys();
    EXPECT_EQ(main.sensorWord, c.after);
    EXPECT_EQ(sensorCalls(main), c.sensor ? std::vector<std::string>{kSent} : std::vector<std::string>{});
    close();
  }
}

TEST_F(SensorInstantModeTest, AGroupWithoutAViewLeavesTheSensorAlone) {
  main.sensorPresent = true;
  CMainViewGroup group(&user.user);  // never created: no view
  group.installHotkeys();
  EXPECT_TRUE(main.calls.empty());
  EXPECT_EQ(main.sensorWord, 0u);
}

}  // namespace
}  // namespace view
}  // namespace main
