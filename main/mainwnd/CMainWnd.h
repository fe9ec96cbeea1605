// The board's main window: hidden, one per Windows logon session. It keeps the screens
// and their modes (through the portable ScreenTable), the note store it lends to the
// views, the tray icon and the board's command table; it is the process's handler
// dispatcher (through its CDispatcherWnd) and the views' MainWndServices.
// UI thread only, except onMouseHook (hook thread).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWnd.h"
#include "main/advice/CAdviceMainWnd.h"
#include "main/dialogs/CommonDlg.h"
#include "main/dialogs/DialogOwner.h"
#include "main/dialogs/remote/RemoteTransferOwner.h"
#include "main/mainwnd/BoardDiscovery.h"
#include "main/qm8/CQm80DeviceCtrlDll.h"
#include "main/quicklauncher/CQuickLauncher.h"
#include "main/quicklauncher/LauncherPictures.h"
#include "main/screens/MouseHookClaim.h"
#include "main/screens/ScreenTable.h"
#include "main/view/CViewGroup.h"
#include "main/view/MainWndServices.h"
#include "platform/JObject.h"
#include "platform/dataspace/StorageFile.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/gui/CDispatcherWnd.h"

namespace main {

namespace dialogs {
class DRemoteDatabaseSync;
}

class CMainWnd : public CWnd,
                 public view::MainWndServices,
                 public dialogs::RemoteTransferOwner,
                 private screens::ScreenTable::Board {
 public:
  static constexpr wchar_t kClassName[] = L"Quillora 3.0";
  static constexpr wchar_t kMappingName[] = L"Quillora 3.0";
  static constexpr DWORD kStyle = 0x80C80000;  // WS_POPUP | WS_CAPTION | WS_SYSMENU
  static constexpr UINT kTrayMessage = WM_USER + 251;
  static constexpr UINT kAdviceTargetMessage = kAdviceSetTarget;
  static constexpr UINT kHookPressMessage = WM_APP + 0x146;  // wParam event, lParam packed x, y
  static constexpr UINT kMenuResource = 1000;

  // A new, not yet created group for a create type (0 to 4); null when none is built.
  using GroupMaker = std::function<view::CViewGroup*(int32_t createType)>;

  struct Parts {
    CProfile* profile;                          // not owned
    quillora::dataspace::UserInfo* user;        // not owned; the store's
    CString workspace;                          // empty: %APPDATA%\Quillora3
    GroupMaker makeGroup;                       // empty: no view groups yet
    screens::MonitorList* monitors = nullptr;   // not owned; null: the system's
    std::function<HWND()> adviceWindow;         // empty: the board's advice thread's
    HMODULE resources = nullptr;                // menu 1000, icon 1001, PNG 1041
    // Stand-ins for the touch sensor (tests): opening the first one (false: none), then
    // one command to it; empty: the window's own device binding.
    std::function<bool()> openSensor;
    // Whether the sensor is open now, never opening it; empty: open once openSensor was.
    std::function<bool()> sensorIsOpen;
    std::function<int32_t(const char* command, BOOL async, int32_t timeoutMs)> sensorCommand;
    CString recordingFolder;  // empty: the documents folder's "Quillora3"
    // Unpacks a note-database archive into the workspace: 0 or an error code; empty:
    // main::extractNoteDatabase.
    std::function<int32_t(std::atomic<int32_t>* progress, const CString& archive, const CString& workspace)> extractNotes;
    std::function<BOOL(const wchar_t* file)> launchReader;  // empty: main::launchReader
    std::function<uint32_t()> transferClock;  // the remote transfers' stall watch; empty: GetTickCount
    // The LAN discovery listener's port and adapters; the defaults: port 2123, the system's.
    quillora::net::wDiscovery::Settings discovery;
  };

  // Messages from the host and the board's other processes and threads.
  static constexpr UINT kHostCommandMessage = WM_USER + 500;
  static constexpr UINT kRecorderEventMessage = WM_USER + 502;
  static constexpr UINT kCastEventMessage = WM_USER + 503;
  static constexpr UINT kRemoteEventMessage = WM_USER + 505;
  // The note store refuses changes while commits of its log wait (a full disk); wParam:
  // the error. Posted by the store's notice and when a store opens so.
  static constexpr UINT kNoteStoreHeldBackMessage = WM_USER + 506;
  static constexpr UINT kCameraBoxOpeningMessage = 15024;
  static constexpr UINT kCameraBoxScreenMessage = 15025;
  static constexpr UINT_PTR kRecorderWatchTimer = 22;
  // What 15025 fills; wParam names the monitor. Sent by sendInProcess (main/process/InProcessSend.h).
  struct CameraScreen {
    RECT rect;
    HWND window;
  };

  explicit CMainWnd(const Parts& parts);
  ~CMainWnd() override;

  // The whole creation; FALSE when another board holds the session's mapping or the
  // window cannot be made. Its destruction posts WM_QUIT.
  BOOL createBoard();

  // Hook thread: whether a quick launcher takes the press; every press is handed to the
  // UI thread.
  int32_t onMouseHook(int32_t event, int32_t x, int32_t y);

  // Lets go of the note store while the board's count lock still exists.
  void closeNoteStorage() { storage_ = nullptr; }

  screens::ScreenTable& screens() { return table_; }
  quillora::dataspace::StorageFile* noteStorage() { return storage_.get(); }
  CommonDlg* currentPopup() { return popup_; }
  // The popup rule: opens a popup of that kind made by make (on the screen) as the
  // current one, or moves or keeps the open one. TRUE when make ran.
  BOOL openPopup(int32_t kind, const RECT& screen, const std::function<CommonDlg*()>& make);
  // A popup tells the window it is gone.
  void popupDestroyed(CommonDlg* popup) override;
  // The tray icon's data as last given to the shell.
  const NOTIFYICONDATAW& trayIcon() const { return tray_; }
  bool trayIconShown() const { return trayAdded_; }
  // The view groups the window holds a handle of.
  size_t groupHandles() const { return groups_.size(); }
  // The tray command's menu before it is made owner-drawn (tests).
  std::function<void(HMENU)> onTrayMenu;
  // The quick launchers: side 1 at the left edge, side 0 at the right.
  CQuickLauncher& leftLauncher() { return leftLauncher_; }
  CQuickLauncher& rightLauncher() { return rightLauncher_; }
  // Seams the launchers are made with (tests; a command target of their own among them);
  // set before the window is created.
  CQuickLauncher::Parts launcherSeams;
  // Creates the launchers without a window (left first) or destroys both.
  void showQuickLaunchers(BOOL show);

  // MainWndServices
  int32_t screenCount() override;
  view::ScreenInfo screen(int32_t index) override;
  quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> getDirectBinaryIO(BOOL force) override;
  void enterDocumentMode(view::CViewGroup* group) override;
  void onViewGroupDestroyed(view::CViewGroup* group) override;
  int32_t getScreenRecorder(view::CViewGroup* group) override;
  int32_t setScreenRecorder(int32_t id, view::CViewGroup* group) override;
  CString makeRecordingFileName() override;
  uint32_t getRecordingState() override;
  int32_t startRecorder(int32_t left, int32_t top, int32_t width, int32_t height, const CString& path) override;
  void controlRecorder(int32_t id, int32_t op) override;
  void showSettingDialog(const RECT* screen) override;
  void openNoteProperties(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow) override;
  void openRemoteSettings(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow) override;
  void showNotePrintDialog(const RECT* screen, BOOL print) override;
  void showDatabaseDialog(const RECT* screen) override;
  // The sensor report (command 32853), replacing the current popup by the popup rule.
  void showSensorReport();
  void applyCropResult(quillora::stroke::StrokePictureParam* picture) override;
  void setHotkeys(const view::Hotkey* table, int32_t count) override;
  void postCommand(uint32_t command) override;
  void showNotice(const CString& text, int32_t kind) override;
  void askToConfirm(const CString& text, uint32_t yesCommand) override;
  int32_t deviceControl(const char* command, BOOL async, int32_t timeoutMs) override;
  uint32_t& sensorStateWord() override { return sensorState_; }
  BOOL openSensor() override;
  // Whether the sensor is open, without trying to open it (CMainWndSettings.cpp).
  bool sensorIsOpen();
  // The touch-sensor binding; its borrowers swap its head sink.
  qm8::CQm80DeviceCtrlDll& sensorDevice() { return device_; }
  qm8::CQm80DeviceCtrlDll::IQm80Notify* sensorSink() { return &sensorSink_; }
  BOOL cameraShown() override { return FALSE; }

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // DialogOwner: the note database to and from an archive, the store let go meanwhile.
  void backupOrRestoreNotes(BOOL backup, const CString& archivePath, std::atomic<int32_t>* progress) override;
  void askToRestoreFrom(const CString& archivePath) override;
  CString restoreSource() override { return restoreSource_; }
  CString noteFolder() override { return workspace(); }
  void showAdvice(const CString& text, int32_t kind, int32_t duration, int32_t delay) override;
  CString cropFolder() override { return cropFolder_; }
  void rememberCropFolder(const CString& folder) override { cropFolder_ = folder; }
  // RemoteTransferOwner: the same for the phone app; the host hears of the backup (and
  // which window follows its sending); the server's received archive is deleted once
  // restored from.
  BOOL remoteBackupOrRestoreNotes(BOOL backup, const CString& archivePath, std::atomic<int32_t>* progress,
                                  HWND progressWindow) override;
  void remoteTransferEnded() override;
  std::function<uint32_t()> transferClock() override { return parts_.transferClock; }
  // The recorder watched by timer 22, 0 when none.
  int32_t watchedRecorder() const { return watchedId_; }
  // Whether the LAN discovery listener runs.
  bool discoveryRunning() const { return discovery_ && discovery_->running(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

 private:
  class GroupHandle;
  class SystemMonitors;
  // What the sensor tells the board: once open, its commands' answers are wanted.
  class SensorSink : public qm8::CQm80DeviceCtrlDll::IQm80Notify {
   public:
    explicit SensorSink(CMainWnd& board) : board_(board) {}
    void OnOpen(const qm8::Qm8DeviceInfo* dev) override;
    void OnClose(const qm8::Qm8DeviceInfo* dev) override;

   private:
    CMainWnd& board_;
  };

  // ScreenTable::Board
  screens::ScreenGroup* makeGroup(int32_t createType, const screens::ScreenRect& rect, int32_t dpiX,
                                  int32_t dpiY) override;
  void hideLaunchers() override;
  void placeLaunchers(const std::wstring& name, const screens::ScreenRect& rect, int32_t dpiX, int32_t dpiY) override;
  void activateIdle() override;
  void tellAdvice(const screens::MonitorInfo* target, intptr_t groupWindow) override;
  bool storeBusy() override;
  bool movePopup(const screens::ScreenRect& rect) override;
  void noticeStoreInUse() override;
  bool enabled() override;

  void OnCreate();
  void OnDestroy();
  BOOL handleCommand(UINT id);
  void openNoteStorage();
  // Has the note store tell this window when it refuses changes, and tells the user at
  // once when it opened so. Nothing before the window exists.
  void watchNoteStorage();
  void updateTrayIcon(bool recreate);
  void showTrayMenu();
  void onHookPress(int32_t event, int32_t x, int32_t y);
  GroupHandle* handleOf(view::CViewGroup* group);
  void deletePopup();
  CString workspace() const;
  void refreshLauncherClaim();
  // Messages from other processes (CMainWndMessages.cpp).
  bool handleOutsideMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT onHostCommand(WPARAM command, LPARAM value);
  LRESULT onRemoteEvent(WPARAM command);
  LRESULT onCopyData(const COPYDATASTRUCT* record);
  LRESULT onCameraBoxScreen(const wchar_t* monitor, CameraScreen* out);
  void onRecorderState(int32_t id);
  void onCastPoints(int32_t value);
  void onWatchTimer();
  void onDiscoveryCommand(bool run);
  void showSettingsPage(int32_t page);
  // The settings window by the popup rule, centred on screen, then that page (-1: none
  // asked for) (CMainWndSettings.cpp).
  void openSettings(const RECT* screen, int32_t page);
  // The sensor's calibration window over the whole monitor under the cursor, in place of
  // the current popup.
  void openCalibration();
  BOOL handleNotesOrRecordingCommand(UINT id);
  // The one place that lets 32855 (delete every note record) act, once: the archive is a
  // backup of the records this session wrote and read back whole.
  void armNoteReset(const CString& verifiedArchive);
  view::CViewGroup* currentGroup();
  // The phone's restore window while its archive waits for the user's answer, else null.
  dialogs::DRemoteDatabaseSync* awaitingRemoteRestore();
  // Deletes the popup, closes every view group and opens the phone's backup or restore
  // window on screen as the popup; null when it could not be made.
  dialogs::DRemoteDatabaseSync* openRemoteSync(const RECT& screen, BOOL restore);
  static view::CViewGroup* groupOf(screens::ScreenGroup* handle);
  bool currentMonitor(screens::MonitorInfo& out);
  void closeEveryGroup();

  Parts parts_;
  std::unique_ptr<screens::MonitorList> systemMonitors_;
  screens::ScreenTable table_;
  screens::MouseHookClaim hookClaim_;
  platform_windows::ScopedHandle mapping_;  // the session's one board
  platform_windows::CDispatcherWnd dispatcher_;
  quillora::JObject::Ptr<quillora::dataspace::StorageFile> storage_;
  std::map<view::CViewGroup*, std::unique_ptr<GroupHandle>> groups_;
  CommonDlg* popup_ = nullptr;  // owned
  CString cropFolder_;          // the crop saver's folder
  NOTIFYICONDATAW tray_ = {};
  bool trayAdded_ = false;
  std::atomic<HWND> hookTarget_{nullptr};  // the window while it exists; read by the hook thread
  std::wstring targetScreen_;    // the monitor of the last press outside the launchers
  uint32_t sensorState_ = 0;
  std::unique_ptr<LauncherPictures> launcherPictures_;
  CQuickLauncher leftLauncher_{1};
  CQuickLauncher rightLauncher_{0};
  std::wstring launcherScreen_;  // the idle monitor the launchers stand on
  uint32_t recorderState_ = 0;   // the host's word at the last report
  uint32_t recorderTick_ = 0;    // when it was read
  int32_t watchedId_ = 0;
  CString restoreSource_;  // the archive the backup and restore window reads
  bool restoreAsked_ = false;  // the restore question is on the board; its Yes is kKeepRestoring
  CString resetArchive_;   // the backup that arms the note reset (32855); empty: not armed
  bool sensorOpen_ = false;  // the stand-in's
  qm8::CQm80DeviceCtrlDll device_;
  SensorSink sensorSink_{*this};
  std::unique_ptr<BoardDiscovery> discovery_;  // made when first asked to run
};

// How the tray menu is tracked: right-aligned at the cursor, laid out right to left for
// a pack that reads so.
UINT trayMenuFlags();

// The device name of the monitor nearest to the point.
std::wstring getMonitorNameFromPoint(int32_t x, int32_t y);

}  // namespace main
