// The reader's frame as a real window under Wine, with a stub document source (three
// pages), a host that records its calls and hands out the icon, scripted message boxes,
// and the profile in memory.
#include "reader/frame/CReaderFrame.h"

// DROPFILES.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace reader {
namespace {

using quillora::Handler;

// Answers the icon query with its own icon; records the rest as the test host does.
class IconHost : public host::TestHost {
 public:
  INT_PTR query(int32_t code, ...) override {
    if (code != 51) return 0;
    va_list args;
    va_start(args, code);
    va_arg(args, int32_t);
    *va_arg(args, HICON*) = icon;
    va_end(args);
    ++iconQueries;
    return 1;
  }
  HICON icon = LoadIconW(nullptr, IDI_QUESTION);
  int iconQueries = 0;
};

// Three pages; any other path cannot be opened.
class StubSource : public ReaderDocumentSource {
 public:
  std::unique_ptr<ReaderDocument> open(const std::wstring& path) override {
    opened.push_back(path);
    if (path.find(L"missing") != std::wstring::npos) return nullptr;
    auto document = std::make_unique<ReaderDocument>();
    document->pages = {{595, 842}, {842, 595}, {595, 842}};
    return document;
  }
  std::vector<std::wstring> opened;
};

// The update states a command gets, as a menu item or a button would show them.
class StateUI : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check; }
  bool enabled = true;
  int checked = -1;
};

// The DPI every monitor has, as the test sets it.
std::atomic<UINT> monitorDpi{96};
HRESULT WINAPI testDpiForMonitor(HMONITOR, int32_t, UINT* x, UINT* y) {
  *x = *y = monitorDpi.load();
  return S_OK;
}

class CReaderFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The texts the frame shows, whatever the desktop's messages did before.
    platform_windows::LoadLanguage(L"EN_US");
    monitorDpi.store(96);
    app_.SetPrompts(&prompts_);
    ReaderFrameParts parts;
    parts.host = &host_;
    parts.profile = &profile_;
    parts.documents = &source_;
    parts.dpiForMonitor = testDpiForMonitor;
    frame_ = std::make_unique<CReaderFrame>(parts);
    ASSERT_TRUE(frame_->LoadFrame()) << "no window: is DISPLAY set?";
    frame_->SetWindowPos(nullptr, 60, 60, 900, 640, SWP_NOZORDER | SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    ::testsupport::pumpFor(50);
  }
  void TearDown() override {
    frame_.reset();
    // The frame's quit message is for the reader's loop, which these tests do not run.
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    platform_windows::LoadLanguage(L"EN_US");
  }

  struct State {
    bool enabled;
    int checked;
  };
  State state(UINT id) {
    StateUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame_.get(), FALSE);
    return State{ui.enabled, ui.checked};
  }
  void command(UINT id) { frame_->SendMessage(WM_COMMAND, id, 0); }
  bool shown(int id) const { return (GetWindowLongW(frame_->GetDlgItem(id), GWL_STYLE) & WS_VISIBLE) != 0; }
  std::wstring title() const { return frame_->GetWindowText().toWide(); }
  int notifies() const {
    int count = 0;
    for (const std::string& call : host_.calls()) count += call == "notify 3";
    return count;
  }

  CWinApp app_;
  ::testsupport::ScriptedPrompts prompts_;
  IconHost host_;
  MemoryProfileStore store_;
  CProfile profile_{&store_};
  StubSource source_;
  std::unique_ptr<CReaderFrame> frame_;
};

