// The main window's messages from other processes and threads, and the recordings they
// start; the note database's archive operations and the crop results have files of their
// own (CMainWndNoteDatabase.cpp, CMainWndCropResult.cpp).
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "classlib/PngHeader.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/BoardHostQueries.h"
#include "main/mainwnd/CMainWndScreens.h"
#include "main/mainwnd/CreateDirectories.h"
#include "main/dialogs/remote/DRemoteDatabaseSync.h"
#include "main/dialogs/remote/DRemoteDownload.h"
#include "main/process/InProcessSend.h"
#include "main/process/RunningBoard.h"
#include "main/records/CopyDataRecord.h"
#include "main/records/RecordingName.h"
#include "main/screens/PopupRule.h"
#include "main/view/BackgroundPictureFile.h"
#include "main/view/SensorInstantMode.h"
#include "platform/Log.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

// Ids of the window's own WM_COMMAND commands that the messages below set off, so that a remote
// request runs the same handler as the command itself.
enum Command : UINT {
  kGoDocument = 32776,
  kSelectEraser = 32792,
  kEraserAll = 32793,
  kSelectCrop = 32794,
  kOpenDatabase = 32856,
};

// The part of sensorState_ that stands for other processes' claims on the instant mode. The low
// four bits are left alone by the host command below.
constexpr uint32_t kInstantBits = 0xF0;
// GetExitCodeProcess reports this code for a process that has not ended yet.
constexpr DWORD kStillActive = 259;

// False for a missing path as well as for a folder. It also serves makeRecordingFileName as the
// test for a name already taken.
bool isPlainFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The picture file another process names for the background, opened so that it cannot be
// written, replaced or deleted while held: the file screened is the file GDI+ then reads.
// Screened as CImage screens its stream: only a sound PNG header within the picture limits
// reaches GDI+, whose other decoders would read any file handed in. None when refused.
platform_windows::ScopedHandle openScreenedPicture(const std::wstring& path) {
  // A network path is never opened: the open alone would sign in to its server.
  if (!view::backgroundPathAllowed(path.c_str())) return platform_windows::ScopedHandle();
  // Sharing for reading alone also makes this open fail while another program has the file open
  // for writing. GDI+ can still open it by name for reading.
  platform_windows::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  // A path can also name a device or a pipe, which opens like a file; the type check turns those
  // away.
  if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) {
    quillora::logError(QX_HERE, "Main", "OnCopyData background: no such file");
    return platform_windows::ScopedHandle();
  }
  uint8_t head[quillora::kPngHeaderBytes] = {};
  DWORD got = 0;
  quillora::PngHeader header;
  // The count really read goes along, so that a file shorter than the header is judged by its own
  // bytes and not by the zeros behind them. A failed read counts as no PNG.
  const quillora::PngHeaderCheck check =
      ReadFile(file.get(), head, sizeof head, &got, nullptr)
          ? quillora::readPngHeader(head, static_cast<int32_t>(got), header)
          : quillora::PngHeaderCheck::kNotPng;
  if (check != quillora::PngHeaderCheck::kOk) {
    quillora::logError(QX_HERE, "Main", "OnCopyData background: %s",
                       check == quillora::PngHeaderCheck::kTooLarge ? "a picture beyond the size limits" : "not a PNG picture");
    return platform_windows::ScopedHandle();
  }
  return file;
}

// The open remote transfer window of that kind, else null. A window that ended is no
// longer the popup: it deletes itself.
template <class Window>
Window* openTransfer(CommonDlg* popup) {
  // The kind is a mere number, so the cast also has to agree: another class reporting the same
  // kind gives null instead of a wrong pointer.
  return popup && popup->kind() == Window::kKind ? dynamic_cast<Window*>(popup) : nullptr;
}

