// Windows under Wine: every kind of message-map entry with its cracked arguments,
// reflection to child controls, command routing through a chain of windows, binding
// and subclassing, self-deleting windows and failed creations, and exceptions stopped
// at the window procedure.
#include "classlib/wnd/CWnd.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CComboBox.h"
#include "classlib/wnd/CDialog.h"
#include "classlib/wnd/CEdit.h"
#include "classlib/wnd/CStatic.h"
#include "classlib/wnd/CTabCtrl.h"
#include "classlib/wnd/WndTestSupport.h"

namespace {

using testsupport::pumpUntil;

// The handlers below append here in call order. It outlives each test, so a test clears it just
// before the step it checks and then compares the whole vector, which also catches extra or
// misplaced calls.
std::vector<std::wstring> logged;

// Formats one entry into a fixed buffer, so an entry has to fit 160 characters including its
// terminator. Wide strings need %ls.
void log(const wchar_t* format, ...) {
  wchar_t text[160];
  va_list args;
  va_start(args, format);
  vswprintf(text, 160, format, args);
  va_end(args);
  logged.push_back(text);
}

// Messages from WM_APP up to 0xBFFF belong to the application, so neither number collides with a
// system message.
constexpr UINT kAppMessage = WM_APP + 1;
constexpr UINT kThrowingMessage = WM_APP + 2;
// The control ids stay clear of the command ids 100 and 200 to 210 in MapWindow's map. BN_CLICKED
// is 0, the same high word a menu command carries in WM_COMMAND, so a click on a control with a
// shared id could not be told from the command by id and code.
constexpr UINT kButtonId = 300;
constexpr UINT kReflectingButtonId = 301;
constexpr UINT kSharingButtonId = 302;
constexpr UINT kEditId = 303;
constexpr UINT kComboId = 304;
constexpr UINT kTabId = 305;
constexpr UINT kStaticId = 306;
constexpr UINT kOwnTabId = 307;
// The system assigns this number at run time, so it cannot be constexpr and enters the map through
// ON_REGISTERED_MESSAGE instead of ON_MESSAGE.
const UINT registeredMessage = RegisterWindowMessageW(L"Quillora.Test.Registered");

// A button that takes its own clicks.
class ReflectingButton : public CButton {
 protected:
  // A plain reflected handler returns nothing and counts as having taken the click, so
  // MapWindow::OnReflectingClicked must not run for this button.
  void OnReflectedClick() { log(L"button: own click"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, &ReflectingButton::OnReflectedClick)
END_MESSAGE_MAP()

// A button that looks at its clicks and lets the parent have them too.
class SharingButton : public CButton {
 protected:
  // FALSE reports the click as not taken, so it continues to the parent's map. One click then logs
  // "button: saw click" followed by "parent: sharing clicked".
  BOOL OnReflectedClick() {
    log(L"button: saw click");
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SharingButton, CButton)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, &SharingButton::OnReflectedClick)
END_MESSAGE_MAP()

// A static control that picks its own colours.
class ColouredStatic : public CStatic {
 public:
  // A stock brush, so nothing has to delete it. It differs from the white brush
  // MapWindow::OnCtlColor returns, which lets the test tell from the answer who handled the
  // message.
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));

