// The settings window as a user reaches it: Settings on the tray icon's menu opens it on
// top of everything, the arrow keys walk its tabs, and its caption's close button ends it.
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

constexpr int kTabControlId = 2000;

HWND settingsWindow = nullptr;  // the window the tray opened
int shownTab = -1;              // the tab last seen selected

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK findSettings(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t title[32] = L"";
  GetWindowTextW(window, title, 32);
  if (process == search->process && IsWindowVisible(window) && wcscmp(title, L"Settings") == 0 &&
      (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND findSettingsWindow(HWND board) {
  Search search = {0, nullptr};
  GetWindowThreadProcessId(board, &search.process);
  EnumWindows(findSettings, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The pages: the dialogs inside the tab control, in tab order.
std::vector<HWND> pages() {
  std::vector<HWND> found;
  const HWND tabs = GetDlgItem(settingsWindow, kTabControlId);
  for (HWND child = GetWindow(tabs, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    if (wcscmp(name, L"#32770") == 0) found.push_back(child);
  }
  return found;
}

// The one page shown, by its tab; -1 when none or several are.
int visiblePage() {
  int shown = -1;
  const std::vector<HWND> all = pages();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!IsWindowVisible(all[i])) continue;
    if (shown >= 0) return -1;
    shown = static_cast<int>(i);
  }
  return shown;
}

}  // namespace

// The tray menu's last row, Settings, chosen with the keys; the window comes on top of
// the screen with its General page.
bool openSettingsFromTray(Run& run) {
  // A window that closed itself or that the board closed (Start Calibration, the sensor
  // report) is forgotten.
  if (settingsWindow && !IsWindow(settingsWindow)) settingsWindow = nullptr;
  for (int attempt = 0; attempt < 3 && !settingsWindow; ++attempt) {
    if (!openTrayMenu(run)) return false;
    pressKeys({VK_UP});
    Sleep(200);
    pressKeys({VK_RETURN});
    quillora::testsupport::awaitTrue([&] { return (settingsWindow = findSettingsWindow(run.board)) != nullptr; },
                                     std::chrono::seconds(10));
    if (!settingsWindow && shownMenu()) closeTrayMenu(run);
  }
  if (!settingsWindow) return false;
  shownTab = 0;
  Sleep(300);  // painted
  return quillora::testsupport::awaitTrue([] { return onTop(settingsWindow) && visiblePage() == 0; });
}

// A click on the selected tab, then the right arrow: the next tab's page alone shows, and
// the window stays on top.
bool nextSettingsTab(Run&) {
  if (!settingsWindow || !IsWindow(settingsWindow)) return false;
  const std::vector<HWND> all = pages();
  if (shownTab < 0 || static_cast<size_t>(shownTab + 1) >= all.size()) return false;
  if (shownTab == 0) {
    // The selected tab stands right above its page, at the left.
    RECT page = {};
    GetWindowRect(all[0], &page);
    clickAt(page.left + 12, page.top - 6);
    Sleep(200);
  }
  pressKeys({VK_RIGHT});
  const int next = shownTab + 1;
  if (!quillora::testsupport::awaitTrue([&] { return visiblePage() == next; }, std::chrono::seconds(10))) return false;
  shownTab = next;
  Sleep(300);  // painted
  return onTop(settingsWindow);
}

HWND openSettingsWindow() { return settingsWindow && IsWindow(settingsWindow) ? settingsWindow : nullptr; }

// The caption's close button: the trailing end of the caption-button strip, found where
// the window's hit test says the strip is.
bool closeSettings(Run&) {
  if (!settingsWindow || !IsWindow(settingsWindow)) return false;
  RECT client = {};
  GetClientRect(settingsWindow, &client);
  POINT corner = {client.right, client.top};
  ClientToScreen(settingsWindow, &corner);
  const int y = corner.y + GetSystemMetrics(SM_CYCAPTION) / 2;
  int x = corner.x - 1;
  const auto hit = [&](int at) {
    return SendMessageW(settingsWindow, WM_NCHITTEST, 0, MAKELPARAM(static_cast<int16_t>(at), static_cast<int16_t>(y)));
  };
  while (x > corner.x - 200 && hit(x) != HTOBJECT) --x;
  if (hit(x) != HTOBJECT) return false;
  clickAt(x - 8, y);
  const HWND closing = settingsWindow;
  settingsWindow = nullptr;
  shownTab = -1;
  return quillora::testsupport::awaitTrue([&] { return !IsWindow(closing); });
}

}  // namespace boarduser