// What the user is told while the note store refuses changes: the disk's own words for a
// full disk, else that the notes cannot be written now.
CString noteStoreHeldBackText(uint32_t error) {
  // Windows has two error codes for a full disk, and both get the disk's text.
  const bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
  const wchar_t* key = full ? L"NT_DISKFULL" : L"NT_NOTWRITTEN";
  CString text = full ? platform_windows::GetText(L"Note", L"NT_DISKFULL")
                      : platform_windows::GetText(L"Note", L"NT_NOTWRITTEN");
  // An empty text or the bare key counts as a text the language lacks; the English sentence then
  // takes its place.
  if (text.IsEmpty() || text == CString(key)) {
    text = full ? L"The disk is full: free space to go on; nothing is lost"
                : L"The notes cannot be written now: nothing is lost, but no change is kept until they can be";
  }
  return text;
}

// Both ends are allowed: 0 and 100 pass, -1 and 101 are logged and refused.
bool percentInRange(int32_t value) {
  if (value >= 0 && value <= 100) return true;
  quillora::logError(QX_HERE, "Main", "OnCopyData remote progress refused: %d", static_cast<int>(value));
  return false;
}

}  // namespace

// restore is TRUE for receiving notes and FALSE for a backup. Pointers to the former popup or to a
// view group must not be used after this call. Null means that no window was made, though the old
// popup and the views have been closed by then.
dialogs::DRemoteDatabaseSync* CMainWnd::openRemoteSync(const RECT& screen, BOOL restore) {
  deletePopup();
  // Whether a note view was open, to be shown again at the end.
  bool viewOpen = false;
  // This has to be read before closeEveryGroup, because closing the groups changes the screens'
  // states.
  for (int32_t i = 0; i < table_.count(); ++i) viewOpen = viewOpen || table_.at(i).state >= screens::kDocument;
  closeEveryGroup();
  auto* window = new dialogs::DRemoteDatabaseSync;
  // The backup packs inside the start: the window is the popup only once it returns.
  if (!window->StartBackupOrRestore(this, screen, restore, viewOpen ? TRUE : FALSE)) {
    quillora::logError(QX_HERE, "Main", "the remote backup window could not be made");
    delete window;
    return nullptr;
  }
  // Until this line the window belongs to this method, which is why the failure path above may
  // delete it without leaving popup_ pointing at it.
  popup_ = window;
  return window;
}

// Null when no screen is current, so callers test the result before using it.
view::CViewGroup* CMainWnd::currentGroup() {
  screens::ScreenTable::Record* record = table_.currentRecord();
  return record ? groupOf(record->group) : nullptr;
}

// A monitor list given in parts_ takes the place of the system's. Use out only when this returns
// true.
bool CMainWnd::currentMonitor(screens::MonitorInfo& out) {
  return (parts_.monitors ? *parts_.monitors : *systemMonitors_).find(table_.currentScreen(), out);
}

void CMainWnd::closeEveryGroup() {
  // Going from the last record down keeps the remaining indexes valid should a record leave the
  // table while its group closes.
  for (int32_t i = table_.count() - 1; i >= 0; --i) {
    if (table_.at(i).group) table_.at(i).group->closeGroup();
  }
}

