// The cast and remote modes as processes of their own beside the board: the Remote
// page's server box starts the remote server's process and stops it again, its cast
// server box stops the cast server the board started and starts it again, and the cast
// host program started as a shortcut would start it runs the cast client. The remote
// server's window is hidden: the settings window stays the user's. The cast client shows
// its standby dialog, which must be on top. The board's cast server runs: the user types 127.0.0.1 in the dialog's address field and
// connects; the client's connection-key window comes up on top; Esc abandons the attempt,
// the key window goes and a standby dialog is back; closing it from its caption ends the
// client. The user never needs the key. Then the cast itself: the board's cast server is
// replaced by one the user starts with the key turned off (Cast\SvrSecurity 0), a new
// client connects to it, and its pictures show over the display; closing that server
// gives the display back.
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <string>

#include "launchers/boarduser/ScriptedUser.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/gdi/ReadPixels.h"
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
constexpr wchar_t kCastKeyClass[] = L"Quillora 3.0 : Cast key";
constexpr wchar_t kServerKeyClass[] = L"Quillora 3.0 : Connection-key";
constexpr wchar_t kCastPictureClass[] = L"Quillora 3.0 : Cast picture";
constexpr wchar_t kRemoteServerClass[] = L"Quillora 3.0 : Remote";
constexpr wchar_t kRemoteServerTitle[] = L"QuilloraRemote Server";
constexpr uint32_t kListBack = 0xFFF1CC;  // the dialog's server lists
constexpr uint32_t kEditorBack = 0x88EEFF;  // the typed-address editor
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

// The program beside the board's host program, started as a shortcut would with
// arguments; false when it could not be.
bool startCastProgram(Run& run, const wchar_t* arguments) {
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
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return failed(L"QuilloraCast.exe did not start");
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

bool setServerSecurity(bool on) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Cast", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD zero = 0;
  LSTATUS removed = ERROR_SUCCESS;
  if (on) removed = RegDeleteValueW(key, L"SvrSecurity");
  const bool set = on ? removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND
                      : RegSetValueExW(key, L"SvrSecurity", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero),
                                       sizeof zero) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// The addresses the cast client remembers after an acceptance go, so that its dialog
// shows the empty entry row where the steps type, on every run in the same prefix.
void forgetTypedServers() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Cast", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  for (int i = 1; i <= 20; ++i) {
    const std::wstring name = L"ClntUserSvr" + std::to_wstring(i);
    RegDeleteValueW(key, name.c_str());
  }
  RegCloseKey(key);
}

HWND remoteServer = nullptr;
HANDLE remoteProcess = nullptr;
HWND castServer = nullptr;
HWND castDialog = nullptr;
HWND castKey = nullptr;

// The dialog's address entry: the white row on top of the lower of the two list boxes in
// its right column, found on the screen along a line near the column's right end (the
// list's own colour starts right under it).
bool findAddressField(HWND dialog, POINT& at) {
  RECT r = {};
  GetWindowRect(dialog, &r);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return failed(L"the screen cannot be read");
  const int x = r.right - 40;
  int runs = 0, runTop = -1;
  for (int y = r.top; y < r.bottom; ++y) {
    const bool back = screenPixel(screen, x, y) == kListBack;
    if (back && runTop < 0) runTop = y;
    if (!back && runTop >= 0) {
      if (y - runTop > 8 && ++runs == 2) {
        at = {x - 20, runTop - 8};
        return true;
      }
      runTop = -1;
    }
  }
  return failed(L"no address field on the cast dialog");
}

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
  wchar_t title[64] = L"";
  GetWindowTextW(remoteServer, title, 64);
  if (wcscmp(title, kRemoteServerTitle) != 0) return failed(L"the remote server's window has another title");
  // The mode runs in the cast host program's process, not in a stand-in's.
  DWORD id = 0;
  GetWindowThreadProcessId(remoteServer, &id);
  remoteProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
  wchar_t image[MAX_PATH] = L"";
  DWORD length = MAX_PATH;
  if (!remoteProcess || !QueryFullProcessImageNameW(remoteProcess, 0, image, &length)) {
    return failed(L"the remote server's process cannot be read");
  }
  const std::wstring program(image, length);
  if (_wcsicmp(program.substr(program.find_last_of(L'\\') + 1).c_str(), L"QuilloraCast.exe") != 0) {
    return failed(L"the remote server runs in another program");
  }
  return quillora::testsupport::awaitTrue([] { return onTop(openSettingsWindow()); }) ||
         failed(L"the settings window is not on top");
}

