// Control bars under Wine: each alignment takes its edge of the frame (borders
// included), bars made first take the outer places, a new edge applies at the next
// layout, and the idle pass enables, disables and checks a bar's buttons through the
// frame's command routing.
#include "classlib/wnd/CControlBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CWinThread.h"
#include "classlib/wnd/FrameTestSupport.h"
#include "classlib/wnd/WndTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

using testsupport::ColourBar;
using testsupport::ColourView;
using testsupport::placeOf;
using testsupport::TestFrame;

// The expected rectangles below are worked out for this size; change it and they must be
// recalculated.
constexpr int kWidth = 300;
constexpr int kHeight = 200;

TEST(CControlBarLayout, EachAlignmentTakesItsEdge) {
  struct Case {
    DWORD style;
    CRect bar;
    CRect view;
  };
  // Every bar is 20 thick inside. One border across the edge makes 21, so a right bar starts at
  // 300 - 21 = 279; with all four borders a left bar is 22 wide. The borders at its ends add
  // nothing, because the stretched length is cut to the frame's 200.
  const Case cases[] = {
      {CBRS_TOP, CRect(0, 0, 300, 21), CRect(0, 21, 300, 200)},
      {CBRS_BOTTOM, CRect(0, 179, 300, 200), CRect(0, 0, 300, 179)},
      {CBRS_LEFT, CRect(0, 0, 21, 200), CRect(21, 0, 300, 200)},
      {CBRS_RIGHT, CRect(279, 0, 300, 200), CRect(0, 0, 279, 200)},
      {CBRS_ALIGN_TOP, CRect(0, 0, 300, 20), CRect(0, 20, 300, 200)},
      {CBRS_ALIGN_LEFT | CBRS_BORDER_ANY, CRect(0, 0, 22, 200), CRect(22, 0, 300, 200)},
      // Not docked: left where it was made, and the view has it all.
      {CBRS_BORDER_TOP, CRect(0, 0, 0, 0), CRect(0, 0, 300, 200)},
  };
  // A fresh frame for each case keeps one docking from affecting the next.
  for (const Case& c : cases) {
    TestFrame frame;
    ColourBar bar{20};
    ColourView view;
    frame.children = [&](TestFrame& f) {
      return bar.Make(c.style, &f, AFX_IDW_TOOLBAR) &&
             view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &f, AFX_IDW_PANE_FIRST);
    };
    ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP)) << "no window: is DISPLAY set?";
    frame.Place(40, 40, kWidth, kHeight);
    EXPECT_EQ(placeOf(bar), c.bar) << "bar style 0x" << std::hex << c.style;
    EXPECT_EQ(placeOf(view), c.view) << "bar style 0x" << std::hex << c.style;
    // Shows that PreCreateWindow removed the bar bits before the window was made.
    EXPECT_EQ(bar.GetStyle() & CBRS_ALL, 0u) << "the bar style stays out of the window style";
  }
}

// Each bar cuts from what the earlier ones left: the top bars take 10 and 20, so the side bars
// start at 30, and the right one begins at 300 - 40 = 260. The view gets the remainder.
TEST(CControlBarLayout, BarsMadeFirstTakeTheOuterPlaces) {
  TestFrame frame;
  ColourBar outerTop{10}, innerTop{20}, left{30}, right{40};
  ColourView view;
  frame.children = [&](TestFrame& f) {
    return outerTop.Make(CBRS_ALIGN_TOP, &f, AFX_IDW_TOOLBAR) &&
           innerTop.Make(CBRS_ALIGN_TOP, &f, AFX_IDW_TOOLBAR + 1) &&
           left.Make(CBRS_ALIGN_LEFT, &f, AFX_IDW_TOOLBAR + 2) &&
           right.Make(CBRS_ALIGN_RIGHT, &f, AFX_IDW_TOOLBAR + 3) &&
           view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &f, AFX_IDW_PANE_FIRST);
  };
  ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP));
  frame.Place(40, 40, kWidth, kHeight);
  EXPECT_EQ(placeOf(outerTop), CRect(0, 0, 300, 10));
  EXPECT_EQ(placeOf(innerTop), CRect(0, 10, 300, 30));
  EXPECT_EQ(placeOf(left), CRect(0, 30, 30, 200));
  EXPECT_EQ(placeOf(right), CRect(260, 30, 300, 200));
  EXPECT_EQ(placeOf(view), CRect(30, 30, 260, 200));

  // Docked to the other side: at the next layout, not before.
  left.SetBarStyle(CBRS_ALIGN_RIGHT);
  EXPECT_EQ(placeOf(left), CRect(0, 30, 30, 200));
  frame.RecalcLayout();
  // Both bars now share the right edge. The one made earlier is still served first and takes 270
  // to 300; the other follows at 270 - 40 = 230, and the view grows to the left edge.
  EXPECT_EQ(placeOf(left), CRect(270, 30, 300, 200));
  EXPECT_EQ(placeOf(right), CRect(230, 30, 270, 200));
  EXPECT_EQ(placeOf(view), CRect(0, 30, 230, 200));
}

