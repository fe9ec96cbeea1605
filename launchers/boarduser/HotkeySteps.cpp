// The Hotkeys page as a user changes it: a click into the first row's key-name box and a
// chord on the keyboard show the chord there with the Reset button; Reset puts ESC back,
// so the rest of the run keeps its usual exit key.
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <string>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

constexpr int kInstCtrl = 2082;
constexpr int kInstShift = 2084;
constexpr int kInstName = 2168;
constexpr int kInstReset = 2169;

// The shown page that holds the first row's key-name box, in the board's process.
struct Search {
  DWORD process;
  HWND page;
};

BOOL CALLBACK findPage(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->process || !IsWindowVisible(window)) return TRUE;
  const HWND tabs = GetDlgItem(window, 2000);
  for (HWND child = tabs ? GetWindow(tabs, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child) && GetDlgItem(child, kInstName)) {
      search->page = child;
      return FALSE;
    }
  }
  return TRUE;
}

HWND hotkeysPage(HWND board) {
  Search search = {0, nullptr};
  GetWindowThreadProcessId(board, &search.process);
  EnumWindows(findPage, reinterpret_cast<LPARAM>(&search));
  return search.page;
}

std::wstring textOf(HWND control) {
  wchar_t text[64] = L"";
  SendMessageW(control, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  return text;
}

bool checked(HWND page, int id) { return SendMessageW(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

bool captureHotkey(Run& run) {
  const HWND page = hotkeysPage(run.board);
  if (!page) return false;
  const HWND box = GetDlgItem(page, kInstName);
  RECT r = {};
  GetWindowRect(box, &r);
  clickAt(r.left + 10, r.top + 8);
  Sleep(200);
  pressKeys({VK_CONTROL, VK_SHIFT, VK_F5});
  const bool shown = quillora::testsupport::awaitTrue(
      [&] { return textOf(box) == L"F5" && IsWindowVisible(GetDlgItem(page, kInstReset)); }, std::chrono::seconds(10));
  Sleep(300);  // painted
  return shown && checked(page, kInstCtrl) && checked(page, kInstShift);
}

bool resetHotkey(Run& run) {
  const HWND page = hotkeysPage(run.board);
  if (!page) return false;
  RECT r = {};
  GetWindowRect(GetDlgItem(page, kInstReset), &r);
  clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const HWND box = GetDlgItem(page, kInstName);
  const bool reset = quillora::testsupport::awaitTrue(
      [&] { return textOf(box) == L"ESC" && !IsWindowVisible(GetDlgItem(page, kInstReset)); }, std::chrono::seconds(10));
  Sleep(300);  // painted
  return reset && !checked(page, kInstCtrl) && !checked(page, kInstShift);
}

}  // namespace boarduser
