// The phone app's transfer windows as the remote server and the host would drive them:
// a backup asked for by the phone (the board packs its notes and shows "Note Database"),
// the server's progress records to that window up to its completion notice; a file from
// the phone ("Download"), then cancelled by the phone.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"

namespace boarduser {

namespace {

constexpr UINT kRemoteMessage = WM_USER + 505;
constexpr WPARAM kBackupRequest = 58933;
constexpr WPARAM kCancelRequest = 53597;
constexpr ULONG_PTR kRemoteFileRecord = 5;

HWND visibleWindow(const wchar_t* title) {
  const HWND window = FindWindowW(nullptr, title);
  return window && IsWindowVisible(window) ? window : nullptr;
}

// One little-endian int32 and, for a record to the main window, an empty UTF-16 path.
LRESULT sendRecord(HWND target, ULONG_PTR kind, int32_t value, bool withPath) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  if (withPath) bytes.insert(bytes.end(), {0, 0});
  COPYDATASTRUCT record = {kind, static_cast<DWORD>(bytes.size()), bytes.data()};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_NORMAL, 10000, &answer);
  return static_cast<LRESULT>(answer);
}

// The windows' progress keeps moving while they are up: the screen never settles, so a
// step waits a few paintings instead. The server's records follow at once, as the real
// server's do: ten seconds without one end the window as a stalled network.
void letItPaint() { Sleep(400); }

}  // namespace

bool openRemoteBackup(Run& run) {
  if (!run.board) return failed(L"no board");
  PostMessageW(run.board, kRemoteMessage, kBackupRequest, 0);
  HWND window = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (window = visibleWindow(L"Note Database")) != nullptr; })) {
    return failed(L"no backup window");
  }
  // Packed (the first half); half sent: 75 %.
  if (sendRecord(window, 1, 50, false) != 1) return failed(L"the progress record was refused");
  letItPaint();
  return IsWindow(window) != FALSE;
}

bool finishRemoteBackup(Run&) {
  const HWND window = visibleWindow(L"Note Database");
  if (!window) return failed(L"the backup window went early");
  // A record of the wrong size is refused; the window stays.
  if (sendRecord(window, 1, 100, true) != 0) return failed(L"a 6-byte record was taken");
  if (sendRecord(window, 1, 100, false) != 1) return failed(L"the last record was refused");
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(window); })) return failed(L"the window stayed");
  return screenSettled();
}

bool openRemoteDownload(Run& run) {
  if (!run.board) return failed(L"no board");
  sendRecord(run.board, kRemoteFileRecord, 30, true);
  if (!quillora::testsupport::awaitTrue([] { return visibleWindow(L"Download") != nullptr; })) {
    return failed(L"no download window");
  }
  letItPaint();
  return true;
}

bool cancelRemoteDownload(Run& run) {
  const HWND window = visibleWindow(L"Download");
  if (!window) return failed(L"the download window went early");
  PostMessageW(run.board, kRemoteMessage, kCancelRequest, 0);
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(window); })) return failed(L"the window stayed");
  return screenSettled();
}

}  // namespace boarduser
