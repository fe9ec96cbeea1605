// Frame windows under Wine: the title and accelerators of a resource id, the title
// forms, the layout of bars and view, command routing through the active view, and a
// frame that leaves no windows behind.
#include "classlib/wnd/CFrameWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWinThread.h"
#include "classlib/wnd/FrameTestSupport.h"
#include "classlib/wnd/WndTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

using testsupport::ColourBar;
using testsupport::ColourView;
using testsupport::placeOf;
using testsupport::TestFrame;

// Who took each command, in order.
std::vector<std::wstring> handled;

// Takes ID_BOTH as the frame and application classes below do, so the first word of an entry in
// handled tells which of the three the routing reached first. ID_VIEW_ONLY and ID_EDIT_COPY are in
// this map alone.
class CommandView : public ColourView {
 public:
  bool copyAllowed = true;

 protected:
  void OnViewOnly() { handled.push_back(L"view " + std::to_wstring(ID_VIEW_ONLY)); }
  void OnBoth() { handled.push_back(L"view " + std::to_wstring(ID_BOTH)); }
  void OnCopy() { handled.push_back(L"view copy"); }
  void OnUpdateCopy(CCmdUI* ui) { ui->Enable(copyAllowed); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommandView, ColourView)
  ON_COMMAND(ID_VIEW_ONLY, &CommandView::OnViewOnly)
  ON_COMMAND(ID_BOTH, &CommandView::OnBoth)
  ON_COMMAND(ID_EDIT_COPY, &CommandView::OnCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CommandView::OnUpdateCopy)
END_MESSAGE_MAP()

class CommandFrame : public TestFrame {
 protected:
  void OnFrameOnly() { handled.push_back(L"frame " + std::to_wstring(ID_FRAME_ONLY)); }
  void OnBoth() { handled.push_back(L"frame " + std::to_wstring(ID_BOTH)); }
  void OnNextPane() { handled.push_back(L"frame next pane"); }
  void OnPrevPane() { handled.push_back(L"frame previous pane"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommandFrame, TestFrame)
  ON_COMMAND(ID_FRAME_ONLY, &CommandFrame::OnFrameOnly)
  ON_COMMAND(ID_BOTH, &CommandFrame::OnBoth)
  ON_COMMAND(ID_NEXT_PANE, &CommandFrame::OnNextPane)
  ON_COMMAND(ID_PREV_PANE, &CommandFrame::OnPrevPane)
END_MESSAGE_MAP()

class CommandApp : public CWinApp {
 protected:
  void OnAppOnly() { handled.push_back(L"app " + std::to_wstring(ID_APP_ONLY)); }
  void OnBoth() { handled.push_back(L"app " + std::to_wstring(ID_BOTH)); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommandApp, CWinApp)
  ON_COMMAND(ID_APP_ONLY, &CommandApp::OnAppOnly)
  ON_COMMAND(ID_BOTH, &CommandApp::OnBoth)
END_MESSAGE_MAP()

// ---- The title ---------------------------------------------------------------------

TEST(CFrameWndTitle, LoadFrameTakesTheTitleUpToTheFirstLineBreak) {
  TestFrame frame;
  ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP | FWS_ADDTOTITLE)) << "no window: is DISPLAY set?";
  EXPECT_EQ(frame.GetTitle(), CString(L"Lesson Board"));
  EXPECT_EQ(frame.GetWindowText(), CString(L"Lesson Board"));
  EXPECT_NE(frame.GetAccelerators(), nullptr);
  EXPECT_EQ(frame.GetMenu(), nullptr);
}

TEST(CFrameWndTitle, AnIdWithoutResourcesStillMakesTheFrameAndKeepsTheTitleGiven) {
  TestFrame frame;
  // Set before loading: with no title string under IDR_FRAME_BARE, LoadFrame has to leave this one
  // standing rather than clear it.
  frame.SetTitle(L"Given");
  ASSERT_TRUE(frame.LoadFrame(IDR_FRAME_BARE, WS_POPUP | FWS_ADDTOTITLE));
  EXPECT_EQ(frame.GetWindowText(), CString(L"Given"));
  EXPECT_EQ(frame.GetAccelerators(), nullptr);
}

TEST(CFrameWndTitle, TitleFormsWithTheDocumentName) {
  struct Case {
    DWORD style;
    const wchar_t* path;
    const wchar_t* expected;
  };
  // The name is what follows the last separator, less its last extension, and a colon counts as a
  // separator too: D:lesson.pdf gives lesson, while C: gives nothing and so no dash either. In the
  // path with the folder notes.d the only dot comes before the last separator, so nothing is cut
  // from plain.
  const Case cases[] = {
      {FWS_ADDTOTITLE, L"", L"Lesson Board"},
      {FWS_ADDTOTITLE, L"C:\\notes\\lesson 1.pdf", L"Lesson Board - lesson 1"},
      {FWS_ADDTOTITLE | FWS_PREFIXTITLE, L"C:\\notes\\lesson 1.pdf", L"lesson 1 - Lesson Board"},
      // A path ending in a separator names no file: the title alone.
      {FWS_ADDTOTITLE | FWS_PREFIXTITLE, L"C:\\notes\\", L"Lesson Board"},
      {FWS_ADDTOTITLE, L"C:\\notes\\", L"Lesson Board"},
      {FWS_ADDTOTITLE, L"C:", L"Lesson Board"},
      // Only the last extension goes; a dot in a folder or in front of the name stays.
      {FWS_ADDTOTITLE, L"C:/notes/archive.tar.gz", L"Lesson Board - archive.tar"},
      {FWS_ADDTOTITLE, L"C:\\notes.d\\plain", L"Lesson Board - plain"},
      {FWS_ADDTOTITLE, L"C:\\notes\\.hidden", L"Lesson Board - .hidden"},
      {FWS_ADDTOTITLE | FWS_PREFIXTITLE, L"D:lesson.pdf", L"lesson - Lesson Board"},
      // Without FWS_ADDTOTITLE the window text is the caller's.
      {0, L"C:\\notes\\lesson.pdf", L"Lesson Board"},
  };
  for (const Case& c : cases) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP | c.style));
    frame.SetDocumentPath(c.path);
    EXPECT_EQ(std::wstring(frame.GetWindowText()), c.expected) << "style " << c.style << ", path " << c.path;
  }
}