// True means that the message was dealt with and result is its answer; false leaves it to the
// window's other handling. Since result starts at 0, a refused message answers 0 without further
// steps.
bool CMainWnd::handleOutsideMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case kHostCommandMessage:
      result = onHostCommand(wParam, lParam);
      return true;
    case kRecorderEventMessage:
      // The event is in wParam and the recorder's id in lParam. 25153 says its state changed, and
      // the new state is then fetched from the host; 25154 says it failed, so the user is told and
      // operation 2 stops it.
      if (wParam == 25153) {
        onRecorderState(static_cast<int32_t>(lParam));
      } else if (wParam == 25154) {
        main::showNoticeBox(platform_windows::GetText(L"Record", L"RCD_RETRY"), 0);
        main::controlRecorder(static_cast<int32_t>(lParam), 2);
      }
      return true;
    case kCastEventMessage:
      if (wParam == 29694 && popup_) popup_->updateTexts();
      if (wParam == 27343) onCastPoints(static_cast<int32_t>(lParam));
      return true;
    case kRemoteEventMessage:
      result = onRemoteEvent(wParam);
      return true;
    case kNoteStoreHeldBackMessage:
      // Here wParam carries the Win32 error code that picks the text.
      showAdviceBox(noteStoreHeldBackText(static_cast<uint32_t>(wParam)), 2, 0, 0);
      return true;
    case WM_COPYDATA:
      // The sender's data is valid only while this message is being handled, so whatever has to
      // last must be copied before the return.
      result = onCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return true;
    case kCameraBoxOpeningMessage:
      if (popup_ && popup_->kind() == screens::kSettingsPopup) {
        POINT cursor = {};
        GetCursorPos(&cursor);
        screens::MonitorInfo monitor;
        if ((parts_.monitors ? *parts_.monitors : *systemMonitors_).find(getMonitorNameFromPoint(cursor.x, cursor.y),
                                                                          monitor)) {
          const RECT rect = toRect(monitor.rect);
          popup_->moveToScreen(&rect);
        }
        // The answer 1 says that a settings window is open, even when no monitor was found and it
        // did not move.
        result = 1;
      }
      return true;
    case kCameraBoxScreenMessage:
      // Both values are pointers: only a send of this process's own may have them read.
      if (!sentInProcess(GetSafeHwnd(), message, wParam, lParam)) {
        quillora::logError(QX_HERE, "Main", "message %u refused: not sent by this process", static_cast<unsigned>(message));
        // A refused message still counts as handled, with the answer 0, so it goes no further.
        return true;
      }
      result = onCameraBoxScreen(reinterpret_cast<const wchar_t*>(wParam), reinterpret_cast<CameraScreen*>(lParam));
      return true;
    case WM_TIMER:
      // Other timers are passed on by the false.
      if (wParam != kRecorderWatchTimer) return false;
      onWatchTimer();
      return true;
    default:
      return false;
  }
}

void CMainWnd::onCastPoints(int32_t value) {
  SharedInterface* host = getHost();
  if (!host) return;
  // The count goes in as the room in the array and comes back as the number of points the host
  // filled in.
  int32_t count = 8;
  POINT points[8] = {};
  const uint32_t state = static_cast<uint32_t>(host->cast(host::kCastPoints, value, &count, points));
  // The host's count is held to the array's size: 12 becomes 8, and -1 becomes 0, which leaves
  // inside false.
  if (count < 0) count = 0;
  if (count > 8) count = 8;
  for (int32_t i = 0; i < table_.count(); ++i) {
    const screens::ScreenTable::Record& record = table_.at(i);
    if (record.state != screens::kIdle) continue;
    const RECT rect = toRect(record.rect);
    bool inside = false;
    for (int32_t p = 0; p < count; ++p) inside = inside || PtInRect(&rect, points[p]);
    leftLauncher_.setCastState(state, inside);
    rightLauncher_.setCastState(state, inside);
  }
}

LRESULT CMainWnd::onHostCommand(WPARAM command, LPARAM value) {
  switch (command) {
    case 34365:
      if (value == 1) {
        // The language has to be loaded before the tray icon and the popup are refreshed, as both
        // fetch their texts anew.
        platform_windows::LoadLanguage(
            parts_.profile->GetProfileString(CString(L"General"), CString(L"Language")).GetString());
        updateTrayIcon(false);
        if (popup_) popup_->updateTexts();
      }
      return 0;
    case 34666: {
      // Without a sensor the state word stays as it was, so no claim is noted for a mode that was
      // never switched on.
      if (!openSensor()) return 0;
      if (value != 0) {
        // A nonzero value gives the claim up. The mode goes off only when no bit is left: 0x10
        // becomes 0 and sends the command, while 0x11 becomes 0x01 and the mode stays on for the
        // view.
        sensorState_ &= ~kInstantBits;
        if (sensorState_ == 0) deviceControl(view::kInstantModeOff, TRUE, view::kInstantModeTimeoutMs);
      } else {
        // Zero makes the claim: bits 5 to 7 are cleared, bit 4 is set and the views' low bits
        // stay, so 0xE3 becomes 0x13. The command is sent even if the mode was on already.
        sensorState_ = (sensorState_ & ~0xE0u) | 0x10u;
        deviceControl(view::kInstantModeOn, TRUE, view::kInstantModeTimeoutMs);
      }
      return 0;
    }
    case 50358:
      if (view::CViewGroup* group = currentGroup()) group->requestClose();
      return 0;
    case 32344:
      onDiscoveryCommand(value != 0);
      return 0;
    case 32608:
      showSettingsPage(static_cast<int32_t>(value));
      return 0;
    default:
      quillora::logInfo(QX_HERE, "Main", "host command %u not handled", static_cast<unsigned>(command));
      return 0;
  }
}

