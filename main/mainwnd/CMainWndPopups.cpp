// The main window's popups and the views' other services: the note store's link,
// notices and questions, hot keys, commands and the sensor.
#include "main/mainwnd/CMainWnd.h"

#include <memory>
#include <vector>

#include "main/dialogs/notedatabase/DQuilloraDatabase.h"
#include "main/dialogs/print/DNotePrint.h"
#include "main/dialogs/printjob/WindowJob.h"
#include "main/hooks/BoardHooks.h"
#include "main/qm8/Qm8Calibration.h"
#include "main/host/HostCalls.h"
#include "main/qm8_report/window/DQm8Report.h"
#include "main/screens/PopupRule.h"
#include "platform/Log.h"

namespace main {

// --- popups ---

BOOL CMainWnd::openPopup(int32_t kind, const RECT& screen, const std::function<CommonDlg*()>& make) {
  // The rule compares the open popup's kind, or kNoPopup, with the wanted one and answers with
  // three flags. Asking for kind 1 while kind 42 is open, for example, moves popup 42 to the given
  // screen and returns FALSE.
  const screens::PopupStep step = screens::popupStep(popup_ ? popup_->kind() : screens::kNoPopup, kind);
  if (step.moveCurrent && popup_) popup_->moveToScreen(&screen);
  if (step.deleteCurrent) deletePopup();
  if (!step.open) return FALSE;
  // A replaced popup is already deleted here. TRUE means only that the rule let a popup open: when
  // make fails, popup_ is null, so callers test it before use, as openSettings does.
  popup_ = make();
  return TRUE;
}

// The comparison keeps the report of an earlier popup from clearing the pointer to its successor.
void CMainWnd::popupDestroyed(CommonDlg* popup) {
  if (popup_ == popup) popup_ = nullptr;
}

// popup_ is cleared before the delete, so code that runs during the destructor finds no current
// popup and cannot reach the dying one. With no popup open this does nothing.
void CMainWnd::deletePopup() {
  CommonDlg* popup = popup_;
  popup_ = nullptr;
  delete popup;
}

void CMainWnd::openCalibration() {
  POINT cursor = {};
  GetCursorPos(&cursor);
  MONITORINFO info = {};
  // GetMonitorInfoW fails unless the structure's size is set first.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) return;
  const RECT screen = info.rcMonitor;  // the whole monitor, not its work area
  // The unique_ptr frees the window when Create fails; release hands a good one to popup_, which
  // deletePopup later deletes.
  openPopup(screens::kCalibrationPopup, screen, [this, screen]() -> CommonDlg* {
    auto window = std::make_unique<setting::Qm8Calibration>(&device_);
    if (!window->Create(screen, this)) return nullptr;
    return window.release();
  });
}

// Without force, a held store gives no link: the open popup moves to the current screen and the
// notice is shown. With force the holder is not looked at, but a missing store still gives null.
quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> CMainWnd::getDirectBinaryIO(BOOL force) {
  if (!storage_) return nullptr;
  if (!force && storage_->HasNotify()) {
    if (popup_) {
      screens::MonitorInfo monitor;
      if ((parts_.monitors ? *parts_.monitors : *systemMonitors_).find(table_.currentScreen(), monitor)) {
        movePopup(monitor.rect);
      }
    }
    noticeStoreInUse();
    return nullptr;
  }
  return new quillora::dataspace::DirectBinaryIO(quillora::JObject::Ptr<quillora::dataspace::BinaryIO>(storage_.get()));
}

void CMainWnd::showNotePrintDialog(const RECT* screen, BOOL print) {
  const RECT rect = screen ? *screen : RECT{};
  // The lambda keeps the caller's pointer, not a copy; that works because openPopup runs make
  // before it returns.
  openPopup(screens::kPrintPopup, rect, [this, screen, print]() -> CommonDlg* {
    auto* window = new dialogs::DNotePrint;
    return window->create(this, screen, print, dialogs::printJobStarter(this)) ? window : nullptr;
  });
}
void CMainWnd::showDatabaseDialog(const RECT* screen) {
  const RECT rect = screen ? *screen : RECT{};
  openPopup(screens::kBackupPopup, rect, [this, screen]() -> CommonDlg* {
    auto* window = new dialogs::DQuilloraDatabase;
    return window->create(this, FALSE, screen) ? window : nullptr;
  });
}

void CMainWnd::showSensorReport() {
  openPopup(screens::kSensorReportPopup, RECT{}, [this]() -> CommonDlg* {
    auto* window = new qm8_report::DQm8Report;
    if (window->Create(this, &device_)) return window;
    delete window;
    return nullptr;
  });
}

void CMainWnd::showNotice(const CString& text, int32_t kind) { main::showAdviceBox(text, kind, 0, 0); }

void CMainWnd::askToConfirm(const CString& text, uint32_t yesCommand) {
  main::showConfirmBox(text, static_cast<int32_t>(yesCommand));
}

// A null table counts as empty, whatever count says, and sends zero entries. The entries live in a
// local vector, so their address is good only until this method returns.
void CMainWnd::setHotkeys(const view::Hotkey* table, int32_t count) {
  std::vector<hooks::HotKey> entries;
  for (int32_t i = 0; table && i < count; ++i) entries.push_back({table[i].modifiers, table[i].virtualKey, table[i].command});
  hookControl(kHookSetTable, static_cast<INT_PTR>(entries.size()), entries.data());
}

// The command is queued, so it runs after the caller's own message handling and not inside it.
void CMainWnd::postCommand(uint32_t command) { PostMessage(WM_COMMAND, command); }

int32_t CMainWnd::deviceControl(const char* command, BOOL async, int32_t timeoutMs) {
  if (parts_.sensorCommand) return parts_.sensorCommand(command, async, timeoutMs);
  return device_.SendCommand(command, async, timeoutMs);
}

BOOL CMainWnd::openSensor() {
  if (parts_.openSensor) {
    // Success is remembered, so the replacement opener is called again only as long as it has
    // failed.
    if (!sensorOpen_) sensorOpen_ = parts_.openSensor();
    return sensorOpen_ ? TRUE : FALSE;
  }
  // A sensor unplugged since is opened again here.
  return device_.IsOpen() || device_.OpenFirstDevice() ? TRUE : FALSE;
}

void CMainWnd::SensorSink::OnOpen(const qm8::Qm8DeviceInfo* /*dev*/) { board_.device_.SetReportCommand(TRUE); }

void CMainWnd::SensorSink::OnClose(const qm8::Qm8DeviceInfo* /*dev*/) {
  quillora::logInfo(QX_HERE, "QM8", "touch sensor closed");
}

}  // namespace main
