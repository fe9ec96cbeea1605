/*
 * Runs the life of the board's hidden window: claiming the session's one board, opening the note
 * store, building and tearing down what hangs on the window, and routing its messages. createBoard
 * opens the store before the window exists, because WM_CREATE runs OnCreate inside CreateEx.
 * Commands from the tray menu, mouse hook or other code arrive as WM_COMMAND, go through OnCmdMsg
 * to the current screen's view group first and then to handleCommand, which mostly changes screen
 * modes in table_. The hook thread enters only through onMouseHook and hands presses over by
 * posted message, so the rest stays on the UI thread.
 */
#include "main/mainwnd/CMainWnd.h"

#include <objidl.h>
#include <propidl.h>
#include <shellapi.h>

#include <gdiplus.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "classlib/wnd/CMenu.h"
#include "main/advice/AdviceThread.h"
#include "main/hooks/BoardHooks.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/BoardHostQueries.h"
#include "main/mainwnd/CMainWndScreens.h"
#include "main/mainwnd/CreateDirectories.h"
#include "main/mainwnd/PhoneApproval.h"
#include "main/process/EntryPoints.h"
#include "main/process/InProcessSend.h"
#include "main/process/RunningBoard.h"
#include "main/screens/PopupRule.h"
#include "main/view/SensorInstantMode.h"
#include "platform/CountMutex.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gui/CwMenuResMap.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

// The go-to-pen ids must stay consecutive and run parallel to the ids from kSelectPen1 on, since
// handleCommand turns one into the other by offset.
enum Command : UINT {
  kShowTrayMenu = 32771,
  kMoveQuickLauncher = 32772,
  kSettings = 32773,
  kTouchSensor = 32853,
  kGoAnnotation = 32774,
  kGoCrop = 32775,
  kGoDocument = 32776,
  kCloseAllGroups = 32778,
  kMakeNoteNew = 32779,
  kShowQuickLauncher = 32780,
  kGoAnnotationPen1 = 32783,
  kGoAnnotationPen4 = 32786,
  kSelectPen1 = 32788,
  kUseHotkeys = 32862,
  kToggleVideoCam = 32846,
  kReShowQuickLauncher = 32874,
  kSensorCalibration = 32875,
  kGoDocumentWindow = 32878,
  kGoSplit = 32879,
  kExit = host::kExitCommand,
};

// Must match the size of szTip in NOTIFYICONDATAW, which updateTrayIcon cuts the text to.
constexpr size_t kTipCapacity = 128;  // 127 characters and the terminator

}  // namespace

UINT trayMenuFlags() {
  return TPM_RIGHTALIGN | TPM_RIGHTBUTTON | (platform_windows::isRightToLeftLanguage() ? TPM_LAYOUTRTL : 0u);
}

// table_ keeps working with whichever monitor list is picked here, so parts_ and systemMonitors_
// must stay declared before it: members are built in declaration order.
CMainWnd::CMainWnd(const Parts& parts)
    : parts_(parts),
      systemMonitors_(parts.monitors ? nullptr : new SystemMonitors),
      table_(parts.monitors ? *parts.monitors : *systemMonitors_, *this) {}

// The window is destroyed here and not left to the base class, because by then WM_DESTROY would no
// longer reach this class's WindowProc and OnDestroy would not run on living members.
CMainWnd::~CMainWnd() {
  if (GetSafeHwnd()) DestroyWindow();
  deletePopup();
  storage_ = nullptr;
}

// An empty result means that the shell gave no application data folder; openNoteStorage then opens
// nothing. The Quillora3 folder itself is not made here.
CString CMainWnd::workspace() const {
  if (!parts_.workspace.IsEmpty()) return parts_.workspace;
  wchar_t appData[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) return CString();
  return CString(appData) + L"\\Quillora3";
}

