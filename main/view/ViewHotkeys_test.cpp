// The views' hot keys under Wine: the tables the main window's hook receives from each
// kind of group (with the user's Exit key and without hot keys), and the commands on the
// main window's road (OnCmdMsg) to the real views and bars of each group.
#include "main/view/ViewHotkeys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "classlib/CProfile.h"
#include "main/hooks/BoardHooks.h"
#include "main/hooks/HookThread.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/CSplitViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace main {
namespace view {
namespace {

using quillora::document::QuilloraArchive;
using testsupport::captureScreen;
using testsupport::FakeMainWnd;
using testsupport::MemoryUserInfo;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::savePicture;
using testsupport::ViewThread;

constexpr uint8_t kCtrl = 1, kShift = 2, kAlt = 4, kAll = 7;

// The main window's hook service: the last table handed over, as many entries as counted.
class HookRecordingMainWnd : public FakeMainWnd {
 public:
  void setHotkeys(const Hotkey* table, int32_t count) override {
    FakeMainWnd::setHotkeys(table, count);
    installed.assign(table, table + (count > 0 ? count : 0));
  }
  std::vector<Hotkey> installed;
};

// The command of the first entry for the keys, 0 when none.
int commandOf(const std::vector<Hotkey>& table, uint8_t modifiers, uint8_t key) {
  for (const Hotkey& entry : table) {
    if (entry.modifiers == modifiers && entry.virtualKey == key) return entry.command;
  }
  return 0;
}

// The hot-key values of the process's profile, removed again at the end.
struct HotkeyValues {
  ~HotkeyValues() { clear(); }
  void clear() {
    for (const wchar_t* key : {L"Use", L"InstMode_Exit", L"Note_Exit"}) {
      AfxGetProfile().WriteProfileString(L"Hotkeys", key, nullptr);
    }
  }
  void set(const wchar_t* key, int value) { AfxGetProfile().WriteProfileInt(L"Hotkeys", key, value); }
};

// A window opened over a bar.
class FakeWindowOnBar : public quillora::gui::WindowOnBar {
 public:
  int closes = 0;
  void close() override { ++closes; }
};

class ViewHotkeysTest : public ::testing::Test {
 protected:
  // The note store serves the per-user tool list, as the board's does.
  ViewHotkeysTest() {
    main.store = new quillora::dataspace::StorageMemory(&user.user, 297.0f, 210.0f, 6.4646463f, 0, 0, 0, 0, 1, 0);
  }
  void SetUp() override { ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?"; }
  void TearDown() override { close(); }

  void close() {
    if (main.group) {
      main.group->DestroyWindow();
      pumpUntil([&] { return main.group == nullptr; }, 20000);
    }
  }

  // A group of type over the screen whose view shows its page and whose bar has its tools.
  CMainViewGroup* open(int32_t type) {
    auto* group = new CMainViewGroup(&user.user);
    if (!group->create(type, 0, 0, width, height, 96, 96)) {
      delete group;
      return nullptr;
    }
    main.group = group;
    if (!pumpUntil([&] { return ready(group); })) return nullptr;
    pumpFor(200);
    return group;
  }

  static bool ready(CMainViewGroup* group) {
    if (CInstantEdit* view = group->instantEdit()) {
      QuilloraArchive* archive = view->road().archive();
      return view->road().dib().bits() && archive && archive->page() && view->controlBar() &&
             view->controlBar()->eraserButton();
    }
    CPageEdit* view = group->pageEdit() ? group->pageEdit() : group->pageEditWindow();
    ModeBarToolSlots* bar = group->mainControlBar() ? static_cast<ModeBarToolSlots*>(group->mainControlBar())
                                                    : group->mainWindowControlBar();
    QuilloraArchive* archive = group->archive();
    return view && view->road().dib().bits() && archive && archive->page() && archive->isPageComplete() && bar &&
           bar->eraserButton();
  }

  // The main window's road for a hot key's command.
  static BOOL command(CMainViewGroup* group, UINT id) { return group->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::GdiplusSession gdiplus;
  ViewThread thread;
  MemoryUserInfo user;
  HookRecordingMainWnd main;
  HotkeyValues values;
};

struct Lookup {
  uint8_t modifiers, key;
  int command;  // 0: not in the table
};

TEST_F(ViewHotkeysTest, EachGroupHandsItsTableToTheHookWithTheUsersExitKey) {
  const std::vector<Lookup> common = {
      {kAll, VK_F1, 32788},  {kAll, VK_F4, 32792}, {kAll, VK_F5, 32793}, {kAll, VK_F6, 32791},
      {kAll, '4', 32791},    {0, VK_OEM_3, 32792}, {0, '1', 32788},      {0, '4', 32791},
      {kCtrl, 'Z', 32796},   {kCtrl, 'Y', 32798},  {kCtrl | kShift, 'Q', 32795},
      {0, VK_ESCAPE, 32795}, {kAll, 'R', 32859},   {kAll, 'P', 32873},   {kAll, 'C', 32846},
  };
  const std::vector<Lookup> annotation = {
      {kAll, VK_F7, 32787}, {kAll, VK_F8, 32794}, {kAll, VK_F9, 0}, {0, VK_NEXT, 0}, {kCtrl, 'P', 0}, {0, VK_F5, 0},
  };
  const std::vector<Lookup> pages = {
      {kAll, VK_F9, 32787}, {kAll, VK_F8, 0},      {kCtrl, 'P', 32844},  {0, VK_PRIOR, 32797},
      {0, VK_NEXT, 32799},  {0, VK_LEFT, 32797},   {0, VK_RIGHT, 32799}, {0, VK_F5, 32858},
  };
  const struct {
    const char* name;
    int32_t type;
    size_t count;
    const wchar_t* exitValue;
    const std::vector<Lookup>& own;
  } cases[] = {
      {"annotation", CViewGroup::kAnnotation, 24, L"InstMode_Exit", annotation},
      {"full-screen note", CViewGroup::kFullScreenNote, 29, L"Note_Exit", pages},
      {"windowed note", CViewGroup::kWindowedNote, 29, L"Note_Exit", pages},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMainViewGroup* group = open(c.type);
    ASSERT_NE(group, nullptr);
    group->installHotkeys();
    ASSERT_EQ(main.installed.size(), c.count);
    for (const std::vector<Lookup>* lookups : {&common, &c.own}) {
      for (const Lookup& l : *lookups) {
        EXPECT_EQ(commandOf(main.installed, l.modifiers, l.key), l.command)
            << "modifiers " << int{l.modifiers} << " key " << int{l.key};
      }
    }
    // A combination listed twice would fire only its first command.
    for (size_t i = 0; i < main.installed.size(); ++i) {
      for (size_t j = i + 1; j < main.installed.size(); ++j) {
        EXPECT_FALSE(main.installed[i].modifiers == main.installed[j].modifiers &&
                     main.installed[i].virtualKey == main.installed[j].virtualKey)
            << "entries " << i << " and " << j;
      }
    }

    // The user's Exit, Ctrl+Alt+F12 stored as (modifiers << 16) | key, takes Esc's place.
    values.set(c.exitValue, ((kCtrl | kAlt) << 16) | VK_F12);
    group->installHotkeys();
    ASSERT_EQ(main.installed.size(), c.count);
    EXPECT_EQ(commandOf(main.installed, kCtrl | kAlt, VK_F12), 32795);
    EXPECT_EQ(commandOf(main.installed, 0, VK_ESCAPE), 0);

    // Hot keys turned off: the table is handed over with a count of 0.
    values.set(L"Use", 0);
    main.calls.clear();
    group->installHotkeys();
    EXPECT_EQ(main.calls, std::vector<std::string>{"hotkeys 0"});
    EXPECT_TRUE(main.installed.empty());
    values.clear();
    close();
  }
}

// Split mode hands over only its way out, with the user's Exit key, and Exit closes it
// as its close buttons do; the pen and page keys of the other tables are not its own.
TEST_F(ViewHotkeysTest, SplitModeHandsOverItsWayOutAndExitClosesIt) {
  auto* group = new CSplitViewGroup();
  ASSERT_TRUE(group->create(CViewGroup::kSplit, 0, 0, width, height, 96, 96));
  main.group = group;
  pumpFor(200);
  const HWND window = group->GetSafeHwnd();

  group->installHotkeys();
  const std::vector<Lookup> lookups = {
      {0, VK_ESCAPE, 32795}, {kCtrl | kShift, 'Q', 32795}, {kAll, VK_F9, 0}, {0, '1', 0}, {kCtrl, 'Z', 0},
  };
  for (const Lookup& l : lookups) {
    EXPECT_EQ(commandOf(main.installed, l.modifiers, l.key), l.command)
        << "modifiers " << int{l.modifiers} << " key " << int{l.key};
  }
  values.set(L"InstMode_Exit", ((kCtrl | kAlt) << 16) | VK_F12);
  group->installHotkeys();
  EXPECT_EQ(commandOf(main.installed, kCtrl | kAlt, VK_F12), 32795);
  EXPECT_EQ(commandOf(main.installed, 0, VK_ESCAPE), 0);

  // A query for a handler carries nothing out; a command other than Exit is not split's.
  AFX_CMDHANDLERINFO info = {};
  group->OnCmdMsg(32795, CN_COMMAND, nullptr, &info);
  EXPECT_FALSE(group->OnCmdMsg(32788, CN_COMMAND, nullptr, nullptr));
  pumpFor(200);
  ASSERT_TRUE(IsWindow(window)) << "a query or a pen's command closed split mode";
  EXPECT_TRUE(group->OnCmdMsg(32795, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(window); }, 3000)) << "Exit left split mode open";
}

TEST(ExitHotkeyTest, StoredValueSplitsIntoModifiersAndKey) {
  const struct {
    uint32_t stored;
    uint8_t modifiers, key;
  } cases[] = {{27, 0, VK_ESCAPE}, {(3u << 16) | 'Q', 3, 'Q'}, {(8u << 16) | VK_F12, 8, VK_F12}};
  for (const auto& c : cases) {
    const Hotkey entry = exitHotkey(c.stored);
    EXPECT_EQ(entry.modifiers, c.modifiers) << c.stored;
    EXPECT_EQ(entry.virtualKey, c.key) << c.stored;
    EXPECT_EQ(entry.command, 32795) << c.stored;
  }
}

int objectCount(CInstantEdit* view) {
  QuilloraArchive* archive = view->road().archive();
  return archive && archive->page() ? archive->page()->count() : -1;
}

// A mouse stroke sent to the view's window across its client point (x, y).
void strokeAt(CWnd* view, int x, int y) {
  const HWND hwnd = view->GetSafeHwnd();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  for (int i = 1; i <= 12; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + i * 10, y + i * 3));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x + 120, y + 36));
}

