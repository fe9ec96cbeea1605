// The board's start and end as the user sees them, and the tray icon's menu.
#include <windows.h>

#include <chrono>
#include <cwchar>

#include "launchers/boarduser/Steps.h"
#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickHere;
using platform_windows::testsupport::pressKeys;

namespace {

BOOL CALLBACK countLaunchers(HWND window, LPARAM found) {
  wchar_t name[40] = L"";
  GetClassNameW(window, name, 40);
  if (wcscmp(name, L"Quillora 3.0 : QuickLauncher") == 0 && IsWindowVisible(window)) ++*reinterpret_cast<int*>(found);
  return TRUE;
}

}  // namespace

// The start splash, a popup of the board's advice window, part way through its reveal.
// It is the first step: scripts/run starts the board only once this user is ready, so a
// slow start of this process cannot miss the splash's few seconds.
bool seeSplash(Run&) {
  const bool shown = quillora::testsupport::awaitTrue([] {
    return FindWindowW(nullptr, L"AdviceManager") != nullptr &&
           FindWindowW(L"Quillora 3.0 : AdviceBox", nullptr) != nullptr;
  });
  Sleep(1500);
  return shown;
}

// The board's main window, once the board has stored it in the host's state memory, and
// both quick-launcher bars shown at the screen's edges.
bool findBoard(Run& run) {
  if (!quillora::testsupport::awaitTrue([&] { return (run.board = host::runningBoardWindow()) != nullptr; })) {
    return false;
  }
  const bool bars = quillora::testsupport::awaitTrue([] {
    int found = 0;
    EnumWindows(countLaunchers, reinterpret_cast<LPARAM>(&found));
    return found == 2;
  });
  Sleep(300);  // the bars are drawn
  return bars;
}

// The board of the second start, once its start splash has gone (it would cover a corner
// of the page view's pictures). A splash that stays is no fault of the road: only the
// board is awaited.
bool findRestartedBoard(Run& run) {
  if (!findBoard(run)) return false;
  quillora::testsupport::awaitTrue([] { return !adviceBoxShown(); });
  return true;
}

// A right click on the board's icon in the notification area (Wine's fallback tray
// window, whose first icon sits at the top left of its client area) opens its menu.
bool openTrayMenu(Run&) {
  HWND tray = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (tray = FindWindowW(nullptr, L"Wine System Tray")) != nullptr; })) {
    return false;
  }
  POINT icon = {GetSystemMetrics(SM_CXSMICON) / 2 + 4, GetSystemMetrics(SM_CYSMICON) / 2 + 4};
  ClientToScreen(tray, &icon);
  SetCursorPos(icon.x, icon.y);
  clickHere(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  if (!quillora::testsupport::awaitTrue([] { return shownMenu() != nullptr; })) return false;
  Sleep(300);  // the owner-drawn rows are painted
  return true;
}

// On a loaded machine the menu's loop may not hold the keyboard yet when the first Escape
// comes; like a user, press it again while the menu stays open.
bool closeTrayMenu(Run&) {
  for (int press = 0; press < 12; ++press) {
    pressKeys({VK_ESCAPE});
    if (quillora::testsupport::awaitTrue([] { return shownMenu() == nullptr; }, std::chrono::seconds(5))) return true;
  }
  return false;
}

bool sendExit(Run& run) {
  if (!PostMessageW(run.board, WM_COMMAND, host::kExitCommand, 0)) return false;
  return quillora::testsupport::awaitTrue([&] { return !IsWindow(run.board); });
}

}  // namespace boarduser