 protected:
  // The brush becomes the result of the WM_CTLCOLORSTATIC sent to the parent, and the colour is
  // set on the sender's own device context, where the test reads it back. The logged number is the
  // offset from WM_CTLCOLORMSGBOX: 0x138 - 0x132 = 6 for a static control.
  HBRUSH CtlColor(CDC* dc, UINT ctlColor) {
    log(L"static: CtlColor %u", ctlColor);
    dc->SetTextColor(RGB(255, 0, 0));
    return brush;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColouredStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A tab control that answers its own selection changes.
class OwnTab : public CTabCtrl {
 protected:
  // Reached through the reflected TCN_SELCHANGING entry. The value written to result becomes the
  // answer of WM_NOTIFY; 9 differs from the 5 of MapWindow::OnTabSelChange, so the two paths
  // cannot be confused. For a genuine TCN_SELCHANGING a nonzero answer refuses the change of tab.
  void OnSelChange(NMHDR* header, LRESULT* result) {
    log(L"tab: own selchange %u", static_cast<UINT>(header->idFrom));
    *result = 9;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OwnTab, CTabCtrl)
  ON_NOTIFY_REFLECT(TCN_SELCHANGING, &OwnTab::OnSelChange)
END_MESSAGE_MAP()

// Logs each handler with its cracked arguments.
class MapWindow : public CWnd {
  DECLARE_DYNAMIC(MapWindow)

 public:
  CButton button;
  ReflectingButton reflecting;
  SharingButton sharing;
  CEdit edit;
  CComboBox combo;
  CTabCtrl tab;
  OwnTab ownTab;
  ColouredStatic label;
  // The creation parameter as OnCreate saw it; SetUp passes the address of the window object, so
  // the two must be equal.
  void* createParam = nullptr;

  // Kept out of OnCreate so that tests needing only a bare window can skip the controls. The chain
  // stops at the first control that fails. The children lack WS_VISIBLE and stay hidden, and the
  // combo's height of 100 includes its drop-down list.
  BOOL CreateChildren() {
    const CRect r(0, 0, 60, 20);
    return button.Create(L"Button", WS_CHILD | BS_PUSHBUTTON, r, this, kButtonId) &&
           reflecting.Create(L"Own", WS_CHILD | BS_PUSHBUTTON, r, this, kReflectingButtonId) &&
           sharing.Create(L"Shared", WS_CHILD | BS_PUSHBUTTON, r, this, kSharingButtonId) &&
           edit.Create(WS_CHILD | ES_AUTOHSCROLL, r, this, kEditId) &&
           combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 60, 100), this, kComboId) &&
           tab.Create(WS_CHILD, r, this, kTabId) && ownTab.Create(WS_CHILD, r, this, kOwnTabId) &&
           label.Create(L"Label", WS_CHILD, r, this, kStaticId);
  }

 protected:
  // Hands back the base result, because -1 from here would make the creation fail.
  int OnCreate(LPCREATESTRUCTW cs) {
    createParam = cs->lpCreateParams;
    log(L"OnCreate %ls", cs->lpszName);
    return CWnd::OnCreate(cs);
  }
  // Like most handlers here, this one does not call the default processing, so a sent WM_SIZE
  // answers 0 and leaves just the log entry.
  void OnSize(UINT type, int cx, int cy) { log(L"OnSize %u %d %d", type, cx, cy); }
  void OnMove(int x, int y) { log(L"OnMove %d %d", x, y); }
  // Coordinates are signed: a low word of 0xFFFB must arrive as -5, not 65531, as happens when the
  // mouse is captured or on a monitor left of the primary one.
  void OnMouseMove(UINT flags, CPoint point) { log(L"OnMouseMove %u %ld %ld", flags, point.x, point.y); }
  void OnLButtonDown(UINT flags, CPoint point) { log(L"OnLButtonDown %u %ld %ld", flags, point.x, point.y); }
  // The delta is the signed high word of wParam, and the point is in screen coordinates, unlike
  // that of the other mouse messages. TRUE has to come back as the message's result.
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) {
    log(L"OnMouseWheel %u %d %ld %ld", flags, delta, point.x, point.y);
    return TRUE;
  }
  // The repeat count is the low word of lParam and flags is the high word, so MAKELPARAM(3, 0x3F)
  // logs "3 0x3f".
  void OnKeyDown(UINT key, UINT repeat, UINT flags) { log(L"OnKeyDown %u %u 0x%x", key, repeat, flags); }
  void OnChar(UINT ch, UINT repeat, UINT flags) { log(L"OnChar %lc %u 0x%x", static_cast<wchar_t>(ch), repeat, flags); }
  void OnTimer(UINT_PTR id) { log(L"OnTimer %u", static_cast<UINT>(id)); }
  // Handles change from run to run, so the log holds the outcome of a comparison, 1 or 0, instead
  // of the handle. Other handlers with a window argument do the same.
  BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message) {
    log(L"OnSetCursor %d %u 0x%x", wnd == m_hWnd, hitTest, message);
    return TRUE;
  }
  // The tested point (-3, 900) lies outside the window, where the default processing would not
  // answer HTCAPTION, so that result can only come from here.
  LRESULT OnNcHitTest(CPoint point) {
    log(L"OnNcHitTest %ld %ld", point.x, point.y);
    return HTCAPTION;
  }
  BOOL OnEraseBkgnd(CDC* dc) {
    log(L"OnEraseBkgnd %d", dc->GetSafeHdc() != nullptr);
    return TRUE;
  }
  // Reached for the edit because it has no reflected colour entry of its own. The brush returned
  // is the message's result.
  HBRUSH OnCtlColor(CDC* dc, HWND control, UINT ctlColor) {
    log(L"OnCtlColor %d %u", control == edit.m_hWnd, ctlColor);
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  }
  // Drops the terminator that the sender counted: "payload" arrives with cbData 8 and gives 7
  // characters. The data must therefore hold at least one byte.
  BOOL OnCopyData(HWND from, COPYDATASTRUCT* data) {
    const auto* bytes = static_cast<const char*>(data->lpData);
    const std::wstring text(bytes, bytes + data->cbData - 1);
    log(L"OnCopyData %d %u %ls", from == m_hWnd, static_cast<UINT>(data->dwData), text.c_str());
    return TRUE;
  }
  void OnSetFont(HFONT font, BOOL redraw) { log(L"OnSetFont %d %d", font == GetStockObject(DEFAULT_GUI_FONT), redraw); }
  // Real activation also ends up here, which is why the test that clicks buttons filters these
  // entries out.
  void OnActivate(UINT state, HWND other, BOOL minimized) {
    log(L"OnActivate %u %d %d", state, other == button.m_hWnd, minimized);
  }
  void OnShowWindow(BOOL show, UINT status) { log(L"OnShowWindow %d %u", show, status); }
  // Writes straight into the sender's structure, so the caller of SendMessage sees 123 afterwards.
  void OnGetMinMaxInfo(MINMAXINFO* info) {
    log(L"OnGetMinMaxInfo");
    info->ptMinTrackSize.x = 123;
  }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) { log(L"OnDrawItem %d %u", id, item->CtlType); }
  // Leaves out the default processing on purpose of the test: for SC_KEYMENU it could enter a
  // modal menu loop and hold up the message pump.
  void OnSysCommand(UINT id, LPARAM) { log(L"OnSysCommand 0x%x", id); }
  void OnContextMenu(HWND wnd, CPoint point) { log(L"OnContextMenu %d %ld %ld", wnd == m_hWnd, point.x, point.y); }
  // The sum depends on both arguments, so the answer 7 for 3 and 4 shows that both arrived and
  // that the result travelled back.
  LRESULT OnAppMessage(WPARAM wParam, LPARAM lParam) {
    log(L"OnAppMessage %u %ld", static_cast<UINT>(wParam), static_cast<long>(lParam));
    return static_cast<LRESULT>(wParam) + lParam;
  }
  LRESULT OnRegistered(WPARAM wParam, LPARAM) {
    log(L"OnRegistered %u", static_cast<UINT>(wParam));
    return 77;
  }
  // Leaves the handler by exception; the window procedure has to stop it, trace its text and
  // answer 0.
  LRESULT OnThrow(WPARAM, LPARAM) { throw std::runtime_error("broken handler"); }
  void OnFileOpen() { log(L"OnFileOpen"); }
  void OnRange(UINT id) { log(L"OnRange %u", id); }
  // FALSE from an ON_COMMAND_EX handler lets the search for a target go on. Nothing else handles
  // 210, so the log still holds this one entry.
  BOOL OnDeclined(UINT id) {
    log(L"OnDeclined %u", id);
    return FALSE;
  }
  void OnButtonClicked() { log(L"OnButtonClicked"); }
  void OnReflectingClicked() { log(L"parent: reflecting clicked"); }
  void OnSharingClicked() { log(L"parent: sharing clicked"); }
  void OnEditChange() { log(L"OnEditChange"); }
  void OnComboSelChange() { log(L"OnComboSelChange"); }
  // The value 5 becomes the result of the sent WM_NOTIFY.
  void OnTabSelChange(NMHDR* header, LRESULT* result) {
    log(L"OnTabSelChange %d %u", header->hwndFrom == tab.m_hWnd, static_cast<UINT>(header->idFrom));
    *result = 5;
  }

  DECLARE_MESSAGE_MAP()
};