TEST_F(CReaderFrameTest, TheWindowHasItsClassTitleAndChildren) {
  const HWND hwnd = frame_->GetSafeHwnd();
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  EXPECT_STREQ(name, L"Quillora 3.0 : Reader");
  EXPECT_EQ(GetClassLongPtrW(hwnd, GCL_STYLE), static_cast<ULONG_PTR>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
  EXPECT_EQ(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND), 0u) << "no brush";
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON)), host_.icon);
  EXPECT_EQ(title(), L"Quillora3 Reader 3.12.5.4363");
  EXPECT_EQ(frame_->GetStyle() & (WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE | FWS_PREFIXTITLE),
            static_cast<DWORD>(WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE | FWS_PREFIXTITLE));
  EXPECT_EQ(GetMenu(hwnd), nullptr) << "the menu bar replaces the standard menu";
  EXPECT_NE(frame_->GetAccelerators(), nullptr);

  // The bar styles are the bars' own; the window styles as made (before the start page
  // hid what it covers).
  EXPECT_EQ(frame_->toolBar().GetDlgCtrlID(), 0xE800);
  EXPECT_EQ(frame_->toolBar().GetBarStyle(), 0x8200u);
  EXPECT_EQ(frame_->sideBar().GetDlgCtrlID(), 0xE805);
  EXPECT_EQ(frame_->sideBar().GetBarStyle(), 0x1400u);
  for (CWnd* pane : {static_cast<CWnd*>(&frame_->pageView()), static_cast<CWnd*>(&frame_->fileView())}) {
    EXPECT_EQ(pane->GetStyle() & (WS_CHILD | WS_BORDER), static_cast<DWORD>(WS_CHILD | WS_BORDER));
  }
  EXPECT_EQ(frame_->pageView().GetDlgCtrlID(), 0xE900);
  EXPECT_EQ(frame_->fileView().GetDlgCtrlID(), 0xE901);
  // The start page: the file view fills the client area under the menu bar.
  EXPECT_TRUE(shown(0xE901));
  EXPECT_TRUE(shown(CReaderMenuBar::kBarId));
  for (int id : {0xE800, 0xE805, 0xE900}) EXPECT_FALSE(shown(id)) << std::hex << id;
  CRect client, file, menu;
  frame_->GetClientRect(&client);
  frame_->fileView().GetClientRect(&file);
  frame_->menuBar().GetWindowRect(&menu);
  EXPECT_EQ(file.Size(), CSize(client.Width(), client.Height() - menu.Height()));

  EXPECT_EQ(notifies(), 1) << "at creation";
  frame_->DestroyWindow();
  EXPECT_EQ(notifies(), 2) << "and again at destruction";
}