TEST(CFrameWndTitle, WithoutAddToTitleTheNameIsLeftOut) {
  TestFrame frame;
  ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP | FWS_ADDTOTITLE | FWS_PREFIXTITLE));
  frame.SetDocumentPath(L"C:\\notes\\lesson.pdf");
  ASSERT_EQ(frame.GetWindowText(), CString(L"lesson - Lesson Board"));
  frame.OnUpdateFrameTitle(FALSE);
  EXPECT_EQ(frame.GetWindowText(), CString(L"Lesson Board"));
}

TEST(CFrameWndTitle, ADelayedTitleUpdateWaitsForTheIdlePass) {
  TestFrame frame;
  ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP | FWS_ADDTOTITLE));
  frame.SetTitle(L"Lesson Board 3.1");
  frame.DelayUpdateFrameTitle();
  // The stored title and the window text differ here: the window keeps the old text until
  // WM_IDLEUPDATECMDUI arrives, sent by hand below in place of a message loop's idle pass.
  EXPECT_EQ(frame.GetWindowText(), CString(L"Lesson Board"));
  frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame.GetWindowText(), CString(L"Lesson Board 3.1"));
}

// ---- The layout --------------------------------------------------------------------

// A top bar of 30 (and its bottom border), a bottom bar of 40 (and its top border) and
// the bordered view, in a client area of 400 x 300.
class FrameLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // Assigned before LoadFrame, as the child windows are made in the course of it; && stops at
    // the first one that fails, and the hook then returns false.
    frame.children = [this](TestFrame& f) {
      return top.Make(CBRS_TOP, &f, AFX_IDW_TOOLBAR) && bottom.Make(CBRS_BOTTOM, &f, AFX_IDW_TOOLBAR + 1) &&
             view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(), &f, AFX_IDW_PANE_FIRST);
    };
    ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP | FWS_ADDTOTITLE));
    frame.Place(40, 40, 400, 300);
  }

  // Members go in reverse order, so the view and the bars are destroyed before the frame they are
  // children of, and the frame has to cope with children that leave first.
  TestFrame frame;
  ColourBar top{30};
  ColourBar bottom{40};
  ColourView view;
};

