// The windowless combo box and combo edit under Wine in a real framed window whose clock
// the test sets: the item list's rules as one table, the list window growing over 500 ms
// inside the work area, rows picked and refused, the list losing the activation, a list
// window that cannot be made, and the edit box committed with Enter, kept with Escape
// and committed when it loses the activation. Keys are posted to the real edit control.
// These tests run alone: a window that another test activates would close the popups.
#include "platform_windows/gui/CxComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CxComboEdit.h"
#include "platform_windows/gui/GuiTestSupport.h"

namespace platform_windows {
namespace {

using testsupport::ControlHost;

constexpr int kId = 3006;

TEST(CxComboBoxItems, SetTextInsertItemAndSetCurSelAsOneTable) {
  CxComboBox combo;
  struct Step {
    const char* what;
    std::function<void()> act;
    int selection;
    const wchar_t* shown;
  };
  const Step kSteps[] = {
      {"append to an empty list: the selection 0 shows it", [&] { combo.insertItem(L"Pen", -1); }, 0, L"Pen"},
      {"-5 appends", [&] { combo.insertItem(L"Marker", -5); }, 0, L"Pen"},
      {"inserted before the selection: the new item shows", [&] { combo.insertItem(L"Chalk", 0); }, 0, L"Chalk"},
      {"past the end appends", [&] { combo.insertItem(L"Pen", 99); }, 0, L"Chalk"},
      {"the last exact match wins", [&] { combo.setText(L"Pen"); }, 3, L"Pen"},
      {"setCurSel goes through setText", [&] { combo.setCurSel(1); }, 3, L"Pen"},
      {"matching is case-sensitive", [&] { combo.setText(L"pen"); }, -1, L"pen"},
      {"an index outside the list shows nothing", [&] { combo.setCurSel(7); }, -1, L""},
      {"a valid index", [&] { combo.setCurSel(2); }, 2, L"Marker"},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(combo.getCurSel(), step.selection);
    EXPECT_EQ(combo.getText(), CString(step.shown));
  }
  EXPECT_EQ(combo.getItemCount(), 4);
  EXPECT_EQ(combo.getItemText(-1), CString());
  EXPECT_EQ(combo.getItemText(4), CString());
  EXPECT_EQ(combo.getItemText(3), CString(L"Pen"));
}

class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }
  void TearDown() override { testsupport::dispatchPending(); }

  // The host at the display's lower left, the control near its bottom (a list longer
  // than three rows passes the display's bottom edge).
  void show(ControlHost& host, CxComboBox& combo, int itemCount) {
    for (int i = 0; i < itemCount; ++i) combo.insertItem((L"Item " + std::to_wstring(i)).c_str(), -1);
    combo.setCurSel(0);
    host.place(combo, kId, CRect(20, 250, 220, 274));
    host.setEnvironment(&env_);
    ASSERT_TRUE(
        host.CreateEx(0, nullptr, L"Combo", WS_OVERLAPPEDWINDOW, ::testsupport::shownArea(420, 300), nullptr, 0))
        << "no window: is DISPLAY set?";
    host.ShowWindow(SW_SHOW);
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  static void click(ControlHost& host, const CxControl& control) {
    const LPARAM at = MAKELPARAM(control.rect.left + 10, control.rect.top + 10);
    host.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    host.SendMessage(WM_LBUTTONUP, 0, at);
  }
  // Paints the list at the given time after it opened.
  void paintListAt(HWND list, DWORD opened, DWORD elapsed) {
    env_.tick = opened + elapsed;
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
  }
  static CRect windowRect(HWND window) {
    CRect r;
    GetWindowRect(window, &r);
    return r;
  }

  GdiplusSession gdiplus_;
  testsupport::TestEnvironment env_;
};

TEST_F(ComboTest, TheListGrowsOverFiveHundredMillisecondsInsideTheWorkArea) {
  ControlHost host;
  CxComboBox combo;
  show(host, combo, 4);
  testsupport::LogRecorder log;
  const DWORD opened = env_.tick;
  click(host, combo);
  const HWND list = combo.popupWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(log.contains("xComboBox::Popup: OnCreate"));
  // Rows as high as the control less its frame: 22; all four and the frame: 90.
  const int heights[] = {2, 63, 90, 90};
  const DWORD times[] = {0, 250, 500, 800};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << times[i] << " ms");
    paintListAt(list, opened, times[i]);
    EXPECT_EQ(windowRect(list).Height(), heights[i]);
  }
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CRect control = combo.rect;
  MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&control), 2);
  ASSERT_GT(control.bottom - 1 + 90, work.bottom) << "the test wants a list that passes the bottom";
  EXPECT_EQ(windowRect(list).bottom, work.bottom) << "shifted up into the work area";
  EXPECT_EQ(windowRect(list).left, control.left);
  EXPECT_TRUE(log.contains("xComboBox::Popup: re-paint " + std::to_string(control.left) + "," +
                           std::to_string(work.bottom - 90) + "," + std::to_string(control.right) + "," +
                           std::to_string(work.bottom)));
}