// On failure storage_ stays as it was, null at startup, and createBoard carries on without a
// store, so users of storage_ have to check it.
void CMainWnd::openNoteStorage() {
  const CString folder = workspace();
  if (folder.IsEmpty() || !createDirectories(folder)) {
    quillora::logError(QX_HERE, "Main", "note storage folder not made");
    return;
  }
  storage_ = new quillora::dataspace::StorageFile(parts_.user, folder.GetString(), 297, 210, 1, 5, 5, 5, 5);
  // During createBoard there is no window yet and this returns at once; OnCreate repeats the call.
  // It takes effect here when a store is opened while the window exists.
  watchNoteStorage();
}

void CMainWnd::watchNoteStorage() {
  const HWND window = GetSafeHwnd();
  if (!storage_ || !window) return;
  // Called on a channel's thread under the store's lock, perhaps after this window is
  // gone: posted to its handle.
  storage_->setHeldBackNotice([window](quillora::os::OsError error) {
    ::PostMessageW(window, kNoteStoreHeldBackMessage, static_cast<WPARAM>(error), 0);
  });
  // Asked after the notice is set, so that a hold beginning between the two steps is not missed;
  // at worst the window hears of it twice.
  if (const quillora::os::OsError error = storage_->heldBack()) {
    PostMessage(kNoteStoreHeldBackMessage, static_cast<WPARAM>(error), 0);
  }
}

// The mapping serves as the session's lock: its name exists as long as a board holds it. Each
// failure after it is made gives it up again, so that a later attempt is not refused.
BOOL CMainWnd::createBoard() {
  if (platform_windows::ScopedHandle existing{OpenFileMappingW(FILE_MAP_READ, FALSE, kMappingName)}) {
    quillora::logError(QX_HERE, "Main", "another board runs in this session");
    return FALSE;
  }
  mapping_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, kMappingName));
  // Creating a mapping whose name exists still returns a valid handle, so the error code has to be
  // looked at too. This catches a board that started between the check above and this call.
  if (!mapping_ || GetLastError() == ERROR_ALREADY_EXISTS) {
    mapping_.reset();
    return FALSE;
  }
  openNoteStorage();

  WNDCLASSEXW windowClass = {sizeof windowClass};
  windowClass.hInstance = codeModule();
  windowClass.lpszClassName = kClassName;
  if (!AfxRegisterClass(windowClass)) {
    mapping_.reset();
    return FALSE;
  }
  if (!CreateEx(WS_EX_TOOLWINDOW, kClassName, L"Quillora3", kStyle, 0, 0, 12, 12, nullptr, nullptr, nullptr)) {
    mapping_.reset();
    return FALSE;
  }
  // Posted, so the table first looks at the monitors once the message loop runs. The note database
  // command below is queued behind it and therefore handled after it.
  PostMessage(WM_DISPLAYCHANGE);
  if (!pendingNoteDatabase().IsEmpty()) {
    quillora::logInfo(QX_HERE, "Main", "Create by NoteDatabase");
    PostMessage(WM_COMMAND, 32856);
  }
  return TRUE;
}

void CMainWnd::OnCreate() {
  if (device_.Create(&sensorSink_)) device_.OpenFirstDevice();
  // From here on onMouseHook has a window to post to; while this is null it still decides on
  // claims but posts nothing.
  hookTarget_.store(GetSafeHwnd());
  if (!dispatcher_.Create()) quillora::logError(QX_HERE, "Main", "no handler dispatcher");
  view::setMainWnd(this);
  view::controlbar::setHostQueries(&BoardHostQueries::instance());
  updateTrayIcon(true);
  hookControl(kHookKeyboardInstall, reinterpret_cast<INT_PTR>(GetSafeHwnd()));
  // Each start switches the launchers on again, even if kShowQuickLauncher had stored 0 in the
  // last run.
  parts_.profile->WriteProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1);
  showQuickLaunchers(TRUE);
  screens::MonitorInfo primary;
  std::wstring primaryName;
  // The primary monitor is the one whose top left corner is the desktop's origin: a rectangle
  // starting at (0,0) matches, a second screen starting at (1920,0) does not. Without a match the
  // name passed on stays empty.
  for (const std::wstring& name : (parts_.monitors ? *parts_.monitors : *systemMonitors_).names()) {
    if ((parts_.monitors ? *parts_.monitors : *systemMonitors_).find(name, primary) && primary.rect.left == 0 &&
        primary.rect.top == 0) {
      primaryName = name;
      break;
    }
  }
  table_.setScreenMode(screens::kIdle, primaryName, true);
  watchNoteStorage();
}