// Supplies the runtime class that DECLARE_DYNAMIC declares, with CWnd as its base; GetRuntimeClass
// and IsKindOf depend on it.
IMPLEMENT_DYNAMIC(MapWindow, CWnd)

BEGIN_MESSAGE_MAP(MapWindow, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_WM_NCHITTEST()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_COPYDATA()
  ON_WM_SETFONT()
  ON_WM_ACTIVATE()
  ON_WM_SHOWWINDOW()
  ON_WM_GETMINMAXINFO()
  ON_WM_DRAWITEM()
  ON_WM_SYSCOMMAND()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(kAppMessage, &MapWindow::OnAppMessage)
  ON_MESSAGE(kThrowingMessage, &MapWindow::OnThrow)
  ON_REGISTERED_MESSAGE(registeredMessage, &MapWindow::OnRegistered)
  ON_COMMAND(100, &MapWindow::OnFileOpen)
  ON_COMMAND_RANGE(200, 209, &MapWindow::OnRange)
  ON_COMMAND_EX(210, &MapWindow::OnDeclined)
  ON_BN_CLICKED(kButtonId, &MapWindow::OnButtonClicked)
  ON_BN_CLICKED(kReflectingButtonId, &MapWindow::OnReflectingClicked)
  ON_BN_CLICKED(kSharingButtonId, &MapWindow::OnSharingClicked)
  ON_EN_CHANGE(kEditId, &MapWindow::OnEditChange)
  ON_CBN_SELCHANGE(kComboId, &MapWindow::OnComboSelChange)
  ON_NOTIFY(TCN_SELCHANGE, kTabId, &MapWindow::OnTabSelChange)
END_MESSAGE_MAP()

class CWndTest : public ::testing::Test {
 protected:
  // Creation itself calls handlers such as OnCreate, so the log is cleared a second time and each
  // test starts from an empty one. A failed assertion here skips the test body, yet TearDown still
  // runs; DestroyWindow then just returns FALSE if there is no window.
  void SetUp() override {
    logged.clear();
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"Map window", WS_OVERLAPPEDWINDOW, CRect(10, 10, 310, 210), nullptr, 0,
                                &window))
        << "no window: is DISPLAY set?";
    ASSERT_TRUE(window.CreateChildren());
    logged.clear();
  }
  // The window goes while its member controls are still whole.
  void TearDown() override { window.DestroyWindow(); }

  MapWindow window;
};

