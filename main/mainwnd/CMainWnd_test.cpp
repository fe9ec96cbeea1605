// The real main window under Wine: on a memory profile, a scratch %APPDATA% folder and
// fake monitors, with StubViewGroup windows standing in for the view groups; and once
// with the board's own annotation group over the system's monitor.
#include "main/mainwnd/CMainWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "main/hooks/BoardHooks.h"
#include "main/board/BoardMainWindows.h"
#include "main/host/HostCalls.h"
#include "main/screens/ScreenTestSupport.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/CSplitViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "os/AwaitTestSupport.h"
#include "platform/Handler.h"
#include "platform/TraceTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ReadPixels.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/LanguageText.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/Pens.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform_windows/base/ScopedHandle.h"

namespace main {
namespace {

using screens::testsupport::FakeMonitors;

// A view group with a hidden window of its own; it ends as a real one does.
class StubViewGroup : public view::CViewGroup {
 public:
  static int alive;
  StubViewGroup() { ++alive; }
  ~StubViewGroup() override { --alive; }
  BOOL create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t, int32_t) override {
    type_ = type;
    return CreateEx(WS_EX_TOOLWINDOW, nullptr, L"stub group", WS_POPUP, left, top, right - left, bottom - top, nullptr,
                    nullptr);
  }
  // The group takes the pen commands, as the real groups do.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code == CN_COMMAND && id >= 32788 && id <= 32791) {
      commands.push_back(id);
      return TRUE;
    }
    return CViewGroup::OnCmdMsg(id, code, extra, info);
  }
  static std::vector<UINT> commands;
  BOOL closeGroup() override {
    const BOOL pageView = type_ == 2;
    SendMessage(WM_CLOSE);
    return pageView;
  }

 private:
  int32_t type_ = -1;
};
int StubViewGroup::alive = 0;
std::vector<UINT> StubViewGroup::commands;

// Keeps what message 14507 carried.
struct AdviceSeen {
  bool hasRect = false;
  RECT rect = {};
  int32_t dpiX = 0;
  HWND group = nullptr;
  int count = 0;
};
AdviceSeen adviceSeen;

LRESULT CALLBACK adviceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CMainWnd::kAdviceTargetMessage) {
    const auto* target = reinterpret_cast<const AdviceTarget*>(wParam);
    adviceSeen.hasRect = target->rect != nullptr;
    if (target->rect) adviceSeen.rect = *target->rect;
    adviceSeen.dpiX = target->dpiX;
    adviceSeen.group = reinterpret_cast<HWND>(lParam);
    ++adviceSeen.count;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Checks done after each message, so that the WM_QUIT a window's end posts stays in the
// queue for quitPosted.
template <class Done>
bool pumpUntil(Done done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > static_cast<DWORD>(quillora::testsupport::kPatience.count())) return false;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  return true;
}

void pumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    DispatchMessageW(&msg);
  }
}

bool quitPosted() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