void CMainWnd::onDiscoveryCommand(bool run) {
  if (!run) {
    // The host may keep discovery running for another process of its own.
    SharedInterface* host = getHost();
    // A nonzero answer from the host leaves discovery running. With no host there is nobody to
    // ask, and it stops.
    if (!(host && host->notify(host::kNotifyKeepDiscovery)) && discovery_) discovery_->stop();
    return;
  }
  // The object is made at the first request and kept after a failed start, so a later request can
  // simply try again.
  if (!discovery_) discovery_ = std::make_unique<BoardDiscovery>(parts_.discovery);
  if (discovery_->running()) return;
  if (!discovery_->start()) {
    quillora::logError(QX_HERE, "Main", "LAN discovery did not start");
    showAdviceBox(platform_windows::GetText(L"CastSetting", L"ErDsvr"), 2, 0, 0);
  }
}

void CMainWnd::showSettingsPage(int32_t page) {
  POINT cursor = {};
  GetCursorPos(&cursor);
  screens::MonitorInfo monitor;
  const bool found = (parts_.monitors ? *parts_.monitors : *systemMonitors_)
                         .find(getMonitorNameFromPoint(cursor.x, cursor.y), monitor);
  // When the cursor's monitor is unknown, openSettings gets null rather than an empty rectangle.
  const RECT rect = found ? toRect(monitor.rect) : RECT{};
  openSettings(found ? &rect : nullptr, page);
}

LRESULT CMainWnd::onRemoteEvent(WPARAM command) {
  screens::ScreenTable::Record* record = table_.currentRecord();
  view::CViewGroup* group = currentGroup();
  switch (command) {
    case 51051:
      // An open group gets the action itself; without one the current screen goes to document
      // mode. With no current screen nothing happens.
      if (group) {
        group->remoteAction(12);
      } else if (record) {
        handleCommand(kGoDocument);
      }
      return 0;
    case 51294:
      return group ? group->getRemotePen() : 0;
    case 51458:
      // Sent rather than posted, so that the command has run and its result is the answer when
      // this returns.
      return SendMessage(WM_COMMAND, kSelectEraser);
    case 52390:
      return SendMessage(WM_COMMAND, kEraserAll);
    case 55467:
      return SendMessage(WM_COMMAND, kSelectCrop);
    case 53178:
    case 53893:
    case 53987:
      // 53178 becomes action 101, 53893 becomes 102 and 53987 becomes 12. Unlike 51051, none of
      // them opens a document when there is no group.
      if (group) group->remoteAction(command == 53178 ? 101 : command == 53893 ? 102 : 12);
      return 0;
    case 55153: {
      SharedInterface* host = getHost();
      const uint32_t state = host ? static_cast<uint32_t>(host->remote(host::kRemoteState)) : 0u;
      // The bars show on idle screens only.
      bool anyIdle = false;
      for (int32_t i = 0; i < table_.count(); ++i) anyIdle = anyIdle || table_.at(i).state == screens::kIdle;
      if (anyIdle) {
        leftLauncher_.setRemoteState(state);
        rightLauncher_.setRemoteState(state);
      }
      return 0;
    }
    case 53597:
      if (auto* sync = openTransfer<dialogs::DRemoteDatabaseSync>(popup_)) {
        // The question of a received archive goes unanswered with it.
        if (sync->awaitingAnswer()) {
          // The waiting path has to be cleared along with the question: while one is set,
          // onCopyData turns away further archives.
          restoreAsked_ = false;
          setPendingNoteDatabase(CString());
        }
        sync->cancel();
      } else if (auto* download = openTransfer<dialogs::DRemoteDownload>(popup_)) {
        download->cancel();
      }
      return 0;
    case 58933: {
      // A transfer under way is not cut short by another request.
      if (openTransfer<dialogs::DRemoteDatabaseSync>(popup_)) {
        quillora::logError(QX_HERE, "Main", "remote backup refused: a transfer runs");
        return 0;
      }
      screens::MonitorInfo monitor;
      // The monitor is looked up first, since openRemoteSync closes the popup and the views right
      // away.
      if (!currentMonitor(monitor)) return 0;
      openRemoteSync(toRect(monitor.rect), FALSE);
      return 0;
    }
    default:
      return 0;
  }
}