TEST_F(CWndTest, EachEntryKindCracksItsMessage) {
  // A real device context for the erase and colour messages. It is kept until after the loop
  // because the static control's text colour is read from it.
  HDC screen = GetDC(nullptr);
  char copied[] = "payload";
  // The size counts the terminator, which OnCopyData takes off again.
  COPYDATASTRUCT copy = {42, sizeof copied, copied};
  DRAWITEMSTRUCT menuItem = {};
  // A menu item has no control window to reflect to, so the message must reach the parent's own
  // OnDrawItem.
  menuItem.CtlType = ODT_MENU;
  menuItem.CtlID = 0;
  // The notification codes are negative, hence the casts to UINT. These headers are local
  // variables, so the messages that point to them are sent, not posted.
  NMHDR selChange = {window.tab.m_hWnd, kTabId, static_cast<UINT>(TCN_SELCHANGE)};
  NMHDR ownSelChange = {window.ownTab.m_hWnd, kOwnTabId, static_cast<UINT>(TCN_SELCHANGING)};
  const HWND self = window.m_hWnd;

  // One message with the log it must leave. A posted message has no answer to compare, so result
  // is ignored when post is true.
  struct Case {
    bool post;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::wstring> expected;
    LRESULT result;  // of a sent message
  };
  // The expected text is the unpacked form of the arguments: MK_LBUTTON | MK_SHIFT is 1 + 4 = 5,
  // VK_F5 is 116, WA_CLICKACTIVE is 2. F5 produces no character, so translating the key adds no
  // OnChar entry, and WM_TIMER carries lParam 0 because a nonzero value would be called as a timer
  // procedure.
  const Case cases[] = {
      {false, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200), {L"OnSize 2 300 200"}, 0},
      {false, WM_MOVE, 0, MAKELPARAM(-20, 15), {L"OnMove -20 15"}, 0},
      {true, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, 7), {L"OnMouseMove 1 -5 7"}, 0},
      {true, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(12, 34), {L"OnLButtonDown 5 12 34"}, 0},
      {false, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-240)), MAKELPARAM(400, 300),
       {L"OnMouseWheel 8 -240 400 300"}, TRUE},
      {true, WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x3F), {L"OnKeyDown 116 3 0x3f"}, 0},
      {false, WM_CHAR, L'q', MAKELPARAM(1, 0x4010), {L"OnChar q 1 0x4010"}, 0},
      {true, WM_TIMER, 77, 0, {L"OnTimer 77"}, 0},
      {false, WM_SETCURSOR, reinterpret_cast<WPARAM>(self), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
       {L"OnSetCursor 1 1 0x200"}, TRUE},
      {false, WM_NCHITTEST, 0, MAKELPARAM(-3, 900), {L"OnNcHitTest -3 900"}, HTCAPTION},
      {false, WM_ERASEBKGND, reinterpret_cast<WPARAM>(screen), 0, {L"OnEraseBkgnd 1"}, TRUE},
      {false, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(screen), reinterpret_cast<LPARAM>(window.edit.m_hWnd),
       {L"OnCtlColor 1 1"}, reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH))},
      {false, WM_COPYDATA, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&copy),
       {L"OnCopyData 1 42 payload"}, TRUE},
      {false, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE, {L"OnSetFont 1 1"}, 0},
      {false, WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), reinterpret_cast<LPARAM>(window.button.m_hWnd),
       {L"OnActivate 2 1 1"}, 0},
      {false, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING, {L"OnShowWindow 0 1"}, 0},
      {false, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&menuItem), {L"OnDrawItem 0 1"}, TRUE},
      {true, WM_SYSCOMMAND, SC_KEYMENU, 0, {L"OnSysCommand 0xf100"}, 0},
      {true, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(self), MAKELPARAM(640, 480), {L"OnContextMenu 1 640 480"}, 0},
      {false, kAppMessage, 3, 4, {L"OnAppMessage 3 4"}, 7},
      {false, registeredMessage, 9, 0, {L"OnRegistered 9"}, 77},
      // Menu commands, a range, and a handler that declines.
      {true, WM_COMMAND, 100, 0, {L"OnFileOpen"}, 0},
      {true, WM_COMMAND, MAKEWPARAM(205, 1), 0, {L"OnRange 205"}, 0},
      {true, WM_COMMAND, 210, 0, {L"OnDeclined 210"}, 0},
      // Control notifications, reflected or not.
      {false, WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(window.combo.m_hWnd),
       {L"OnComboSelChange"}, 0},
      {false, WM_NOTIFY, kTabId, reinterpret_cast<LPARAM>(&selChange), {L"OnTabSelChange 1 305"}, 5},
      {false, WM_NOTIFY, kOwnTabId, reinterpret_cast<LPARAM>(&ownSelChange), {L"tab: own selchange 307"}, 9},
      {false, WM_COMMAND, MAKEWPARAM(kReflectingButtonId, BN_CLICKED),
       reinterpret_cast<LPARAM>(window.reflecting.m_hWnd), {L"button: own click"}, 0},
      {false, WM_COMMAND, MAKEWPARAM(kSharingButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(window.sharing.m_hWnd),
       {L"button: saw click", L"parent: sharing clicked"}, 0},
      {false, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(screen), reinterpret_cast<LPARAM>(window.label.m_hWnd),
       {L"static: CtlColor 6"}, reinterpret_cast<LRESULT>(window.label.brush)},
  };
  for (const Case& c : cases) {
    logged.clear();
    LRESULT result = 0;
    if (c.post) {
      ASSERT_TRUE(window.PostMessage(c.message, c.wParam, c.lParam));
      // Waits for the expected number of entries; on its own this would miss a handler that runs
      // once too often.
      ASSERT_TRUE(pumpUntil([&] { return logged.size() >= c.expected.size(); }));
      // Keeps pumping a little longer so that a surplus entry can still arrive and fail the
      // comparison below.
      testsupport::pumpFor(10);
    } else {
      result = window.SendMessage(c.message, c.wParam, c.lParam);
      EXPECT_EQ(result, c.result) << "message 0x" << std::hex << c.message;
    }
    EXPECT_EQ(logged, c.expected) << "message 0x" << std::hex << c.message;
  }
  // A static control's text colour was set by its own handler.
  EXPECT_EQ(GetTextColor(screen), RGB(255, 0, 0));
  ReleaseDC(nullptr, screen);
}

