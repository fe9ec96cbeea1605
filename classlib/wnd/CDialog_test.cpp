// Dialogs from windres-compiled DIALOGEX templates under Wine: modal runs ended by a
// posted IDOK or a typed Escape, with the data exchange in both directions and its
// failures; indirect templates; modeless children; old-form templates refused.
#include "classlib/wnd/CDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CEdit.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

using testsupport::ScriptedPrompts;

// A private message that the dialog posts to itself, so that each step runs from the message loop,
// after whatever was posted before it.
constexpr UINT kNextStep = WM_APP + 10;

// What the controls show, read straight from them.
struct Shown {
  UINT check;
  UINT radio1, radio2, radio3;
  std::wstring name, copies;
};

// Goes through plain window calls instead of the dialog's own exchange, so that an error in the
// exchange cannot hide itself from the checks.
Shown readControls(HWND dialog) {
  auto text = [&](int id) {
    wchar_t buffer[64] = L"";
    GetDlgItemTextW(dialog, id, buffer, 64);
    return std::wstring(buffer);
  };
  return {IsDlgButtonChecked(dialog, IDC_CHECK), IsDlgButtonChecked(dialog, IDC_RADIO1),
          IsDlgButtonChecked(dialog, IDC_RADIO2), IsDlgButtonChecked(dialog, IDC_RADIO3), text(IDC_NAME),
          text(IDC_COPIES)};
}

// The public members are both the starting values and the results. The dialog drives itself:
// OnInitDialog posts the first kNextStep, and a step that wants another one calls next().
class SettingsDialog : public CDialog {
 public:
  SettingsDialog() : CDialog(IDD_SETTINGS) {}

  int useHotkeys = 1;
  // The zero-based place in the group that starts at IDC_RADIO1, so 2 means IDC_RADIO3.
  int size = 2;
  CString name = CString(L"Board");
  int copies = 3;

  // Played when the dialog is up, then one step per kNextStep message.
  std::vector<std::function<void(SettingsDialog&)>> steps;
  Shown initiallyShown = {};
  bool sawCreate = false;
  int copiesFocused = 0;
  HFONT templateFont = nullptr;

  void next() { PostMessage(kNextStep); }
  void type(int id, const wchar_t* text) { SetDlgItemText(id, text); }

 protected:
  // Runs in both directions, so members and controls are matched in one place. The range check
  // follows the exchange of copies because it judges the value just read: a typed 25 is a good
  // integer and fails only there.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Check(dx, IDC_CHECK, useHotkeys);
    DDX_Radio(dx, IDC_RADIO1, size);
    DDX_Text(dx, IDC_NAME, name);
    DDX_Text(dx, IDC_COPIES, copies);
    DDV_MinMaxInt(dx, copies, 1, 20);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Taken after the base call, whose exchange fills the controls; earlier, the snapshot would
    // show the bare template.
    initiallyShown = readControls(m_hWnd);
    // Posted rather than called, so the first step does not run inside OnInitDialog but when the
    // loop fetches the message.
    next();
    return TRUE;
  }
  int OnCreate(LPCREATESTRUCTW cs) {
    sawCreate = true;
    return CDialog::OnCreate(cs);
  }
  void OnSetFont(HFONT font, BOOL) {
    // Only remembered for the test, not owned; Default() still lets the window take the font.
    templateFont = font;
    Default();
  }
  void OnCopiesFocused() { ++copiesFocused; }
  LRESULT OnNextStep(WPARAM, LPARAM) {
    // The index moves on before the step runs, and a message with no step left does nothing.
    if (step_ < steps.size()) steps[step_++](*this);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  size_t step_ = 0;
};

BEGIN_MESSAGE_MAP(SettingsDialog, CDialog)
  ON_WM_CREATE()
  ON_WM_SETFONT()
  ON_MESSAGE(kNextStep, &SettingsDialog::OnNextStep)
  ON_EN_SETFOCUS(IDC_COPIES, &SettingsDialog::OnCopiesFocused)
END_MESSAGE_MAP()

class CDialogTest : public ::testing::Test {
 protected:
  // Has to come before DoModal, so that refusal boxes are answered from the script instead of
  // waiting for a user.
  void SetUp() override { app.SetPrompts(&prompts); }

  CWinApp app{L"Dialog test"};
  ScriptedPrompts prompts;
  SettingsDialog dialog;
};

