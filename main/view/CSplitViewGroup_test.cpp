// Split annotation mode under Wine: panes per screen size, each pane's starting pen, the
// menu's re-splits (made before the old panes go), a failed creation that leaves nothing
// behind, drawing and clearing in one pane (split_mode.png in the test's folder). It has
// the desktop alone.
#include "main/view/CSplitViewGroup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "main/view/ViewTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/document/PictureTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using testsupport::captureScreen;
using testsupport::FakeMainWnd;
using testsupport::mouseInput;
using testsupport::mouseStroke;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::rgbAt;
using testsupport::savePicture;
using testsupport::sendMouse;
using testsupport::ViewThread;

TEST(SplitScaleTest, PaneCountsFollowTheScreensShorterSide) {
  const struct {
    int32_t w, h;
    float scale;
    int32_t panes, limit;
  } cases[] = {
      {1280, 800, 0.10546875f, 2, 2}, {1920, 1080, 0.078125f, 2, 2},  {2560, 1440, 0.05859375f, 2, 3},
      {2880, 1800, 0.046875f, 3, 4},  {3840, 2160, 0.0390625f, 4, 4}, {1280, 720, 0.1171875f, 2, 2},
  };
  for (const auto& c : cases) {
    const float scale = CSplitViewGroup::splitScale(c.w, c.h);
    EXPECT_FLOAT_EQ(scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(CSplitViewGroup::paneCountFor(scale), c.panes) << c.w << "x" << c.h;
    EXPECT_EQ(CSplitViewGroup::resplitLimit(scale), c.limit) << c.w << "x" << c.h;
    // A re-split never offers fewer panes than the split began with.
    EXPECT_GE(c.limit, c.panes);
  }
}

// A pane whose window cannot be made.
class FailingPane : public CSplitInstantEdit {
 public:
  using CSplitInstantEdit::CSplitInstantEdit;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return -1;
    return CSplitInstantEdit::WindowProc(message, wParam, lParam);
  }
};

// A group whose panes fail from the given one on (-1: none fails); it notes the windows
// of every pane it made.
class TestSplitGroup : public CSplitViewGroup {
 public:
  int failFrom = -1;
  int made = 0;
  std::vector<CSplitInstantEdit*> all;

 protected:
  CSplitInstantEdit* newPane() override {
    const bool fail = failFrom >= 0 && made >= failFrom;
    ++made;
    CSplitInstantEdit* pane = fail ? new FailingPane(barScaleValue()) : new CSplitInstantEdit(barScaleValue());
    all.push_back(pane);
    return pane;
  }
};

class SplitGroupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?"; }
  void TearDown() override {
    if (main.group) {
      main.group->DestroyWindow();
      pumpUntil([&] { return main.group == nullptr; }, 20000);
    }
  }

  TestSplitGroup* open(int32_t w, int32_t h) {
    auto* group = new TestSplitGroup();
    if (!group->create(CViewGroup::kSplit, 0, 0, w, h, 96, 96)) {
      delete group;
      return nullptr;
    }
    main.group = group;
    return group;
  }

  static bool pagesShown(CSplitViewGroup* group) {
    for (CSplitInstantEdit* pane : group->panes()) {
      quillora::document::QuilloraArchive* archive = pane->archive();
      if (!archive || !archive->page() || !archive->isPageComplete() || !pane->road().dib().bits()) return false;
    }
    return true;
  }

  // The colour slot and width slot of a pane's marker pen, from its note's tools header;
  // the eraser's width slot is always 3.
  static std::pair<int, int> penSlots(CSplitInstantEdit* pane) {
    Ptr<quillora::Bytes> tools = pane->archive()->getToolRef();
    if (!tools || tools->size() < 6 || tools->data()[5] != 3) return {-1, -1};
    return {tools->data()[2], tools->data()[3]};
  }

  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::GdiplusSession gdiplus;
  ViewThread thread;
  FakeMainWnd main;
};