class CMainWndTest : public ::testing::Test {
 protected:
  CMainWndTest() : profile(&store) {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    monitors.add(L"\\\\.\\DISPLAY1", {0, 0, 1280, 800}, 96);
    monitors.add(L"\\\\.\\DISPLAY2", {1280, 0, 2304, 768}, 120);
    folder = std::filesystem::temp_directory_path() / ("main_wnd_" + std::to_string(GetCurrentProcessId()));
    WNDCLASSW adviceClass = {};
    adviceClass.lpfnWndProc = adviceProc;
    adviceClass.hInstance = GetModuleHandleW(nullptr);
    adviceClass.lpszClassName = L"test advice";
    RegisterClassW(&adviceClass);
    advice = CreateWindowExW(0, L"test advice", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    adviceSeen = {};
  }
  ~CMainWndTest() override {
    window.reset();
    quitPosted();
    DestroyWindow(advice);
    tearDownHooks();
    setHost(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  CMainWnd::Parts parts() {
    CMainWnd::Parts p;
    p.profile = &profile;
    p.user = nullptr;
    p.workspace = CString((folder / "Quillora3").wstring().c_str());
    p.makeGroup = [](int32_t) -> view::CViewGroup* { return new StubViewGroup; };
    p.monitors = &monitors;
    const HWND adviceWindow = advice;
    p.adviceWindow = [adviceWindow] { return adviceWindow; };
    p.resources = GetModuleHandleW(nullptr);
    return p;
  }
  CMainWnd& start() {
    window.reset(new CMainWnd(parts()));
    EXPECT_TRUE(window->createBoard()) << "no window: is DISPLAY set?";
    pumpPending();  // the display change posted at creation
    return *window;
  }
  std::string states() {
    std::string text;
    for (const auto& r : window->screens().records()) {
      text += (text.empty() ? "" : " ") + std::string(r.name.end() - 1, r.name.end()) + ":" + std::to_string(r.state);
    }
    return text;
  }

  MemoryProfileStore store;
  CProfile profile;
  host::TestHost host;
  FakeMonitors monitors;
  std::filesystem::path folder;
  HWND advice = nullptr;
  std::unique_ptr<CMainWnd> window;
};

TEST_F(CMainWndTest, AHiddenToolWindowThatIsTheOnlyBoardOfTheSession) {
  CMainWnd& main = start();
  const HWND hwnd = main.GetSafeHwnd();
  wchar_t className[64] = L"";
  GetClassNameW(hwnd, className, 64);
  EXPECT_STREQ(className, L"Quillora 3.0");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & ~WS_CLIPSIBLINGS, 0x80C80000u);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 12);
  EXPECT_EQ(rect.bottom - rect.top, 12);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(view::mainWnd(), static_cast<view::MainWndServices*>(&main));

  CMainWnd second(parts());
  EXPECT_FALSE(second.createBoard()) << "the mapping \"Quillora 3.0\" keeps a second board out";
  EXPECT_EQ(second.GetSafeHwnd(), nullptr);

  main.DestroyWindow();
  EXPECT_TRUE(quitPosted()) << "its end ends the board's message loop";
  EXPECT_EQ(view::mainWnd(), nullptr);
  CMainWnd third(parts());
  EXPECT_TRUE(third.createBoard()) << "the mapping went with the window";
  third.DestroyWindow();
  quitPosted();
}

TEST_F(CMainWndTest, StartsIdleOnThePrimaryAndTellsTheAdviceWindow) {
  start();
  EXPECT_EQ(states(), "1:1 2:0");
  EXPECT_TRUE(adviceSeen.hasRect);
  EXPECT_EQ(adviceSeen.rect.left, 1280) << "the last monitor added is the advice target";
  EXPECT_EQ(adviceSeen.dpiX, 120);
  EXPECT_EQ(adviceSeen.group, nullptr);
}

TEST_F(CMainWndTest, ModeCommandsMakeGroupsThatEndBackIntoIdle) {
  CMainWnd& main = start();
  main.SendMessage(WM_COMMAND, 32774);  // annotation on the current screen
  EXPECT_EQ(states(), "1:2 2:0");
  ASSERT_EQ(StubViewGroup::alive, 1);
  const HWND annotation = reinterpret_cast<HWND>(main.screens().at(0).group->window());
  EXPECT_EQ(adviceSeen.group, annotation) << "14507 names the activated group's window";
  EXPECT_EQ(adviceSeen.rect.right, 1280);
  EXPECT_EQ(main.screen(0).group, view::CViewGroup::FromHandlePermanent(annotation));

  // Document mode on D2 (a press there first), then back to D1: the document group
  // moves and the closed one's screen goes idle and then leaves it again.
  main.screens().setScreenMode(screens::kDocument, L"\\\\.\\DISPLAY2", true);
  EXPECT_EQ(states(), "1:2 2:4");
  main.screens().setScreenMode(screens::kIdle, L"\\\\.\\DISPLAY1", true);
  main.SendMessage(WM_COMMAND, 32778);  // close all groups
  pumpUntil([] { return StubViewGroup::alive == 0; });
  EXPECT_EQ(StubViewGroup::alive, 0);
  EXPECT_EQ(main.screens().at(0).group, nullptr);
  EXPECT_EQ(main.screens().at(1).group, nullptr);

  main.screens().setScreenMode(screens::kDocument, L"\\\\.\\DISPLAY1", true);
  main.screens().setScreenMode(screens::kDocument, L"\\\\.\\DISPLAY2", true);
  EXPECT_EQ(states(), "1:0 2:4");
  EXPECT_EQ(StubViewGroup::alive, 1);
}

// "Go Annotation-mode with Pen3": the new group gets "Select Pen3" through the routing;
// a command no group takes stays the main window's.
TEST_F(CMainWndTest, CommandsReachTheCurrentScreensGroupFirst) {
  CMainWnd& main = start();
  StubViewGroup::commands.clear();
  main.SendMessage(WM_COMMAND, 32785);
  EXPECT_EQ(states(), "1:2 2:0");
  EXPECT_TRUE(pumpUntil([] { return !StubViewGroup::commands.empty(); }));
  EXPECT_EQ(StubViewGroup::commands, std::vector<UINT>{32790});
  main.SendMessage(WM_COMMAND, 32862);
  EXPECT_EQ(profile.GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1), 0);
}

// One popup at a time, with placeholder popups of every kind.
class PlaceholderPopup : public CommonDlg {
 public:
  PlaceholderPopup(int32_t kind, std::vector<std::string>& log) : CommonDlg(kind), log_(log) {}
  ~PlaceholderPopup() override { log_.push_back("deleted " + std::to_string(kind())); }
  void moveToScreen(const RECT* screen) override {
    log_.push_back("moved " + std::to_string(kind()) + " to " + std::to_string(screen->left));
  }
  void updateTexts() override { log_.push_back("texts " + std::to_string(kind())); }

 private:
  std::vector<std::string>& log_;
};

TEST_F(CMainWndTest, OnePopupAtATimeAndABusyStoreBringsItForward) {
  CMainWnd& main = start();
  std::vector<std::string> log;
  const RECT d2 = {1280, 0, 2304, 768};
  const auto open = [&](int32_t kind) {
    return main.openPopup(kind, d2, [&] { return new PlaceholderPopup(kind, log); });
  };
  for (const int32_t kind : {5, 11, 21, 31, 41, 42}) EXPECT_TRUE(open(kind)) << kind;
  EXPECT_FALSE(open(1)) << "settings moves the open popup instead of opening";
  CommonDlg* closed = main.currentPopup();  // the user closes it
  main.popupDestroyed(closed);
  delete closed;
  EXPECT_TRUE(open(1));
  EXPECT_FALSE(open(1)) << "the open settings window moves instead";
  EXPECT_TRUE(open(91)) << "the sensor report replaces the settings";
  EXPECT_FALSE(open(91));
  EXPECT_TRUE(open(11));
  EXPECT_FALSE(open(91)) << "not while the print window is open";
  EXPECT_EQ(main.currentPopup()->kind(), 11);
  const std::vector<std::string> expected = {"deleted 5", "deleted 11", "deleted 21", "deleted 31", "deleted 41",
                                             "moved 42 to 1280", "deleted 42", "moved 1 to 1280", "deleted 1", "deleted 91"};
  EXPECT_EQ(log, expected);

  // A held store: document mode brings the popup to that screen with the notice.
  log.clear();
  quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> link = main.getDirectBinaryIO(FALSE);
  main.noteStorage()->SetNotify(link.get());
  host.clearCalls();
  main.screens().setScreenMode(screens::kDocument, L"\\\\.\\DISPLAY2", true);
  EXPECT_EQ(log, std::vector<std::string>{"moved 11 to 1280"});
  EXPECT_EQ(states(), "1:1 2:0") << "no document group";
  bool notice = false;
  for (const std::string& call : host.calls()) notice |= call == "box 1 0 \"Note-database is in use.\" 2 0 0";
  EXPECT_TRUE(notice);
  main.noteStorage()->RemoveNotify(link.get());
  main.SendMessage(WM_SETTINGCHANGE);
  EXPECT_EQ(log.back(), "texts 11") << "the popup learns of the language change";
}