// Ticked off, the remote server's window goes and its process ends; the settings window
// is the user's again.
bool switchRemoteOff(Run&) {
  if (!clickServerBox()) return false;
  if (!quillora::testsupport::awaitTrue([] { return !IsWindow(remoteServer); }, kPatience)) {
    return failed(L"the remote server's window stayed");
  }
  const bool ended = remoteProcess && WaitForSingleObject(remoteProcess, 20000) == WAIT_OBJECT_0;
  if (remoteProcess) CloseHandle(remoteProcess);
  remoteProcess = nullptr;
  if (!ended) return failed(L"the remote server's process stayed");
  return quillora::testsupport::awaitTrue([] { return onTop(openSettingsWindow()); }) ||
         failed(L"the settings window is not on top again");
}

// Before the board starts: the board's cast server starts with it, as on a board that
// takes casts.
bool serveCastsWithTheBoard() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Cast", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD one = 1;
  const bool set =
      RegSetValueExW(key, L"SvrStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) == ERROR_SUCCESS;
  RegCloseKey(key);
  // With its key on and no remembered address, whatever an earlier run that stopped
  // halfway left.
  forgetTypedServers();
  return set && setServerSecurity(true);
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

// The cast server's box, ticked as the profile says: the board started the server with it.
// Unticked, the server's window goes.
bool switchCastServerOff(Run& run) {
  castServer = castServerWindow(run.board);
  if (!castServer) return failed(L"the board did not start its cast server");
  if (SendMessageW(serverBox(kCastServerBox), BM_GETCHECK, 0, 0) != BST_CHECKED) {
    return failed(L"the cast server box does not show the profile's value");
  }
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
  if (!startCastProgram(run, L"/cast")) return false;
  return awaitCastDialog(run, castDialog);
}

namespace {

// The loopback address typed into the standby dialog's entry and Enter pressed.
bool connectByTypedAddress() {
  POINT field = {};
  if (!castDialog || !findAddressField(castDialog, field)) return false;
  clickAt(field.x, field.y);
  Sleep(500);  // the entry's editor opens
  {
    platform_windows::ReadPixels screen;
    if (platform_windows::readScreenPixels(screen) && screenPixel(screen, field.x, field.y) != kEditorBack) {
      return failed(L"the address entry's editor did not open");
    }
  }
  if (!typeText(L"127.0.0.1")) return failed(L"the address cannot be typed");
  if (!platform_windows::testsupport::pressKeys({VK_RETURN})) return failed(L"Enter cannot be pressed");
  return true;
}

}  // namespace

// The address typed and Enter pressed: the server asks for its key, and the client's key
// window comes up on top (not the server's key display).
bool castAskedForKey(Run& run) {
  if (!connectByTypedAddress()) return false;
  if (!quillora::testsupport::awaitTrue([&] { return (castKey = modeWindow(run.board, kCastKeyClass, true)) != nullptr; },
                                        kPatience)) {
    return failed(IsWindow(castDialog) ? L"no connection-key window came up; the standby dialog stayed"
                                       : L"no connection-key window came up; the standby dialog went");
  }
  if (IsWindow(castDialog)) return failed(L"the standby dialog stayed after the start");
  Sleep(500);  // painted, its field open for typing
  return quillora::testsupport::awaitTrue([] { return onTop(castKey); }) ||
         failed(L"the connection-key window is not on top");
}

// Esc abandons the attempt: the key window goes, the server stops showing its key, and a
// standby dialog is back on top.
bool castKeyAbandoned(Run& run) {
  if (!castKey) return false;
  if (!platform_windows::testsupport::pressKeys({VK_ESCAPE})) return failed(L"Esc cannot be pressed");
  if (!quillora::testsupport::awaitTrue([] { return !IsWindow(castKey); }, kPatience)) {
    return failed(L"the connection-key window stayed");
  }
  if (!awaitCastDialog(run, castDialog)) return false;
  return quillora::testsupport::awaitTrue([&] { return !modeWindow(run.board, kServerKeyClass, true); }, kPatience) ||
         failed(L"the server still shows its key");
}

bool closeCast(Run& run) {
  if (!castDialog || !clickCloseButton(castDialog)) return false;
  if (!quillora::testsupport::awaitTrue([] { return !IsWindow(castDialog); }, kPatience)) {
    return failed(L"the cast window stayed");
  }
  return quillora::testsupport::awaitTrue([&] { return !shownCastDialog(run.board); }) ||
         failed(L"a mode window is still shown");
}

// The board's cast server closed and one started by the user in its place, with the key
// turned off, so that a client is taken as it connects.
bool serveCastsWithoutKey(Run& run) {
  if (!setServerSecurity(false)) return failed(L"the profile cannot be written");
  if (HWND server = castServerWindow(run.board)) {
    PostMessageW(server, WM_CLOSE, 0, 0);
    if (!quillora::testsupport::awaitTrue([&] { return !castServerWindow(run.board); }, kPatience)) {
      return failed(L"the board's cast server stayed");
    }
  }
  if (!startCastProgram(run, L"/castsvr 1")) return false;
  return quillora::testsupport::awaitTrue([&] { return (castServer = castServerWindow(run.board)) != nullptr; },
                                          kPatience) ||
         failed(L"the cast server without a key did not start");
}

namespace {

constexpr uint32_t kProbeColour = 0x3366CC;  // as 0xRRGGBB
constexpr RECT kProbe = {40, 240, 280, 360};  // beside the cast dialog, clear of the bars

// Dispatches this thread's messages for a while (the probe's paint).
void pumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// A plain topmost square of one colour, drawn by its class's background.
HWND showProbe() {
  static HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x66, 0xCC));
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = brush;
  wc.lpszClassName = L"BoardUser cast probe";
  RegisterClassW(&wc);
  HWND probe = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"",
                               WS_POPUP, kProbe.left, kProbe.top, kProbe.right - kProbe.left,
                               kProbe.bottom - kProbe.top, nullptr, nullptr, wc.hInstance, nullptr);
  // Shown without taking the activation: the dialog keeps the keyboard.
  if (probe) ShowWindow(probe, SW_SHOWNOACTIVATE);
  pumpFor(300);
  return probe;
}