TEST_F(CWndTest, RealControlsNotifyThroughTheMap) {
  // BM_CLICK makes the button go through a press and release and notify its parent. Setting the
  // text of a single-line edit sends EN_CHANGE, so all three notifications come from the controls
  // themselves and not from hand-made messages.
  window.button.SendMessage(BM_CLICK);
  window.edit.SetWindowText(L"typed");
  window.reflecting.SendMessage(BM_CLICK);
  // A click also activates the window.
  std::vector<std::wstring> notifications;
  for (const std::wstring& entry : logged) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    if (entry.rfind(L"OnActivate", 0) != 0) notifications.push_back(entry);
  }
  // The absence of "parent: reflecting clicked" shows that the reflected click ended at the
  // button.
  EXPECT_EQ(notifications, (std::vector<std::wstring>{L"OnButtonClicked", L"OnEditChange", L"button: own click"}));
}

TEST_F(CWndTest, UnhandledMessagesGetTheDefaultProcessing) {
  wchar_t title[32] = L"";
  // MapWindow has no entry for WM_GETTEXT. The answer counts the characters copied without the
  // terminator, 10 for "Map window".
  EXPECT_EQ(window.SendMessage(WM_GETTEXT, 32, reinterpret_cast<LPARAM>(title)), 10);
  EXPECT_STREQ(title, L"Map window");
  // A handler that runs the default itself: the default minimum size, then its own.
  MINMAXINFO info = {};
  window.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 123);
}