TEST_F(ComboTest, ARowOtherThanTheSelectedOnePostsCodeOneAndEveryClickClosesTheList) {
  ControlHost host;
  CxComboBox combo;
  show(host, combo, 4);
  const auto openGrown = [&] {
    const DWORD opened = env_.tick;
    click(host, combo);
    paintListAt(combo.popupWindow(), opened, 500);
    env_.tick += 1000;
    return combo.popupWindow();
  };
  // Row i spans y = 22 i + 1 to 22 i + 23 of the grown list.
  HWND list = openGrown();
  SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 22 * 2 + 12));
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 22 * 2 + 12));
  EXPECT_EQ(combo.popupWindow(), nullptr);
  EXPECT_EQ(combo.getCurSel(), 2);
  EXPECT_EQ(combo.getText(), CString(L"Item 2"));
  EXPECT_FALSE(combo.isPressed());
  testsupport::dispatchPending();
  const auto commands = host.commandsOf(kId);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].code, 1u);
  EXPECT_EQ(commands[0].from, host.GetSafeHwnd());

  // The selected row again, then the frame below the last row: closed, nothing posted.
  for (int y : {22 * 2 + 12, 89}) {
    list = openGrown();
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));
    EXPECT_EQ(combo.popupWindow(), nullptr);
  }
  testsupport::dispatchPending();
  EXPECT_EQ(host.commandsOf(kId).size(), 1u);

  // A second press on the control closes the list; losing the activation does too.
  openGrown();
  click(host, combo);
  EXPECT_EQ(combo.popupWindow(), nullptr);
  list = openGrown();
  SendMessageW(list, WM_ACTIVATE, WA_INACTIVE, 0);
  testsupport::dispatchPending();
  EXPECT_FALSE(IsWindow(list));
}

TEST_F(ComboTest, AnEmptyListIsTwoPixelsHighAndAClickInItPostsNothing) {
  ControlHost host;
  CxComboBox combo;
  show(host, combo, 0);
  const DWORD opened = env_.tick;
  click(host, combo);
  const HWND list = combo.popupWindow();
  ASSERT_NE(list, nullptr);
  paintListAt(list, opened, 500);
  EXPECT_EQ(windowRect(list).Height(), 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 0));
  EXPECT_EQ(combo.popupWindow(), nullptr);
  testsupport::dispatchPending();
  EXPECT_TRUE(host.commandsOf(kId).empty());
}

TEST_F(ComboTest, AListWindowThatCannotBeMadeIsTracedAndTheControlStaysClosed) {
  ControlHost host;
  CxComboBox combo;
  show(host, combo, 3);
  testsupport::LogRecorder log;
  {
    testsupport::RefuseWindows refuse;
    ASSERT_TRUE(refuse.ok());
    click(host, combo);
  }
  EXPECT_EQ(combo.popupWindow(), nullptr);
  EXPECT_TRUE(log.contains("xComboBox::Popup: Creating fail"));
  click(host, combo);
  EXPECT_NE(combo.popupWindow(), nullptr) << "the next press opens it";
}