bool probeOnScreen() {
  platform_windows::ReadPixels screen;
  return platform_windows::readScreenPixels(screen) &&
         screenPixel(screen, (kProbe.left + kProbe.right) / 2, (kProbe.top + kProbe.bottom) / 2) == kProbeColour;
}

}  // namespace

// A new client connects by the typed address: taken without a key, it sends its screen,
// which shows over the server's display (here the same display). A square shown on the
// client's screen while it connects stays in the picture after the square itself is
// gone: what the display shows then is the cast.
bool castPictureShown(Run& run) {
  if (!startCast(run)) return false;
  HWND probe = showProbe();
  if (!probe || !probeOnScreen()) return failed(L"the probe square does not show");
  if (!connectByTypedAddress()) return false;
  HWND picture = nullptr;
  const bool shown = quillora::testsupport::awaitTrue(
      [&] { return (picture = modeWindow(run.board, kCastPictureClass, true)) != nullptr; }, kPatience);
  pumpFor(1500);  // a few frames drawn
  DestroyWindow(probe);
  pumpFor(500);
  if (!shown) {
    return failed(modeWindow(run.board, kCastKeyClass, true) ? L"the server asked for a key"
                                                              : L"no cast picture came up on the server's display");
  }
  RECT r = {};
  GetWindowRect(picture, &r);
  if (r.right - r.left != GetSystemMetrics(SM_CXSCREEN) || r.bottom - r.top != GetSystemMetrics(SM_CYSCREEN)) {
    return failed(L"the cast picture does not cover the display");
  }
  return probeOnScreen() || failed(L"the cast picture does not show the client's screen");
}

// The server closed: the picture goes with it, the client is left without its server and
// is closed too; the key is turned on again.
bool castPictureEnded(Run& run) {
  if (castServer) PostMessageW(castServer, WM_CLOSE, 0, 0);
  if (!quillora::testsupport::awaitTrue([&] { return !castServerWindow(run.board); }, kPatience)) {
    return failed(L"the cast server stayed");
  }
  if (!quillora::testsupport::awaitTrue([&] { return !modeWindow(run.board, kCastPictureClass, true); }, kPatience)) {
    return failed(L"the cast picture stayed");
  }
  // What lay under the picture repaints on its own time on a loaded machine.
  if (!quillora::testsupport::awaitTrue([] { return !probeOnScreen(); }, std::chrono::seconds(10))) {
    return failed(L"the client's old screen is still shown");
  }
  forgetTypedServers();  // the accepted address, for the next run's steps
  // The client goes back to its standby dialog or ends, as the server's close says.
  Sleep(1000);
  if (HWND dialog = shownCastDialog(run.board)) {
    castDialog = dialog;
    if (!closeCast(run)) return false;
  }
  return setServerSecurity(true) || failed(L"the profile cannot be written");
}

}  // namespace boarduser