// The answer is no uniform sign of success. Note databases and backgrounds answer 1 when taken or
// when there is nothing to do, a pen answers with the group's value, and the two remote kinds
// answer 0 in all cases.
LRESULT CMainWnd::onCopyData(const COPYDATASTRUCT* copy) {
  CopyDataRecord record;
  // readCopyData checks the sender's bytes against their stated size and fills record; the cases
  // below read record and not the raw data.
  if (!copy || !readCopyData(static_cast<uint32_t>(copy->dwData), copy->lpData, copy->cbData, record)) {
    quillora::logError(QX_HERE, "Main", "OnCopyData refused: kind %u, %u bytes",
                       copy ? static_cast<unsigned>(copy->dwData) : 0u, copy ? static_cast<unsigned>(copy->cbData) : 0u);
    return 0;
  }
  switch (copy->dwData) {
    case kCopyNoteDatabase:
      if (record.text.empty()) return 1;
      // One archive waits at a time. A second is dropped while the first keeps its place, yet the
      // sender still gets 1.
      if (!pendingNoteDatabase().IsEmpty()) {
        quillora::logError(QX_HERE, "Main", "skip OnCopyData NoteDatabase");
        return 1;
      }
      if (!hasExtension(record.text, L".quillora3") || !isPlainFile(record.text)) {
        quillora::logError(QX_HERE, "Main", "OnCopyData NoteDatabase: not a note database file");
        return 0;
      }
      setPendingNoteDatabase(CString(record.text.c_str()));
      quillora::logInfo(QX_HERE, "Main", "OnCopyData NoteDatabase");
      // Posted, so the sending process has its answer before the question to the user comes up.
      PostMessage(WM_COMMAND, kOpenDatabase);
      return 1;
    case kCopyBackground: {
      view::CViewGroup* group = currentGroup();
      if (record.text.empty() || !group) return 1;
      // The handle lives to the end of this block, which keeps the file unchanged throughout the
      // setBackgroundImage call.
      const platform_windows::ScopedHandle picture = openScreenedPicture(record.text);
      if (!picture) return 0;
      group->setBackgroundImage(record.text.c_str());
      return 1;
    }
    case kCopyPen: {
      const char* fault = "";
      // The values come from another process, so they are checked before a group sees them; fault
      // gets the word for the log.
      if (!penValuesInRange(record, fault)) {
        quillora::logError(QX_HERE, "Main", "OnCopyData pen refused: %s %d %d %d out of range", fault,
                           static_cast<int>(record.value), static_cast<int>(record.a), static_cast<int>(record.b));
        return 0;
      }
      view::CViewGroup* group = currentGroup();
      return group ? group->setRemotePen(record.value, record.a, record.b) : 0;
    }
    case kCopyRemoteNotes: {
      screens::MonitorInfo monitor;
      if (!currentMonitor(monitor)) return 0;
      auto* open = openTransfer<dialogs::DRemoteDatabaseSync>(popup_);
      // A restore window may go on receiving, but a backup under way is not replaced by incoming
      // notes.
      if (open && !open->restoring()) {
        quillora::logError(QX_HERE, "Main", "OnCopyData remote notes: a backup runs");
        return 0;
      }
      // A record with a path says that the archive has arrived; one without a path carries the
      // progress in percent.
      if (!record.text.empty()) {
        // Received notes replace the user's only after the same question as a local restore.
        if (!isPlainFile(record.text)) {
          quillora::logError(QX_HERE, "Main", "OnCopyData remote notes: no such file");
          return 0;
        }
        if (!pendingNoteDatabase().IsEmpty()) {
          quillora::logError(QX_HERE, "Main", "skip OnCopyData remote notes");
          return 0;
        }
        // Received without its progress first: its window all the same, which unpacks it on
        // the Yes and deletes it afterwards.
        if (!open) open = openRemoteSync(toRect(monitor.rect), TRUE);
        // The window learns the path before the question is posted, so it knows its archive by the
        // time the user can answer.
        if (open) open->onRestoreFileReceived(record.text.c_str());
        setPendingNoteDatabase(CString(record.text.c_str()));
        PostMessage(WM_COMMAND, kOpenDatabase);
        return 0;
      }
      // Checked before a window is opened, so a bad percentage closes no views.
      if (!percentInRange(record.value)) return 0;
      if (open) {
        open->setReceived(record.value);
        return 0;
      }
      if (auto* sync = openRemoteSync(toRect(monitor.rect), TRUE)) sync->setReceived(record.value);
      return 0;
    }
    case kCopyRemoteFile: {
      screens::MonitorInfo monitor;
      if (!currentMonitor(monitor)) return 0;
      // Only a path ending in .pdf can get to the reader; an empty text passes, as it marks a
      // progress record.
      if (!record.text.empty() && !hasExtension(record.text, L".pdf")) {
        quillora::logError(QX_HERE, "Main", "OnCopyData remote file: not a PDF file");
        return 0;
      }
      if (record.text.empty() && !percentInRange(record.value)) return 0;
      if (auto* open = openTransfer<dialogs::DRemoteDownload>(popup_)) {
        if (record.text.empty()) {
          open->setProgress(record.value);
        } else {
          open->setProgress(100);
          // A launcher given in parts_ stands in for the program's own.
          if (parts_.launchReader) {
            parts_.launchReader(record.text.c_str());
          } else {
            launchReader(record.text.c_str());
          }
        }
        return 0;
      }
      deletePopup();
      auto* window = new dialogs::DRemoteDownload;
      if (!window->StartDownload(this, toRect(monitor.rect))) {
        quillora::logError(QX_HERE, "Main", "the download window could not be made");
        delete window;
        return 0;
      }
      popup_ = window;
      window->setProgress(record.value);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT CMainWnd::onCameraBoxScreen(const wchar_t* monitor, CameraScreen* out) {
  if (!monitor || !out) return 0;
  screens::ScreenTable::Record* record = table_.recordNamed(monitor);
  // An unknown monitor leaves the caller's record untouched, and the answer 0 tells it so.
  if (!record) return 0;
  out->rect = toRect(record->rect);
  // The window is null while the screen has no group, though the rectangle is still valid and the
  // answer is 1.
  out->window = record->group ? reinterpret_cast<HWND>(record->group->window()) : nullptr;
  return 1;
}

// --- recording ---

void CMainWnd::onRecorderState(int32_t id) {
  // The time is stored together with the state, because getRecordingState counts on from this
  // moment.
  recorderTick_ = GetTickCount();
  SharedInterface* host = getHost();
  // The word is kept unsigned: a paused recorder's 0xC0000009 would be negative as a signed number
  // and fail the comparison below. Without a host the state is 0, the same as ended.
  recorderState_ = host ? static_cast<uint32_t>(host->recorder(host::kRecorderState, id)) : 0;
  if (recorderState_ >= kRecordingBit) {
    // The timer starts with the first report of a running recorder. Setting it again at later
    // reports would restart its ten seconds each time.
    if (watchedId_ == 0) ::SetTimer(GetSafeHwnd(), kRecorderWatchTimer, 10000, nullptr);
    watchedId_ = id;
  } else {
    ::KillTimer(GetSafeHwnd(), kRecorderWatchTimer);
    watchedId_ = 0;
    // The ended recorder's id is taken off the screens before the loop below, so here comes out
    // false for them and no screen is shown as still being recorded.
    for (int32_t i = 0; i < table_.count(); ++i) {
      if (table_.at(i).recorderId == id) table_.at(i).recorderId = 0;
    }
  }
  // All idle and document screens hear of the new state, and here tells whether the recording is
  // their own.
  for (int32_t i = table_.count() - 1; i >= 0; --i) {
    const screens::ScreenTable::Record& record = table_.at(i);
    const bool here = record.recorderId == id;
    if (record.state == screens::kIdle) {
      leftLauncher_.setRecordingState(recorderState_, here);
      rightLauncher_.setRecordingState(recorderState_, here);
    } else if (record.state == screens::kDocument && record.group) {
      groupOf(record.group)->setRecordingState(static_cast<int32_t>(recorderState_), recorderTick_, here ? TRUE : FALSE);
    }
  }
}

void CMainWnd::onWatchTimer() {
  if (watchedId_ == 0) return;
  bool held = false;
  // The timer looks for a recorder whose process died without reporting it, and acts only while
  // some screen still holds the id.
  for (int32_t i = 0; i < table_.count(); ++i) held = held || table_.at(i).recorderId == watchedId_;
  SharedInterface* host = getHost();
  if (!held || !host) return;
  HANDLE process = nullptr;
  // If the host gives no process, the handle stays null and nothing is concluded from it. The
  // handle is not closed here.
  host->recorder(host::kRecorderProcess, watchedId_, &process);
  DWORD code = 0;
  if (process && GetExitCodeProcess(process, &code) && code != kStillActive) {
    main::showNoticeBox(platform_windows::GetText(L"Record", L"RCD_RETRY"), 0);
    // This tells the host alone. The window's own state and timer change when the recorder's next
    // state event reaches onRecorderState.
    main::setRecorderState(watchedId_, 0);
  }
}

int32_t CMainWnd::startRecorder(int32_t left, int32_t top, int32_t width, int32_t height, const CString& path) {
  // The main:: is needed: the bare name would find this method itself and not the free function.
  return main::startRecorder(left, top, width, height, path.GetString());
}

void CMainWnd::controlRecorder(int32_t id, int32_t op) { main::controlRecorder(id, op); }

// The time since the last report is worked in, so a running recording's clock moves on between
// reports, while a paused one keeps its stored word.
uint32_t CMainWnd::getRecordingState() { return recordingStateNow(recorderState_, recorderTick_, GetTickCount()); }

CString CMainWnd::makeRecordingFileName() {
  // An empty name means that no new recording can start: one is running or paused, or, further
  // down, its folder could not be found or made.
  if (recorderState_ >= kRecordingBit) return CString();
  const CString pattern = parts_.profile->GetProfileString(CString(L"Record"), CString(L"Filename"),
                                                           CString(L"%Year%-%Month%-%Day% %Hour%.%Minute%"));
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::wstring stem = recordingFileStem(pattern.GetString(), now);
  CString folder = parts_.recordingFolder;
  // A folder given in parts_ wins. Otherwise it is a folder in the user's Documents, named by the
  // alias or, if that is empty, Quillora3.
  if (folder.IsEmpty()) {
    wchar_t documents[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents))) return CString();
    const CString alias = aliasText(CString(L"Quillora3"));
    folder = CString(documents) + L"\\" + (alias.IsEmpty() ? CString(L"Quillora3") : alias);
  }
  if (!createDirectories(folder)) return CString();
  // An existing recording is never chosen: with lesson.mp4 present the result is "lesson (1).mp4".
  // The folder has to exist by now, since the name is meant for immediate use.
  const std::wstring path = freeRecordingPath(std::wstring(folder.GetString()) + L"\\", stem, isPlainFile);
  return CString(path.c_str());
}

}  // namespace main