// The annotation's commands as the main window hands them on: tools by slot, "Select
// Eraser" twice clears the page, Undo brings the ink back, "Eraser All" clears at once,
// and Exit closes a window open over the bar before it closes the group.
TEST_F(ViewHotkeysTest, AnnotationCommandsReachTheViewAndItsBar) {
  CMainViewGroup* group = open(CViewGroup::kAnnotation);
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  CInstantModeControlBar* bar = view->controlBar();
  QuilloraArchive* archive = view->road().archive();
  strokeAt(view, 200, 150);
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && archive->isPageComplete(); }));
  pumpFor(1000);  // past the pen's release delay

  const struct {
    UINT id;
    int32_t slot;
    int32_t toolKind;
    int objects;
  } steps[] = {
      {32789, 2, DrawingViewRoad::kDrawingTool, 1},
      {32794, CInstantModeControlBar::kCropSlot, DrawingViewRoad::kCropTool, 1},
      {32787, 2, DrawingViewRoad::kDrawingTool, 1},  // the pen the header names
      {32792, CInstantModeControlBar::kEraserSlot, DrawingViewRoad::kEraserTool, 1},
      {32792, 2, DrawingViewRoad::kDrawingTool, 0},  // twice: the page is cleared
      {32796, 2, DrawingViewRoad::kDrawingTool, 1},  // Undo
      {32793, 2, DrawingViewRoad::kDrawingTool, 0},  // Eraser All
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    EXPECT_TRUE(command(group, step.id));
    EXPECT_EQ(bar->activeToolSlot(), step.slot);
    EXPECT_EQ(view->road().toolKind(), step.toolKind);
    EXPECT_TRUE(pumpUntil([&] { return objectCount(view) == step.objects && archive->isPageComplete(); }))
        << objectCount(view) << " objects";
    if (step.id == 32792) {
      // The eraser chosen over the ink, then the page cleared by choosing it again.
      RECT all = {0, 0, width, height};
      view->RedrawWindow(&all, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      pumpFor(300);
      platform_windows::CVkBitmap shot;
      ASSERT_TRUE(captureScreen(all, shot));
      EXPECT_TRUE(savePicture(shot, step.objects ? "hotkeys_annotation_eraser.png" : "hotkeys_annotation_cleared.png"));
    }
  }

  // A caller only asking whether a command has a handler changes nothing.
  AFX_CMDHANDLERINFO probe = {};
  group->OnCmdMsg(32796, CN_COMMAND, nullptr, &probe);
  pumpFor(300);
  EXPECT_EQ(objectCount(view), 0);
  EXPECT_FALSE(command(group, 32797)) << "Page Up is not an annotation's";

  FakeWindowOnBar window;
  bar->setWindowOnBar(&window);
  EXPECT_TRUE(command(group, 32795));
  EXPECT_EQ(window.closes, 1);
  pumpFor(300);
  ASSERT_NE(main.group, nullptr) << "Exit closed the group, not the window over the bar";
  EXPECT_TRUE(command(group, 32795));
  EXPECT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000));
}

