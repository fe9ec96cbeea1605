#include "main/dialogs/notedatabase/DQuilloraDatabase.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <atomic>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

LocalTime systemLocalTime() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

bool fileExists(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path.GetString());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path as the system resolves it ("." and ".." gone); the path itself when it cannot.
CString fullPath(const CString& path) {
  wchar_t full[MAX_PATH * 2] = {};
  const DWORD length = GetFullPathNameW(path.GetString(), MAX_PATH * 2, full, nullptr);
  return length > 0 && length < MAX_PATH * 2 ? CString(full) : path;
}

// The extension as the host names it, with its dot.
CString backupExtension() { return platform_windows::aliasText(L".quillora3"); }

// The file dialogs' filter with the NULs the system wants for its "|".
std::vector<wchar_t> dialogFilter(const CString& filter) {
  std::vector<wchar_t> out(filter.GetString(), filter.GetString() + filter.GetLength());
  for (wchar_t& c : out) {
    if (c == L'|') c = L'\0';
  }
  out.push_back(L'\0');
  return out;
}

// The save and open dialogs' filter of backups, in the dialogs' form.
CString dialogFilterText(const CString& extension) {
  const std::vector<wchar_t> filter = dialogFilter(backupFilter(platform_windows::aliasText(L"Quillora3"), extension));
  return CString(filter.data(), static_cast<int>(filter.size()));
}

}  // namespace

DQuilloraDatabase::DQuilloraDatabase() : CommonDlg(kKind), localTime(systemLocalTime) {}

DQuilloraDatabase::~DQuilloraDatabase() {
  *alive_ = false;
  deleting_ = true;
  // The window goes while the object is whole: its WM_DESTROY stops the overlay's thread
  // and gives the edit channel back.
  if (m_hWnd) DestroyWindow();
  releaseArchive();
  if (owner_) owner_->popupDestroyed(this);
}

BOOL DQuilloraDatabase::create(DialogOwner* owner, BOOL restoreNow, const RECT* screen) {
  owner_ = owner;
  setIcon(platform_windows::loadPngBitmap(kIconPicture).release());
  archive_ = new quillora::document::QuilloraArchive(owner ? owner->getDirectBinaryIO(TRUE) : nullptr);
  if (screen) {
    screen_ = *screen;
  } else {
    // No screen named: the primary monitor's work area, where the user finds it.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen_, 0);
  }
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  if (!CreateEx(0, windowClass, platform_windows::GetText(L"BackupRestore", L"BR_TITLE"), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, kWidth,
                kHeight, nullptr, nullptr)) {
    quillora::logError(QX_HERE, "DB", "the note database window could not be made");
    delete this;
    return FALSE;
  }
  if (!restoreNow) return TRUE;
  work(FALSE, owner_ ? owner_->restoreSource() : CString());
  return FALSE;
}

void DQuilloraDatabase::close() {
  if (m_hWnd) {
    DestroyWindow();
  } else if (!deleting_) {
    delete this;
  }
}

void DQuilloraDatabase::PostNcDestroy() {
  if (!deleting_) delete this;
}

void DQuilloraDatabase::moveToScreen(const RECT* screen) {
  if (screen) screen_ = *screen;
  centerOn(&screen_, TRUE);
}

void DQuilloraDatabase::updateTexts() {
  if (!m_hWnd) return;
  SetWindowText(platform_windows::GetText(L"BackupRestore", L"BR_TITLE"));
  const CString backup = platform_windows::GetText(L"BackupRestore", L"Backup");
  const CString restore = platform_windows::GetText(L"BackupRestore", L"Restore");
  backup_.setText(backup);
  backup_.setSecondCaption(restore);
  restore_.setText(restore);
  restore_.setSecondCaption(backup);
  paintFrame();
}

int DQuilloraDatabase::onDocumentChanged(int, const void*) { return 0; }

void DQuilloraDatabase::updateDpi() {
  CQuilloraWindow::updateDpi();
  centerOn(&screen_, TRUE);
  paintFrame();
}

COLORREF DQuilloraDatabase::getBackgroundColor() { return RGB(0xCC, 0xCC, 0xCC); }

void DQuilloraDatabase::paintClient(CDC* dc, RECT content) {
  dc->FillSolidRect(content, getBackgroundColor());
  // The overlay covers the buttons while it shows.
  if (progress_.GetSafeHwnd()) return;
  const int middle = content.top + (content.bottom - content.top) / 2;
  backup_.draw(dc, content.left, content.top, content.right, middle);
  restore_.draw(dc, content.left, middle, content.right, content.bottom);
}

LRESULT DQuilloraDatabase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CQuilloraWindow::WindowProc(message, wParam, lParam);
      if (result != -1) onCreate();
      return result;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      // The work cannot be stopped halfway: the window stays until it ends.
      if (working_) return 0;
      close();
      return 0;
    case WM_DESTROY:
      progress_.DestroyWindow();
      releaseArchive();
      break;
    case WM_SIZE:
      if (progress_.GetSafeHwnd()) progress_.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      Invalidate(FALSE);
      break;
    case WM_COMMAND:
      // Both may end with the object deleted: nothing of it is touched after them.
      if (LOWORD(wParam) == kBackupCommand && !working_) {
        onBackup();
        return 0;
      }
      if (LOWORD(wParam) == kRestoreCommand && !working_) {
        onRestore();
        return 0;
      }
      break;
    default:
      break;
  }
  return CQuilloraWindow::WindowProc(message, wParam, lParam);
}

