// The first page number dialog in its frame under Wine: typed numbers validated when the
// edit loses the focus, the refusal's message, the up-down arrows, and the ways out.
#include "reader/dialogs/DReaderFirstPageNumber.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CQuilloraDialog.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/dialogs/ReaderDialogIds.h"
#include "reader/dialogs/ReaderDialogTestSupport.h"

namespace reader {
namespace {

using testsupport::ModalScript;

// Common ground of the tests: each opens the dialog in a real frame with DoModal, which blocks, so
// all input and the checks made while it is open sit in ModalScript steps. The first step, up,
// fills content_ and frame_, which the helpers and later steps rely on.
class FirstPageNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gdiplus_.ok());
    // The tests compare the caption, the hint and the message with their English texts, so the
    // language is fixed here.
    platform_windows::LoadLanguage(L"EN_US");
    // Message boxes end up in prompts_ to be counted. A real box opened inside a step would stall
    // the script, as no other step starts until that one returns.
    app_.SetPrompts(&prompts_);
  }

  std::wstring editText() const { return GetDlgItemTextW(content_, IDC_FIRST_PAGE_EDIT); }
  // This name hides the Windows function inside the class, so the call below needs its leading
  // colons. Text beyond 63 characters is cut.
  static std::wstring GetDlgItemTextW(HWND dialog, int id) {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(dialog, id, text, 64);
    return text;
  }
  // Types text into the edit (which gets the focus), then moves the focus to OK.
  void typeAndLeave(const std::wstring& text) {
    // SetFocus notifies the windows before it returns, so the edit's text has been validated by
    // the time this method ends.
    const HWND edit = GetDlgItem(content_, IDC_FIRST_PAGE_EDIT);
    SetFocus(edit);
    SetWindowTextW(edit, text.c_str());
    SetFocus(GetDlgItem(content_, IDOK));
  }
  int spinPosition() const {
    return static_cast<int>(SendMessageW(GetDlgItem(content_, IDC_FIRST_PAGE_SPIN), UDM_GETPOS32, 0, 0));
  }
  // The content and its frame once up.
  ModalScript::Step up(DReaderFirstPageNumber* dialog) {
    // Returns false until the frame is visible, which makes the script try again at its next tick.
    // Both handles are fetched anew at each try, so one fixture can open several dialogs in turn.
    return [this, dialog] {
      content_ = dialog->GetSafeHwnd();
      frame_ = content_ ? GetParent(content_) : nullptr;
      return frame_ && IsWindowVisible(frame_);
    };
  }

  platform_windows::GdiplusSession gdiplus_;
  CWinApp app_{L"FirstPageNumberTest"};
  ::testsupport::ScriptedPrompts prompts_;
  HWND content_ = nullptr;
  HWND frame_ = nullptr;
};

// Plays a list of typed texts through one open dialog and checks value, edit, arrows and message
// count after each, then leaves with Escape.
TEST_F(FirstPageNumberTest, ATypedNumberIsTakenWhenTheEditLosesTheFocusAndAnythingElseIsRefused) {
  auto* dialog = new DReaderFirstPageNumber(5);
  platform_windows::CQuilloraDialog frame(dialog);
  const std::wstring huge(10000, L'7');
  // The cases build on each other: a refused text must bring back the number before it, so the
  // refusals after 4001 all expect 4000, the limit that 4001 was cut to. The accepted texts stay
  // in the edit as typed, even -31, which gives -30.
  struct Case {
    std::wstring typed;
    int value;        // after leaving the edit
    std::wstring shown;  // in the edit then
    bool refused;
  } cases[] = {
      {L"-30", -30, L"-30", false}, {L"4000", 4000, L"4000", false}, {L" 12 ", 12, L" 12 ", false},
      {L"4001", 4000, L"4001", false}, {L"007", 4000, L"4000", true}, {L"+5", 4000, L"4000", true},
      {L"0x10", 4000, L"4000", true}, {L"", 4000, L"4000", true}, {huge, 4000, L"4000", true},
      {L"-31", -30, L"-31", false},
  };
  std::wstring caption, hint, initial;
  ModalScript script({up(dialog),
                      [&] {
                        wchar_t text[128] = {};
                        GetWindowTextW(frame_, text, 128);
                        caption = text;
                        hint = GetDlgItemTextW(content_, IDC_READER_HINT);
                        initial = editText();
                        testsupport::saveScreenPicture(frame_, L"first_page_number");
                        for (const Case& c : cases) {
                          // Counted before typing, since prompts_ gathers the boxes of all cases:
                          // a refusal must add exactly one, also though the message itself may
                          // move the focus.
                          const size_t boxes = prompts_.boxes().size();
                          typeAndLeave(c.typed);
                          // The failure text is cut to 12 characters because one case is 10000
                          // digits long.
                          EXPECT_EQ(dialog->value, c.value) << c.typed.substr(0, 12);
                          EXPECT_EQ(editText(), c.shown) << c.typed.substr(0, 12);
                          EXPECT_EQ(spinPosition(), c.value) << c.typed.substr(0, 12);
                          EXPECT_EQ(prompts_.boxes().size(), boxes + (c.refused ? 1 : 0)) << c.typed.substr(0, 12);
                        }
                        return testsupport::pressKey(VK_ESCAPE);
                      }});
  EXPECT_EQ(frame.DoModal(), IDCANCEL);
  // A script that runs out of time closes the window too, which could also end in IDCANCEL, so the
  // result alone does not prove that Escape worked.
  EXPECT_FALSE(script.timedOut());
  EXPECT_EQ(caption, L"The Number of Start Page");
  EXPECT_EQ(hint, L"* Please input the number of start pages.");
  EXPECT_EQ(initial, L"5");
  ASSERT_FALSE(prompts_.boxes().empty());
  for (const auto& box : prompts_.boxes()) {
    EXPECT_EQ(box.text, L"Please input only NUMBERS!");
    // The low four bits of the type select the buttons; icon and other flags lie above them.
    EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_OK));
  }
}