// The note pages' commands, full-screen and windowed: "Select Eraser" twice clears the
// page on the bar's way, F5's command adds a page, Page Up turns back, Exit closes.
TEST_F(ViewHotkeysTest, NotePageCommandsReachTheBarAndTheView) {
  for (const int32_t type : {CViewGroup::kFullScreenNote, CViewGroup::kWindowedNote}) {
    SCOPED_TRACE(type);
    CMainViewGroup* group = open(type);
    ASSERT_NE(group, nullptr);
    CPageEdit* view = group->pageEdit() ? group->pageEdit() : group->pageEditWindow();
    ModeBarToolSlots* bar = group->mainControlBar() ? static_cast<ModeBarToolSlots*>(group->mainControlBar())
                                                    : group->mainWindowControlBar();
    QuilloraArchive* archive = group->archive();
    const int objectsBefore = archive->page()->count();
    RECT client;
    view->GetClientRect(&client);
    strokeAt(view, client.right / 2 - 60, client.bottom / 2 - 20);
    ASSERT_TRUE(pumpUntil([&] { return archive->page()->count() == objectsBefore + 1 && archive->isPageComplete(); }));
    pumpFor(1000);

    EXPECT_TRUE(command(group, 32792));
    EXPECT_EQ(bar->activeToolSlot(), ModeBarToolSlots::kEraserSlot);
    EXPECT_EQ(view->road().toolKind(), DrawingViewRoad::kEraserTool);
    EXPECT_TRUE(command(group, 32792));
    EXPECT_TRUE(pumpUntil([&] { return archive->page() && archive->page()->count() == 0 && archive->isPageComplete(); }))
        << "the second Select Eraser did not clear the page";
    EXPECT_NE(bar->activeToolSlot(), ModeBarToolSlots::kEraserSlot);

    const int32_t pages = view->pageCount();
    const int32_t index = archive->getPageIndex();
    EXPECT_TRUE(command(group, 32858));
    EXPECT_TRUE(pumpUntil([&] {
      return view->pageCount() == pages + 1 && archive->getPageIndex() == index + 1 &&
             !view->buttons().slide().turning() && archive->isPageComplete();
    }));
    EXPECT_TRUE(command(group, 32797));
    EXPECT_TRUE(pumpUntil([&] { return archive->getPageIndex() == index && !view->buttons().slide().turning(); }));
    EXPECT_FALSE(command(group, 32794)) << "Select Crop is not the note pages'";

    EXPECT_TRUE(command(group, 32795));
    EXPECT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000));
  }
}