TEST_F(CDialogTest, ModalDialogShowsTheMembersAndReadsThemBackOnOK) {
  dialog.steps.push_back([](SettingsDialog& d) {
    // The user changes every control, then OK is posted.
    CheckDlgButton(d.m_hWnd, IDC_CHECK, BST_UNCHECKED);
    // Checks the first button and clears the rest of the group, which takes size from 2 to 0.
    CheckRadioButton(d.m_hWnd, IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
    d.type(IDC_NAME, L"Quillora");
    // The blanks are deliberate: the exchange has to read this as 12.
    d.type(IDC_COPIES, L" 12 ");
    // Posted, so OK is handled after this step has returned and the controls hold their new
    // contents.
    d.PostMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // sawCreate is set only through the message map, so it proves that WM_CREATE already reached
  // this object.
  EXPECT_TRUE(dialog.sawCreate) << "the object was not bound while the dialog was made";
  EXPECT_NE(dialog.templateFont, nullptr);
  const Shown& shown = dialog.initiallyShown;
  EXPECT_EQ(shown.check, static_cast<UINT>(BST_CHECKED));
  // An unchecked button reports 0, so a sum of 0 means that neither is set.
  EXPECT_EQ(shown.radio1 + shown.radio2, 0u);
  EXPECT_EQ(shown.radio3, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(shown.name, L"Board");
  EXPECT_EQ(shown.copies, L"3");
  EXPECT_EQ(dialog.useHotkeys, 0);
  EXPECT_EQ(dialog.size, 0);
  EXPECT_EQ(dialog.name, CString(L"Quillora"));
  EXPECT_EQ(dialog.copies, 12);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(CDialogTest, RefusedValuesKeepTheDialogOpenAndSayWhy) {
  // Makes a step that types a value, posts OK and then asks for the next step. Posted messages
  // keep their order, so the OK is refused and its box answered before the next value is typed.
  // The captured pointer is to a string literal, which outlives the step.
  const auto typeAndPostOK = [](const wchar_t* copies) {
    return [copies](SettingsDialog& d) {
      d.type(IDC_COPIES, copies);
      d.PostMessage(WM_COMMAND, IDOK);
      d.next();
    };
  };
  // Three ways to fail: no number at all, a number outside 1 to 20, and one too large for an int,
  // which gets the integer message and not the range message. The last step types a good value and
  // ends the dialog.
  dialog.steps = {typeAndPostOK(L"twelve"), typeAndPostOK(L"25"), typeAndPostOK(L"99999999999"),
                  [&](SettingsDialog& d) {
                    d.type(IDC_COPIES, L"5");
                    d.PostMessage(WM_COMMAND, IDOK);
                  }};
  // Queued in advance, one for each refusal, since the boxes open while DoModal is still running.
  for (int i = 0; i < 3; ++i) prompts.answerBox(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.copies, 5);
  const auto boxes = prompts.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, L"Enter an integer.");
  EXPECT_EQ(boxes[1].text, L"Enter an integer between 1 and 20.");
  EXPECT_EQ(boxes[2].text, L"Enter an integer.");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  // The refusal put the focus on the refused control (told by the edit itself: the
  // display's focus may move on to other programs' windows meanwhile).
  EXPECT_GE(dialog.copiesFocused, 1);
}

TEST_F(CDialogTest, EscapeTypedInAControlCancelsThroughTheDialogKeys) {
  dialog.steps.push_back([](SettingsDialog& d) {
    d.type(IDC_NAME, L"not kept");
    // Posted to the edit and not to the dialog, so the test passes only if the loop turns the key
    // into a cancel.
    PostMessageW(d.GetDlgItem(IDC_NAME), WM_KEYDOWN, VK_ESCAPE, 1);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Cancelling reads nothing back, so the typed name is dropped.
  EXPECT_EQ(dialog.name, CString(L"Board"));
}

TEST_F(CDialogTest, QuitDuringTheDialogEndsItAndReachesTheOuterLoop) {
  dialog.steps.push_back([](SettingsDialog&) { PostQuitMessage(5); });
  // No command id is -1, so a caller can tell a quit from a button.
  EXPECT_EQ(dialog.DoModal(), -1);
  MSG msg;
  // The dialog's loop has already taken the quit message, so finding it here with its exit code
  // shows that it was posted again. Removing it also keeps it away from later loops on this
  // thread.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(CDialogTest, IndirectTemplateCanBeChangedBeforeTheDialogIsMade) {
  DialogTemplate frame;
  ASSERT_TRUE(frame.load(AfxGetResourceHandle(), IDD_SETTINGS));
  EXPECT_EQ(frame.itemCount(), 10);
  // The frame of a framed dialog: the template's window without its controls.
  frame.setItemCount(0);
  SettingsDialog frameOnly;
  ASSERT_TRUE(frameOnly.InitModalIndirect(frame));
  // Starts as a non-null dummy, so the null check below holds only if the step really ran and
  // found no button.
  HWND okButton = reinterpret_cast<HWND>(1);
  CString caption;
  frameOnly.steps.push_back([&](SettingsDialog& d) {
    okButton = d.GetDlgItem(IDOK);
    caption = d.GetWindowText();
    // 42 is neither IDOK nor IDCANCEL, so the result can only come from this call.
    d.EndDialog(42);
  });
  testsupport::TraceRecorder traces;
  // OnInitDialog's exchange fails on the missing controls; the dialog still runs.
  EXPECT_EQ(frameOnly.DoModal(), 42);
  EXPECT_EQ(okButton, nullptr);
  EXPECT_EQ(caption, CString(L"Settings"));
  EXPECT_TRUE(traces.contains(L"no control"));
}

TEST_F(CDialogTest, OldFormTemplateIsRefused) {
  testsupport::TraceRecorder traces;
  CDialog plain(IDD_PLAIN);
  EXPECT_EQ(plain.DoModal(), -1);
  EXPECT_TRUE(traces.contains(L"not a DIALOGEX"));

  const HRSRC resource = FindResourceW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDD_PLAIN), MAKEINTRESOURCEW(5));
  ASSERT_NE(resource, nullptr);
  // Resource memory belongs to the module and is not freed here. The same bytes are then given to
  // both indirect ways, and each has to refuse them.
  const void* bytes = LockResource(LoadResource(AfxGetResourceHandle(), resource));
  CDialog modeless;
  EXPECT_FALSE(modeless.CreateIndirect(bytes, SizeofResource(AfxGetResourceHandle(), resource)));
  EXPECT_EQ(modeless.m_hWnd, nullptr);
  EXPECT_FALSE(plain.InitModalIndirect(bytes, SizeofResource(AfxGetResourceHandle(), resource)));
}

// A modeless child: a frameless template inside another window.
class ChildDialog : public CDialog {
 public:
  // Bound to the template's controls by the first exchange, not created by this class.
  CEdit edit;
  CButton push;
  int pushes = 0;
  CString text = CString(L"first");

 protected:
  // Runs again on every OnPush, when the two controls are bound already and only the text has to
  // move.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_NAME, edit);
    DDX_Control(dx, IDC_PUSH, push);
    DDX_Text(dx, IDC_NAME, text);
  }
  void OnPush() {
    ++pushes;
    // TRUE is the saving direction, from the controls to the members.
    UpdateData(TRUE);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ChildDialog, CDialog)
  ON_BN_CLICKED(IDC_PUSH, &ChildDialog::OnPush)
END_MESSAGE_MAP()

TEST(CDialogModeless, ChildDialogLivesInsideItsParentAndTakesItsKeys) {
  CWinThread thread;
  CWnd parent;
  // Visible, because a child counts as visible only when its ancestors are.
  ASSERT_TRUE(parent.Create(nullptr, L"Parent", WS_POPUP | WS_VISIBLE, testsupport::shownArea(300, 150), nullptr, 0));
  thread.m_pMainWnd = &parent;
  ChildDialog child;
  ASSERT_TRUE(child.Create(IDD_CHILD, &parent));
  EXPECT_EQ(child.GetParent(), parent.m_hWnd);
  EXPECT_TRUE(child.GetStyle() & WS_CHILD);
  EXPECT_TRUE(child.IsWindowVisible());
  // The exchange at WM_INITDIALOG bound the controls and showed the text.
  EXPECT_EQ(CWnd::FromHandlePermanent(child.GetDlgItem(IDC_NAME)), &child.edit);
  EXPECT_EQ(child.edit.GetWindowText(), CString(L"first"));

  // The button's click reads the edit back; Enter typed in the edit reaches the dialog
  // through the loop's dialog keys as its OK, which ends (hides) a modeless dialog.
  child.edit.SetWindowText(L"second");
  // Sent, not posted: the click handler has finished when this returns, so its effects can be
  // checked at once.
  child.push.SendMessage(BM_CLICK);
  EXPECT_EQ(child.pushes, 1);
  EXPECT_EQ(child.text, CString(L"second"));
  child.edit.SetWindowText(L"third");
  PostMessageW(child.edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
  // Windows hands out the quit message only after the other posted messages, so Enter is handled
  // first and the loop then ends by itself.
  PostQuitMessage(0);
  while (AfxPumpMessage()) {
  }
  // Nothing in the test calls UpdateData after the third text is set, so the OK must have read it.
  EXPECT_EQ(child.text, CString(L"third"));
  EXPECT_FALSE(child.IsWindowVisible());
  // The ended dialog is only hidden; its window still exists and is destroyed before its parent.
  child.DestroyWindow();
  parent.DestroyWindow();
}

TEST(CDialogModeless, PopupTemplateBecomesAFramelessChildFromAChangedCopy) {
  CWnd parent;
  ASSERT_TRUE(parent.Create(nullptr, L"Frame", WS_POPUP | WS_VISIBLE, testsupport::shownArea(400, 250), nullptr, 0));
  DialogTemplate content;
  ASSERT_TRUE(content.load(AfxGetResourceHandle(), IDD_SETTINGS));
  // The popup bit has to go before WS_CHILD is added, since a window cannot be both. Only the
  // loaded copy changes, not the resource.
  content.setStyle((content.style() & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD | WS_VISIBLE);
  SettingsDialog inner;
  ASSERT_TRUE(inner.CreateIndirect(content, &parent));
  EXPECT_EQ(inner.GetParent(), parent.m_hWnd);
  // Masking with both and comparing with WS_CHILD alone checks two things: the child bit is set
  // and no caption bit is left.
  EXPECT_EQ(inner.GetStyle() & (WS_CHILD | WS_CAPTION), static_cast<DWORD>(WS_CHILD));
  EXPECT_TRUE(inner.sawCreate);
  EXPECT_NE(inner.GetDlgItem(IDC_COPIES), nullptr);
  EXPECT_EQ(inner.GetDlgItemText(IDC_NAME), CString(L"Board"));
  inner.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
