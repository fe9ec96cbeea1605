// The note database window as the user meets it: Backup and Restore in the page view's
// logo menu closes the page view and shows the window on top; its caption's close button
// closes it; a second time Backup goes through the system's save dialog, whose Save the
// user clicks, and the board's question that follows is answered No, so the notes stay.
#include <windows.h>

#include <cstdio>
#include <string>

#include "launchers/boarduser/Steps.h"
#include "main/view/barmenu/MainMenuMetrics.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;

namespace {

constexpr wchar_t kTitle[] = L"Note Database";

HWND databaseWindow() {
  const HWND window = FindWindowW(nullptr, kTitle);
  return window && IsWindowVisible(window) ? window : nullptr;
}

// Where the backup goes: beside the note store, outside its folders.
std::wstring backupPath() { return storeFolder() + L"\\..\\board-backup.quillora3"; }

}  // namespace

// The logo menu's Backup and Restore: the page view goes and the window is on top.
bool openNoteDatabase(Run& run) {
  const int height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  const int band = documentBand(screen);
  if (band < 20) return failed(L"no document bar");
  const main::view::controlbar::MainMenuMetrics metrics(band);
  const int rowY = height - band + metrics.rowTop(main::view::controlbar::MenuRow::kBackup) + metrics.rowHeight / 2;
  const uint32_t beforeMenu = screenPixel(screen, 30, rowY);
  clickAt(band / 2, height - band / 2);
  if (!quillora::testsupport::awaitTrue([&] {
        return platform_windows::readScreenPixels(screen) && screenPixel(screen, 30, rowY) != beforeMenu;
      })) {
    return failed(L"the logo menu did not open");
  }
  if (!screenSettled()) return false;
  clickAt(30, rowY);
  HWND window = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (window = databaseWindow()) != nullptr; })) {
    return failed(L"no Note Database window");
  }
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); })) return failed(L"the page view stayed");
  run.group = nullptr;
  return quillora::testsupport::awaitTrue([&] { return onTop(window); }) && screenSettled();
}

// The caption's close button: the caption runs along the client area's top, its close
// button at the right end.
bool closeNoteDatabase(Run&) {
  const HWND window = databaseWindow();
  if (!window) return false;
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  clickAt(client.right - 6, client.top + 6);
  return quillora::testsupport::awaitTrue([&] { return !IsWindow(window); }) && screenSettled();
}

// Backup, the system's save dialog with the file's name typed in and Save clicked; the
// archive appears, the window closes and the board asks whether to delete the notes.
bool backupNotes(Run&) {
  const HWND window = databaseWindow();
  if (!window) return false;
  DeleteFileW(backupPath().c_str());
  RECT r{};
  GetWindowRect(window, &r);
  clickAt((r.left + r.right) / 2, r.top + (r.bottom - r.top) * 38 / 100);
  HWND dialog = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (dialog = saveDialogOf(window)) != nullptr; })) {
    return failed(L"no save dialog");
  }
  HWND name = GetDlgItem(dialog, 1148);  // the explorer dialog's file name box
  if (!name) name = GetDlgItem(dialog, 1152);
  const HWND save = GetDlgItem(dialog, IDOK);
  if (!name || !save) return failed(L"the save dialog has no name box or no Save");
  if (!screenSettled()) return false;
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(backupPath().c_str()));
  RECT button{};
  GetWindowRect(save, &button);
  clickAt((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  const bool saved = quillora::testsupport::awaitTrue([&] {
    return GetFileAttributesW(backupPath().c_str()) != INVALID_FILE_ATTRIBUTES && !IsWindow(window);
  });
  if (!saved) return failed(L"no backup archive, or the window stayed");
  if (!quillora::testsupport::awaitTrue([] { return adviceBoxShown(); })) return failed(L"no question after the backup");
  return screenSettled();
}

// No to deleting the notes: the question goes and the note records stay.
bool keepNotesAfterBackup(Run&) {
  const int before = objectFiles();
  if (!clickQuestionNo(true)) return failed(L"the question did not go");
  return before > 0 && objectFiles() == before && screenSettled();
}

}  // namespace boarduser
