// The cast and remote modes as processes of their own beside the board: the Remote
// page's server box starts the remote server's process and stops it again, its cast
// server box does the same with the cast server's process, and the cast
// host program started as a shortcut would start it runs the cast client. The remote
// server's window is hidden: the settings window stays the user's. The cast client shows
// its standby dialog, which must be on top; closing it from its caption ends the client.
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <string>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

namespace {

using platform_windows::testsupport::clickAt;

constexpr int kTabControlId = 2000;
constexpr int kServerBox = 2181;
constexpr int kCastServerBox = 2182;
constexpr wchar_t kCastServerClass[] = L"Quillora 3.0 : Screen";
constexpr wchar_t kCastServerTitle[] = L"QuilloraCast Server";
constexpr wchar_t kCastDialogClass[] = L"Quillora 3.0 : Cast dialog";
constexpr wchar_t kRemoteServerClass[] = L"Quillora 3.0 : Remote";
constexpr auto kPatience = std::chrono::seconds(20);

// The shown Remote page's box of that id (the remote server's by default), or null.
HWND serverBox(int id = kServerBox) {
  const HWND window = openSettingsWindow();
  if (!window) return nullptr;
  for (HWND page = GetWindow(GetDlgItem(window, kTabControlId), GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    if (IsWindowVisible(page) && GetDlgItem(page, id)) return GetDlgItem(page, id);
  }
  return nullptr;
}

// A window of the class in another process than the board's (shown, when asked); or null.
HWND modeWindow(HWND board, const wchar_t* windowClass, bool shown) {
  DWORD boardProcess = 0;
  GetWindowThreadProcessId(board, &boardProcess);
  for (HWND window = FindWindowW(windowClass, nullptr); window;
       window = FindWindowExW(nullptr, window, windowClass, nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != boardProcess && (!shown || IsWindowVisible(window))) return window;
  }
  return nullptr;
}

HWND shownCastDialog(HWND board) { return modeWindow(board, kCastDialogClass, true); }

bool clickServerBox(int id = kServerBox) {
  const HWND box = serverBox(id);
  if (!box) return failed(L"no server box on a shown Remote page");
  if (!IsWindowEnabled(box)) return failed(L"the server box is disabled (no network address)");
  RECT r = {};
  GetWindowRect(box, &r);
  // The box's square, at the left of its label.
  return clickAt(r.left + 8, (r.top + r.bottom) / 2);
}

bool awaitCastDialog(Run& run, HWND& dialog) {
  if (!quillora::testsupport::awaitTrue([&] { return (dialog = shownCastDialog(run.board)) != nullptr; }, kPatience)) {
    return failed(L"no cast dialog came up");
  }
  Sleep(300);  // painted
  return quillora::testsupport::awaitTrue([&] { return onTop(dialog); }) || failed(L"the cast dialog is not on top");
}

// The drawn caption's close button: the trailing end of the caption-button strip, found
// where the window's hit test says the strip is.
bool clickCloseButton(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  POINT corner = {client.right, client.top};
  ClientToScreen(window, &corner);
  const int y = corner.y + GetSystemMetrics(SM_CYCAPTION) / 2;
  const auto hit = [&](int at) {
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<int16_t>(at), static_cast<int16_t>(y)));
  };
  int x = corner.x - 1;
  while (x > corner.x - 200 && hit(x) != HTOBJECT) --x;
  if (hit(x) != HTOBJECT) return failed(L"no close button on the caption");
  return clickAt(x - 8, y);
}

// The cast server's window in a process of its own, or null.
HWND castServerWindow(HWND board) {
  const HWND window = modeWindow(board, kCastServerClass, false);
  wchar_t title[64] = L"";
  if (window) GetWindowTextW(window, title, 64);
  return window && wcscmp(title, kCastServerTitle) == 0 ? window : nullptr;
}

HWND remoteServer = nullptr;
HWND castServer = nullptr;
HWND castDialog = nullptr;

}  // namespace

bool switchRemoteOn(Run& run) {
  if (!clickServerBox()) return false;
  if (!quillora::testsupport::awaitTrue([] { return SendMessageW(serverBox(), BM_GETCHECK, 0, 0) == BST_CHECKED; })) {
    return failed(L"the server box is not ticked");
  }
  if (!quillora::testsupport::awaitTrue(
          [&] { return (remoteServer = modeWindow(run.board, kRemoteServerClass, false)) != nullptr; }, kPatience)) {
    return failed(L"the remote server did not start");
  }
  if (IsWindowVisible(remoteServer)) return failed(L"the remote server's window shows");
  return quillora::testsupport::awaitTrue([] { return onTop(openSettingsWindow()); }) ||
         failed(L"the settings window is not on top");
}

// Ticked off, the remote server's process goes with its window; the settings window is
// the user's again.
bool switchRemoteOff(Run&) {
  if (!clickServerBox()) return false;
  if (!quillora::testsupport::awaitTrue([] { return !IsWindow(remoteServer); }, kPatience)) {
    return failed(L"the remote server's window stayed");
  }
  return quillora::testsupport::awaitTrue([] { return onTop(openSettingsWindow()); }) ||
         failed(L"the settings window is not on top again");
}

// The cast server's box: ticked, the host starts "/castsvr 1", whose window is there (it
// shows nothing: the key window comes only when a client connects).
bool switchCastServerOn(Run& run) {
  if (!clickServerBox(kCastServerBox)) return false;
  if (!quillora::testsupport::awaitTrue(
          [] { return SendMessageW(serverBox(kCastServerBox), BM_GETCHECK, 0, 0) == BST_CHECKED; })) {
    return failed(L"the cast server box is not ticked");
  }
  if (!quillora::testsupport::awaitTrue([&] { return (castServer = castServerWindow(run.board)) != nullptr; },
                                        kPatience)) {
    return failed(L"the cast server did not start");
  }
  return true;
}

bool switchCastServerOff(Run& run) {
  if (!clickServerBox(kCastServerBox)) return false;
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(castServer) && !castServerWindow(run.board); },
                                        kPatience)) {
    return failed(L"the cast server's window stayed");
  }
  if (SendMessageW(serverBox(kCastServerBox), BM_GETCHECK, 0, 0) != BST_UNCHECKED) {
    return failed(L"the cast server box is still ticked");
  }
  return quillora::testsupport::awaitTrue([] { return onTop(openSettingsWindow()); }) ||
         failed(L"the settings window is not on top again");
}

// As a shortcut starts it: the cast host program beside the board's host program.
bool startCast(Run& run) {
  DWORD process = 0;
  GetWindowThreadProcessId(run.board, &process);
  HANDLE board = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  wchar_t path[MAX_PATH * 2] = L"";
  DWORD length = MAX_PATH * 2;
  const bool named = board && QueryFullProcessImageNameW(board, 0, path, &length);
  if (board) CloseHandle(board);
  if (!named) return failed(L"the board's program is not known");
  std::wstring program(path, length);
  program = program.substr(0, program.find_last_of(L'\\') + 1) + L"QuilloraCast.exe";
  std::wstring commandLine = L"\"" + program + L"\" /cast";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return failed(L"QuilloraCast.exe did not start");
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return awaitCastDialog(run, castDialog);
}

bool closeCast(Run& run) {
  if (!castDialog || !clickCloseButton(castDialog)) return false;
  if (!quillora::testsupport::awaitTrue([] { return !IsWindow(castDialog); }, kPatience)) {
    return failed(L"the cast window stayed");
  }
  return quillora::testsupport::awaitTrue([&] { return !shownCastDialog(run.board); }) ||
         failed(L"a mode window is still shown");
}

}  // namespace boarduser