// Follows two clicks on the same arrow. The first finds the focus in the edit, so 77 is taken and
// the arrow's own step from 1 is undone; the second finds the focus on OK and counts from 77 to
// 78.
TEST_F(FirstPageNumberTest, AnArrowClickWhileTypingFirstTakesTheTypedNumberThenTheArrowsCount) {
  auto* dialog = new DReaderFirstPageNumber(1);
  platform_windows::CQuilloraDialog frame(dialog);
  POINT upArrow = {};
  HWND focusAfterClick = nullptr, okButton = nullptr;
  int valueAfterFirst = 0, valueAfterSecond = 0;
  std::wstring shownAfterSecond;
  ModalScript script({up(dialog),
                      [&] {
                        const HWND edit = GetDlgItem(content_, IDC_FIRST_PAGE_EDIT);
                        SetFocus(edit);
                        SetWindowTextW(edit, L"77");
                        RECT r;
                        GetWindowRect(GetDlgItem(content_, IDC_FIRST_PAGE_SPIN), &r);
                        // A quarter of the way down the control is the middle of its upper arrow:
                        // with a height of 20, 5 pixels below the top.
                        upArrow = POINT{(r.left + r.right) / 2, r.top + (r.bottom - r.top) / 4};
                        return testsupport::clickAt(upArrow);
                      },
                      [&] {
                        // The click is only queued by the step before. The focus leaving the edit
                        // shows that it has been handled, and value can be read.
                        if (GetFocus() == GetDlgItem(content_, IDC_FIRST_PAGE_EDIT)) return false;
                        focusAfterClick = GetFocus();
                        okButton = GetDlgItem(content_, IDOK);
                        valueAfterFirst = dialog->value;
                        return testsupport::clickAt(upArrow);
                      },
                      [&] {
                        // Waits for the second click in the same way, by the change of value;
                        // Enter sent earlier could end the dialog at 77.
                        if (dialog->value == valueAfterFirst) return false;
                        valueAfterSecond = dialog->value;
                        shownAfterSecond = editText();
                        return testsupport::pressKey(VK_RETURN);
                      }});
  EXPECT_EQ(frame.DoModal(), IDOK);
  EXPECT_FALSE(script.timedOut());
  EXPECT_EQ(focusAfterClick, okButton) << "the focus went to OK";
  EXPECT_EQ(valueAfterFirst, 77) << "the typed number, not changed by the click";
  EXPECT_EQ(valueAfterSecond, 78);
  EXPECT_EQ(shownAfterSecond, L"78");
  EXPECT_EQ(dialog->value, 78);
  EXPECT_TRUE(prompts_.boxes().empty());
}

// Enter in the edit ends the dialog with the typed number; a refused one keeps it open.
TEST_F(FirstPageNumberTest, EnterInTheEditTakesTheTypedNumberOrKeepsTheDialogOpen) {
  // The refused text expects 3, the number the dialog was opened with, and IDCANCEL from the
  // Escape that follows.
  struct Case {
    const wchar_t* typed;
    INT_PTR result;
    int value;
  } cases[] = {{L"12", IDOK, 12}, {L"twelve", IDCANCEL, 3}};
  for (const Case& c : cases) {
    auto* dialog = new DReaderFirstPageNumber(3);
    platform_windows::CQuilloraDialog frame(dialog);
    ModalScript script({up(dialog),
                        [&] {
                          const HWND edit = GetDlgItem(content_, IDC_FIRST_PAGE_EDIT);
                          SetFocus(edit);
                          SetWindowTextW(edit, c.typed);
                          return testsupport::pressKey(VK_RETURN);
                        },
                        [&] {
                          // Still open after a refusal: Escape ends it.
                          testsupport::pump(100);
                          // With the frame gone the step is done and sends no key, which would
                          // otherwise reach whatever window is active.
                          return !IsWindow(frame_) || testsupport::pressKey(VK_ESCAPE);
                        }});
    EXPECT_EQ(frame.DoModal(), c.result) << c.typed;
    EXPECT_EQ(dialog->value, c.value) << c.typed;
    // The boxes add up over both cases, so this count holds only with the refused text last.
    EXPECT_EQ(prompts_.boxes().size(), c.result == IDOK ? 0u : 1u) << c.typed;
  }
}

// Besides Enter and Escape, a mouse click on the button drawn in the frame's caption must end the
// modal loop, with IDCANCEL.
TEST_F(FirstPageNumberTest, TheFramesCloseButtonCancels) {
  auto* dialog = new DReaderFirstPageNumber(9);
  platform_windows::CQuilloraDialog frame(dialog);
  ModalScript script({up(dialog), [&] {
                        POINT close;
                        EXPECT_TRUE(testsupport::closeButtonPoint(frame_, &close));
                        return testsupport::clickAt(close);
                      }});
  EXPECT_EQ(frame.DoModal(), IDCANCEL);
  // Separates a real click on the button from the close that a script out of time posts.
  EXPECT_FALSE(script.timedOut());
}

}  // namespace
}  // namespace reader