// The frame's commands in a row, each followed by the states all of them show.
TEST_F(CReaderFrameTest, CommandsAndTheirStatesOnTheStartPageAndOnADocument) {
  struct Step {
    const char* what;
    UINT command;  // 0: open the document
    bool startPage;
    bool toolBarEnabled, toolBarChecked, toolBarShown;
    int left, right, pinned;
    bool sideBarShown;
  };
  const Step steps[] = {
      {"without a document, File keeps the start page", CReaderFrame::kFileCommand, true, false, true, false, 0, 0, 0,
       false},
      {"and so does the start page's switch", CReaderFrame::kShowDocumentCommand, true, false, true, false, 0, 0, 0,
       false},
      {"a document opens", 0, false, true, true, true, 0, 0, 0, false},
      {"File shows the start page", CReaderFrame::kFileCommand, true, false, true, false, 0, 0, 0, false},
      {"File shows the document again", CReaderFrame::kFileCommand, false, true, true, true, 0, 0, 0, false},
      {"File, then the start page's switch", CReaderFrame::kFileCommand, true, false, true, false, 0, 0, 0, false},
      {"back to the document", CReaderFrame::kShowDocumentCommand, false, true, true, true, 0, 0, 0, false},
      {"the tool bar off", CReaderFrame::kToolBarCommand, false, true, false, false, 0, 0, 0, false},
      {"the tool bar on", CReaderFrame::kToolBarCommand, false, true, true, true, 0, 0, 0, false},
      {"not pinned: the left panel floats", CReaderFrame::kLeftPanelCommand, false, true, true, true, 1, 0, 0, false},
      {"pinning a floating panel docks it", CReaderFrame::kPinPanelCommand, false, true, true, true, 1, 0, 1, true},
      {"pinned: the right panel docks", CReaderFrame::kRightPanelCommand, false, true, true, true, 0, 1, 1, true},
      {"the right panel again hides it", CReaderFrame::kRightPanelCommand, false, true, true, true, 0, 0, 1, false},
      {"no panel: pin only toggles", CReaderFrame::kPinPanelCommand, false, true, true, true, 0, 0, 0, false},
      {"the right panel floats", CReaderFrame::kRightPanelCommand, false, true, true, true, 0, 1, 0, false},
      {"the left panel moves it left", CReaderFrame::kLeftPanelCommand, false, true, true, true, 1, 0, 0, false},
      {"pin docks it left", CReaderFrame::kPinPanelCommand, false, true, true, true, 1, 0, 1, true},
      {"pin again floats it", CReaderFrame::kPinPanelCommand, false, true, true, true, 1, 0, 0, false},
  };
  for (const Step& step : steps) {
    if (step.command) {
      command(step.command);
    } else {
      ASSERT_EQ(frame_->OpenFile(L"C:\\lessons\\three pages.pdf"), 1);
    }
    SCOPED_TRACE(step.what);
    EXPECT_EQ(frame_->startPageShown(), step.startPage);
    EXPECT_EQ(shown(0xE901), step.startPage);
    EXPECT_EQ(shown(0xE900), !step.startPage);
    EXPECT_EQ(state(CReaderFrame::kFileCommand).checked, step.startPage ? 1 : 0);
    const State toolBar = state(CReaderFrame::kToolBarCommand);
    EXPECT_EQ(toolBar.enabled, step.toolBarEnabled);
    EXPECT_EQ(toolBar.checked, step.toolBarChecked ? 1 : 0);
    EXPECT_EQ(shown(0xE800), step.toolBarShown);
    EXPECT_EQ(state(CReaderFrame::kLeftPanelCommand).checked, step.left);
    EXPECT_EQ(state(CReaderFrame::kRightPanelCommand).checked, step.right);
    EXPECT_EQ(state(CReaderFrame::kPinPanelCommand).checked, step.pinned);
    EXPECT_EQ(shown(0xE805), step.sideBarShown);
  }
  EXPECT_EQ(frame_->pageSizes().size(), 3u);
}

// The bars take their edges and the page view what is left.
TEST_F(CReaderFrameTest, TheDocumentIsLaidOutAroundItsBars) {
  ASSERT_EQ(frame_->OpenFile(L"C:\\lessons\\three pages.pdf"), 1);
  EXPECT_EQ(title(), L"three pages - Quillora3 Reader 3.12.5.4363");
  command(CReaderFrame::kPinPanelCommand);
  command(CReaderFrame::kRightPanelCommand);
  ASSERT_EQ(frame_->sideBar().GetBarStyle() & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY), 0x4100u);
  CRect client, tool, side, page, menu;
  frame_->GetClientRect(&client);
  // Client areas in the frame's client coordinates (a pane's border lies outside it).
  const auto placed = [&](int id, CRect* rect) {
    GetClientRect(frame_->GetDlgItem(id), rect);
    MapWindowPoints(frame_->GetDlgItem(id), frame_->GetSafeHwnd(), reinterpret_cast<POINT*>(rect), 2);
  };
  // The bars with their edges.
  const auto window = [&](CWnd& bar, CRect* rect) {
    bar.GetWindowRect(rect);
    frame_->ScreenToClient(rect);
  };
  window(frame_->toolBar(), &tool);
  window(frame_->menuBar(), &menu);
  EXPECT_EQ(menu.top, 0);
  EXPECT_EQ(menu.Width(), client.Width());
  const int top = menu.bottom;
  placed(0xE805, &side);
  placed(0xE900, &page);
  EXPECT_EQ(tool.bottom, client.bottom);
  EXPECT_EQ(tool.Width(), client.Width());
  EXPECT_GT(tool.Height(), 0);
  EXPECT_EQ(side.right, client.right);
  EXPECT_EQ(side.top, top);
  EXPECT_EQ(side.bottom, tool.top);
  EXPECT_TRUE(page == CRect(0, top, side.left, tool.top)) << page.left << "," << page.right;

  command(CReaderFrame::kLeftPanelCommand);
  placed(0xE805, &side);
  placed(0xE900, &page);
  EXPECT_EQ(side.left, 0);
  EXPECT_TRUE(page == CRect(side.right, top, client.right, tool.top)) << page.left << "," << page.right;
}

