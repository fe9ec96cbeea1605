// The frame's emphasis level through its dialog, on the real frame under Wine with input
// through the system's queue: the number follows the thumb, the level follows each
// finished move, and only OK keeps it.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/dialogs/ReaderDialogIds.h"
#include "reader/dialogs/ReaderDialogTestSupport.h"
#include "reader/frame/CReaderFrame.h"

namespace reader {
namespace {

using testsupport::ModalScript;

// Runs the frame's modal dialogs from a script. The call that opens a dialog does not return until
// it closes, so each test builds its ModalScript first, and the steps act on the dialog from
// inside that call. Steps share the three window handles at the end of the fixture, which up()
// fills in.
class FrameDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gdiplus_.ok());
    platform_windows::LoadLanguage(L"EN_US");
    app_.SetPrompts(&prompts_);
    ReaderFrameParts parts;
    parts.host = &host_;
    frame_ = std::make_unique<CReaderFrame>(parts);
    ASSERT_TRUE(frame_->LoadFrame()) << "no window: is DISPLAY set?";
    frame_->SetWindowPos(nullptr, 60, 60, 900, 640, SWP_NOZORDER | SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    testsupport::pump(50);
  }
  void TearDown() override {
    // The frame goes first, then a WM_QUIT its end may have posted is taken off the thread's
    // queue. Left there, it would end the next test's modal loop at once.
    frame_.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // The emphasis dialog once up: its content and frame.
  ModalScript::Step up() {
    // False as long as no window other than the frame is active, or the slider is missing or its
    // dialog not yet visible. The slider is looked up in the content, the dialog window's first
    // child, not in the dialog window itself. A later dialog overwrites the handles of the one
    // before.
    return [this] {
      const HWND active = GetActiveWindow();
      if (!active || active == frame_->GetSafeHwnd()) return false;
      dialogFrame_ = active;
      content_ = GetWindow(active, GW_CHILD);
      slider_ = content_ ? GetDlgItem(content_, IDC_EMPHASIS_SLIDER) : nullptr;
      return slider_ && IsWindowVisible(dialogFrame_);
    };
  }
  std::wstring number() const {
    wchar_t t[16] = {};
    GetDlgItemTextW(content_, IDC_EMPHASIS_VALUE, t, 16);
    return t;
  }
  POINT thumb() const {
    // The slider answers in its own client coordinates, while mouse input needs screen
    // coordinates.
    RECT r = {};
    SendMessageW(slider_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(slider_, &p);
    return p;
  }
  // Pixels from one position of the slider to the next.
  int step() const {
    // Levels -7 to 7 are 15 positions with 14 gaps between them, so a channel 280 pixels wide
    // gives 20 pixels a step.
    RECT channel = {};
    SendMessageW(slider_, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    return (channel.right - channel.left) / 14;
  }

  platform_windows::GdiplusSession gdiplus_;
  CWinApp app_{L"FrameDialogsTest"};
  ::testsupport::ScriptedPrompts prompts_;
  host::TestHost host_;
  // Declared after the host, whose plain pointer the frame holds, so that it would be destroyed
  // first even without TearDown.
  std::unique_ptr<CReaderFrame> frame_;
  HWND dialogFrame_ = nullptr, content_ = nullptr, slider_ = nullptr;
};

TEST_F(FrameDialogsTest, TheNumberFollowsTheDragAndTheLevelEachFinishedMove) {
  frame_->setEmphasisLevel(2);
  std::wstring caption, hint, numberAtStart, numberWhileDragging, numberAfterKey;
  int positionAtStart = 0, rangeMin = 0, rangeMax = 0, levelWhileDragging = 0, levelAfterDrag = 0, levelAfterKey = 0;
  POINT from = {}, to = {};
  // The steps only record what they see; the expectations follow once the dialog has closed. A
  // step that is never reached leaves its variables at their initial values, and timedOut() is
  // checked first.
  ModalScript script({up(),
                      [&] {
                        wchar_t t[128] = {};
                        GetWindowTextW(dialogFrame_, t, 128);
                        caption = t;
                        GetDlgItemTextW(content_, IDC_READER_HINT, t, 128);
                        hint = t;
                        numberAtStart = number();
                        positionAtStart = static_cast<int>(SendMessageW(slider_, TBM_GETPOS, 0, 0));
                        rangeMin = static_cast<int>(SendMessageW(slider_, TBM_GETRANGEMIN, 0, 0));
                        rangeMax = static_cast<int>(SendMessageW(slider_, TBM_GETRANGEMAX, 0, 0));
                        testsupport::pump(100);
                        testsupport::saveScreenPicture(dialogFrame_, L"emphasis_level");
                        from = thumb();
                        // Three steps to the right of level 2 should land on 5.
                        to = POINT{from.x + 3 * step(), from.y};
                        return testsupport::sendInputs(
                            {testsupport::mouseAt(from.x, from.y, 0), testsupport::mouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN)});
                      },
                      [&] { return testsupport::sendInputs({testsupport::mouseAt(to.x, to.y, 0)}); },
                      [&] {
                        // Lets the queued mouse move be handled before anything is read. The
                        // button is still down here, so the number should already be 5 and the
                        // level still 2.
                        testsupport::pump(100);
                        numberWhileDragging = number();
                        levelWhileDragging = frame_->emphasisLevel();
                        return testsupport::sendInputs({testsupport::mouseAt(to.x, to.y, MOUSEEVENTF_LEFTUP)});
                      },
                      [&] {
                        testsupport::pump(100);
                        levelAfterDrag = frame_->emphasisLevel();
                        // The arrow key needs the focus on the slider. One key press is a finished
                        // move of its own, taking the level from 5 to 4.
                        SetFocus(slider_);
                        return testsupport::pressKey(VK_LEFT);
                      },
                      [&] {
                        testsupport::pump(100);
                        numberAfterKey = number();
                        levelAfterKey = frame_->emphasisLevel();
                        return testsupport::pressKey(VK_RETURN);
                      }});
  frame_->showEmphasisLevelDialog();
  EXPECT_FALSE(script.timedOut());
  EXPECT_EQ(caption, L"The Emphasis Level For The View");
  EXPECT_EQ(hint, L"* Please select the emphasis level for the view.");
  EXPECT_EQ(numberAtStart, L"2");
  EXPECT_EQ(positionAtStart, 2);
  EXPECT_EQ(rangeMin, -7);
  EXPECT_EQ(rangeMax, 7);
  EXPECT_EQ(numberWhileDragging, L"5") << "the number follows the thumb";
  EXPECT_EQ(levelWhileDragging, 2) << "the level waits for the end of the move";
  EXPECT_EQ(levelAfterDrag, 5);
  EXPECT_EQ(numberAfterKey, L"4");
  EXPECT_EQ(levelAfterKey, 4);
  // Had the dialog ended in any other way, the level would be back at 2.
  EXPECT_EQ(frame_->emphasisLevel(), 4) << "OK keeps the level";
}

TEST_F(FrameDialogsTest, AnyEndButOkPutsTheOldLevelBack) {
  struct Case {
    const char* name;
    std::function<bool(HWND frame)> end;
  } cases[] = {
      {"Escape", [](HWND) { return testsupport::pressKey(VK_ESCAPE); }},
      {"the close button",
       [](HWND frame) {
         // Filled in by closeButtonPoint; the && keeps the click from using it when that fails.
         POINT close;
         return testsupport::closeButtonPoint(frame, &close) && testsupport::clickAt(close);
       }},
  };
  for (const Case& c : cases) {
    // Set again for each case, and different from the 7 that the End key gives, so that a level
    // put back can be told from one that was kept.
    frame_->setEmphasisLevel(-3);
    int levelBeforeEnd = 0;
    ModalScript script({up(),
                        [&] {
                          SetFocus(slider_);
                          return testsupport::pressKey(VK_END);
                        },
                        [&] {
                          testsupport::pump(100);
                          // Shows that the change reached the frame while the dialog was open.
                          // Without it, finding -3 afterwards could also mean that the key did
                          // nothing.
                          levelBeforeEnd = frame_->emphasisLevel();
                          return c.end(dialogFrame_);
                        }});
    frame_->showEmphasisLevelDialog();
    EXPECT_FALSE(script.timedOut()) << c.name;
    EXPECT_EQ(levelBeforeEnd, 7) << c.name << ": applied while open";
    EXPECT_EQ(frame_->emphasisLevel(), -3) << c.name;
  }
}

// The menu's commands open the frame's dialogs, and each closes again with Escape.
TEST_F(FrameDialogsTest, MenuCommandsOpenTheDialogsAndEscapeClosesThem) {
  for (const UINT command : {CReaderFrame::kAboutCommand, CReaderFrame::kEmphasisCommand}) {
    HWND dialog = nullptr;
    // up() cannot serve here, as it waits for the emphasis slider and the loop also opens the
    // about dialog. Whichever visible window is active besides the frame is taken instead.
    ModalScript script({[&] {
                          const HWND active = GetActiveWindow();
                          if (!active || active == frame_->GetSafeHwnd() || !IsWindowVisible(active)) return false;
                          dialog = active;
                          return true;
                        },
                        [&] { return testsupport::pressKey(VK_ESCAPE); }});
    // A command with a zero high word and no control handle is what a menu sends, so this goes
    // through the frame's own command handling. SendMessage returns only after the dialog has
    // closed.
    frame_->SendMessage(WM_COMMAND, command, 0);
    EXPECT_FALSE(script.timedOut()) << command;
    EXPECT_NE(dialog, nullptr) << command;
    EXPECT_FALSE(IsWindow(dialog)) << command << ": closed";
  }
}

}  // namespace
}  // namespace reader