TEST_F(CMainWndTest, UnpluggingAMonitorDestroysItsGroup) {
  CMainWnd& main = start();
  main.screens().setScreenMode(screens::kSplit, L"\\\\.\\DISPLAY2", true);
  ASSERT_EQ(StubViewGroup::alive, 1);
  monitors.remove(L"\\\\.\\DISPLAY2");
  main.SendMessage(WM_DISPLAYCHANGE);
  EXPECT_EQ(StubViewGroup::alive, 0);
  EXPECT_EQ(states(), "1:0");
}

TEST_F(CMainWndTest, DestroyingTheWindowEndsEveryGroup) {
  CMainWnd& main = start();
  main.screens().setScreenMode(screens::kAnnotation, L"\\\\.\\DISPLAY2", true);
  main.screens().setScreenMode(screens::kCrop, L"\\\\.\\DISPLAY1", true);
  ASSERT_EQ(StubViewGroup::alive, 2);
  main.DestroyWindow();
  EXPECT_EQ(StubViewGroup::alive, 0);
  EXPECT_TRUE(main.screens().records().empty());
}

// What a group finds while the board's end destroys it.
struct EndSeen {
  int32_t type;
  bool trayShown, dispatching, reachesBoard, mappingOpen, quitPosted;
};
class WitnessGroup : public StubViewGroup {
 public:
  WitnessGroup(CMainWnd** board, std::vector<EndSeen>* seen) : board_(board), seen_(seen) {}
  BOOL create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
              int32_t dpiY) override {
    type_ = type;
    return StubViewGroup::create(type, left, top, right, bottom, dpiX, dpiY);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) {
      platform_windows::ScopedHandle mapping{OpenFileMappingW(FILE_MAP_READ, FALSE, CMainWnd::kMappingName)};
      MSG quit;
      seen_->push_back({type_, (*board_)->trayIconShown(), quillora::Handler::HandlerDispatcher::current() != nullptr,
                        view::mainWnd() == static_cast<view::MainWndServices*>(*board_), mapping.get() != nullptr,
                        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE});
    }
    return StubViewGroup::WindowProc(message, wParam, lParam);
  }

 private:
  CMainWnd** board_;
  std::vector<EndSeen>* seen_;
  int32_t type_ = -1;
};

// The board's end, step by step: the tray icon and the handler dispatcher go before the
// groups; the groups go last record first while they still reach the main window, which
// then keeps no handle of them; the session's mapping and WM_QUIT come last.
TEST_F(CMainWndTest, TheBoardsEndRemovesTheTrayThenTheGroupsThenPostsQuit) {
  CMainWnd* board = nullptr;
  std::vector<EndSeen> seen;
  CMainWnd::Parts witnessed = parts();
  witnessed.makeGroup = [&](int32_t) -> view::CViewGroup* { return new WitnessGroup(&board, &seen); };
  window.reset(board = new CMainWnd(witnessed));
  ASSERT_TRUE(board->createBoard());
  pumpPending();
  ASSERT_NE(quillora::Handler::HandlerDispatcher::current(), nullptr);
  board->screens().setScreenMode(screens::kCrop, L"\\\\.\\DISPLAY1", true);
  board->screens().setScreenMode(screens::kAnnotation, L"\\\\.\\DISPLAY2", true);
  ASSERT_EQ(StubViewGroup::alive, 2);
  ASSERT_EQ(board->groupHandles(), 2u);

  board->DestroyWindow();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, screens::kAnnotation - 2) << "the last record's group first";
  EXPECT_EQ(seen[1].type, screens::kCrop - 2);
  for (const EndSeen& s : seen) {
    EXPECT_FALSE(s.trayShown) << "the tray icon went first";
    EXPECT_FALSE(s.dispatching) << "then the handler dispatcher";
    EXPECT_TRUE(s.reachesBoard) << "the group still tells the main window it went";
    EXPECT_TRUE(s.mappingOpen) << "the mapping goes after the groups";
    EXPECT_FALSE(s.quitPosted);
  }
  EXPECT_EQ(StubViewGroup::alive, 0);
  EXPECT_EQ(board->groupHandles(), 0u) << "a handle of a freed group was kept";
  EXPECT_TRUE(board->screens().records().empty());
  EXPECT_EQ(view::mainWnd(), nullptr);
  platform_windows::ScopedHandle mapping{OpenFileMappingW(FILE_MAP_READ, FALSE, CMainWnd::kMappingName)};
  EXPECT_EQ(mapping.get(), nullptr);
  EXPECT_TRUE(quitPosted());
}

TEST_F(CMainWndTest, TheStoreLendsLinksUnlessAnEditorHoldsIt) {
  CMainWnd& main = start();
  ASSERT_NE(main.noteStorage(), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Quillora3")) << "the workspace folder is made";

  quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> first = main.getDirectBinaryIO(FALSE);
  ASSERT_TRUE(first);
  quillora::dataspace::BinaryIO::Notify* editor = first.get();
  main.noteStorage()->SetNotify(editor);  // an editor holds the store

  host.clearCalls();
  EXPECT_FALSE(main.getDirectBinaryIO(FALSE)) << "no link while the store is held";
  bool notice = false;
  for (const std::string& call : host.calls()) notice |= call == "box 1 0 \"Note-database is in use.\" 2 0 0";
  EXPECT_TRUE(notice) << "NOTI_USEDB with kind 2";
  EXPECT_TRUE(main.getDirectBinaryIO(TRUE)) << "force gets a link anyway";
  main.noteStorage()->RemoveNotify(editor);
}

size_t filesIn(const std::filesystem::path& folder) {
  std::error_code error;
  size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    count += it->is_regular_file();
  }
  return count;
}