// A 1920 x 1080 split: two panes of 960 whose page keeps a margin of 13 pixels at both
// sides, their bars 84 pixels high, the menu bar only with close and "2" (which, with two
// panes, does nothing).
TEST_F(SplitGroupTest, TwoPanesOnA1080Screen) {
  TestSplitGroup* group = open(1920, 1080);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->panes().size(), 2u);
  ASSERT_TRUE(pumpUntil([&] { return pagesShown(group); }));
  for (size_t i = 0; i < 2; ++i) {
    CSplitInstantEdit* pane = group->panes()[i];
    RECT rect;
    pane->GetWindowRect(&rect);
    EXPECT_EQ(rect.left, static_cast<LONG>(960 * i));
    EXPECT_EQ(rect.right - rect.left, 960);
    EXPECT_EQ(rect.bottom - rect.top, 1080);
    const PagePlaceView place = pane->road().pagePlace();
    EXPECT_EQ(place.left, 13);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(place.width, 934);
    EXPECT_EQ(place.height, 1080);
    ASSERT_NE(pane->controlBar(), nullptr);
    EXPECT_EQ(pane->controlBar()->barHeight(), 84);
    // The desk in the margin, white paper on the page.
    wBitmap32* screen = pane->road().screenLayer();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->row(540)[5], CSplitInstantEdit::kDeskColour);
    EXPECT_EQ(screen->row(540)[480], CSplitInstantEdit::kPageColour);
  }
  ASSERT_NE(group->menuBar(), nullptr);
  EXPECT_EQ(group->menuBar()->paneCount(), 2);
  EXPECT_EQ(group->menuBar()->threeLeft(), nullptr);
  EXPECT_EQ(group->menuBar()->barHeight(), 101);

  const std::vector<CSplitInstantEdit*> before = group->panes();
  group->handleAction(CSplitViewGroup::kTwoPanesAction);
  EXPECT_EQ(group->panes(), before);
  EXPECT_EQ(group->made, 2);

  // The panes' bars follow a move of the group; the menu bar waits for a size.
  group->SetWindowPos(nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(group->panes()[1]->controlBar()->left(), 100 + 960);
  EXPECT_EQ(group->panes()[1]->controlBar()->top(), 50);
  EXPECT_EQ(group->menuBar()->left(), 0);
}

// A 3840 x 2160 split has four panes starting black, red, green, blue (width slot 2);
// "3" makes three new panes, the first of them black again (the fifth list since the
// split began), and the old panes go only after all new ones exist.
TEST_F(SplitGroupTest, FourPanesEachWithItsColourAndThreeNewOnesOnThree) {
  TestSplitGroup* group = open(3840, 2160);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->panes().size(), 4u);
  ASSERT_TRUE(pumpUntil([&] { return pagesShown(group); }));
  EXPECT_NE(group->menuBar()->fourRight(), nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(penSlots(group->panes()[i]), std::make_pair(i, 2)) << "pane " << i;
  }
  const std::vector<CSplitInstantEdit*> old = group->panes();
  group->handleAction(302);
  ASSERT_EQ(group->panes().size(), 3u);
  for (CSplitInstantEdit* pane : group->panes()) {
    EXPECT_EQ(std::find(old.begin(), old.end(), pane), old.end()) << "an old pane kept";
  }
  ASSERT_TRUE(pumpUntil([&] { return pagesShown(group); }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(penSlots(group->panes()[i]), std::make_pair(i, 2)) << "new pane " << i;
    RECT rect;
    group->panes()[i]->GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 1280 * i);
    EXPECT_EQ(rect.right - rect.left, 1280);
  }
}