// Needs no window: CalcFixedLayout only does arithmetic on the style and the bar size, and
// SetBarStyle repaints only when a window exists.
TEST(CControlBarLayout, FixedLayoutAddsTheBordersToTheBarSize) {
  struct Case {
    DWORD style;
    BOOL stretch, horizontal;
    CSize expected;
  };
  // The inside is 24 by 100. Borders across the edge always count (24 + 2 = 26, or 24 + 1 = 25),
  // but those along it only when the bar is not stretched (100 + 2 = 102, or 100 + 1 = 101).
  const Case cases[] = {
      {CBRS_ALIGN_TOP, TRUE, TRUE, CSize(32767, 24)},
      {CBRS_ALIGN_TOP | CBRS_BORDER_ANY, TRUE, TRUE, CSize(32767, 26)},
      {CBRS_ALIGN_TOP | CBRS_BORDER_ANY, FALSE, TRUE, CSize(102, 26)},
      {CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, TRUE, FALSE, CSize(25, 32767)},
      {CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_BORDER_TOP, FALSE, FALSE, CSize(25, 101)},
  };
  for (const Case& c : cases) {
    ColourBar bar{24};
    bar.SetBarSize(24, 100);
    bar.SetBarStyle(c.style);
    EXPECT_EQ(bar.CalcFixedLayout(c.stretch, c.horizontal), c.expected)
        << "style 0x" << std::hex << c.style << " stretch " << c.stretch << " horizontal " << c.horizontal;
  }
}

// ---- The idle pass -----------------------------------------------------------------

class PermissionView : public ColourView {
 public:
  // Read by the update handler at each pass, so a change shows only after the next one.
  bool copyAllowed = false;

 protected:
  void OnCopy() {}
  // Calling Enable settles the state here, so DoUpdate does not go on to look for a command
  // handler.
  void OnUpdateCopy(CCmdUI* ui) { ui->Enable(copyAllowed); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PermissionView, ColourView)
  ON_COMMAND(ID_EDIT_COPY, &PermissionView::OnCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &PermissionView::OnUpdateCopy)
END_MESSAGE_MAP()

class ToolbarFrame : public TestFrame {
 public:
  bool gridShown = true;