TEST_F(FrameLayout, BarsTakeTheirEdgesAndTheViewWhatIsLeft) {
  // 30 of bar and 1 of border make 31. The bottom bar needs 40 + 1, so it starts at 300 - 41 =
  // 259. That leaves 31 to 259 for the view's client area, and its own border of 1 widens the
  // window to -1, 30, 401, 260.
  EXPECT_EQ(placeOf(top), CRect(0, 0, 400, 31));
  EXPECT_EQ(placeOf(bottom), CRect(0, 259, 400, 300));
  // The view's client area is what is left; its border lies under the edges.
  EXPECT_EQ(placeOf(view), CRect(-1, 30, 401, 260));
  EXPECT_EQ(frame.GetActiveView(), &view);
}

TEST_F(FrameLayout, ResizingLaysOutAgain) {
  frame.Place(40, 40, 300, 200);
  EXPECT_EQ(placeOf(bottom), CRect(0, 159, 300, 200));
  EXPECT_EQ(placeOf(view), CRect(-1, 30, 301, 160));
}

TEST_F(FrameLayout, AHiddenBarGivesItsEdgeBack) {
  // The last argument asks for a delay: FALSE lays out at once, TRUE leaves it to the idle pass.
  frame.ShowControlBar(&top, FALSE, FALSE);
  EXPECT_EQ(placeOf(view), CRect(-1, -1, 401, 260));
  frame.ShowControlBar(&bottom, FALSE, TRUE);
  EXPECT_EQ(placeOf(view), CRect(-1, -1, 401, 260)) << "a delayed layout ran before the idle pass";
  frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(placeOf(view), CRect(-1, -1, 401, 301));
  frame.ShowControlBar(&top, TRUE, FALSE);
  EXPECT_EQ(placeOf(top), CRect(0, 0, 400, 31));
  EXPECT_EQ(placeOf(view), CRect(-1, 30, 401, 301));
}

TEST_F(FrameLayout, BarsTallerThanTheFrameLeaveTheViewEmpty) {
  // The top bar takes its full 31, and of the 41 the bottom one wants only 50 - 31 = 19 are there.
  // The view's client area then runs from 31 to 31, and its border alone gives the window a height
  // of 2.
  frame.Place(40, 40, 400, 50);
  EXPECT_EQ(placeOf(top), CRect(0, 0, 400, 31));
  EXPECT_EQ(placeOf(bottom), CRect(0, 31, 400, 50)) << "the bottom bar gets what is left, no more";
  EXPECT_EQ(placeOf(view), CRect(-1, 30, 401, 32)) << "an empty client area between the bars";
}

TEST_F(FrameLayout, AQueryMovesNothing) {
  // The bar's wanted size changes but no layout runs, so the query and the real places differ: the
  // bar would start at 300 - 61 = 239 and still stands at 259 until RecalcLayout.
  bottom.SetBarSize(60);
  CRect rest;
  frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CFrameWnd::reposQuery, &rest);
  EXPECT_EQ(rest, CRect(0, 31, 400, 239));
  EXPECT_EQ(placeOf(bottom), CRect(0, 259, 400, 300));
  CRect total;
  // With the stretch argument FALSE the query adds up what the bars want rather than what remains:
  // heights 31 and 61 make 92, and the width stays 0.
  frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CFrameWnd::reposQuery, &total, nullptr, FALSE);
  EXPECT_EQ(total, CRect(0, 0, 0, 31 + 61)) << "unstretched bars of no length";
  frame.RecalcLayout();
  EXPECT_EQ(placeOf(bottom), CRect(0, 239, 400, 300));
}

// ---- Commands ----------------------------------------------------------------------

class FrameCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    handled.clear();
    frame.children = [this](TestFrame& f) {
      return view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &f, AFX_IDW_PANE_FIRST);
    };
    ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_POPUP | FWS_ADDTOTITLE));
  }
  // What a menu item of the id does.
  std::vector<std::wstring> command(UINT id) {
    // Cleared for each call, so the result holds this command's takers alone. SendMessage returns
    // after the handlers have run; a zero notification code and a zero lParam mark the command as
    // coming from a menu.
    handled.clear();
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return handled;
  }

  // The order matters: the application is built before the frame and goes after it, and the view
  // goes first of the three. The view is held by pointer so that a test can delete it while the
  // frame lives on.
  CommandApp app;
  CommandFrame frame;
  std::unique_ptr<CommandView> view = std::make_unique<CommandView>();
};

TEST_F(FrameCommands, TheActiveViewFirstThenTheFrameThenTheApplication) {
  ASSERT_EQ(frame.GetActiveView(), view.get());
  struct Case {
    UINT id;
    std::vector<std::wstring> expected;
  };
  // ID_BOTH is in all three maps but expects one entry: the first taker ends the route. ID_NOBODY
  // is in none of them, so handled stays empty.
  const Case cases[] = {
      {ID_VIEW_ONLY, {L"view " + std::to_wstring(ID_VIEW_ONLY)}},
      {ID_FRAME_ONLY, {L"frame " + std::to_wstring(ID_FRAME_ONLY)}},
      {ID_APP_ONLY, {L"app " + std::to_wstring(ID_APP_ONLY)}},
      {ID_BOTH, {L"view " + std::to_wstring(ID_BOTH)}},
      {ID_NOBODY, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(command(c.id), c.expected) << "command " << c.id;
}

TEST_F(FrameCommands, UpdatesTakeTheSameWay) {
  testsupport::TraceRecorder traces;
  struct Case {
    UINT id;
    bool copyAllowed;
    BOOL enabled;
  };
  // The view's update handler decides; without one, whether anybody handles the command.
  const Case cases[] = {
      {ID_EDIT_COPY, true, TRUE}, {ID_EDIT_COPY, false, FALSE}, {ID_FRAME_ONLY, false, TRUE},
      {ID_APP_ONLY, false, TRUE}, {ID_NOBODY, false, FALSE},
  };
  for (const Case& c : cases) {
    // Without WS_DISABLED the button starts enabled, so a FALSE below is the update's doing. Each
    // case gets a new one, as a state left by the last case could hide a missing update.
    HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    CCmdUI ui;
    ui.m_nID = c.id;
    ui.m_pOther = button;
    view->copyAllowed = c.copyAllowed;
    // TRUE asks for a command nobody handles to be disabled. copyAllowed matters to ID_EDIT_COPY
    // alone: ID_FRAME_ONLY runs with it false and still ends enabled, since the frame's map has a
    // handler.
    ui.DoUpdate(&frame, TRUE);
    EXPECT_EQ(IsWindowEnabled(button), c.enabled) << "command " << c.id;
    DestroyWindow(button);
  }
}

TEST_F(FrameCommands, WithoutAnActiveViewTheViewIsPassedBy) {
  frame.SetActiveView(nullptr);
  EXPECT_EQ(command(ID_VIEW_ONLY), std::vector<std::wstring>{});
  EXPECT_EQ(command(ID_BOTH), std::vector<std::wstring>{L"frame " + std::to_wstring(ID_BOTH)});
}

TEST_F(FrameCommands, AViewObjectDeletedBeforeItsFrameIsNoLongerOfferedCommands) {
  // Deletes the C++ object while the frame's window still exists. The frame has to drop its
  // pointer now, or the next command would be routed to an object that is gone.
  view.reset();
  EXPECT_EQ(frame.GetActiveView(), nullptr);
  EXPECT_EQ(command(ID_BOTH), std::vector<std::wstring>{L"frame " + std::to_wstring(ID_BOTH)});
}

TEST_F(FrameCommands, AcceleratorKeysBecomeCommandsInTheMessageLoop) {
  CWinThread thread;
  thread.m_pMainWnd = &frame;
  BYTE keys[256] = {};
  // Accelerator matching takes Ctrl and Shift from the thread's key state, not from the posted
  // message, so the cases set that state themselves. The high bit, 0x80, means the key is down.
  ASSERT_TRUE(GetKeyboardState(keys));
  const BYTE saved[3] = {keys[VK_CONTROL], keys[VK_SHIFT], keys[VK_MENU]};
  struct Case {
    UINT key;
    BYTE control, shift;
    std::vector<std::wstring> expected;
  };
  const Case cases[] = {
      {VK_F6, 0, 0, {L"frame next pane"}},
      {VK_F6, 0, 0x80, {L"frame previous pane"}},
      // Routed like any command: the view has copy.
      {'C', 0x80, 0, {L"view copy"}},
      // Not in the table: the key goes on to the view as a key.
      {'C', 0, 0, {}},
      {VK_F7, 0, 0, {}},
  };
  for (const Case& c : cases) {
    keys[VK_CONTROL] = c.control;
    keys[VK_SHIFT] = c.shift;
    ASSERT_TRUE(SetKeyboardState(keys));
    handled.clear();
    // At the view, which has the focus in a real frame: the frame's table still applies.
    ASSERT_TRUE(view->PostMessage(WM_KEYDOWN, c.key, 1));
    // PM_NOREMOVE only looks whether something waits; PumpMessage then takes it from the queue
    // itself. The loop ends on an empty queue, so the pump is not called with nothing to fetch.
    MSG peek;
    while (PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) thread.PumpMessage();
    EXPECT_EQ(handled, c.expected) << "key " << c.key << " control " << int{c.control} << " shift " << int{c.shift};
  }
  // The key state belongs to the thread and outlasts the test; a Ctrl or Shift left down would
  // change what later tests see.
  keys[VK_CONTROL] = saved[0];
  keys[VK_SHIFT] = saved[1];
  keys[VK_MENU] = saved[2];
  SetKeyboardState(keys);
}

// ---- Destruction -------------------------------------------------------------------

TEST(CFrameWndDestroy, NoChildWindowOutlivesTheFrame) {
  const long before = testsupport::GuiObjectCounter::userObjects();
  struct Way {
    const char* name;
    void (*destroy)(std::unique_ptr<TestFrame>&);
  };
  const Way ways[] = {
      {"DestroyWindow", [](std::unique_ptr<TestFrame>& f) { f->DestroyWindow(); }},
      {"WM_CLOSE", [](std::unique_ptr<TestFrame>& f) { f->SendMessage(WM_CLOSE); }},
      {"deleting the object", [](std::unique_ptr<TestFrame>& f) { f.reset(); }},
  };
  for (const Way& way : ways) {
    ColourBar top{30}, bottom{40};
    ColourView view;
    // A bare handle with no wrapper object: the test relies on the destruction of its parent, the
    // top bar, to take this window away.
    HWND button = nullptr;
    {
      auto frame = std::make_unique<TestFrame>();
      frame->children = [&](TestFrame& f) {
        if (!top.Make(CBRS_TOP, &f, AFX_IDW_TOOLBAR) || !bottom.Make(CBRS_BOTTOM, &f, AFX_IDW_TOOLBAR + 1))
          return false;
        button = CreateWindowExW(0, L"BUTTON", L"Copy", WS_CHILD | WS_VISIBLE, 2, 2, 60, 20, top,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ID_EDIT_COPY)), nullptr, nullptr);
        return button && view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &f, AFX_IDW_PANE_FIRST);
      };
      ASSERT_TRUE(frame->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
      frame->ShowWindow(SW_SHOWNA);
      // Frame, two bars, view and button are five windows, and the count has to rise by at least
      // four. Without this check, a counter that sees nothing would pass the last one.
      EXPECT_GT(testsupport::GuiObjectCounter::userObjects(), before + 3);
      way.destroy(frame);
      if (frame) {
        EXPECT_EQ(frame->GetSafeHwnd(), nullptr) << way.name;
        EXPECT_EQ(frame->GetActiveView(), nullptr) << way.name;
      }
    }
    EXPECT_EQ(top.GetSafeHwnd(), nullptr) << way.name;
    EXPECT_EQ(bottom.GetSafeHwnd(), nullptr) << way.name;
    EXPECT_EQ(view.GetSafeHwnd(), nullptr) << way.name;
    EXPECT_FALSE(IsWindow(button)) << way.name;
    EXPECT_EQ(testsupport::GuiObjectCounter::userObjects(), before) << way.name;
  }
}

}  // namespace