// A view's archive on the lent link commits a pen stroke; it reaches doc_edit on the disk
// and a second store opened on the folder reads it back.
TEST_F(CMainWndTest, AStrokeCommittedThroughTheLinkLandsInDocEdit) {
  quillora::stroke::installPens();
  CMainWnd& main = start();
  const std::filesystem::path docEdit = folder / "Quillora3" / "doc_edit";
  {
    quillora::Ptr<quillora::document::QuilloraArchive> archive =
        new quillora::document::QuilloraArchive(main.getDirectBinaryIO(FALSE).get());
    quillora::document::testsupport::RecordingArchiveListener listener;
    archive->setNotify(&listener);
    ASSERT_TRUE(pumpUntil([&] { return archive->page() && archive->isPageComplete(); }));
    ASSERT_TRUE(archive->meta());
    const quillora::document::QuilloraMetaDocument& meta = *archive->meta();
    EXPECT_EQ((std::vector<float>{meta.pageWidth(), meta.pageHeight(), meta.extra(), meta.marginLeft(),
                                  meta.marginTop(), meta.marginRight(), meta.marginBottom()}),
              (std::vector<float>{297, 210, 1, 5, 5, 5, 5}))
        << "the store's meta document";
    const size_t before = filesIn(docEdit);
    quillora::Ptr<quillora::document::QuilloraPage> page = archive->getEditPage(false);
    quillora::Ptr<quillora::document::QuilloraDocument> doc = archive->getEditDocument(false);
    ASSERT_TRUE(page && doc);
    quillora::Ptr<quillora::stroke::StrokeDrawNormal::MyObject> stroke =
        quillora::stroke::testsupport::normalObject({{{10, 10}, {50, 40}, {90, 20}}});
    page->insert(page->count(), stroke.get());
    archive->commitPageEdit(page, doc, {stroke.get()});
    EXPECT_TRUE(pumpUntil([&] { return archive->historyIds().GetSize() >= 2 && archive->historyConfirmed(); }));
    // Written in place by the store's writer thread once the commit's log is on the disk.
    EXPECT_TRUE(pumpUntil([&] { return filesIn(docEdit) > before; })) << "the object, page and version files";
    archive->setNotify(nullptr);
  }
  pumpPending();
  quillora::Ptr<quillora::dataspace::StorageFile> second = new quillora::dataspace::StorageFile(
      nullptr, (folder / "Quillora3").wstring().c_str(), 297, 210, 1, 5, 5, 5, 5);
  quillora::Ptr<quillora::document::QuilloraPage> readBack = second->getPageCopy(0);
  ASSERT_TRUE(readBack);
  EXPECT_EQ(readBack->count(), 1);
}

// A note store that refuses changes because commits of its log wait tells the user so:
// at the start (here a log that cannot be read: a folder in its place), and whenever it
// says so later, the disk's own words for a full disk.
TEST_F(CMainWndTest, ANoteStoreThatRefusesChangesTellsTheUserWhy) {
  const std::filesystem::path docEdit = folder / "Quillora3" / "doc_edit";
  std::filesystem::create_directories(docEdit / "commit.log");
  CMainWnd& main = start();
  ASSERT_NE(main.noteStorage(), nullptr);
  EXPECT_NE(main.noteStorage()->heldBack(), 0u);
  const auto told = [&](const std::string& text) {
    for (const std::string& call : host.calls()) {
      if (call == "box 1 0 \"" + text + "\" 2 0 0") return true;
    }
    return false;
  };
  EXPECT_TRUE(pumpUntil([&] {
    return told("The notes cannot be written now: nothing is lost, but no change is kept until they can be");
  })) << ::testing::PrintToString(host.calls());
  host.clearCalls();
  main.SendMessage(CMainWnd::kNoteStoreHeldBackMessage, ERROR_DISK_FULL, 0);
  EXPECT_TRUE(told("The disk is full: free space to go on; nothing is lost")) << ::testing::PrintToString(host.calls());
}

// The hook thread only decides whether a launcher takes the press; the UI thread then
// moves the idle state to the pressed monitor (Wine's one monitor is \\.\DISPLAY1).
TEST_F(CMainWndTest, APressSeenByTheHookThreadMovesIdleOnTheUiThread) {
  CMainWnd& main = start();
  main.screens().setScreenMode(screens::kIdle, L"\\\\.\\DISPLAY2", true);
  ASSERT_EQ(states(), "1:0 2:1");
  int32_t claimed = -1;
  std::thread hook([&] { claimed = main.onMouseHook(2, 100, 100); });
  hook.join();
  EXPECT_EQ(claimed, 0) << "no launcher takes it";
  EXPECT_TRUE(pumpUntil([&] { return states() == "1:1 2:0"; })) << states();
  EXPECT_EQ(main.screens().currentScreen(), L"\\\\.\\DISPLAY1");
}

// Without the monitor seam: the system's monitors, one under Wine.
TEST_F(CMainWndTest, OnTheSystemsMonitors) {
  CMainWnd::Parts systemParts = parts();
  systemParts.monitors = nullptr;
  window.reset(new CMainWnd(systemParts));
  ASSERT_TRUE(window->createBoard());
  pumpPending();
  ASSERT_EQ(window->screens().count(), GetSystemMetrics(SM_CMONITORS));
  EXPECT_EQ(window->screens().at(0).state, screens::kIdle);
  EXPECT_EQ(window->screens().at(0).rect.right, GetSystemMetrics(SM_CXSCREEN));
  window->SendMessage(WM_COMMAND, 32775);  // crop on the current screen
  EXPECT_EQ(window->screens().at(0).state, screens::kCrop);
  EXPECT_EQ(StubViewGroup::alive, 1);
}