// A re-split whose second new pane cannot be made keeps the panes shown; a creation
// whose second pane cannot be made leaves neither window nor panes.
TEST_F(SplitGroupTest, AFailedResplitKeepsTheOldPanesAndAFailedCreateLeavesNothing) {
  TestSplitGroup* group = open(3840, 2160);
  ASSERT_NE(group, nullptr);
  const std::vector<CSplitInstantEdit*> old = group->panes();
  group->failFrom = group->made + 1;
  EXPECT_FALSE(group->resplit(3));
  EXPECT_EQ(group->panes(), old);
  for (CSplitInstantEdit* pane : old) EXPECT_TRUE(IsWindow(pane->GetSafeHwnd()));
  EXPECT_EQ(group->made, 6);
  // Close on the menu: the group goes and tells the main window.
  group->handleAction(1);
  ASSERT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000));
  EXPECT_TRUE(main.saw("destroyed"));

  auto* failing = new TestSplitGroup();
  failing->failFrom = 1;
  std::vector<HWND> windows;
  EXPECT_FALSE(failing->create(CViewGroup::kSplit, 0, 0, 1920, 1080, 96, 96));
  EXPECT_EQ(failing->GetSafeHwnd(), nullptr) << "the group's window stays";
  EXPECT_TRUE(failing->panes().empty());
  EXPECT_EQ(failing->menuBar(), nullptr);
  EXPECT_EQ(failing->made, 2);
  EXPECT_EQ(main.calls.end(), std::find(main.calls.begin(), main.calls.end(), "destroyed other"))
      << "the main window was told of a group it never had";
  delete failing;

  // Types 0 to 2 are not the split group's.
  for (int32_t type : {0, 1, 2}) {
    TestSplitGroup other;
    EXPECT_FALSE(other.create(type, 0, 0, 640, 480, 96, 96)) << type;
  }
}

// Drawing in each pane of the screen's split, then clearing the first: only its page is
// emptied. split_mode.png shows both panes with their strokes before the clearing.
TEST_F(SplitGroupTest, ClearingOnePaneLeavesTheOther) {
  TestSplitGroup* group = open(width, height);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->panes().size(), 2u);
  ASSERT_TRUE(pumpUntil([&] { return pagesShown(group); }));
  pumpFor(800);  // the menu bar comes down
  const int paneW = width / 2;
  for (int i = 0; i < 2; ++i) {
    const int x0 = paneW * i + paneW / 4, x1 = paneW * i + paneW * 3 / 4;
    ASSERT_TRUE(mouseStroke(x0, height / 3, x1, height / 2));
  }
  ASSERT_TRUE(pumpUntil([&] {
    return group->panes()[0]->archive()->page()->count() == 1 && group->panes()[1]->archive()->page()->count() == 1;
  }));
  pumpFor(300);

  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(captureScreen(RECT{0, 0, width, height}, shot));
  EXPECT_TRUE(savePicture(shot, "split_mode.png"));
  const int margin = group->panes()[0]->pageMarginFor(height);
  EXPECT_EQ(rgbAt(shot, margin / 2, height / 2), 0xC0C0C0u) << "the desk beside the page";
  EXPECT_EQ(rgbAt(shot, margin + 10, height / 5), 0xFFFFFFu) << "the paper";
  // The first pane's ink is black, the second's red.
  const auto inkAt = [&](int i) {
    const int x = paneW * i + paneW / 2, y = height * 5 / 12;
    uint32_t found = 0xFFFFFF;
    for (int dy = -6; dy <= 6; ++dy) {
      const uint32_t c = rgbAt(shot, x, y + dy);
      if (c != 0xFFFFFFu) found = c;
    }
    return found;
  };
  const uint32_t first = inkAt(0), second = inkAt(1);
  EXPECT_LT((first >> 16) & 0xFF, 0x60u) << std::hex << first;
  EXPECT_GT((second >> 16) & 0xFF, 0xA0u) << std::hex << second;
  EXPECT_LT(second & 0xFF, 0x60u) << std::hex << second;

  group->panes()[0]->action(111);
  ASSERT_TRUE(pumpUntil([&] { return group->panes()[0]->archive()->page()->count() == 0; }));
  pumpFor(100);
  EXPECT_EQ(group->panes()[1]->archive()->page()->count(), 1);
}

}  // namespace
}  // namespace view
}  // namespace main