TEST_F(CReaderFrameTest, AFailedOpenShowsTheStartPageAndKeepsTheDocument) {
  ASSERT_EQ(frame_->OpenFile(L"C:\\lessons\\first.pdf"), 1);
  EXPECT_EQ(frame_->OpenFile(L"C:\\lessons\\missing.pdf"), 0);
  const auto boxes = prompts_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Can not open the file");
  EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(frame_->startPageShown());
  EXPECT_EQ(frame_->documentPath().toWide(), L"C:\\lessons\\first.pdf");
  EXPECT_EQ(title(), L"first - Quillora3 Reader 3.12.5.4363");
  command(CReaderFrame::kShowDocumentCommand);
  EXPECT_FALSE(frame_->startPageShown());
}

TEST_F(CReaderFrameTest, TheWindowIsNeverNarrowerThanAThirdOfTheScreen) {
  MINMAXINFO info = {};
  frame_->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, static_cast<LONG>(0.33 * GetSystemMetrics(SM_CXSCREEN)));
}

// "Fit to Height of Screen" asks the system to stretch the window as a double click on
// its top edge does; it is offered only while the window is in its normal state, and
// checked once the window no longer has its normal rectangle.
TEST_F(CReaderFrameTest, FitToHeightAsksForTheTopEdgesDoubleClick) {
  State fit = state(CReaderFrame::kFitHeightCommand);
  EXPECT_TRUE(fit.enabled);
  EXPECT_EQ(fit.checked, 0);
  command(CReaderFrame::kFitHeightCommand);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, frame_->GetSafeHwnd(), WM_NCLBUTTONDBLCLK, WM_NCLBUTTONDBLCLK, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(HTTOP));
  // Stretched as the system does it: the window, not its normal rectangle, changes.
  WINDOWPLACEMENT placement = {sizeof placement};
  GetWindowPlacement(frame_->GetSafeHwnd(), &placement);
  const RECT normal = placement.rcNormalPosition;
  frame_->ShowWindow(SW_MAXIMIZE);
  fit = state(CReaderFrame::kFitHeightCommand);
  EXPECT_FALSE(fit.enabled);
  EXPECT_EQ(fit.checked, 1);
  frame_->ShowWindow(SW_RESTORE);
  GetWindowPlacement(frame_->GetSafeHwnd(), &placement);
  ASSERT_TRUE(EqualRect(&placement.rcNormalPosition, &normal));
  fit = state(CReaderFrame::kFitHeightCommand);
  EXPECT_TRUE(fit.enabled);
  EXPECT_EQ(fit.checked, 0);
}

// A drop as the shell makes it: DROPFILES and the paths, each ended, then an empty one.
HGLOBAL dropOf(const std::vector<std::wstring>& paths) {
  size_t units = 1;
  for (const std::wstring& path : paths) units += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& path : paths) {
    wcscpy(text, path.c_str());
    text += path.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

TEST_F(CReaderFrameTest, ADropOfOneFileOpensItAndADropOfTwoDoesNothing) {
  frame_->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf({L"C:\\a.pdf", L"C:\\b.pdf"})), 0);
  EXPECT_TRUE(source_.opened.empty());
  EXPECT_TRUE(frame_->startPageShown());
  frame_->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf({L"C:\\dropped lesson.pdf"})), 0);
  EXPECT_EQ(source_.opened, std::vector<std::wstring>{L"C:\\dropped lesson.pdf"});
  EXPECT_FALSE(frame_->startPageShown());
  EXPECT_EQ(title(), L"dropped lesson - Quillora3 Reader 3.12.5.4363");
  EXPECT_TRUE(shown(0xE900));
}