// Teardown order matters: the hook thread loses its target first, the groups go while this window
// is still registered with the views, and the session's mapping is released near the end, so
// another board cannot start while this one is still closing.
void CMainWnd::OnDestroy() {
  hookTarget_.store(nullptr);
  hookControl(kHookKeyboardRemove);
  if (trayAdded_) Shell_NotifyIconW(NIM_DELETE, &tray_);
  trayAdded_ = false;
  dispatcher_.DestroyWindow();
  device_.Close(FALSE);
  device_.Destroy();
  Default();
  // The groups, last record first; they still reach this window as they go, so that no
  // handle of a freed group is kept.
  table_.destroyAll();
  // Withdraws the registration only if it is this window's own, leaving that of another window
  // alone.
  if (view::mainWnd() == this) view::setMainWnd(nullptr);
  view::controlbar::setHostQueries(nullptr);
  showQuickLaunchers(FALSE);
  launcherPictures_.reset();
  hookClaim_.setBars(nullptr, nullptr);
  mapping_.reset();
  PostQuitMessage(0);
}

// Messages from outside and the phone approval relay get the first look, so a message they take
// never reaches the switch.
LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT outside = 0;
  if (handleOutsideMessage(message, wParam, lParam, outside)) return outside;
  if (relayPhoneApproval(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // A result of -1 makes the window's creation fail, so nothing is set up for it.
      if (result != -1) OnCreate();
      return result;
    }
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_DISPLAYCHANGE:
      table_.onDisplayChange();
      return 1;
    case kTrayMessage:
      if (lParam == WM_LBUTTONUP || lParam == WM_LBUTTONDBLCLK || lParam == WM_RBUTTONUP) {
        requestMouseHookReinstall();
        // The menu is tracked from the posted command, after this handler has returned, and not
        // inside the shell's notification.
        PostMessage(WM_COMMAND, kShowTrayMenu);
      }
      return 1;
    case kHookPressMessage: {
      const int32_t event = static_cast<int32_t>(wParam & 0xFFFF);
      // The coordinates travel as 16-bit halves and must be widened with their sign, since
      // monitors left of or above the primary have negative ones: x = -100 is packed as 0xFF9C and
      // would read as 65436 without the int16_t cast.
      const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      // A press the hook claimed goes to its launcher, whatever else happened meanwhile.
      const int32_t side = static_cast<int32_t>(wParam >> 16);
      if (side == screens::MouseHookClaim::kLeft || side == screens::MouseHookClaim::kRight) {
        CQuickLauncher& launcher = side == screens::MouseHookClaim::kLeft ? leftLauncher_ : rightLauncher_;
        if (event == 0) {
          quillora::logInfo(QX_HERE, "MAIN", "QuickLauncher releases hooked mouse");
        } else {
          launcher.onHookEvent(event, x, y);
        }
        return 0;
      }
      onHookPress(event, x, y);
      return 0;
    }
    case WM_SETTINGCHANGE:
      CWnd::WindowProc(message, wParam, lParam);
      if (wParam == SPI_SETWORKAREA && !launcherScreen_.empty()) {
        // A task bar moved or grew: the launchers stand clear of it again.
        screens::MonitorInfo monitor;
        if ((parts_.monitors ? *parts_.monitors : *systemMonitors_).find(launcherScreen_, monitor)) {
          placeLaunchers(launcherScreen_, monitor.rect, monitor.dpiX, monitor.dpiY);
        }
      }
      // With no language set in the profile, the texts are loaded again on a settings change. This
      // comes before updateTrayIcon, whose tip is built from them.
      if (parts_.profile->GetProfileString(CString(L"General"), CString(L"Language")).IsEmpty()) {
        platform_windows::LoadLanguage(L"");
        if (popup_) popup_->updateTexts();
      }
      updateTrayIcon(true);
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_MENU) {
        // Items that no CwMenuResMap recognises go on to the base class. For the tray menu the map
        // is a local of showTrayMenu, alive while the menu is tracked.
        if (platform_windows::CwMenuResMap* map = platform_windows::CwMenuResMap::fromItem(item)) {
          map->measureItem(item, this, FALSE);
          return TRUE;
        }
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_MENU) {
        if (platform_windows::CwMenuResMap* map = platform_windows::CwMenuResMap::fromItem(item)) {
          map->drawItem(item, FALSE);
          return TRUE;
        }
      }
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The current screen's group may take a command before the board sees it. handleCommand runs only
// for a real command: with handlerInfo set the caller is asking who would handle the id, and
// nothing may be carried out.
BOOL CMainWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (screens::ScreenTable::Record* record = table_.currentRecord()) {
    if (record->group) {
      view::CViewGroup* group = static_cast<GroupHandle*>(record->group)->group();
      if (group->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    }
  }
  if (code == CN_COMMAND && !handlerInfo) return handleCommand(id);
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// Returns TRUE when the id was taken, even if there was nothing to do, such as a new note with no
// document open.
BOOL CMainWnd::handleCommand(UINT id) {
  if (handleNotesOrRecordingCommand(id)) return TRUE;
  CProfile& profile = *parts_.profile;
  switch (id) {
    case kShowTrayMenu:
      showTrayMenu();
      return TRUE;
    case kMoveQuickLauncher:
      quillora::logInfo(QX_HERE, "MAIN", "COMMAND Move QuickLauncher");
      table_.setScreenMode(screens::kIdle, targetScreen_, true);
      return TRUE;
    case kGoAnnotation:
    case kGoCrop:
    case kGoDocument:
    case kGoDocumentWindow:
    case kGoSplit: {
      const int32_t type = id == kGoAnnotation       ? screens::kAnnotation
                           : id == kGoCrop           ? screens::kCrop
                           : id == kGoDocument       ? screens::kDocument
                           : id == kGoDocumentWindow ? screens::kDocumentWindow
                                                     : screens::kSplit;
      requestMouseHookReinstall();
      table_.setScreenMode(type, table_.currentScreen(), true);
      return TRUE;
    }
    case kCloseAllGroups:
      // WM_CLOSE is posted rather than sent, so no group closes, and the table does not change,
      // while this loop walks it.
      for (int32_t i = 0; i < table_.count(); ++i) {
        if (table_.at(i).group) {
          ::PostMessageW(reinterpret_cast<HWND>(table_.at(i).group->window()), WM_CLOSE, 0, 0);
        }
      }
      return TRUE;
    case kMakeNoteNew:
      // Walks from the last record back and stops at the first document group, so at most one
      // group gets a new note.
      for (int32_t i = table_.count() - 1; i >= 0; --i) {
        if (table_.at(i).state == screens::kDocument && table_.at(i).group) {
          static_cast<GroupHandle*>(table_.at(i).group)->group()->newNote();
          break;
        }
      }
      return TRUE;
    case kShowQuickLauncher: {
      const int use = profile.GetProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1);
      profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"Use"), use ? 0 : 1);
      showQuickLaunchers(use ? FALSE : TRUE);
      if (popup_) popup_->updateTexts();
      return TRUE;
    }
    case kReShowQuickLauncher:
      // Destroying before creating gives fresh launchers even when they are already shown.
      showQuickLaunchers(FALSE);
      showQuickLaunchers(TRUE);
      profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1);
      if (popup_) popup_->updateTexts();
      return TRUE;
    case kUseHotkeys: {
      const int use = profile.GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1);
      profile.WriteProfileInt(CString(L"Hotkeys"), CString(L"Use"), use ? 0 : 1);
      PostMessage(WM_COMMAND, kMoveQuickLauncher);
      if (popup_) popup_->updateTexts();
      return TRUE;
    }
    case kSettings:
      showSettingsPage(-1);
      return TRUE;
    case kSensorCalibration:
      openCalibration();
      return TRUE;
    case kTouchSensor:
      showSensorReport();
      return TRUE;
    case kToggleVideoCam:
      // The advice window opens the camera box, closes the one open, or says why not.
      quillora::logInfo(QX_HERE, "Main", "toggle camera box");
      showAdviceByKey(host::kNoticeNone, 4, -1, 0);
      return TRUE;
    case kExit:
      quillora::logInfo(QX_HERE, "Main", "Exit");
      PostMessage(WM_CLOSE);
      return TRUE;
    default:
      // For example, 32785 is logged as Pen3 and posts 32790. The mode is set first and the pen
      // command posted after it, so that OnCmdMsg offers it to the group that is current after the
      // change.
      if (id >= kGoAnnotationPen1 && id <= kGoAnnotationPen4) {
        quillora::logInfo(QX_HERE, "MAIN", "COMMAND Go Annotation with Pen%u", id - kGoAnnotationPen1 + 1);
        table_.setScreenMode(screens::kAnnotation, table_.currentScreen(), true);
        PostMessage(WM_COMMAND, kSelectPen1 + (id - kGoAnnotationPen1));
        return TRUE;
      }
      quillora::logInfo(QX_HERE, "Main", "command %u not built", id);
      return FALSE;
  }
}