void DQuilloraDatabase::onCreate() {
  // The lock on the store lasts as long as the window, or until the work starts.
  if (archive_) archive_->setNotify(this);
  backup_.attach(this, kBackupCommand);
  restore_.attach(this, kRestoreCommand);
  updateTexts();
  Invalidate(FALSE);
}

void DQuilloraDatabase::releaseArchive() {
  if (!archive_) return;
  archive_->setNotify(nullptr);
  archive_ = nullptr;
}

bool DQuilloraDatabase::refused(const CString& path) {
  const PathRefusal refusal = refusePath(fullPath(path), owner_ ? fullPath(owner_->noteFolder()) : CString());
  if (refusal == PathRefusal::kNone) return false;
  quillora::logError(QX_HERE, "DB", "path refused (%d)", static_cast<int>(refusal));
  if (owner_) {
    owner_->showAdvice(refusal == PathRefusal::kTooLong ? platform_windows::GetText(L"BackupRestore", L"BR_LONGPATH")
                                                        : platform_windows::GetText(L"BackupRestore", L"BR_INNOTES"),
                       2, 4000, 250);
  }
  return true;
}

OPENFILENAMEW DQuilloraDatabase::fileRequest(wchar_t* buffer, const CString& filter, const CString& defaultExt) {
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = m_hWnd;
  request.lpstrFilter = filter.GetString();
  request.nFilterIndex = 1;
  request.lpstrFile = buffer;
  request.nMaxFile = MAX_PATH;
  request.lpstrDefExt = defaultExt.GetString();
  request.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
  return request;
}

void DQuilloraDatabase::onBackup() {
  quillora::logInfo(QX_HERE, "DB", "StartBackup");
  const CString extension = backupExtension();
  const CString defaultExt = CString(extension).TrimLeft(L'.');
  const CString filterText = dialogFilterText(extension);
  CString path;
  for (;;) {
    wchar_t buffer[MAX_PATH] = {};
    const CString name = defaultBackupName(localTime(), extension);
    wcsncpy(buffer, name.GetString(), MAX_PATH - 1);
    OPENFILENAMEW request = fileRequest(buffer, filterText, defaultExt);
    if (!AfxGetPrompts().fileDialog(FALSE, request)) return;
    path = withBackupExtension(CString(buffer), defaultExt);
    if (refused(path)) continue;
    // The old file stays until the new archive is whole (the backup replaces it then).
    if (fileExists(path) && AfxGetPrompts().messageBox(m_hWnd, platform_windows::GetText(L"BackupRestore", L"BR_FILEEXIST"), platform_windows::GetText(L"BackupRestore", L"BR_TITLE"),
                                                       MB_ICONWARNING | MB_OKCANCEL) != IDOK) {
      continue;
    }
    break;
  }
  work(TRUE, path);
}

void DQuilloraDatabase::onRestore() {
  quillora::logInfo(QX_HERE, "DB", "StartRestore");
  const CString extension = backupExtension();
  const CString defaultExt = CString(extension).TrimLeft(L'.');
  const CString filterText = dialogFilterText(extension);
  CString path;
  for (;;) {
    wchar_t buffer[MAX_PATH] = {};
    OPENFILENAMEW request = fileRequest(buffer, filterText, defaultExt);
    if (!AfxGetPrompts().fileDialog(TRUE, request)) return;
    path = CString(buffer);
    if (!fileExists(path)) {
      if (owner_) owner_->showAdvice(platform_windows::GetText(L"Printing", L"PRT_NOFILE"), 2, 4000, 250);
      continue;
    }
    if (refused(path)) continue;
    break;
  }
  // The restore itself comes with the Yes of the owner's question, in a new window.
  const std::shared_ptr<bool> alive = alive_;
  if (owner_) owner_->askToRestoreFrom(path);
  if (*alive) close();
}

void DQuilloraDatabase::work(BOOL backup, const CString& path) {
  working_ = true;
  RECT client{};
  GetClientRect(&client);
  std::atomic<int32_t> unseen{0};
  std::atomic<int32_t>* progress = &unseen;
  if (progress_.create(backup, this, client)) {
    progress = &progress_.progress;
    if (onOverlay) onOverlay(progress_);
  } else {
    quillora::logInfo(QX_HERE, "DQuilloraDatabase::ProgressWnd", "Creating fail");
  }
  // The owner lets the store go for the work: this window's channel goes first.
  releaseArchive();
  const std::shared_ptr<bool> alive = alive_;
  if (owner_) owner_->backupOrRestoreNotes(backup, path, progress);
  if (!*alive) return;
  working_ = false;
  close();
}

}  // namespace dialogs
}  // namespace main
