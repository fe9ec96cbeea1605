// Views under Wine: a paint reaches OnDraw with the part to paint, the initial update
// comes once when the frame has been made, and a click makes a view the active view,
// which its frame's commands then reach.
#include "classlib/wnd/CView.h"

#include <gtest/gtest.h>

#include "classlib/wnd/FrameTestSupport.h"
#include "classlib/wnd/WndTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

using testsupport::ColourView;
using testsupport::TestFrame;

class NamedView : public ColourView {
 public:
  int commands = 0;

 protected:
  void OnCommandForView() { ++commands; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NamedView, ColourView)
  ON_COMMAND(ID_VIEW_ONLY, &NamedView::OnCommandForView)
END_MESSAGE_MAP()

// The pane and a second view beside it, in a shown frame.
class TwoViews : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.children = [this](TestFrame& f) {
      return pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &f, AFX_IDW_PANE_FIRST) &&
             side.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &f, AFX_IDW_PANE_FIRST + 1);
    };
    ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP)) << "no window: is DISPLAY set?";
    const CRect shown = testsupport::shownArea(200, 150);
    frame.Place(shown.left, shown.top, shown.Width(), shown.Height());
    frame.ShowWindow(SW_SHOWNA);
    frame.UpdateWindow();
  }

  TestFrame frame;
  NamedView pane;
  NamedView side;
};

TEST_F(TwoViews, PaintingCallsOnDrawWithThePartToPaint) {
  EXPECT_GE(pane.draws, 1) << "shown without being drawn";
  const int before = pane.draws;
  pane.InvalidateRect(CRect(10, 20, 30, 40), FALSE);
  pane.UpdateWindow();
  EXPECT_EQ(pane.draws, before + 1);
  EXPECT_EQ(pane.lastClip, CRect(10, 20, 30, 40));
  // Nothing to paint, no drawing.
  pane.UpdateWindow();
  EXPECT_EQ(pane.draws, before + 1);
}

TEST_F(TwoViews, TheInitialUpdateComesOnceToEveryViewMadeWithTheFrame) {
  EXPECT_EQ(pane.initialUpdates, 1);
  EXPECT_EQ(side.initialUpdates, 1);
  frame.InitialUpdateFrame(TRUE);
  EXPECT_EQ(pane.initialUpdates, 1);
  ColourView later;
  ASSERT_TRUE(later.Create(nullptr, nullptr, WS_CHILD, CRect(), &frame, 0));
  EXPECT_EQ(later.initialUpdates, 0) << "a view made afterwards is its maker's to set up";
}

TEST_F(TwoViews, AClickMakesAViewTheOneCommandsGoTo) {
  ASSERT_EQ(frame.GetActiveView(), &pane) << "the pane starts active";
  frame.SendMessage(WM_COMMAND, ID_VIEW_ONLY);
  side.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame.GetSafeHwnd()),
                   MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(frame.GetActiveView(), &side);
  frame.SendMessage(WM_COMMAND, ID_VIEW_ONLY);
  EXPECT_EQ(pane.commands, 1);
  EXPECT_EQ(side.commands, 1);
}

TEST_F(TwoViews, ADestroyedActiveViewIsForgotten) {
  side.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame.GetSafeHwnd()),
                   MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  ASSERT_EQ(frame.GetActiveView(), &side);
  side.DestroyWindow();
  EXPECT_EQ(frame.GetActiveView(), nullptr);
  frame.SendMessage(WM_COMMAND, ID_VIEW_ONLY);
  EXPECT_EQ(side.commands, 0);
}

}  // namespace