// With recreate the icon is removed and added anew; otherwise an icon already shown is modified,
// and nothing happens if there is none. The window handle and uID 0 identify it to the shell, so
// both must stay the same between calls.
void CMainWnd::updateTrayIcon(bool recreate) {
  tray_ = {};
  tray_.cbSize = sizeof tray_;
  tray_.hWnd = GetSafeHwnd();
  tray_.uID = 0;
  tray_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  tray_.uCallbackMessage = kTrayMessage;
  const CString iconFile = getTrayIconFile();
  if (!iconFile.IsEmpty()) {
    tray_.hIcon = static_cast<HICON>(LoadImageW(nullptr, iconFile.GetString(), IMAGE_ICON, 0, 0,
                                                LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_SHARED));
  } else {
    tray_.hIcon = LoadIconW(parts_.resources ? parts_.resources : codeModule(), MAKEINTRESOURCEW(1001));
  }
  const CString product = platform_windows::GetText(nullptr, L"Quillora");
  const CString version = platform_windows::GetText(nullptr, L"QX_NVER");
  // The pack's text is not used as a format: its "%d"s are filled in order, nothing else.
  std::wstring numbers;
  const int32_t parts[] = {3, 12, 5, 4363};
  size_t next = 0;
  // A text of "%d.%d" becomes "3.12". A fifth "%d" would be copied as it stands, and a "%" at the
  // end is compared with the terminator and copied too.
  for (const wchar_t* c = version.GetString(); *c; ++c) {
    if (c[0] == L'%' && c[1] == L'd' && next < 4) {
      numbers += std::to_wstring(parts[next++]);
      ++c;
    } else {
      numbers += *c;
    }
  }
  const CString tip = product + L" " + numbers.c_str();
  wcsncpy(tray_.szTip, tip.GetString(), kTipCapacity - 1);
  // wcsncpy writes no terminator when it cuts a long text.
  tray_.szTip[kTipCapacity - 1] = L'\0';
  if (recreate) {
    if (trayAdded_) Shell_NotifyIconW(NIM_DELETE, &tray_);
    // Records whether the shell accepted the icon; later changes and the removal in OnDestroy
    // depend on it.
    trayAdded_ = Shell_NotifyIconW(NIM_ADD, &tray_) != FALSE;
  } else if (trayAdded_) {
    Shell_NotifyIconW(NIM_MODIFY, &tray_);
  }
}