TEST_F(CMainWndTest, AHandlerMessageFromAWorkerRunsOnTheUiThread) {
  start();
  struct Ran : quillora::Handler {
    void handleMessage(Message* message) override {
      thread = GetCurrentThreadId();
      delete message;
    }
    DWORD thread = 0;
  } handler;
  std::thread worker([&] { EXPECT_TRUE(handler.post(new quillora::Handler::Message)); });
  worker.join();
  EXPECT_TRUE(pumpUntil([&] { return handler.thread != 0; }));
  EXPECT_EQ(handler.thread, GetCurrentThreadId());
}

TEST_F(CMainWndTest, TrayIconAndItsCommands) {
  CMainWnd& main = start();
  const NOTIFYICONDATAW& tray = main.trayIcon();
  EXPECT_EQ(tray.uCallbackMessage, 1275u);
  EXPECT_EQ(tray.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(tray.hWnd, main.GetSafeHwnd());
  EXPECT_NE(tray.hIcon, nullptr);
  EXPECT_LE(wcslen(tray.szTip), 127u);
  EXPECT_STREQ(tray.szTip, L"Quillora3 \nversion 3.12.5.4363");

  // A right-button release on the icon posts the tray menu's command.
  main.SendMessage(CMainWnd::kTrayMessage, 0, WM_MOUSEMOVE);
  main.SendMessage(CMainWnd::kTrayMessage, 0, WM_RBUTTONUP);
  MSG posted;
  ASSERT_TRUE(PeekMessageW(&posted, main.GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(posted.wParam, 32771u);
  EXPECT_FALSE(PeekMessageW(&posted, main.GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "only one, for the release";

  // 32862 and 32780 write the negation of their profile values.
  for (const auto& [command, section] : {std::pair{32862u, L"Hotkeys"}, std::pair{32780u, L"QuickLauncher"}}) {
    const int before = profile.GetProfileInt(CString(section), CString(L"Use"), 1);
    main.SendMessage(WM_COMMAND, command);
    EXPECT_EQ(profile.GetProfileInt(CString(section), CString(L"Use"), 1), before ? 0 : 1) << command;
    main.SendMessage(WM_COMMAND, command);
    EXPECT_EQ(profile.GetProfileInt(CString(section), CString(L"Use"), 1), before) << command;
  }
  pumpPending();

  // The camera command (menu entry and hot key) asks the advice window for the camera box,
  // which opens it, closes the open one or says why not.
  host.clearCalls();
  main.SendMessage(WM_COMMAND, 32846);
  EXPECT_EQ(host.calls(), std::vector<std::string>{"box 1 0 null 4 -1 0"});

  // Settings: the settings window opens, and the host is asked to close the camera box.
  host.clearCalls();
  main.SendMessage(WM_COMMAND, 32773);
  ASSERT_NE(main.currentPopup(), nullptr);
  EXPECT_EQ(main.currentPopup()->kind(), 1);
  std::vector<std::string> boxes;  // the pages ask the host for their values too
  for (const auto& call : host.calls())
    if (call.rfind("box ", 0) == 0) boxes.push_back(call);
  EXPECT_EQ(boxes, std::vector<std::string>{"box 1 0 null 4 0 0"});

  // Exit closes the board.
  main.SendMessage(WM_COMMAND, 57665);
  EXPECT_TRUE(pumpUntil([&] { return main.GetSafeHwnd() == nullptr; }));
  EXPECT_TRUE(quitPosted());
}

// A host word replacement that makes the product name 200 characters long.
CString longProductName(const wchar_t* text) {
  return CString(text) == CString(L"Quillora3") ? CString(std::wstring(200, L'Q').c_str()) : CString(text);
}

TEST_F(CMainWndTest, TheTipKeepsAtMost127Characters) {
  platform_windows::setAliasTextHook(longProductName);
  CMainWnd& main = start();
  platform_windows::setAliasTextHook(nullptr);
  EXPECT_EQ(std::wstring(main.trayIcon().szTip), std::wstring(127, L'Q'));
}

TEST_F(CMainWndTest, TheTrayMenuIsRightAlignedAndRightToLeftForSuchAPack) {
  EXPECT_EQ(trayMenuFlags(), static_cast<UINT>(TPM_RIGHTALIGN | TPM_RIGHTBUTTON));
  ASSERT_TRUE(platform_windows::LoadLanguage(L"AR_AE"));
  EXPECT_EQ(trayMenuFlags(), static_cast<UINT>(TPM_RIGHTALIGN | TPM_RIGHTBUTTON | TPM_LAYOUTRTL));
  platform_windows::LoadLanguage(L"EN_US");
}

// The open tray menu, read back from the screen.
struct MenuShot {
  int ticks = 0;
  RECT area = {};
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};
MenuShot menuShot;

BOOL CALLBACK findMenu(HWND window, LPARAM found) {
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32768") == 0 && IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

void CALLBACK readMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menu = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findMenu, reinterpret_cast<LPARAM>(&menu));
  if (++menuShot.ticks < 4 && !menu) return;
  if (menu) {
    GetWindowRect(menu, &menuShot.area);
    menuShot.width = menuShot.area.right - menuShot.area.left;
    menuShot.height = menuShot.area.bottom - menuShot.area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, menuShot.width, -menuShot.height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, menuShot.width, menuShot.height, screen, menuShot.area.left, menuShot.area.top, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    menuShot.pixels.assign(p, p + menuShot.width * menuShot.height);
    for (uint32_t& pixel : menuShot.pixels) pixel |= 0xFF000000u;
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  KillTimer(nullptr, timer);
  EndMenu();
}

TEST_F(CMainWndTest, TheTrayMenuOpensWithThreeItemsAndASeparator) {
  platform_windows::GdiplusSession gdiplus;
  CMainWnd& main = start();
  std::vector<UINT> ids;
  CString launcherCaption;
  main.onTrayMenu = [&](HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
    wchar_t text[64] = L"";
    GetMenuStringW(menu, 32780, text, 64, MF_BYCOMMAND);
    launcherCaption = text;
  };
  SetCursorPos(640, 300);
  menuShot = {};
  SetTimer(nullptr, 0, 300, readMenu);
  main.SendMessage(WM_COMMAND, 32771);
  EXPECT_EQ(ids, (std::vector<UINT>{32780, 32862, 0, 32773}));
  EXPECT_EQ(CString(launcherCaption), CString(L"&Close Quick Launcher")) << "QuickLauncher\\Use is 1";
  ASSERT_FALSE(menuShot.pixels.empty()) << "no menu on the screen";
  EXPECT_LE(menuShot.area.right, 641) << "right-aligned at the cursor";
  EXPECT_TRUE(quillora::document::testsupport::writePngFile(
      menuShot.pixels.data(), menuShot.width, menuShot.height, menuShot.width,
      quillora::document::testsupport::inWorkingFolder("tray_menu.png")));
  // Owner-drawn rows: text pixels darker than the menu's ground.
  int dark = 0;
  for (const uint32_t pixel : menuShot.pixels) dark += ((pixel >> 8) & 0xFF) < 90;
  EXPECT_GT(dark, 40) << "no text drawn";

  profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 0);
  menuShot = {};
  SetTimer(nullptr, 0, 100, readMenu);
  main.SendMessage(WM_COMMAND, 32771);
  EXPECT_EQ(CString(launcherCaption), CString(L"Start Quick &Launcher"));
}

// Which groups the board makes: the modes of CMainViewGroup, the split screen's own.
TEST(BoardViewGroupTest, TypesZeroToThreeAreMainViewGroupsTypeFourASplitGroupAndNoOtherTypeHasOne) {
  const struct {
    int32_t type;
    bool made;
  } cases[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
  for (const auto& c : cases) {
    std::unique_ptr<view::CViewGroup> group(makeBoardViewGroup(c.type, nullptr));
    EXPECT_EQ(dynamic_cast<view::CMainViewGroup*>(group.get()) != nullptr, c.made) << "type " << c.type;
    EXPECT_EQ(dynamic_cast<view::CSplitViewGroup*>(group.get()) != nullptr, c.type == 4) << "type " << c.type;
  }
}

// A main window that notes which groups told it they were gone.
class WatchedMainWnd : public CMainWnd {
 public:
  using CMainWnd::CMainWnd;
  void onViewGroupDestroyed(view::CViewGroup* group) override {
    destroyed.push_back(group);
    CMainWnd::onViewGroupDestroyed(group);
  }
  std::vector<view::CViewGroup*> destroyed;
};

using view::testsupport::savePicture;

// The board with the real view groups on the user's memory profile, made and started in
// window; fatal when it does not start.
void startRealBoard(CMainWnd::Parts parts, view::testsupport::MemoryUserInfo& user, std::unique_ptr<CMainWnd>& window,
                    WatchedMainWnd*& watched) {
  parts.monitors = nullptr;
  parts.user = &user.user;
  parts.makeGroup = [&user](int32_t type) { return makeBoardViewGroup(type, &user.user); };
  watched = new WatchedMainWnd(parts);
  window.reset(watched);
  ASSERT_TRUE(watched->createBoard());
  pumpPending();
}

// The annotation command makes the board's real group over the monitor; the close button
// on its band ends it through the group's own window end, and the screen goes back to
// idle with no group left behind, so that the next command makes a new one.
TEST_F(CMainWndTest, TheAnnotationCommandOpensARealGroupThatItsBandCloses) {
  platform_windows::GdiplusSession gdiplus;  // the band's pictures
  view::testsupport::ViewThread uiThread;  // the pens
  view::testsupport::MemoryUserInfo user;
  WatchedMainWnd* watched = nullptr;
  ASSERT_NO_FATAL_FAILURE(startRealBoard(parts(), user, window, watched));

  watched->SendMessage(WM_COMMAND, 32774);
  ASSERT_EQ(watched->screens().at(0).state, screens::kAnnotation);
  auto* group = dynamic_cast<view::CMainViewGroup*>(watched->screen(0).group);
  ASSERT_NE(group, nullptr) << "no real annotation group";
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  RECT area;
  group->GetWindowRect(&area);
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, width);
  EXPECT_EQ(area.bottom, height);
  EXPECT_TRUE(group->IsWindowVisible());
  view::CInstantModeControlBar* bar = group->instantEdit() ? group->instantEdit()->controlBar() : nullptr;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(view::testsupport::pumpUntil([&] { return bar->barHeight() > 0; }));
  // The band has slid in whole along the bottom, over the snapshot.
  const int band = bar->barHeight();
  quillora::bitmap::wBitmap32* desktop = group->instantEdit()->desktop();
  ASSERT_NE(desktop, nullptr);
  platform_windows::CVkBitmap shot;
  const bool bandShown = view::testsupport::pumpUntil([&] {
    return view::testsupport::captureScreen({0, 0, width, height}, shot) &&
           view::testsupport::rgbAt(shot, 2, height - band + 1) != (desktop->row(height - band + 1)[2] & 0xFFFFFFu);
  });
  EXPECT_TRUE(savePicture(shot, "main_wnd_annotation_group.png"));
  ASSERT_TRUE(bandShown) << "the band never reached the screen";

  // The close button at the band's left end.
  int pens = 0;
  for (int i = 0; i < view::CInstantModeControlBar::kPenSlots; ++i) pens += bar->penSlot(i) ? 1 : 0;
  const int closeX = std::max(0, width - 14 * band - pens * band) / 3 + band / 2;
  const int closeY = height - band / 2;
  const HWND groupWindow = group->GetSafeHwnd();
  ASSERT_TRUE(view::testsupport::sendMouse({view::testsupport::mouseInput(closeX, closeY, 0),
                                            view::testsupport::mouseInput(closeX, closeY, MOUSEEVENTF_LEFTDOWN),
                                            view::testsupport::mouseInput(closeX, closeY, MOUSEEVENTF_LEFTUP)}));
  ASSERT_TRUE(view::testsupport::pumpUntil([&] { return !watched->destroyed.empty(); })) << "close on the band";
  EXPECT_EQ(watched->destroyed, std::vector<view::CViewGroup*>{group});
  EXPECT_FALSE(IsWindow(groupWindow));
  EXPECT_EQ(watched->screens().at(0).state, screens::kIdle);
  EXPECT_EQ(watched->screens().at(0).group, nullptr);
  EXPECT_EQ(watched->screen(0).group, nullptr);

  // Again, and the board's end ends the open group.
  watched->SendMessage(WM_COMMAND, 32774);
  view::CViewGroup* second = watched->screen(0).group;
  ASSERT_NE(second, nullptr);
  const HWND secondWindow = second->GetSafeHwnd();
  watched->DestroyWindow();
  EXPECT_FALSE(IsWindow(secondWindow));
  EXPECT_TRUE(watched->screens().records().empty());
}

// Presses Escape from a thread of its own the first time the board's group is activated,
// and lets the activation go on only once the key has passed every keyboard hook: the key
// comes while the hot key's command is still making the group.
class EscapeAtActivation {
 public:
  EscapeAtActivation() {
    self = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, onMessage, nullptr, GetCurrentThreadId());
  }
  ~EscapeAtActivation() {
    if (hook_) UnhookWindowsHookEx(hook_);
    self = nullptr;
  }
  bool pressed() const { return pressed_; }

 private:
  static LRESULT CALLBACK onMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    wchar_t title[16] = L"";
    if (code == HC_ACTION && self && !self->pressed_ && message->message == WM_ACTIVATE &&
        LOWORD(message->wParam) != WA_INACTIVE && GetWindowTextW(message->hwnd, title, 16) > 0 &&
        wcscmp(title, L"Quillora3") == 0 && (GetWindowLongW(message->hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
      self->pressed_ = true;
      // Only sent messages are taken meanwhile: the board's keyboard hook runs on this
      // thread, and nothing posted may go before the activation is done.
      std::atomic<bool> done{false};
      std::thread presser([&] {
        pressAndAwaitRelease();
        done.store(true);
      });
      while (!done.load()) {
        MSG none;
        PeekMessageW(&none, nullptr, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
      }
      presser.join();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // The release seen by a hook of this thread comes after every hook had the press.
  static LRESULT CALLBACK onKey(int code, WPARAM wParam, LPARAM lParam) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && wParam == WM_KEYUP && key->vkCode == VK_ESCAPE) released.store(true);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static void pressAndAwaitRelease() {
    released.store(false);
    const HHOOK keys = SetWindowsHookExW(WH_KEYBOARD_LL, onKey, GetModuleHandleW(nullptr), 0);
    platform_windows::testsupport::pressKeys({VK_ESCAPE});
    quillora::testsupport::awaitTrue([] {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      return released.load();
    });
    if (keys) UnhookWindowsHookEx(keys);
  }

  static std::atomic<bool> released;
  static EscapeAtActivation* self;
  HHOOK hook_ = nullptr;
  bool pressed_ = false;
};
EscapeAtActivation* EscapeAtActivation::self = nullptr;
std::atomic<bool> EscapeAtActivation::released{false};

// The annotation's hot key through the board's keyboard hook, pressed while another
// program is in front, as a user does over the desktop; an Escape pressed as soon as the
// annotation comes to the front closes it, with no second press.
TEST_F(CMainWndTest, AnEscapeAsTheAnnotationComesToTheFrontClosesIt) {
  platform_windows::GdiplusSession gdiplus;  // the band's pictures
  view::testsupport::ViewThread uiThread;  // the pens
  view::testsupport::MemoryUserInfo user;
  WatchedMainWnd* watched = nullptr;
  ASSERT_NO_FATAL_FAILURE(startRealBoard(parts(), user, window, watched));
  platform_windows::testsupport::OtherProgramWindow other(300, 300, 0);
  ASSERT_TRUE(pumpUntil([&] { return other.window() && GetForegroundWindow() == other.window(); }));

  EscapeAtActivation escape;
  ASSERT_TRUE(platform_windows::testsupport::pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F7}));
  ASSERT_TRUE(pumpUntil([&] { return escape.pressed(); })) << "the hot key made no group";
  EXPECT_TRUE(pumpUntil([&] { return !watched->destroyed.empty(); })) << "the one Escape was lost";
  EXPECT_EQ(watched->screens().at(0).state, screens::kIdle);
}

// Ctrl+Shift+Alt+F9 through the board's keyboard hook switches the screen to document
// mode: the board's page view on the note store's link. A mouse stroke there becomes one
// object file in doc_edit; after the board's end, which closes the link, a second store
// opened on the folder draws it.
TEST_F(CMainWndTest, TheDocumentHotKeyOpensThePageViewWhoseStrokeASecondStoreDraws) {
  platform_windows::GdiplusSession gdiplus;  // the bar's and the side buttons' pictures
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec useCodec{&codec};
  quillora::stroke::installPens();
  view::testsupport::MemoryUserInfo user;
  WatchedMainWnd* watched = nullptr;
  ASSERT_NO_FATAL_FAILURE(startRealBoard(parts(), user, window, watched));
  ASSERT_EQ(watched->screens().at(0).state, screens::kIdle);

  ASSERT_TRUE(platform_windows::testsupport::pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F9}));
  ASSERT_TRUE(pumpUntil([&] { return watched->screens().at(0).state == screens::kDocument; })) << "the hot key";
  auto* group = dynamic_cast<view::CMainViewGroup*>(watched->screen(0).group);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(watched->screen(0).mode, 4);
  view::CPageEdit* pageView = group->pageEdit();
  ASSERT_NE(pageView, nullptr) << "the full-screen page view";
  ASSERT_TRUE(pumpUntil([&] {
    return pageView->road().dib().bits() && group->archive()->page() && group->archive()->isPageComplete();
  }));
  EXPECT_TRUE(watched->noteStorage()->HasNotify()) << "the view's link holds the store";

  const std::filesystem::path docEdit = folder / "Quillora3" / "doc_edit";
  const size_t before = filesIn(docEdit);
  const view::PagePlaceView place = pageView->road().pagePlace();
  ASSERT_GT(place.width, 0);
  const int y = place.top + place.height / 2;
  const int x0 = place.left + place.width / 4, x1 = place.left + place.width * 3 / 4;
  ASSERT_TRUE(view::testsupport::mouseStroke(x0, y, x1, y));
  const auto objectFiles = [&] {
    size_t n = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(docEdit, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      const std::string name = it->path().filename().string();
      n += name.size() > 11 && name.compare(name.size() - 11, 11, ".object.bin") == 0;
    }
    return n;
  };
  ASSERT_TRUE(pumpUntil([&] { return objectFiles() == 1; })) << "one object file";
  EXPECT_GT(filesIn(docEdit), before);
  platform_windows::CVkBitmap shot;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const bool inkShown = pumpUntil([&] {
    if (!view::testsupport::captureScreen({0, 0, width, height}, shot)) return false;
    uint32_t darkest = 0xFF;
    for (int dy = -2; dy <= 2; ++dy) {
      darkest = std::min(darkest, view::testsupport::rgbAt(shot, place.left + place.width / 2, y + dy) & 0xFF);
    }
    return darkest < 0xC0;  // the default pen's translucent grey on white paper
  });
  EXPECT_TRUE(savePicture(shot, "main_wnd_page_view.png"));
  EXPECT_TRUE(inkShown) << "ink across the middle";
  const quillora::Matrix23 matrix = pageView->road().viewMatrix();

  const HWND groupWindow = group->GetSafeHwnd();
  watched->DestroyWindow();
  EXPECT_FALSE(IsWindow(groupWindow));
  EXPECT_EQ(watched->destroyed, std::vector<view::CViewGroup*>{group});
  EXPECT_FALSE(watched->noteStorage()->HasNotify()) << "the view's link went with its group";
  watched->closeNoteStorage();

  // A reader of its own, as a second start would be, with a dispatcher of its own: the
  // board's went with its window.
  view::testsupport::ViewThread readerThread;
  quillora::Ptr<quillora::dataspace::StorageFile> second = new quillora::dataspace::StorageFile(
      &user.user, (folder / "Quillora3").wstring().c_str(), 297, 210, 1, 5, 5, 5, 5);
  quillora::Ptr<quillora::document::QuilloraArchive> reader =
      new quillora::document::QuilloraArchive(new quillora::dataspace::DirectBinaryIO(second));
  quillora::document::testsupport::RecordingArchiveListener listener;
  reader->setNotify(&listener);
  ASSERT_TRUE(pumpUntil([&] { return reader->page() && reader->isPageComplete() && reader->page()->count() == 1; }));
  quillora::Ptr<quillora::bitmap::wBitmap32> drawn = quillora::bitmap::wBitmap32::create(place.width, place.height);
  drawn->Clear();
  quillora::IRect area(0, 0, place.width, place.height);
  reader->drawPage(area, drawn.get(), matrix, 128);
  int inked = 0;
  for (int x = x0 - place.left + 10; x < x1 - place.left - 10; ++x) {
    for (int dy = -2; dy <= 2; ++dy) {
      if ((drawn->row(y - place.top + dy)[x] >> 24) != 0) {
        ++inked;
        break;
      }
    }
  }
  // A loaded machine merges some moves and shortens the tail: most of the path, not all.
  EXPECT_GT(inked, (x1 - x0 - 20) * 3 / 4) << "the stored stroke along its path";
  EXPECT_EQ(drawn->row(place.height / 8)[place.width / 2] >> 24, 0u) << "nothing away from it";
  reader->setNotify(nullptr);
}

// While an editor holds the store, the hot key's command makes no page view, as nothing
// drawn there could be stored: the notice NOTI_USEDB of kind 2 instead, and no group or
// handle is left. Once the store is free the same command opens it.
TEST_F(CMainWndTest, DocumentModeWhileAnEditorHoldsTheStoreGivesTheBusyNotice) {
  platform_windows::GdiplusSession gdiplus;
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec useCodec{&codec};
  quillora::stroke::installPens();
  view::testsupport::MemoryUserInfo user;
  CMainWnd::Parts realParts = parts();
  realParts.monitors = nullptr;
  realParts.user = &user.user;
  realParts.makeGroup = [&user](int32_t type) { return makeBoardViewGroup(type, &user.user); };
  window.reset(new CMainWnd(realParts));
  CMainWnd& main = *window;
  ASSERT_TRUE(main.createBoard());
  pumpPending();
  quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> editor = main.getDirectBinaryIO(FALSE);
  main.noteStorage()->SetNotify(editor.get());

  host.clearCalls();
  main.SendMessage(WM_COMMAND, 32776);
  EXPECT_EQ(main.screen(0).group, nullptr);
  EXPECT_NE(main.screens().at(0).state, screens::kDocument);
  EXPECT_EQ(main.groupHandles(), 0u);
  bool notice = false;
  for (const std::string& call : host.calls()) notice |= call == "box 1 0 \"Note-database is in use.\" 2 0 0";
  EXPECT_TRUE(notice) << "NOTI_USEDB with kind 2";

  main.noteStorage()->RemoveNotify(editor.get());
  main.SendMessage(WM_COMMAND, 32776);
  EXPECT_EQ(main.screens().at(0).state, screens::kDocument);
  auto* group = dynamic_cast<view::CMainViewGroup*>(main.screen(0).group);
  ASSERT_NE(group, nullptr);
  EXPECT_NE(group->pageEdit(), nullptr);
}

}  // namespace
}  // namespace main