TEST_F(CReaderFrameTest, TheHostsLanguageMessageReloadsTheLanguageOfTheProfile) {
  profile_.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L"DE_DE"));
  const auto text = [] { return platform_windows::GetText(L"Reader", L"IDS_RD_OPEN_FAILED").toWide(); };
  ASSERT_EQ(text(), L"Can not open the file");
  frame_->SendMessage(CReaderFrame::kHostCommand, CReaderFrame::kReloadLanguage + 1, 1);
  frame_->SendMessage(CReaderFrame::kHostCommand, CReaderFrame::kReloadLanguage, 0);
  EXPECT_EQ(text(), L"Can not open the file") << "other values are ignored";
  frame_->SendMessage(CReaderFrame::kHostCommand, CReaderFrame::kReloadLanguage, 1);
  EXPECT_EQ(text(), L"Die Datei kann nicht ge\u00F6ffnet werden");
}

// A reader that follows the user's UI language (no language in the profile) takes it
// again when the system says its settings changed; one with its own language keeps it.
TEST_F(CReaderFrameTest, ASettingChangeReloadsTheUsersLanguageOnlyWhenTheReaderFollowsIt) {
  const auto text = [] { return platform_windows::GetText(L"Reader", L"IDS_RD_OPEN_FAILED").toWide(); };
  platform_windows::LoadLanguage(L"");
  const std::wstring users = text();
  profile_.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L"DE_DE"));
  platform_windows::LoadLanguage(L"DE_DE");
  frame_->SendMessage(WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(text(), L"Die Datei kann nicht ge\u00F6ffnet werden");
  profile_.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L""));
  frame_->SendMessage(WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(text(), users);
}

TEST_F(CReaderFrameTest, ClosingWithUnsavedAnnotationsAsksFirst) {
  frame_->pageView().setUnsavedChanges(true);
  prompts_.answerBox(IDNO);
  frame_->SendMessage(WM_CLOSE);
  ASSERT_TRUE(IsWindow(frame_->GetSafeHwnd())) << "No keeps the reader open";
  auto boxes = prompts_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Changes have not been saved. Do you want to continue?");
  EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_YESNO));
  prompts_.answerBox(IDYES);
  frame_->SendMessage(WM_CLOSE);
  EXPECT_EQ(frame_->GetSafeHwnd(), nullptr);
  EXPECT_EQ(prompts_.boxes().size(), 2u);
}