void CMainWnd::showTrayMenu() {
  POINT cursor = {};
  GetCursorPos(&cursor);
  // The values of 96 stand if the DPI function is not available, which gives a menu scale of 1.
  UINT primaryX = 96, primaryY = 96, cursorX = 96, cursorY = 96;
  if (entryPoints().getDpiForMonitor) {
    entryPoints().getDpiForMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), 0, &primaryX, &primaryY);
    entryPoints().getDpiForMonitor(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), 0, &cursorX, &cursorY);
  }
  HMODULE module = parts_.resources ? parts_.resources : codeModule();
  CMenu menu;
  if (!menu.LoadMenu(kMenuResource, module)) {
    quillora::logError(QX_HERE, "Main", "no board menu");
    return;
  }
  CMenu tray(menu.GetSubMenu(1));
  const bool launchers = parts_.profile->GetProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1) != 0;
  // The texts and check marks are put in before prepareMenu, which turns the items into
  // owner-drawn ones.
  ModifyMenuW(tray.GetSafeHmenu(), kShowQuickLauncher, MF_BYCOMMAND | MF_STRING, kShowQuickLauncher,
              launchers ? L"&Close Quick Launcher" : L"Start Quick &Launcher");
  const bool hotkeys = parts_.profile->GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1) != 0;
  CheckMenuItem(tray.GetSafeHmenu(), kUseHotkeys, MF_BYCOMMAND | (hotkeys ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(tray.GetSafeHmenu(), kSettings,
                MF_BYCOMMAND | (popup_ && popup_->kind() == screens::kSettingsPopup ? MF_CHECKED : MF_UNCHECKED));
  if (onTrayMenu) onTrayMenu(tray.GetSafeHmenu());
  // The scale is the cursor monitor's DPI over the primary's: 144 over 96 gives 1.5. A zero
  // divisor is replaced by 96. The map must outlive TrackPopupMenu, as WindowProc measures and
  // draws the items through it.
  platform_windows::CwMenuResMap map(static_cast<float>(cursorX) / static_cast<float>(primaryX ? primaryX : 96),
                                     static_cast<float>(cursorY) / static_cast<float>(primaryY ? primaryY : 96));
  map.prepareMenu(tray.GetSafeHmenu(), [module](UINT id, const CString&) -> std::unique_ptr<Gdiplus::Bitmap> {
    return id == kSettings ? platform_windows::loadPngBitmap(1041, module) : nullptr;
  });
  // Without the foreground, a popup menu of a notification icon does not close when the user
  // clicks elsewhere.
  SetForegroundWindow();
  tray.TrackPopupMenu(trayMenuFlags(), cursor.x, cursor.y, this);
}

// Runs on the hook thread, so it only decides and posts, without waiting for the UI thread. The
// side goes into the high word: event 2 with side 1 is sent as 0x10002, which WindowProc takes
// apart again. A return of 1 means the press is claimed.
int32_t CMainWnd::onMouseHook(int32_t event, int32_t x, int32_t y) {
  const screens::MouseHookClaim::Decision decision = hookClaim_.onEvent(event, x, y);
  const HWND target = hookTarget_.load();
  if (decision.post && target) {
    ::PostMessageW(target, kHookPressMessage, static_cast<WPARAM>(event) | (static_cast<WPARAM>(decision.side) << 16),
                   MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
  }
  return decision.claim ? 1 : 0;
}

// Handles presses no launcher claimed; events other than 2, 5 and 8 end here without effect.
void CMainWnd::onHookPress(int32_t event, int32_t x, int32_t y) {
  if (event == 0) {
    quillora::logInfo(QX_HERE, "MAIN", "QuickLauncher releases hooked mouse");
    return;
  }
  if (event != 2 && event != 5 && event != 8) return;
  leftLauncher_.onOtherPress(x, y);
  rightLauncher_.onOtherPress(x, y);
  quillora::logInfo(QX_HERE, "MAIN", " ~~~~  hooks mouse (%d,%d) %x", x, y, 0);
  const std::wstring name = getMonitorNameFromPoint(x, y);
  if (name == targetScreen_) return;
  quillora::logInfo(QX_HERE, "MAIN", "new screen");
  // Stored before the command is posted, because kMoveQuickLauncher reads it when it is handled:
  // after two quick presses on different monitors, both commands may already use the later one.
  targetScreen_ = name;
  PostMessage(WM_COMMAND, kMoveQuickLauncher);
}

}  // namespace main