 protected:
  // Its map entry alone keeps Open enabled; the pass finds the handler without calling it.
  void OnOpen() {}
  // Needed although empty: OnUpdateGrid sets only the check mark, so the Grid button stays enabled
  // just because this command handler exists.
  void OnGrid() {}
  void OnUpdateGrid(CCmdUI* ui) { ui->SetCheck(gridShown ? 1 : 0); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ToolbarFrame, TestFrame)
  ON_COMMAND(ID_FILE_OPEN, &ToolbarFrame::OnOpen)
  ON_COMMAND(ID_VIEW_GRID, &ToolbarFrame::OnGrid)
  ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, &ToolbarFrame::OnUpdateGrid)
END_MESSAGE_MAP()

VOID CALLBACK quitSoon(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer without a window is known only by the id the system gave it, which arrives here as a
  // parameter.
  KillTimer(nullptr, id);
  PostQuitMessage(0);
}

// Builds a shown frame holding a view and a bar with four buttons, each standing for a different
// way a command can be answered. The tests change the flags in view and frame, run the idle pass
// and compare the buttons.
class BarIdleUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.children = [this](TestFrame& f) {
      // The bar comes first because the buttons are created as its children.
      if (!bar.Make(CBRS_TOP, &f, AFX_IDW_TOOLBAR)) return false;
      copy = button(L"Copy", BS_PUSHBUTTON, ID_EDIT_COPY, 0);
      open = button(L"Open", BS_PUSHBUTTON, ID_FILE_OPEN, 1);
      save = button(L"Save", BS_PUSHBUTTON, ID_FILE_SAVE, 2);
      grid = button(L"Grid", BS_AUTOCHECKBOX, ID_VIEW_GRID, 3);
      return copy && open && save && grid &&
             view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &f, AFX_IDW_PANE_FIRST);
    };
    ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP));
    const CRect shown = testsupport::shownArea(300, 120);
    frame.Place(shown.left, shown.top, shown.Width(), shown.Height());
    // The idle pass only looks at a main window that is shown.
    frame.ShowWindow(SW_SHOWNA);
    // The idle pass finds the frame through the thread's main window.
    thread.m_pMainWnd = &frame;
  }
  HWND button(const wchar_t* text, DWORD style, UINT id, int slot) {
    // For a child window the menu argument carries the control id, which OnUpdateCmdUI later reads
    // back as the command id. Slots are 62 apart, so the last button spans 188 to 248, and 2 + 24
    // = 26 fits the bar's thickness of 28.
    return CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | style, 2 + slot * 62, 2, 60, 24, bar,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  std::vector<int> states() const {
    // The order is copy, open, save, grid, then the grid's check state; the expected lists rely on
    // it.
    return {IsWindowEnabled(copy), IsWindowEnabled(open), IsWindowEnabled(save), IsWindowEnabled(grid),
            static_cast<int>(SendMessageW(grid, BM_GETCHECK, 0, 0))};
  }

  CWinThread thread;
  ToolbarFrame frame;
  ColourBar bar{28};
  PermissionView view;
  HWND copy = nullptr, open = nullptr, save = nullptr, grid = nullptr;
};

// The second pass must undo the first where the flags changed, while Open and Save, which have no
// update handler, come out the same both times.
TEST_F(BarIdleUpdate, ButtonsFollowTheRoutedCommandStates) {
  // copy: the view's update handler; open: a frame handler; save: nobody; grid: checked.
  thread.OnIdle(0);
  EXPECT_EQ(states(), (std::vector<int>{FALSE, TRUE, FALSE, TRUE, BST_CHECKED}));
  view.copyAllowed = true;
  frame.gridShown = false;
  thread.OnIdle(0);
  EXPECT_EQ(states(), (std::vector<int>{TRUE, TRUE, FALSE, TRUE, BST_UNCHECKED}));
}

// The first pass disables Copy. Allowing it while the bar is hidden changes nothing, since
// OnIdleUpdateCmdUI returns early; once the bar is shown again, the next pass enables it.
TEST_F(BarIdleUpdate, AHiddenBarIsLeftAsItIs) {
  thread.OnIdle(0);
  frame.ShowControlBar(&bar, FALSE, FALSE);
  view.copyAllowed = true;
  thread.OnIdle(0);
  EXPECT_FALSE(IsWindowEnabled(copy));
  frame.ShowControlBar(&bar, TRUE, FALSE);
  thread.OnIdle(0);
  EXPECT_TRUE(IsWindowEnabled(copy));
}

TEST_F(BarIdleUpdate, TheMessageLoopRunsThePassWhenItGoesIdle) {
  view.copyAllowed = true;
  // A message, then nothing: Run's idle pass comes, then the quit.
  frame.PostMessage(WM_NULL);
  // The delay leaves the loop time to run out of messages and go idle before quitSoon ends it.
  SetTimer(nullptr, 0, 300, &quitSoon);
  thread.Run();
  EXPECT_TRUE(IsWindowEnabled(copy));
}

}  // namespace