TEST_F(CWndTest, CreateParameterReachesOnCreateAndTheObjectIsBoundFromTheStart) {
  EXPECT_EQ(window.createParam, &window);
  EXPECT_EQ(CWnd::FromHandlePermanent(window.m_hWnd), &window);
  EXPECT_EQ(CWnd::FromHandlePermanent(window.button.m_hWnd), &window.button);
  CWnd* seenElsewhere = nullptr;
  // The join makes the other thread's write visible before the check; the lookup has to work off
  // the window's own thread.
  std::thread([&] { seenElsewhere = CWnd::FromHandlePermanent(window.m_hWnd); }).join();
  EXPECT_EQ(seenElsewhere, &window);
  EXPECT_STREQ(window.GetRuntimeClass()->m_lpszClassName, "MapWindow");
  EXPECT_TRUE(window.IsKindOf(RUNTIME_CLASS(CWnd)));
  // CDialog is not among MapWindow's bases, so the check must fail even though it is a window
  // class too.
  EXPECT_FALSE(window.IsKindOf(RUNTIME_CLASS(CDialog)));
}

TEST_F(CWndTest, AnExceptionStopsAtTheWindowProcedure) {
  // Has to exist before the message is sent to catch the trace of the exception.
  testsupport::TraceRecorder traces;
  EXPECT_EQ(window.SendMessage(kThrowingMessage), 0);
  EXPECT_TRUE(traces.contains(L"broken handler"));
  // 1 + 1 = 2 shows that handlers still run and return results after the exception.
  EXPECT_EQ(window.SendMessage(kAppMessage, 1, 1), 2) << "the window stopped answering";
}

// Routing: the window offers each command to its first child, then its second, then
// itself; the first that takes it ends the search.
class RoutingChild : public CWnd {
 public:
  explicit RoutingChild(const wchar_t* name) : name_(name) {}

 protected:
  void OnShared() { log(L"%ls: shared", name_); }
  void OnSecondOnly() { log(L"%ls: second only", name_); }
  // Declines, so the routing window moves on to its next target.
  BOOL OnPassed(UINT) {
    log(L"%ls: passed on", name_);
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()

 private:
  // Not copied, so the string must outlive the object; the tests pass literals.
  const wchar_t* name_;
};
BEGIN_MESSAGE_MAP(RoutingChild, CWnd)
  ON_COMMAND(500, &RoutingChild::OnShared)
  ON_COMMAND_EX(503, &RoutingChild::OnPassed)
END_MESSAGE_MAP()

class SecondChild : public RoutingChild {
 public:
  SecondChild() : RoutingChild(L"second") {}
  DECLARE_MESSAGE_MAP()
};
// The map chains to RoutingChild's, so this class also answers 500 and 503 and only adds 501.
BEGIN_MESSAGE_MAP(SecondChild, RoutingChild)
  ON_COMMAND(501, &SecondChild::OnSecondOnly)
END_MESSAGE_MAP()

class RoutingWindow : public CWnd {
 public:
  RoutingChild first{L"first"};
  SecondChild second;

  // Called for commands the window receives and directly by the test. The arguments go on
  // unchanged, so a query with a non-null info follows the same order as a real command. A target
  // that returns FALSE, for want of an entry or because its handler declined, leaves the command
  // to the next.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    for (CWnd* child : {static_cast<CWnd*>(&first), static_cast<CWnd*>(&second)}) {
      if (child->OnCmdMsg(id, code, extra, info)) return TRUE;
    }
    return CWnd::OnCmdMsg(id, code, extra, info);
  }

 protected:
  void OnOwn() { log(L"window: own"); }
  void OnShared() { log(L"window: shared"); }
  DECLARE_MESSAGE_MAP()
};
// 500 and 503 are handled by the children as well, so the log shows whether they were asked before
// the window.
BEGIN_MESSAGE_MAP(RoutingWindow, CWnd)
  ON_COMMAND(500, &RoutingWindow::OnShared)
  ON_COMMAND(502, &RoutingWindow::OnOwn)
  ON_COMMAND(503, &RoutingWindow::OnShared)
END_MESSAGE_MAP()