TEST_F(ComboTest, AnEditBoxThatCannotBeMadeIsTracedAndTheComboEditStaysClosed) {
  ControlHost host;
  CxComboEdit combo;
  show(host, combo, 3);
  testsupport::LogRecorder log;
  click(host, combo);
  ASSERT_NE(combo.popupWindow(), nullptr);
  {
    testsupport::RefuseWindows refuse;
    click(host, combo);
  }
  EXPECT_EQ(combo.popupWindow(), nullptr);
  EXPECT_EQ(combo.editBoxWindow(), nullptr);
  EXPECT_TRUE(log.contains("xComboEdit::EWnd: Creating fail"));
  EXPECT_EQ(combo.getText(), CString(L"Item 0"));
}

// Types into the open edit box and ends it with a key; dispatches until it is closed.
void typeAndEnd(CxComboEdit& combo, const wchar_t* typed, WPARAM key) {
  const HWND edit = combo.editControl();
  ASSERT_NE(edit, nullptr);
  for (const wchar_t* c = typed; *c; ++c) PostMessageW(edit, WM_CHAR, *c, 1);
  PostMessageW(edit, WM_KEYDOWN, key, 1);
  ASSERT_TRUE(testsupport::dispatchUntil([&] { return combo.editBoxWindow() == nullptr; }));
  testsupport::dispatchPending();
}

TEST_F(ComboTest, TheComboEditOpensItsBoxOnTheSecondPressAndEnterCommitsOnce) {
  ControlHost host;
  CxComboEdit combo;
  show(host, combo, 4);
  testsupport::LogRecorder log;
  click(host, combo);
  ASSERT_NE(combo.popupWindow(), nullptr) << "the first press opens the list";
  click(host, combo);
  EXPECT_EQ(combo.popupWindow(), nullptr);
  ASSERT_NE(combo.editBoxWindow(), nullptr) << "the second switches to typing";
  EXPECT_TRUE(log.contains("xComboEdit::EWnd: OnCreate"));
  // The text is selected: typing replaces it.
  typeAndEnd(combo, L"Item 3", VK_RETURN);
  EXPECT_EQ(combo.getText(), CString(L"Item 3"));
  EXPECT_EQ(combo.getCurSel(), 3);
  const auto commands = host.commandsOf(kId);
  ASSERT_EQ(commands.size(), 1u) << "one commit, not another as the box loses the activation";
  EXPECT_EQ(commands[0].code, 1u);
  EXPECT_TRUE(log.contains("xComboEdit::EWnd: OnDestroy"));
}

TEST_F(ComboTest, EscapeClosesTheComboEditsBoxWithoutCommitting) {
  ControlHost host;
  CxComboEdit combo;
  show(host, combo, 4);
  click(host, combo);
  click(host, combo);
  typeAndEnd(combo, L"Typed", VK_ESCAPE);
  EXPECT_EQ(combo.getText(), CString(L"Item 0"));
  EXPECT_EQ(combo.getCurSel(), 0);
  EXPECT_TRUE(host.commandsOf(kId).empty());
}

TEST_F(ComboTest, TheComboEditCommitsWhenItsBoxLosesTheActivation) {
  ControlHost host;
  CxComboEdit combo;
  show(host, combo, 4);
  click(host, combo);
  click(host, combo);
  const HWND box = combo.editBoxWindow();
  ASSERT_NE(box, nullptr);
  for (const wchar_t* c = L"Other"; *c; ++c) PostMessageW(combo.editControl(), WM_CHAR, *c, 1);
  testsupport::dispatchPending();
  SendMessageW(box, WM_ACTIVATE, WA_INACTIVE, 0);
  ASSERT_TRUE(testsupport::dispatchUntil([&] { return combo.editBoxWindow() == nullptr; }));
  EXPECT_EQ(combo.getText(), CString(L"Other"));
  EXPECT_EQ(combo.getCurSel(), -1);
  EXPECT_EQ(host.commandsOf(kId).size(), 1u);
}

}  // namespace
}  // namespace platform_windows