// The main window's part on the keyboard's road: the hook's table from the views, and the
// commands the hook posts handed to the group, as the main window's OnCmdMsg does.
class HookedMainWnd : public HookRecordingMainWnd {
 public:
  void setHotkeys(const Hotkey* table, int32_t count) override {
    HookRecordingMainWnd::setHotkeys(table, count);
    std::vector<hooks::HotKey> entries;
    for (int32_t i = 0; i < count; ++i) entries.push_back({table[i].modifiers, table[i].virtualKey, table[i].command});
    hookControl(kHookSetTable, static_cast<INT_PTR>(entries.size()), entries.data());
  }
};

class CommandRelay : public CWnd {
 public:
  CMainViewGroup* group = nullptr;  // not owned

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && group) {
      group->OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr, nullptr);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

using platform_windows::testsupport::OtherProgramWindow;

int32_t refusePresses(int32_t, int32_t, int32_t) { return 0; }

// Real keys through the board's keyboard hook to the windowed note: F5 and the arrows
// act while its frame is in front; behind another program they are that program's
// typing and leave the note alone, while Ctrl+Shift+Alt+F4 still reaches it.
TEST(WindowedNoteKeysTest, PlainKeysLeaveTheNoteAloneWhileAnotherProgramIsInFront) {
  ViewThread thread;
  ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?";
  platform_windows::GdiplusSession gdiplus;
  MemoryUserInfo user;
  HookedMainWnd main;
  main.store = new quillora::dataspace::StorageMemory(&user.user, 297.0f, 210.0f, 6.4646463f, 0, 0, 0, 0, 1, 0);
  CommandRelay relay;
  ASSERT_TRUE(relay.CreateEx(0, AfxRegisterWndClass(0), L"relay", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  ASSERT_TRUE(setUpHooks(GetModuleHandleW(nullptr)));
  HookThread hookThread(refusePresses, [] { return static_cast<uint32_t>(GetTickCount()); });
  ASSERT_TRUE(hookThread.start());
  ASSERT_EQ(hookControl(kHookKeyboardInstall, reinterpret_cast<INT_PTR>(relay.GetSafeHwnd())), 1);

  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  auto* group = new CMainViewGroup(&user.user);
  ASSERT_TRUE(group->create(CViewGroup::kWindowedNote, 0, 0, width, height, 96, 96));
  main.group = relay.group = group;
  CPageEdit* view = group->pageEditWindow();
  QuilloraArchive* archive = group->archive();
  CMainWindowControlBar* bar = group->mainWindowControlBar();
  const auto settled = [&] {
    return archive->page() && archive->isPageComplete() && !view->buttons().slide().turning();
  };
  ASSERT_TRUE(pumpUntil([&] { return settled() && view->road().dib().bits() && bar->eraserButton(); }));
  group->installHotkeys();
  ASSERT_EQ(main.installed.size(), 29u);
  // Wine settles the X focus and the key state a little after an activation.
  const auto inFront = [&](HWND window) { return pumpUntil([&] { return GetForegroundWindow() == window; }) && (pumpFor(300), true); };
  using platform_windows::testsupport::pressKeys;

  group->SetForegroundWindow();
  ASSERT_TRUE(inFront(group->GetSafeHwnd()));
  pressKeys({VK_F5});
  ASSERT_TRUE(pumpUntil([&] { return view->pageCount() == 2 && archive->getPageIndex() == 1 && settled(); }))
      << "F5 with the note in front";

  {
    OtherProgramWindow other(20, 20, WS_EX_TOPMOST);
    ASSERT_TRUE(pumpUntil([&] { return other.window() != nullptr; }));
    ASSERT_TRUE(inFront(other.window()));
    pressKeys({VK_LEFT});
    pressKeys({VK_F5});
    pressKeys({VK_ESCAPE});
    pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F4});
    // Esc would close the group: nothing of it is touched once it is gone.
    const auto open = [&] { return main.group == group; };
    EXPECT_TRUE(pumpUntil([&] { return !open() || bar->activeToolSlot() == ModeBarToolSlots::kEraserSlot; }))
        << "Ctrl+Shift+Alt+F4 behind another program";
    pumpFor(300);
    ASSERT_TRUE(open()) << "Esc closed the note behind another program";
    EXPECT_EQ(bar->activeToolSlot(), ModeBarToolSlots::kEraserSlot);
    EXPECT_EQ(view->pageCount(), 2);
    EXPECT_EQ(archive->getPageIndex(), 1);
  }

  group->SetForegroundWindow();
  ASSERT_TRUE(inFront(group->GetSafeHwnd()));
  pressKeys({VK_LEFT});
  EXPECT_TRUE(pumpUntil([&] { return archive->getPageIndex() == 0 && settled(); })) << "Left with the note in front";

  group->DestroyWindow();
  pumpUntil([&] { return main.group == nullptr; }, 20000);
  relay.group = nullptr;
  hookThread.stop();
  tearDownHooks();
  relay.DestroyWindow();
}

}  // namespace
}  // namespace view
}  // namespace main