TEST(CWndRouting, FirstTargetWithAHandlerTakesTheCommand) {
  RoutingWindow window;
  ASSERT_TRUE(window.Create(nullptr, L"Routing", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
  ASSERT_TRUE(window.first.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &window, 1));
  ASSERT_TRUE(window.second.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &window, 2));
  // For 503 both children run and decline before the window takes it, giving three entries. 500
  // stops at the first child although the other two could take it, and 504 finds no handler.
  const struct {
    UINT command;
    std::vector<std::wstring> expected;
  } cases[] = {
      {500, {L"first: shared"}},
      {501, {L"second: second only"}},
      {502, {L"window: own"}},
      {503, {L"first: passed on", L"second: passed on", L"window: shared"}},
      {504, {}},
  };
  for (const auto& c : cases) {
    logged.clear();
    // A zero lParam and a zero high word mark a menu command, so there is no control to reflect it
    // to.
    window.SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(logged, c.expected) << c.command;
  }
  // Asking whether a handler exists calls none.
  logged.clear();
  // Passing this structure turns the call into a question: the target is filled in and its handler
  // is not run.
  AFX_CMDHANDLERINFO info = {nullptr};
  EXPECT_TRUE(window.OnCmdMsg(501, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &window.second);
  EXPECT_FALSE(window.OnCmdMsg(504, CN_COMMAND, nullptr, &info));
  EXPECT_TRUE(logged.empty());
}

// Lives on the heap and deletes itself after its last message.
class SelfDeleting : public CWnd {
 public:
  // Objects now alive. It can be read after an object has deleted itself, when the object can no
  // longer be asked.
  static int live;
  // Must be set before Create, because OnCreate reads it while the window is being made.
  bool failCreate = false;
  SelfDeleting() { ++live; }
  ~SelfDeleting() override {
    --live;
    log(L"deleted");
  }

 protected:
  // -1 from WM_CREATE makes the system destroy the new window and CreateWindowExW return null.
  int OnCreate(LPCREATESTRUCTW) { return failCreate ? -1 : 0; }
  // The object is still bound during the window's last message, so the entry ends in 1. The
  // default processing still has to run for the system to release what it keeps for the window.
  void OnNcDestroy() {
    log(L"OnNcDestroy %d", FromHandlePermanent(m_hWnd) == this);
    Default();
  }
  // The binding is already undone, so m_hWnd is null. Nothing may touch the object after the
  // delete, which is therefore the last statement.
  void PostNcDestroy() override {
    log(L"PostNcDestroy %d", m_hWnd == nullptr);
    delete this;
  }
  DECLARE_MESSAGE_MAP()
};
int SelfDeleting::live = 0;
BEGIN_MESSAGE_MAP(SelfDeleting, CWnd)
  ON_WM_CREATE()
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(CWndLifetime, SelfDeletingWindowIsFreedAfterItsLastMessage) {
  logged.clear();
  // A raw pointer, because once creation succeeds the window's end deletes the object; a smart
  // pointer would delete it twice.
  auto* window = new SelfDeleting;
  ASSERT_TRUE(window->Create(nullptr, L"Popup", WS_POPUP | WS_VISIBLE, testsupport::shownArea(50, 50), nullptr, 0));
  // Copied out because the object, and m_hWnd with it, is gone when the handle is checked.
  const HWND hwnd = window->m_hWnd;
  EXPECT_EQ(SelfDeleting::live, 1);
  // The default processing of WM_CLOSE destroys the window, which leads through WM_NCDESTROY and
  // PostNcDestroy to the delete.
  window->PostMessage(WM_CLOSE);
  ASSERT_TRUE(pumpUntil([] { return SelfDeleting::live == 0; }));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  EXPECT_EQ(logged, (std::vector<std::wstring>{L"OnNcDestroy 1", L"PostNcDestroy 1", L"deleted"}));
}

TEST(CWndLifetime, FailedCreationLeavesTheObjectToItsCaller) {
  logged.clear();
  testsupport::TraceRecorder traces;
  // Owning the object here is right only because a failed creation skips PostNcDestroy; otherwise
  // reset would delete it again.
  std::unique_ptr<SelfDeleting> window(new SelfDeleting);
  window->failCreate = true;
  EXPECT_FALSE(window->Create(nullptr, L"Refused", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  EXPECT_EQ(window->m_hWnd, nullptr);
  EXPECT_EQ(SelfDeleting::live, 1) << "PostNcDestroy ran for a window that was never created";
  EXPECT_FALSE(traces.all().empty());
  window.reset();
  EXPECT_EQ(SelfDeleting::live, 0);
}

TEST(CWndLifetime, DestroyingTheObjectCutsTheWindowOffFirst) {
  logged.clear();
  HWND hwnd;
  {
    // Lives in an inner block so that its destructor runs with the window still there, while the
    // handle outside remains available for the check.
    MapWindow window;
    ASSERT_TRUE(window.Create(nullptr, L"Short", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    hwnd = window.m_hWnd;
    logged.clear();
  }
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(logged.empty()) << "a handler ran on the half-destroyed object";
}

// A window whose class has its own name and styles, registered in PreCreateWindow.
class NamedClassWindow : public CWnd {
 public:
  bool sawCreate = false;

 protected:
  // Runs for each window created, which works because AfxRegisterClass also returns TRUE for a
  // class it has already registered. The window procedure stays unset, as the layer puts in its
  // own. Changes to cs take effect in the creation that follows.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override {
    WNDCLASSEXW wc = {sizeof wc};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpszClassName = L"Quillora 3.0 : Test";
    if (!AfxRegisterClass(wc)) return FALSE;
    cs.lpszClass = wc.lpszClassName;
    cs.dwExStyle |= WS_EX_TOOLWINDOW;
    return TRUE;
  }
  // Records that the object could already be found from its handle during WM_CREATE, not just
  // after Create returned.
  int OnCreate(LPCREATESTRUCTW cs) {
    sawCreate = FromHandlePermanent(m_hWnd) == this;
    return CWnd::OnCreate(cs);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NamedClassWindow, CWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(CWndClasses, PreCreateWindowChoosesTheClassAndStyles) {
  NamedClassWindow window;
  ASSERT_TRUE(window.Create(nullptr, L"Named", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  wchar_t name[64] = L"";
  GetClassNameW(window.m_hWnd, name, 64);
  EXPECT_STREQ(name, L"Quillora 3.0 : Test");
  EXPECT_TRUE(window.GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(window.sawCreate);
  // Reads the procedure of the class, not of this one window, so it proves what AfxRegisterClass
  // registered.
  EXPECT_EQ(GetClassLongPtrW(window.m_hWnd, GCLP_WNDPROC), reinterpret_cast<LONG_PTR>(AfxWndProcOfLayer()));
  window.DestroyWindow();
}

TEST(CWndClasses, WindowOfAClassRegisteredElsewhereIsBoundBeforeItsFirstMessage) {
  // As a class registered with the default window procedure by someone else.
  WNDCLASSEXW wc = {sizeof wc};
  // This procedure knows nothing of CWnd, so the object can receive messages only if the window is
  // subclassed while it is being created.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Quillora 3.0 : Foreign";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  logged.clear();
  {
    SelfDeleting* window = new SelfDeleting;
    ASSERT_TRUE(window->CreateEx(0, wc.lpszClassName, L"Foreign", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(window->m_hWnd), window);
    // Destruction is synchronous and ends in `delete this`, so the pointer is dead after this call
    // and no pumping is needed before the checks.
    window->DestroyWindow();
  }
  EXPECT_EQ(SelfDeleting::live, 0);
  EXPECT_EQ(logged, (std::vector<std::wstring>{L"OnNcDestroy 1", L"PostNcDestroy 1", L"deleted"}));
  // A class can be unregistered only when no window of it is left, so this comes after the
  // destruction.
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

// A subclassed edit logs its characters and lets the edit have them.
class LoggingEdit : public CEdit {
 public:
  bool presubclassed = false;

 protected:
  // Records that m_hWnd is already set when this hook runs, so an override can use the window.
  void PreSubclassWindow() override { presubclassed = m_hWnd != nullptr; }
  // Default passes the character with its original arguments to the edit's previous procedure,
  // which inserts it; without that call the text would stay empty.
  void OnChar(UINT ch, UINT repeat, UINT flags) {
    log(L"edit: %lc", static_cast<wchar_t>(ch));
    Default();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LoggingEdit, CEdit)
  ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(CWndSubclass, SubclassedWindowRoutesHereUntilGivenBack) {
  logged.clear();
  MapWindow parent;
  ASSERT_TRUE(parent.Create(nullptr, L"Parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
  // Made by the plain system call, so no object is attached. For a child window the menu argument
  // holds the control id, here 77. The parent's map has no entry for 77, so the edit's change
  // notifications leave nothing in the log.
  const HWND raw = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(77), nullptr, nullptr);
  ASSERT_NE(raw, nullptr);
  // Kept to prove later that UnsubclassWindow restores exactly this procedure.
  const LONG_PTR original = GetWindowLongPtrW(raw, GWLP_WNDPROC);
  LoggingEdit edit;
  logged.clear();
  ASSERT_TRUE(edit.SubclassDlgItem(77, &parent));
  EXPECT_TRUE(edit.presubclassed);
  LoggingEdit other;
  EXPECT_FALSE(other.SubclassWindow(raw)) << "a window bound twice";
  // Sent to the handle and not through the object, so the character gets to LoggingEdit only if
  // the window's procedure was replaced.
  SendMessageW(raw, WM_CHAR, L'h', 1);
  SendMessageW(raw, WM_CHAR, L'i', 1);
  EXPECT_EQ(edit.GetWindowText(), CString(L"hi"));
  EXPECT_EQ(logged, (std::vector<std::wstring>{L"edit: h", L"edit: i"}));

  EXPECT_EQ(edit.UnsubclassWindow(), raw);
  EXPECT_EQ(GetWindowLongPtrW(raw, GWLP_WNDPROC), original);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  // The edit still takes the character, giving "hi!", but the log stays at two entries because the
  // object is no longer in the path.
  SendMessageW(raw, WM_CHAR, L'!', 1);
  EXPECT_EQ(logged.size(), 2u);
  wchar_t text[8] = L"";
  GetWindowTextW(raw, text, 8);
  EXPECT_STREQ(text, L"hi!");
}

}  // namespace