TEST_F(CReaderFrameTest, ClosingWithoutChangesAsksNothing) {
  frame_->SendMessage(WM_CLOSE);
  EXPECT_EQ(frame_->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(prompts_.boxes().empty());
}

// The window's monitor goes to twice the DPI: its normal rectangle doubles around the
// cursor, and the bars grow with it.
TEST_F(CReaderFrameTest, ADpiChangeScalesTheWindowAroundTheCursor) {
  WINDOWPLACEMENT placement = {sizeof placement};
  placement.showCmd = SW_SHOWNORMAL;
  placement.rcNormalPosition = RECT{100, 100, 600, 300};
  SetWindowPlacement(frame_->GetSafeHwnd(), &placement);
  ASSERT_EQ(frame_->windowDpiX(), 96u);
  SetCursorPos(110, 120);
  POINT cursor;
  GetCursorPos(&cursor);
  monitorDpi.store(192);
  // Any move makes the frame look at its monitor's DPI.
  frame_->SetWindowPos(nullptr, 101, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(frame_->windowDpiX(), 192u);
  GetWindowPlacement(frame_->GetSafeHwnd(), &placement);
  const int left = cursor.x + 2 * (101 - cursor.x);
  const int top = cursor.y + 2 * (100 - cursor.y);
  const CRect expected(left, top, left + 1000, top + 400);
  EXPECT_TRUE(EqualRect(&placement.rcNormalPosition, &expected))
      << placement.rcNormalPosition.left << "," << placement.rcNormalPosition.top << ","
      << placement.rcNormalPosition.right << "," << placement.rcNormalPosition.bottom;
  EXPECT_FLOAT_EQ(frame_->toolBar().scale(), 2.0f);
  EXPECT_FLOAT_EQ(frame_->menuBar().scale(), 2.0f);
  const int toolBarHeight = 2 * (2 * GetSystemMetrics(SM_CXDLGFRAME) + 2 * GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(frame_->toolBar().CalcFixedLayout(TRUE, TRUE).cy, toolBarHeight);
}

// The picture of the frame with a document, read back from the screen: the pages as
// sheets in the page view, the tool bar along the bottom, the panel docked at the left.
TEST_F(CReaderFrameTest, PictureOfTheFrameWithADocument) {
  platform_windows::GdiplusSession gdiplus;
  ASSERT_EQ(frame_->OpenFile(L"C:\\lessons\\three pages.pdf"), 1);
  command(CReaderFrame::kPinPanelCommand);
  command(CReaderFrame::kLeftPanelCommand);
  frame_->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  frame_->SetForegroundWindow();
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  ::testsupport::pumpFor(300);
  CRect window;
  frame_->GetWindowRect(&window);
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(platform_windows::testsupport::captureScreen(window, picture));
  EXPECT_TRUE(platform_windows::testsupport::savePng(picture, L"reader_frame.png"));
  const auto pixelIn = [&](int id, int dx, int dy) {
    CRect child;
    GetWindowRect(frame_->GetDlgItem(id), &child);
    return platform_windows::testsupport::pixelAt(picture, child.left - window.left + dx, child.top - window.top + dy);
  };
  CRect pageView;
  frame_->pageView().GetClientRect(&pageView);
  EXPECT_EQ(pixelIn(0xE900, pageView.Width() / 2, 40), 0xFFFFFFu) << "the first page, narrower than the widest";
  EXPECT_EQ(pixelIn(0xE900, 8, 40), 0xAAAAAAu) << "the ground beside it";
  EXPECT_EQ(pixelIn(0xE800, 20, 20), platform_windows::testsupport::rgbOf(GetSysColor(COLOR_BTNFACE)))
      << "the tool bar";
}

// The frame is the process's handler dispatcher, as CDispatcherWnd is.
struct Numbered : Handler::Message {
  explicit Numbered(int n) : n(n) {}
  int n;
};

class Recorder : public Handler {
 public:
  void handleMessage(Message* message) override {
    received.push_back(static_cast<Numbered*>(message)->n);
    threads.push_back(GetCurrentThreadId());
    delete message;
  }
  std::vector<int> received;
  std::vector<DWORD> threads;
};

TEST_F(CReaderFrameTest, HandlerMessagesArriveAsMessage1276AndDelayedOnesOnTimer21) {
  ASSERT_EQ(Handler::HandlerDispatcher::current(), frame_.get());
  Recorder handler;
  ASSERT_TRUE(handler.post(new Numbered(1)));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, frame_->GetSafeHwnd(), 1276, 1276, PM_NOREMOVE));
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&handler));
  // Due in 10 ms, before the one the worker posts for 200 ms after it.
  ASSERT_TRUE(handler.postDelayed(new Numbered(99), 10));
  std::thread worker([&] {
    for (int n = 2; n <= 20; ++n) handler.post(new Numbered(n));
    handler.postDelayed(new Numbered(100), 200);
  });
  worker.join();
  std::vector<MSG> seen;
  const DWORD start = GetTickCount();
  while (handler.received.size() < 22 && GetTickCount() - start < 10000) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      seen.push_back(msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  std::vector<int> expected;
  for (int n = 1; n <= 20; ++n) expected.push_back(n);
  expected.push_back(99);
  expected.push_back(100);
  EXPECT_EQ(handler.received, expected);
  for (DWORD thread : handler.threads) EXPECT_EQ(thread, GetCurrentThreadId());
  int ticks = 0;
  for (const MSG& m : seen) ticks += m.message == WM_TIMER && m.hwnd == frame_->GetSafeHwnd() && m.wParam == 21;
  EXPECT_GE(ticks, 1);

  // Once the window goes, posts are refused rather than lost.
  frame_->DestroyWindow();
  std::unique_ptr<Numbered> kept(new Numbered(7));
  EXPECT_FALSE(handler.post(kept.get()));
}

}  // namespace
}  // namespace reader
